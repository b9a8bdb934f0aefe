/*
 * The home screen as a view over a HomeState. A stacked widget holds a start-up page (spinner,
 * message, "Reintentar") and a scrolling main page (filters, summary table, notes, footer). Taps
 * and keys call HomeState's slots, and each HomeState::cambio runs redraw, which rewrites every
 * widget from the state. Selection sheets and the date picker are made on demand and send their
 * results back to the state. Export, copy and print build their output from the state and do
 * nothing while start-up is loading, and resize events fit the table's height, the comparison
 * entries and a label's font to the new size.
 */
#include "home_page.h"

#include "base/formats.h"
#include "base/theme.h"
#include "base/version.h"
#include "bottom_sheet.h"
#include "branch_dropdown.h"
#include "date_picker_dialog.h"
#include "filter_box.h"
#include "screens/home/logic/branch_list_model.h"
#include "screens/home/logic/summary_export.h"
#include "screens/home/logic/summary_report.h"
#include "screens/selection/selecciona_cliente.h"
#include "screens/selection/selecciona_vendedor.h"
#include "summary_table.h"
#include "widgets/alert_overlay.h"
#include "widgets/circular_progress.h"
#include "widgets/error_completion.h"
#include "widgets/export_actions.h"
#include "widgets/herramientas.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/print_actions.h"
#include "widgets/styles.h"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QToolButton>

namespace {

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

} // namespace

// The widgets must exist before the connections and before redraw, which reads all of them; redraw
// runs before inicia so that the first frame already shows the state.
HomePage::HomePage(DataSource& fuente, QWidget* parent, QDateTime now)
    : QWidget(parent), state_(new HomeState(fuente, std::move(now), this))
{
    buildLayout();
    instalaAtajos();
    connect(state_, &HomeState::cambio, this, &HomePage::redraw);
    connect(state_, &HomeState::fallo, this, [this](const BackendFailure& failure) {
        // After a start-up failure, closing the alert moves the focus to "Reintentar"; using
        // reintentar_ as the context drops the connection if the button goes.
        AlertOverlay* alert = errorCompletion(failure, this);
        if (state_->falloInicio()) // from "Aceptar" the keyboard goes on to "Reintentar"
            connect(alert, &AlertOverlay::closed, reintentar_, [this] { reintentar_->setFocus(); });
    });
    connect(state_, &HomeState::falloAnterior, this, writeFailure); // the note under the table says it
    connect(state_, &HomeState::aviso, this,
            [this](const QString& texto) { Herramientas::mensaje(QString(), texto, false, this); });
    redraw();
    state_->inicia();
}

BottomSheet* HomePage::seleccionaVendedores()
{
    // The dialog's seleccionado closes the sheet with that choice, and the sheet's result goes to
    // HomeState::aplicaVendedores; seleccionaClientes follows the same path.
    auto* dialogo = new SeleccionaVendedor(state_->vendedoresDelDialogo());
    BottomSheet* sheet = BottomSheet::present(dialogo, this);
    connect(dialogo, &SelectionDialog::seleccionado, sheet, &BottomSheet::closeWith);
    connect(sheet, &BottomSheet::result, state_, &HomeState::aplicaVendedores);
    return sheet;
}

BottomSheet* HomePage::seleccionaClientes()
{
    auto* dialogo = new SeleccionaCliente(state_->fuente(), state_->sucursalesString(), state_->clientesDelDialogo());
    BottomSheet* sheet = BottomSheet::present(dialogo, this);
    connect(dialogo, &SelectionDialog::seleccionado, sheet, &BottomSheet::closeWith);
    connect(sheet, &BottomSheet::result, state_, &HomeState::aplicaClientes);
    return sheet;
}

void HomePage::abreCalendario(HomeState::Campo campo)
{
    // "Desde" never past "Hasta", and "Hasta" never before "Desde".
    const bool inicio = campo == HomeState::Campo::inicio;
    // For example, with Desde 2024-01-10 and Hasta 2024-01-31, Desde offers 1900-01-01 to
    // 2024-01-31 and Hasta offers 2024-01-10 to 2100-01-01.
    auto* picker = new DatePickerDialog(state_->fecha(campo).date(), FFTheme::of(this)->primaryColor, this,
                                        inicio ? DatePickerDialog::kPrimerDia : state_->fechaInicio().date(),
                                        inicio ? state_->fechaTermino().date() : DatePickerDialog::kUltimoDia);
    picker->setObjectName(QStringLiteral("datePicker"));
    // The picker deletes itself once done, and accepted is emitted before that, so reading
    // selectedDate here is in time.
    connect(picker, &QDialog::accepted, state_,
            [this, campo, picker] { state_->cambiaFecha(campo, picker->selectedDate()); });
    picker->open();
}

// --- layout ---

void HomePage::buildLayout()
{
    const auto theme = FFTheme::of(this);
    // Page 0 is start-up and page 1 the main page; redraw chooses between them by cargandoInicio.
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
    startupMessage_->setWordWrap(true);
    startupMessage_->hide();
    startupLayout->addWidget(startupMessage_, 1, Qt::AlignHCenter | Qt::AlignBottom);
    reintentar_ = new QPushButton(QStringLiteral("Reintentar"), startup);
    reintentar_->setObjectName(QStringLiteral("reintentar"));
    reintentar_->setToolTip(export_actions::conAtajo(QStringLiteral("Reintentar"), QKeySequence(Qt::Key_F5)));
    reintentar_->setCursor(Qt::PointingHandCursor);
    reintentar_->setMinimumHeight(44);
    QFont retryFont = reintentar_->font();
    retryFont.setPixelSize(16);
    retryFont.setWeight(QFont::Bold);
    reintentar_->setFont(retryFont);
    reintentar_->setStyleSheet(styles::filledButton(theme->tertiaryColor, QStringLiteral("8px 24px")));
    activateOnReturn(reintentar_);
    reintentar_->hide();
    connect(reintentar_, &QPushButton::clicked, state_, &HomeState::reintentaInicio);
    startupLayout->addWidget(reintentar_, 1, Qt::AlignHCenter | Qt::AlignTop);
    pages_->addWidget(startup);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // not a Tab stop of its own
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_ = scroll;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8); // tight enough for the whole screen at 800 × 700
    column->addWidget(buildFilters());

    // Shown and hidden rather than stacked, so the hidden one takes no room.
    tableSpinner_ = new CircularProgress(theme->primaryColor, content);
    column->addWidget(tableSpinner_);
    table_ = new SummaryTable(state_->modeloResumen(), theme->primaryColor, theme->tertiaryColor, content);
    connect(table_, &SummaryTable::graficasPulsadas, this, [this](int record) {
        // Rows without a concepto emit nothing.
        if (const auto concepto = state_->concepto(record))
            emit graficasSolicitadas({state_->sucursalesString(), state_->filtroVendedores(), state_->textoVendedores(),
                                      *concepto, state_->textoSucursales(), state_->filtroClientes()});
    });
    connect(table_, &SummaryTable::desglosePulsado, this, [this](int record) {
        if (!state_->concepto(record))
            return;
        // Back from the breakdown, the keyboard stands on this row's button.
        if (QToolButton* button = table_->botonDesglose(record))
            button->setFocus(Qt::OtherFocusReason);
        emit desgloseSolicitado(solicitudDesglose(record));
    });
    column->addWidget(table_);
    // The notes under the table, close together.
    auto* notas = new QVBoxLayout;
    notas->setSpacing(2);
    column->addLayout(notas);
    notaVendedores_ = new QLabel(content);
    notaVendedores_->setObjectName(QStringLiteral("notaVendedores"));
    notaVendedores_->setWordWrap(true);
    // An Ignored horizontal policy lets a long note wrap to the page's width instead of widening
    // the page.
    notaVendedores_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette warning = notaVendedores_->palette();
    warning.setColor(QPalette::WindowText, styles::kWarningText);
    notaVendedores_->setPalette(warning);
    notas->addWidget(notaVendedores_);
    notaActualizacion_ = new QLabel(content);
    notaActualizacion_->setObjectName(QStringLiteral("notaActualizacion"));
    QFont noteFont = notaActualizacion_->font();
    noteFont.setPixelSize(13);
    notaActualizacion_->setFont(noteFont);
    notaVendedores_->setFont(noteFont);
    notaActualizacion_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    notas->addWidget(notaActualizacion_);
    notaComparacion_ = new QLabel(content);
    notaComparacion_->setObjectName(QStringLiteral("notaComparacion"));
    notaComparacion_->setFont(noteFont);
    notaComparacion_->setWordWrap(true);
    notaComparacion_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    notas->addWidget(notaComparacion_);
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
    grid->setVerticalSpacing(4);
    // Stretch factors summing to 100, so each is a percentage of the filters' width; the date
    // labels' 10 is the tenth that resizeEvent measures against.
    const int shares[5] = {13, 41, 8, 10, 28};
    for (int c = 0; c < 5; ++c)
        grid->setColumnStretch(c, shares[c]);

    // Labels take no width of their own, so the column shares alone decide the columns.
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
    compararLabel_ = label(QStringLiteral("Comparar con"), 2, 3);
    compararLabel_->setWordWrap(true); // two lines in the narrow column, smaller where even that is too wide

    sucursalesDropDown_ = new BranchDropDown(filters);
    sucursalesDropDown_->setModel(new BranchListModel(*state_, state_)); // lives and dies with the state
    connect(sucursalesDropDown_, &BranchDropDown::entryTapped, state_, &HomeState::cambiaSucursal);
    connect(sucursalesDropDown_, &BranchDropDown::entryAlone, state_, &HomeState::soloSucursal);
    connect(sucursalesDropDown_, &BranchDropDown::allTapped, state_, &HomeState::todasLasSucursales);
    grid->addWidget(sucursalesDropDown_, 0, 1);

    vendedoresBox_ = new FilterBox(FilterBox::Style::Filter, QStringLiteral("Vendedor"), theme->primaryColor, filters);
    // The two filter boxes' text widths follow the window, at 0.32 of its width.
    vendedoresBox_->setTextWidthShare(0.32);
    connect(vendedoresBox_, &FilterBox::clicked, this, &HomePage::seleccionaVendedores);
    grid->addWidget(vendedoresBox_, 1, 1);

    clientesBox_ = new FilterBox(FilterBox::Style::Filter, QStringLiteral("Clientes"), theme->primaryColor, filters);
    clientesBox_->setTextWidthShare(0.32);
    connect(clientesBox_, &FilterBox::clicked, this, &HomePage::seleccionaClientes);
    grid->addWidget(clientesBox_, 2, 1);

    // Made in Tab's order: the left column, the common periods, the dates, the comparison.
    grid->addWidget(buildPeriodMenu(filters), 0, 2, 2, 1, Qt::AlignCenter);
    desdeBox_ = new FilterBox(FilterBox::Style::Date, QStringLiteral("Desde"), theme->primaryColor, filters);
    connect(desdeBox_, &FilterBox::clicked, this, [this] { abreCalendario(HomeState::Campo::inicio); });
    grid->addWidget(desdeBox_, 0, 4);

    hastaBox_ = new FilterBox(FilterBox::Style::Date, QStringLiteral("Hasta"), theme->primaryColor, filters);
    connect(hastaBox_, &FilterBox::clicked, this, [this] { abreCalendario(HomeState::Campo::termino); });
    grid->addWidget(hastaBox_, 1, 4);

    comparacion_ = buildComparisonChoice(filters);
    compararLabel_->setBuddy(comparacion_);
    grid->addWidget(comparacion_, 2, 4);
    return filters;
}

// Beside the dates: the common periods, each setting both dates at once.
QWidget* HomePage::buildPeriodMenu(QWidget* parent)
{
    const auto theme = FFTheme::of(this);
    periodo_ = new QToolButton(parent);
    periodo_->setObjectName(QStringLiteral("periodo"));
    // The style draws the menu's arrow: a "▾" in the text would make Qt load a
    // fallback font before the first frame, as the shipped fonts lack it.
    periodo_->setText(QStringLiteral("Periodo"));
    periodo_->setAccessibleName(QStringLiteral("Periodo"));
    periodo_->setToolTip(QStringLiteral("Periodo: fija «Desde» y «Hasta» de una vez"));
    periodo_->setIcon(icons::calendario(theme->primaryColor));
    periodo_->setIconSize(QSize(22, 22));
    periodo_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    periodo_->setPopupMode(QToolButton::InstantPopup);
    periodo_->setAutoRaise(true);
    periodo_->setFocusPolicy(Qt::StrongFocus);
    periodo_->setCursor(Qt::PointingHandCursor);
    QFont f = periodo_->font();
    f.setPixelSize(13);
    periodo_->setFont(f);
    auto* menu = new QMenu(periodo_);
    menu->setObjectName(QStringLiteral("menuPeriodo"));
    menu->setAccessibleName(QStringLiteral("Periodo"));
    QFont entryFont = menu->font();
    entryFont.setPixelSize(15);
    menu->setFont(entryFont);
    menu->setToolTipsVisible(true);
    // One action per common period, in commonPeriods' order; the aboutToShow handler depends on
    // that order to pair actions[i] with entries[i].
    for (const comparison::CommonPeriod entry : comparison::commonPeriods()) {
        QAction* action = menu->addAction(comparison::label(entry));
        action->setCheckable(true);
        connect(action, &QAction::triggered, state_, [this, entry] { state_->aplicaPeriodo(entry); });
    }
    // Each entry with its dates as of today, the one in force ticked. Qt's menu
    // items give readers their text alone, so the dates go there too, after a
    // tab: the menu shows them in its right-hand column.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // Recomputed at each opening so the dates follow hoy() and the tick follows the current
        // dates. The tooltip is the dates with a capital first letter.
        const QList<QAction*> actions = menu->actions();
        const QList<comparison::CommonPeriod> entries = comparison::commonPeriods();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString fechas = comparison::fechas(comparison::commonPeriod(entries[i], state_->hoy()));
            actions[i]->setText(comparison::label(entries[i]) + u'\t' + fechas);
            actions[i]->setToolTip(fechas.left(1).toUpper() + fechas.mid(1));
            actions[i]->setChecked(state_->periodoVigente(entries[i]));
        }
    });
    periodo_->setMenu(menu);
    return periodo_;
}

// "Comparar con": none, the period before, or the same period a year earlier.
QComboBox* HomePage::buildComparisonChoice(QWidget* parent)
{
    auto* choice = new QComboBox(parent);
    choice->setObjectName(QStringLiteral("comparacion"));
    choice->setAccessibleName(QStringLiteral("Comparar con"));
    QFont f = choice->font();
    f.setPixelSize(15);
    choice->setFont(f);
    // With the Ignored policy and a small minimum length, the grid column sets the width and
    // ajustaComparacion picks texts that fit it.
    choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    choice->setMinimumContentsLength(8); // the column's share decides, not the longest entry
    choice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Each entry's whole name in its tooltip and for screen readers: at 800 px the closed face shows the short one.
    for (const auto comparacion :
         {HomeState::Comparacion::ninguna, HomeState::Comparacion::anterior, HomeState::Comparacion::anio}) {
        // The enum's value is kept as item data, read back when an entry is chosen and found again
        // by redraw.
        choice->addItem(HomeState::etiqueta(comparacion), int(comparacion));
        choice->setItemData(choice->count() - 1, HomeState::etiqueta(comparacion), Qt::ToolTipRole);
        choice->setItemData(choice->count() - 1, HomeState::etiqueta(comparacion), Qt::AccessibleDescriptionRole);
    }
    // activated fires only on the user's choice, so redraw's setCurrentIndex does not call
    // cambiaComparacion back.
    connect(choice, &QComboBox::activated, state_, [this, choice](int index) {
        state_->cambiaComparacion(HomeState::Comparacion(choice->itemData(index).toInt()));
    });
    return choice;
}

QWidget* HomePage::buildFooter()
{
    const auto theme = FFTheme::of(this);
    auto* footer = new QWidget;
    auto* grid = new QGridLayout(footer);
    grid->setContentsMargins(0, 0, 0, 0);
    // "Consultar" sits in the middle quarter. The export and print buttons and the version both
    // share the right-hand cell, kept apart by their alignments.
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
    connect(consultar, &QPushButton::clicked, state_, &HomeState::consultaDatos);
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
    // "Imprimir" beside it, in the same look.
    imprimir_ = new QPushButton(icons::imprimir(Qt::white), QString(), footer);
    imprimir_->setObjectName(QStringLiteral("imprimir"));
    imprimir_->setAccessibleName(QStringLiteral("Imprimir"));
    imprimir_->setToolTip(export_actions::conAtajo(QStringLiteral("Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P)));
    imprimir_->setFixedSize(exportar_->size());
    imprimir_->setIconSize(exportar_->iconSize());
    imprimir_->setCursor(Qt::PointingHandCursor);
    activateOnReturn(imprimir_);
    // Copies the export button's size, icon size and style sheet so the two always look alike.
    imprimir_->setStyleSheet(exportar_->styleSheet());
    addFooterShadow(imprimir_);
    connect(imprimir_, &QPushButton::clicked, this, &HomePage::imprime);
    auto* acciones = new QHBoxLayout;
    acciones->setSpacing(6);
    acciones->addWidget(exportar_);
    acciones->addWidget(imprimir_);
    grid->addLayout(acciones, 0, 2, Qt::AlignLeft | Qt::AlignVCenter);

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
    // These live on the page; an open date picker keeps them quiet by accepting ShortcutOverride.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this, &HomePage::exporta);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this), &QShortcut::activated, this, &HomePage::copia);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this), &QShortcut::activated, this, &HomePage::imprime);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this), &QShortcut::activated, this, [this] {
        // registroEnFoco is negative when no row has the focus. Emitting the table's own signal
        // sends Ctrl+D along the same path as a tap on the row's button.
        if (const int record = table_->registroEnFoco(); record >= 0)
            emit table_->desglosePulsado(record);
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
        // F5 retries a failed start-up and otherwise queries again, but does nothing while
        // start-up is still loading.
        if (state_->falloInicio())
            reintentar_->click();
        else if (!state_->cargandoInicio()) // "Consultar" is not there yet
            state_->consultaDatos();
    });
}

BreakdownRequest HomePage::solicitudDesglose(int registro) const
{
    const HomeState& state = *state_;
    BreakdownRequest s;
    s.concepto = state.concepto(registro).value_or(QString());
    for (const datos& d : state.listaDatos())
        s.conceptos << d.concepto.value_or(QString()).trimmed();
    // Only the ticked branches go into the request, as code and name pairs.
    for (const sucursales& sucursal : state.listaSucursales())
        if (sucursal.seleccionada)
            s.sucursales.append({sucursal.sucursal.value_or(QString()).trimmed(),
                                 sucursal.nombre_sucursal.value_or(QString()).trimmed()});
    QStringList elegidos;
    // The vendor filter is "%" for everyone or codes separated by "|". For example, "12|34" keeps
    // the vendors with codes 12 and 34, and the list's own "%" entry never becomes a vendor.
    const bool todos = state.filtroVendedores().trimmed() == QLatin1String("%");
    for (const QString& codigo : state.filtroVendedores().split(u'|', Qt::SkipEmptyParts))
        elegidos << codigo.trimmed();
    for (const vendedores& v : state.listaVendedores()) {
        const QString codigo = v.persona.value_or(QString()).trimmed();
        if (codigo != QLatin1String("%") && (todos || elegidos.contains(codigo)))
            s.vendedores.append({codigo, v.nombre_vendedor.value_or(QString()).trimmed()});
    }
    s.filtroSucursales = state.sucursalesString();
    s.filtroVendedores = state.filtroVendedores();
    s.filtroClientes = state.filtroClientes();
    s.textoSucursales = state.textoSucursales();
    s.textoVendedores = state.textoVendedores();
    s.textoClientes = state.textoClientes();
    s.desde = state.fechaInicio().date();
    s.hasta = state.fechaTermino().date();
    // The earlier period's dates and name are filled only when a comparison period exists.
    if (const auto& anterior = state.periodoAnterior()) {
        s.desdeAnterior = anterior->desde;
        s.hastaAnterior = anterior->hasta;
        s.nombreAnterior = HomeState::etiqueta(state.comparacionMostrada());
    }
    return s;
}

ExportTable HomePage::tablaExportable() const
{
    // Completes the model's pairing first so the exported table holds every earlier figure.
    state_->modeloResumen()->terminaEmparejamiento(); // every earlier figure in the file
    return tablaResumen(state_->resumen(), filtrosResumen(*state_));
}

QFileDialog* HomePage::exporta()
{
    if (state_->cargandoInicio())
        return nullptr;
    const auto& anterior = state_->periodoAnterior();
    const comparison::Period periodo{state_->fechaInicio().date(), state_->fechaTermino().date()};
    // The last argument is today's date only when there is no comparison period, and a null date
    // otherwise.
    return export_actions::exportaTabla(this, tablaExportable(), asuntoResumen(periodo, anterior), informe(),
                                        anterior ? QDate() : QDate::currentDate());
}

report::Report HomePage::informe() const
{
    state_->modeloResumen()->terminaEmparejamiento(); // every change on paper
    return informeResumen(*state_, FFTheme::of(this)->primaryColor);
}

QPrintPreviewDialog* HomePage::imprime()
{
    if (state_->cargandoInicio())
        return nullptr;
    return print_actions::imprime(this, informe(), QStringLiteral("resumen"));
}

void HomePage::copia()
{
    if (!state_->cargandoInicio())
        export_actions::copiaTabla(tablaExportable());
}

void HomePage::redraw()
{
    const HomeState& state = *state_;
    // Nothing is loading any more once start-up stopped: a message instead of the spinner.
    const bool detenido = state.sinSucursales() || state.falloInicio();
    startupMessage_->setText(state.sinSucursales() ? QStringLiteral("El servidor no devolvió ninguna sucursal.")
                                                   : QStringLiteral("No se pudo cargar la información."));
    startupMessage_->setVisible(detenido);
    startupSpinner_->setVisible(!detenido);
    // Hiding the focused "Reintentar" would move the focus elsewhere, so the page takes it
    // instead.
    const bool retryHadFocus = reintentar_->hasFocus();
    reintentar_->setVisible(state.falloInicio());
    if (retryHadFocus && !state.falloInicio())
        setFocus(); // the keyboard's place is kept while the chain runs again
    pages_->setCurrentIndex(state.cargandoInicio() ? 0 : 1);
    sucursalesDropDown_->setFaceText(state.textoSucursales());
    vendedoresBox_->setShownText(state.textoVendedores());
    clientesBox_->setShownText(state.textoClientes());
    desdeBox_->setShownText(formats::dateSkeleton(state.fechaInicio().date(), "yMMMMd", "es_MX"));
    hastaBox_->setShownText(formats::dateSkeleton(state.fechaTermino().date(), "yMMMMd", "es_MX"));
    tableSpinner_->setVisible(state.cargandoDatos());
    table_->setVisible(!state.cargandoDatos());
    const QString fuera = state.notaVendedores();
    notaVendedores_->setText(fuera);
    notaVendedores_->setVisible(!state.cargandoDatos() && !fuera.isEmpty());
    const QString nota = state.notaActualizacion();
    notaActualizacion_->setText(nota);
    notaActualizacion_->setVisible(!state.cargandoDatos() && !nota.isEmpty());
    QPalette palette = notaActualizacion_->palette();
    // The update note turns to the warning colour when the figures are old, and the comparison
    // note likewise when the comparison failed.
    palette.setColor(QPalette::WindowText, state.cifrasViejas() ? styles::kWarningText : QColor(Qt::gray));
    notaActualizacion_->setPalette(palette);
    const QString comparada = state.notaComparacion();
    notaComparacion_->setText(comparada);
    notaComparacion_->setVisible(!state.cargandoDatos() && !comparada.isEmpty());
    palette.setColor(QPalette::WindowText, state.falloComparacion() ? styles::kWarningText : QColor(Qt::gray));
    notaComparacion_->setPalette(palette);
    comparacion_->setCurrentIndex(comparacion_->findData(int(state.comparacion())));
    const QString comparacion = HomeState::etiqueta(state.comparacion());
    comparacion_->setToolTip(comparacion);
    comparacion_->setAccessibleDescription(comparacion);
    // Notes shown or hidden above change the height left for the table.
    ajustaAlturaTabla();
}

void HomePage::ajustaAlturaTabla()
{
    // The table takes the height the rest of the page leaves it and scrolls
    // itself beyond that, so that the notes and the buttons under it stay in sight.
    if (table_->isHidden())
        return;
    QLayout* column = table_->parentWidget()->layout();
    const int width = scroll_->viewport()->width();
    // For example, a 700-pixel viewport with 400 pixels of filters, notes and footer leaves the
    // table a 300-pixel maximum.
    const int page = column->hasHeightForWidth() ? column->heightForWidth(width) : column->sizeHint().height();
    const int rest = page - table_->sizeHint().height();
    table_->setAlturaMaxima(scroll_->viewport()->height() - rest);
}

// The comparison's whole name where the column has room for it, its short one where not.
void HomePage::ajustaComparacion()
{
    QStyleOptionComboBox option;
    option.initFrom(comparacion_);
    // The width the style leaves for the closed box's text, beside its arrow.
    const QRect text = comparacion_->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                                             comparacion_);
    const QFontMetrics metrics(comparacion_->font());
    for (int i = 0; i < comparacion_->count(); ++i) {
        const auto comparacion = HomeState::Comparacion(comparacion_->itemData(i).toInt());
        const QString entera = HomeState::etiqueta(comparacion);
        // Each entry gets its full name if it fits that width, and its short name if not; the
        // tooltip and the accessible description keep the full one.
        comparacion_->setItemText(
            i, metrics.horizontalAdvance(entera) <= text.width() ? entera : HomeState::etiquetaCorta(comparacion));
    }
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The table's spinner stands in for the table at 63% of the page's height.
    tableSpinner_->setFixedHeight(int(height() * 0.63));
    ajustaComparacion();
    ajustaAlturaTabla();
    // The label's column is a tenth of the filters' width: its longest word must fit there.
    QFont f = compararLabel_->font();
    f.setPixelSize(16);
    // The filters are the page's width less 12-pixel margins on each side; at 800 pixels the
    // column is 77 pixels, and the label drops to 13 pixels whenever "Comparar" at 16 does not
    // fit.
    const int column = int((width() - 24) * 0.10);
    f.setPixelSize(QFontMetrics(f).horizontalAdvance(QStringLiteral("Comparar")) < column ? 16 : 13);
    compararLabel_->setFont(f);
}
