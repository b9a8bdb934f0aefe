#include "home_page.h"

#include "base/formats.h"
#include "base/theme.h"
#include "base/version.h"
#include "bottom_sheet.h"
#include "branch_dropdown.h"
#include "date_picker_dialog.h"
#include "filter_box.h"
#include "screens/home/logic/summary_export.h"
#include "screens/selection/selecciona_cliente.h"
#include "screens/selection/selecciona_vendedor.h"
#include "summary_table.h"
#include "widgets/circular_progress.h"
#include "widgets/error_completion.h"
#include "widgets/export_actions.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/styles.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>


namespace {

const QString kSucursalesFiltro = QStringLiteral("sucursalesFiltro");

// The footer's buttons stand out with the same soft shadow.
void addFooterShadow(QWidget* button)
{
    auto* shadow = new QGraphicsDropShadowEffect(button);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 90));
    button->setGraphicsEffect(shadow);
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(16);
    f.setWeight(QFont::Bold);
    label->setFont(f);
    return label;
}

QString trimmed(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

// The saved branch codes, or nothing when the store cannot give a list of texts.
std::optional<QStringList> savedCodes(QSettings* store)
{
    if (!store || store->status() != QSettings::NoError)
        return std::nullopt;
    const QVariant value = store->value(kSucursalesFiltro);
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toStringList();
}

} // namespace

HomePage::HomePage(QWidget* parent, QDateTime now) : QWidget(parent), fechaInicio(now), fechaTermino(now)
{
    buildLayout();
    instalaAtajos();
    fechaInicio = inicioPorDefecto(now);
    redraw();
    cargaSucursales();
    cargaClientes();
}

QDateTime HomePage::inicioPorDefecto(const QDateTime& now)
{
    const QDate local = now.toLocalTime().date();
    // Day arithmetic from the first of the month normalises day 3 − 7 into the previous month.
    return QDateTime(QDate(local.year(), local.month(), 1).addDays(local.day() - 1 - 7), QTime(0, 0), Qt::UTC);
}

// --- loading chain ---

void HomePage::cargaSucursales()
{
    FFTheme::initialize();
    preferencias = FFTheme::preferences();
    DatabaseProvider::getSucursales(
        this, [this](QList<sucursales> respuesta) { aplicaSucursales(std::move(respuesta)); },
        [this](const BackendFailure& failure) { errorCompletion(failure, this); });
}

void HomePage::aplicaSucursales(QList<sucursales> respuesta)
{
    listaSucursales = std::move(respuesta);
    textoSucursales.clear();
    if (listaSucursales.isEmpty()) {
        // Nothing to choose from: say so instead of loading forever.
        startupMessage_->setText(QStringLiteral("El servidor no devolvió ninguna sucursal."));
        startupMessage_->show();
        startupSpinner_->hide(); // nothing is loading any more
        redraw();
        return;
    }

    QStringList restored;
    if (const auto saved = savedCodes(preferencias)) {
        for (const QString& code : *saved) {
            for (sucursales& sucursal : listaSucursales) {
                if (trimmed(sucursal.sucursal) == code.trimmed()) {
                    if (!sucursal.seleccionada) { // a code saved twice ticks once
                        sucursal.seleccionada = true;
                        restored << trimmed(sucursal.nombre_sucursal);
                    }
                    break;
                }
            }
        }
    }
    if (restored.isEmpty()) {
        // First run, or no saved code matches any branch: the first branch becomes the choice.
        listaSucursales.first().seleccionada = true;
        textoSucursales = trimmed(listaSucursales.first().nombre_sucursal);
        guardaSucursales();
    } else {
        textoSucursales = restored.join(QStringLiteral(", "));
    }
    redraw();
    cargaVendedores();
}

void HomePage::cargaVendedores()
{
    DatabaseProvider::getVendedores(
        sucursalesString(), this,
        [this](QList<vendedores> respuesta) {
            listaVendedores = {vendedores{QStringLiteral("%"), QStringLiteral("Todos"), true, true}};
            listaVendedores.append(std::move(respuesta));
            if (dialogoVendedores_)
                dialogoVendedores_->recargaLista(); // the open dialog shows the new branches' people
            cargandoInicio = false;
            cargandoDatos = true;
            redraw();
            consultaDatos();
        },
        [this](const BackendFailure& failure) { errorCompletion(failure, this); });
}

void HomePage::cargaClientes()
{
    listaClientes = {clientes{0, QStringLiteral("Todos"), true}};
    redraw();
}

void HomePage::guardaSucursales()
{
    FFTheme::initialize();
    preferencias = FFTheme::preferences();
    QStringList codes;
    for (const sucursales& sucursal : listaSucursales)
        if (sucursal.seleccionada)
            codes << trimmed(sucursal.sucursal);
    preferencias->setValue(kSucursalesFiltro, codes);
    preferencias->sync();
}

QString HomePage::sucursalesString() const
{
    QStringList codes;
    for (const sucursales& sucursal : listaSucursales)
        if (sucursal.seleccionada)
            codes << trimmed(sucursal.sucursal);
    return codes.join(u'|');
}

void HomePage::consultaDatos()
{
    const QString inicio = fechaInicio.date().toString(QStringLiteral("yyyyMMdd"));
    const QString termino = fechaTermino.date().toString(QStringLiteral("yyyyMMdd"));
    DatabaseProvider::getTalvoro(
        sucursalesString(), filtroVendedores, filtroClientes, inicio, termino, this,
        [this](QList<datos> respuesta) {
            listaDatos = std::move(respuesta);
            filasTabla = construyeFilasTabla(listaDatos, colorFilaPar, colorFilaImpar);
            table_->setFilas(filasTabla);
            cargandoDatos = false;
            redraw();
        },
        [this](const BackendFailure& failure) { errorCompletion(failure, this); });
}

void HomePage::seleccionaSucursales()
{
    QStringList names;
    for (const sucursales& sucursal : listaSucursales)
        if (sucursal.seleccionada)
            names << trimmed(sucursal.nombre_sucursal);
    textoSucursales = names.size() == listaSucursales.size() ? QStringLiteral("Todas") : names.join(QStringLiteral(", "));
    redraw();
}

void HomePage::cambiaSucursal(int index)
{
    if (index < 0 || index >= listaSucursales.size())
        return;
    sucursales& sucursal = listaSucursales[index];
    const auto ticked = std::count_if(listaSucursales.cbegin(), listaSucursales.cend(),
                                      [](const sucursales& s) { return s.seleccionada; });
    if (sucursal.seleccionada && ticked == 1) {
        redraw(); // the last ticked branch stays ticked: an empty branch filter is never sent
        return;
    }
    sucursal.seleccionada = !sucursal.seleccionada;
    seleccionaSucursales();
    cargaVendedores();
    guardaSucursales();
    redraw();
}

void HomePage::cambiaFecha(QDateTime& campo, const QDate& elegida)
{
    const QDateTime nueva(elegida, QTime(0, 0), Qt::LocalTime);
    if (nueva == campo && nueva.timeSpec() == campo.timeSpec())
        return;
    campo = nueva;
    cargandoDatos = true;
    redraw();
    consultaDatos();
}

void HomePage::aplicaClientes(const QStringList& resultado)
{
    if (resultado.size() != 2)
        return;
    filtroClientes = resultado[0];
    textoClientes = resultado[1];
    if (filtroClientes.trimmed() == QLatin1String("0"))
        filtroClientes = QStringLiteral("%");
    redraw();
    consultaDatos();
}

void HomePage::aplicaVendedores(const QStringList& resultado)
{
    if (resultado.size() != 2)
        return;
    filtroVendedores = resultado[0];
    textoVendedores = resultado[1];
    redraw();
    consultaDatos();
}

BottomSheet* HomePage::seleccionaVendedores()
{
    auto* dialogo = new SeleccionaVendedor(listaVendedores);
    dialogoVendedores_ = dialogo;
    BottomSheet* sheet = BottomSheet::present(dialogo, this);
    connect(dialogo, &SelectionDialog::seleccionado, sheet, &BottomSheet::closeWith);
    connect(sheet, &BottomSheet::result, this, &HomePage::aplicaVendedores);
    return sheet;
}

BottomSheet* HomePage::seleccionaClientes()
{
    auto* dialogo = new SeleccionaCliente(sucursalesString(), listaClientes);
    BottomSheet* sheet = BottomSheet::present(dialogo, this);
    connect(dialogo, &SelectionDialog::seleccionado, sheet, &BottomSheet::closeWith);
    connect(sheet, &BottomSheet::result, this, &HomePage::aplicaClientes);
    return sheet;
}

void HomePage::abreCalendario(QDateTime& campo)
{
    auto* picker = new DatePickerDialog(campo.date(), FFTheme::of(this)->primaryColor, this);
    picker->setObjectName(QStringLiteral("datePicker"));
    connect(picker, &QDialog::accepted, this, [this, &campo, picker] { cambiaFecha(campo, picker->selectedDate()); });
    picker->open();
}

// --- layout ---

void HomePage::buildLayout()
{
    const auto theme = FFTheme::of(this);
    pages_ = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages_);

    auto* startup = new QWidget;
    auto* startupLayout = new QVBoxLayout(startup);
    startupSpinner_ = new CircularProgress(theme->primaryColor, startup);
    startupLayout->addWidget(startupSpinner_, 1);
    startupMessage_ = new QLabel(startup);
    startupMessage_->setObjectName(QStringLiteral("mensajeInicio"));
    startupMessage_->setAlignment(Qt::AlignCenter);
    startupMessage_->hide();
    startupLayout->addWidget(startupMessage_, 1);
    pages_->addWidget(startup);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // not a Tab stop of its own
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(16);
    column->addWidget(buildFilters());

    // Shown and hidden rather than stacked, so the hidden one takes no room.
    tableSpinner_ = new CircularProgress(theme->primaryColor, content);
    column->addWidget(tableSpinner_);
    table_ = new SummaryTable(theme->primaryColor, theme->tertiaryColor, content);
    connect(table_, &SummaryTable::graficasPulsadas, this, [this](int record) {
        if (record >= 0 && record < listaDatos.size())
            emit graficasSolicitadas({sucursalesString(), filtroVendedores, textoVendedores,
                                      trimmed(listaDatos[record].concepto), textoSucursales});
    });
    column->addWidget(table_);
    column->addWidget(buildFooter());
    column->addStretch(1);
    scroll->setWidget(content);
    pages_->addWidget(scroll);
}

QWidget* HomePage::buildFilters()
{
    const auto theme = FFTheme::of(this);
    auto* filters = new QWidget;
    auto* grid = new QGridLayout(filters);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(10);
    const int shares[5] = {13, 41, 8, 10, 28};
    for (int c = 0; c < 5; ++c)
        grid->setColumnStretch(c, shares[c]);

    const auto label = [&](const QString& text, int row, int columnIndex) {
        QLabel* l = boldLabel(text, filters);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(l, row, columnIndex, Qt::AlignVCenter);
        return l;
    };
    label(QStringLiteral("Sucursal"), 0, 0);
    label(QStringLiteral("Vendedor"), 1, 0);
    label(QStringLiteral("Clientes"), 2, 0);
    label(QStringLiteral("Desde"), 0, 3);
    label(QStringLiteral("Hasta"), 1, 3);

    sucursalesDropDown_ = new BranchDropDown(filters);
    connect(sucursalesDropDown_, &BranchDropDown::entryTapped, this, &HomePage::cambiaSucursal);
    grid->addWidget(sucursalesDropDown_, 0, 1);

    vendedoresBox_ = new FilterBox(FilterBox::Style::Filter, QStringLiteral("Vendedor"), theme->primaryColor, filters);
    vendedoresBox_->setTextWidthShare(0.32);
    connect(vendedoresBox_, &FilterBox::clicked, this, &HomePage::seleccionaVendedores);
    grid->addWidget(vendedoresBox_, 1, 1);

    clientesBox_ = new FilterBox(FilterBox::Style::Filter, QStringLiteral("Clientes"), theme->primaryColor, filters);
    clientesBox_->setTextWidthShare(0.32);
    connect(clientesBox_, &FilterBox::clicked, this, &HomePage::seleccionaClientes);
    grid->addWidget(clientesBox_, 2, 1);

    desdeBox_ = new FilterBox(FilterBox::Style::Date, QStringLiteral("Desde"), theme->primaryColor, filters);
    connect(desdeBox_, &FilterBox::clicked, this, [this] { abreCalendario(fechaInicio); });
    grid->addWidget(desdeBox_, 0, 4);

    hastaBox_ = new FilterBox(FilterBox::Style::Date, QStringLiteral("Hasta"), theme->primaryColor, filters);
    connect(hastaBox_, &FilterBox::clicked, this, [this] { abreCalendario(fechaTermino); });
    grid->addWidget(hastaBox_, 1, 4);
    return filters;
}

QWidget* HomePage::buildFooter()
{
    const auto theme = FFTheme::of(this);
    auto* footer = new QWidget;
    auto* grid = new QGridLayout(footer);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 375);
    grid->setColumnStretch(1, 250);
    grid->setColumnStretch(2, 375);

    auto* consultar = new QPushButton(icons::search(Qt::white), QStringLiteral("Consultar"), footer);
    consultar->setObjectName(QStringLiteral("consultar"));
    QFont f = consultar->font();
    f.setPixelSize(16);
    f.setWeight(QFont::Bold);
    consultar->setFont(f);
    consultar->setMinimumHeight(44);
    consultar->setIconSize(QSize(20, 20));
    activateOnReturn(consultar);
    consultar->setCursor(Qt::PointingHandCursor);
    consultar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    consultar->setStyleSheet(styles::filledButton(theme->tertiaryColor, QStringLiteral("8px 12px")));
    addFooterShadow(consultar);
    connect(consultar, &QPushButton::clicked, this, &HomePage::consultaDatos);
    grid->addWidget(consultar, 0, 1);

    // Beside "Consultar" in its style, an icon alone so that the footer keeps its room at 800 px.
    exportar_ = new QPushButton(icons::exportar(Qt::white), QString(), footer);
    exportar_->setObjectName(QStringLiteral("exportar"));
    exportar_->setAccessibleName(QStringLiteral("Exportar"));
    exportar_->setToolTip(export_actions::conAtajo(QStringLiteral("Exportar"), QKeySequence(Qt::CTRL | Qt::Key_S)));
    exportar_->setFixedSize(44, 44);
    exportar_->setIconSize(QSize(22, 22));
    exportar_->setCursor(Qt::PointingHandCursor);
    activateOnReturn(exportar_);
    exportar_->setStyleSheet(styles::filledButton(theme->tertiaryColor));
    addFooterShadow(exportar_);
    connect(exportar_, &QPushButton::clicked, this, &HomePage::exporta);
    grid->addWidget(exportar_, 0, 2, Qt::AlignLeft | Qt::AlignVCenter);

    auto* version = new QLabel(QStringLiteral("Versión ") + QLatin1String(version::kText), footer);
    QFont small = version->font();
    small.setPixelSize(13);
    version->setFont(small);
    version->setStyleSheet(QStringLiteral("color: grey;"));
    version->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(version, 0, 2, Qt::AlignHCenter | Qt::AlignBottom);
    return footer;
}

// --- export, copy and shortcuts ---

void HomePage::instalaAtajos()
{
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this, &HomePage::exporta);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this), &QShortcut::activated, this, &HomePage::copia);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
        if (!cargandoInicio) // "Consultar" is not there yet
            consultaDatos();
    });
}

ExportTable HomePage::tablaExportable() const
{
    return tablaResumen(
        listaDatos, filasTabla,
        {{QStringLiteral("Sucursal"), ExportCell::text(textoSucursales)},
         {QStringLiteral("Vendedor"), ExportCell::text(textoVendedores)},
         {QStringLiteral("Clientes"), ExportCell::text(textoClientes)},
         {QStringLiteral("Desde"), ExportCell::text(formats::dateSkeleton(fechaInicio.date(), "yMMMMd", "es_MX"))},
         {QStringLiteral("Hasta"), ExportCell::text(formats::dateSkeleton(fechaTermino.date(), "yMMMMd", "es_MX"))}});
}

QFileDialog* HomePage::exporta()
{
    if (cargandoInicio)
        return nullptr;
    return export_actions::exportaTabla(this, tablaExportable(), QStringLiteral("resumen"));
}

void HomePage::copia()
{
    if (!cargandoInicio)
        export_actions::copiaTabla(tablaExportable());
}

void HomePage::redraw()
{
    pages_->setCurrentIndex(cargandoInicio ? 0 : 1);
    sucursalesDropDown_->setFaceText(textoSucursales);
    QList<QPair<QString, bool>> entries;
    for (const sucursales& sucursal : listaSucursales)
        entries.append({trimmed(sucursal.nombre_sucursal), sucursal.seleccionada});
    sucursalesDropDown_->setEntries(entries);
    vendedoresBox_->setShownText(textoVendedores);
    clientesBox_->setShownText(textoClientes);
    desdeBox_->setShownText(formats::dateSkeleton(fechaInicio.date(), "yMMMMd", "es_MX"));
    hastaBox_->setShownText(formats::dateSkeleton(fechaTermino.date(), "yMMMMd", "es_MX"));
    tableSpinner_->setVisible(cargandoDatos);
    table_->setVisible(!cargandoDatos);
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    tableSpinner_->setFixedHeight(int(height() * 0.63));
}
