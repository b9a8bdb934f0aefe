/*
 * Builds the breakdown screen. At the top is a header with back, export and print buttons and the
 * query's filters and periods. Below it, controls switch the grouping between branch and
 * salesperson, pick the concept, show loading progress and retry failed rows, and then comes a
 * sortable table. The page creates a BreakdownState from the data source and request, and a
 * BreakdownModel over it that the table shows through BreakdownDelegate. State signals redraw the
 * title, toggles, menu and progress, and re-measure the columns; export, copy and print all draw
 * on the label-value list from filtros.
 */
#include "desglose_page.h"

#include "base/formats.h"
#include "base/isolated_text.h"
#include "base/theme.h"
#include "screens/breakdown/logic/breakdown_export.h"
#include "widgets/export_actions.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/print_actions.h"
#include "widgets/round_button.h"
#include "widgets/styles.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

using Columna = BreakdownModel::Columna;

// Each row's height; the bar column lays its bar out in this full height.
constexpr int kRowHeight = 34;
constexpr int kCellPadding = 4;
constexpr int kSlack = 4; // measured and painted widths round apart
// The bar column's width before the free room is shared out; kFewestBars is the least it shrinks
// to when room runs short.
constexpr int kLeastBars = 80;
constexpr int kFewestBars = 48;
constexpr int kBarsWithValue = 180; // narrower, the bar goes without its value: "Total" gives it
constexpr int kWidestName = 190;    // a longer name is cut, whole in its tooltip and for readers

// The same fonts measure the columns in ajustaColumnas and paint the cells, so a measured width
// fits the painted text.
QFont cellFont(const QFont& base, bool bold)
{
    QFont f = base;
    f.setPixelSize(13);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

QFont sized(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// "1 dic 2026" in the header, "1 de diciembre de 2026" in the heading of a file or a page, as the summary's.
QString diaCorto(QDate date)
{
    return formats::datePattern(date, "d MMM yyyy", "es");
}

QString diaLargo(QDate date)
{
    return formats::dateSkeleton(date, "yMMMMd", "es_MX");
}

// A row's figures centred, its name and the sum in bold, "Cambio" in green or
// red, and the bar column drawn by the chart component against the bars' common scale.
class BreakdownDelegate : public QStyledItemDelegate {
public:
    BreakdownDelegate(BreakdownModel* model, QWidget* view) : QStyledItemDelegate(view), model_(model), view_(view) { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // QList::value gives a default-constructed Columna for a column outside the list rather
        // than failing.
        const Columna columna = model_->columnas().value(index.column());
        const bool suma = index.data(BreakdownModel::SumaRol).toBool();
        if (option.state & QStyle::State_HasFocus) // where the keyboard stands
            painter->fillRect(option.rect, view_->palette().color(QPalette::Highlight).lighter(170));
        else if (index.row() % 2 == 1)
            painter->fillRect(option.rect, view_->palette().color(QPalette::AlternateBase));
        const QColor ink = view_->palette().color(QPalette::WindowText);
        if (columna == Columna::barra) {
            if (suma) // the sum has no bar: it would dwarf every row's
                return;
            chart::BarChart chart;
            chart.bars = {model_->barra(index.row())};
            if (option.rect.width() < kBarsWithValue)
                chart.bars[0].valueText.clear();
            // One scale shared by all rows keeps the bar lengths comparable from row to row.
            chart.scale = model_->escalaBarras();
            chart.outlineColor = ink;
            const chart::BarFonts fonts{sized(view_->font(), 13), sized(view_->font(), 13)};
            // Six pixels on each side keep the bar off the neighbouring columns.
            const QRectF area = QRectF(option.rect).adjusted(6, 0, -6, 0);
            // save and restore confine whatever painter state paintBars sets to this cell.
            painter->save();
            chart::paintBars(*painter, chart, chart::layOutBars(chart, area, fonts, area.height(), false), fonts, ink);
            painter->restore();
            return;
        }
        QColor color = ink;
        if (const QVariant trend = index.data(BreakdownModel::TendenciaRol); trend.isValid()) {
            // A window colour with lightness below 128 counts as a dark theme, and the trend
            // colour is chosen for it; an invalid colour keeps the plain ink.
            const bool dark = view_->palette().color(QPalette::Window).lightness() < 128;
            if (const QColor c = change_text::color(change_text::Trend(trend.toInt()), dark); c.isValid())
                color = c;
        }
        painter->save();
        // Bold for the names and the sum row, the same choice ajustaColumnas measures with.
        painter->setFont(cellFont(view_->font(), columna == Columna::nombre || suma));
        painter->setPen(color);
        const QRect text = option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
        const Qt::Alignment alignment = columna == Columna::nombre ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
        // Text wider than the padded cell is cut with an ellipsis, as a long name is once
        // kWidestName caps its column.
        const QString shown
            = QFontMetrics(painter->font()).elidedText(index.data().toString(), Qt::ElideRight, text.width());
        painter->drawText(text, alignment, shown);
        painter->restore();
    }

private:
    BreakdownModel* model_;
    QWidget* view_;
};

} // namespace

DesglosePage::DesglosePage(DataSource& fuente, const BreakdownRequest& solicitud, QWidget* parent, int enCurso)
    : QWidget(parent), state_(new BreakdownState(fuente, solicitud, this))
{
    // Set before state_->inicia() below.
    state_->setMaximoEnCurso(enCurso);
    const auto theme = FFTheme::of(this);
    modelo_ = new BreakdownModel(
        *state_,
        {theme->secondaryColor, theme->tertiaryColor, theme->primaryColor, palette().color(QPalette::WindowText)},
        this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    column->addWidget(buildControls());

    tabla_ = new QTableView(this);
    tabla_->setObjectName(QStringLiteral("tablaDesglose"));
    tabla_->setAccessibleName(QStringLiteral("Desglose"));
    tabla_->setModel(modelo_);
    tabla_->setItemDelegate(new BreakdownDelegate(modelo_, tabla_));
    // The indicator is set before sorting is turned on, because turning it on sorts by the current
    // indicator, so the table opens sorted by total, descending.
    tabla_->horizontalHeader()->setSortIndicator(modelo_->columna(Columna::total), Qt::DescendingOrder);
    tabla_->setSortingEnabled(true);
    tabla_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tabla_->horizontalHeader()->setFont(sized(font(), 13, QFont::Bold));
    tabla_->verticalHeader()->hide();
    tabla_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    tabla_->setShowGrid(false);
    tabla_->setAlternatingRowColors(true);
    tabla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No selection, but strong focus: the keyboard still moves the current cell, which the
    // delegate paints highlighted.
    tabla_->setSelectionMode(QAbstractItemView::NoSelection);
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Per-pixel scrolling makes the vertical scroll bar's value a pixel offset, which the anchor
    // code below adds pixel differences to.
    tabla_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tabla_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tabla_->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(tabla_, 1);

    // A row that moves keeps the row under the pointer where it was, once that row's figures are
    // in: the table does not jump under what the user reads.
    auto ancla = std::make_shared<std::pair<int, int>>(-1, 0); // the state's row, its place in the viewport
    connect(modelo_, &QAbstractItemModel::rowsAboutToBeMoved, tabla_, [this, ancla] {
        // Cleared first, so a move made while the pointer is elsewhere never reuses an older
        // anchor.
        ancla->first = -1;
        if (!tabla_->viewport()->underMouse())
            return;
        const int row = tabla_->rowAt(tabla_->viewport()->mapFromGlobal(QCursor::pos()).y());
        const int fila = row >= 0 ? modelo_->filaDe(row) : -1;
        // Only a row of the state whose estado is lista is anchored; the sum row, with a negative
        // filaDe, never is.
        if (fila >= 0 && state_->estado(fila) == BreakdownState::Estado::lista)
            *ancla = {fila, tabla_->rowViewportPosition(row)};
    });
    connect(modelo_, &QAbstractItemModel::rowsMoved, tabla_, [this, ancla] {
        if (ancla->first < 0)
            return;
        for (int row = 0; row < modelo_->rowCount(); ++row)
            if (modelo_->filaDe(row) == ancla->first) {
                QScrollBar* bar = tabla_->verticalScrollBar();
                // E.g. the row was at y 102 and now sits at 238: the bar moves down 136 pixels and
                // the row is back at 102.
                bar->setValue(bar->value() + tabla_->rowViewportPosition(row) - ancla->second);
                break;
            }
    });
    // Columns are re-measured after a model reset and on each progress change, since new figures
    // can be wider.
    connect(modelo_, &QAbstractItemModel::modelReset, this, &DesglosePage::ajustaColumnas);
    connect(state_, &BreakdownState::progresoCambio, this, &DesglosePage::redrawProgreso);
    connect(state_, &BreakdownState::progresoCambio, this, &DesglosePage::ajustaColumnas); // wider figures came
    connect(state_, &BreakdownState::conceptoCambio, this, &DesglosePage::redraw);
    connect(state_, &BreakdownState::filasCambiaron, this, &DesglosePage::redraw);
    // Every connection exists before inicia runs, so any signal it emits is handled; the two calls
    // after it draw the starting state.
    instalaAtajos();
    state_->inicia();
    ajustaColumnas();
    redraw();
}

void DesglosePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Widths depend on the viewport, so every resize recomputes them.
    ajustaColumnas();
}

void DesglosePage::ajustaColumnas()
{
    // Every figure in full: each column at least as wide as its widest text, the sum's in bold;
    // what is left goes to the names and the bars. Too narrow a window scrolls sideways.
    const QFontMetrics normal(cellFont(font(), false)), bold(cellFont(font(), true));
    const QFontMetrics header(tabla_->horizontalHeader()->font());
    // Either index may be negative; the checks on barra >= 0 and nombre >= 0 below skip that
    // column then.
    const int nombre = modelo_->columna(Columna::nombre), barra = modelo_->columna(Columna::barra);
    QList<int> widths(modelo_->columnCount());
    int used = 0;
    for (int column = 0; column < modelo_->columnCount(); ++column) {
        // 16 px beyond the header text leave room for the sort arrow; the cells below also add
        // twice the padding and kSlack.
        int widest = header.horizontalAdvance(modelo_->encabezado(column)) + 16; // the sort arrow's room
        if (column == barra)
            widest = kLeastBars;
        for (int row = 0; row < modelo_->rowCount() && column != barra; ++row) {
            // A negative filaDe marks the sum row, measured in bold like the names.
            const bool suma = modelo_->filaDe(row) < 0;
            widest = std::max(widest,
                              (column == nombre || suma ? bold : normal).horizontalAdvance(modelo_->texto(row, column))
                                  + 2 * kCellPadding + kSlack);
        }
        // The cap comes after measuring, so a longer name is elided in its cell.
        if (column == nombre)
            widest = std::min(widest, kWidestName);
        widths[column] = widest;
        used += widest;
    }
    // The room left: two parts to the bars, one to the names; short of room, the bars give some up.
    const int room = tabla_->viewport()->width() - used;
    // Short of room, only the bars shrink, and not below 48: bars at 80 with room -50 go to 48,
    // and the table scrolls sideways for the rest.
    if (room < 0 && barra >= 0)
        widths[barra] = std::max(kFewestBars, widths[barra] + room);
    if (room > 0 && barra >= 0)
        widths[barra] += room * 2 / 3;
    if (room > 0 && nombre >= 0)
        widths[nombre] += room - room * 2 / 3;
    for (int column = 0; column < widths.size(); ++column)
        tabla_->setColumnWidth(column, widths[column]);
    // Keeps the header arrow on the model's sort column and order each time the widths are redone.
    tabla_->horizontalHeader()->setSortIndicator(modelo_->columna(modelo_->columnaOrden()), modelo_->orden());
}

QWidget* DesglosePage::buildHeader()
{
    const auto theme = FFTheme::of(this);
    const BreakdownRequest& s = state_->solicitud();
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    QToolButton* back = roundButton(icons::back(Qt::black), QStringLiteral("Volver"), QKeySequence(Qt::Key_Escape),
                                    theme->primaryColor, header);
    back->setObjectName(QStringLiteral("volver"));
    connect(back, &QToolButton::clicked, this, &DesglosePage::sale);
    row->addWidget(back, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(8, 0, 0, 0);
    texts->setSpacing(2);
    titulo_ = new QLabel(header);
    titulo_->setObjectName(QStringLiteral("titulo"));
    titulo_->setFont(sized(font(), 23, QFont::Bold));
    titulo_->setWordWrap(true);
    texts->addWidget(titulo_);
    const QString filtros = QStringLiteral("Sucursal: %1 · Vendedor: %2 · Clientes: %3")
                                .arg(s.textoSucursales, s.textoVendedores, s.textoClientes);
    QString periodos = QStringLiteral("Del %1 al %2").arg(diaCorto(s.desde), diaCorto(s.hasta));
    // The earlier period is named only when the request compares two periods.
    if (s.comparando())
        periodos += QStringLiteral(" · %1: del %2 al %3")
                        .arg(s.nombreAnterior, diaCorto(s.desdeAnterior), diaCorto(s.hastaAnterior));
    for (const QString& text : {filtros, periodos}) {
        auto* label = new QLabel(text, header);
        label->setFont(sized(font(), 13));
        label->setWordWrap(true);
        // With an Ignored horizontal policy a long filter text wraps instead of widening the
        // header and the window.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);

    // Each action button is added to the header row in call order, so export comes before print.
    const auto accion = [&](const QIcon& icon, const QString& name, const QKeySequence& keys) {
        QToolButton* button = roundButton(icon, name, keys, theme->primaryColor, header);
        row->addWidget(button, 0, Qt::AlignTop);
        return button;
    };
    QToolButton* exportar
        = accion(icons::exportar(Qt::black), QStringLiteral("Exportar"), QKeySequence(Qt::CTRL | Qt::Key_S));
    exportar->setObjectName(QStringLiteral("exportar"));
    connect(exportar, &QToolButton::clicked, this, &DesglosePage::exporta);
    QToolButton* imprimir
        = accion(icons::imprimir(Qt::black), QStringLiteral("Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P));
    imprimir->setObjectName(QStringLiteral("imprimir"));
    connect(imprimir, &QToolButton::clicked, this, &DesglosePage::imprime);
    return header;
}

QWidget* DesglosePage::buildControls()
{
    const auto theme = FFTheme::of(this);
    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    por_ = new QButtonGroup(controls);
    por_->setExclusive(true);
    // Each toggle's group id is its Por value, which redraw uses to find the button to check.
    for (const auto por : {BreakdownState::Por::sucursal, BreakdownState::Por::vendedor}) {
        auto* toggle = new QPushButton(BreakdownState::etiqueta(por), controls);
        toggle->setObjectName(BreakdownState::clave(por));
        toggle->setAccessibleName(BreakdownState::etiqueta(por));
        toggle->setCheckable(true);
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setFont(sized(font(), 14, QFont::DemiBold));
        toggle->setMinimumHeight(36);
        toggle->setStyleSheet(
            QStringLiteral("QPushButton { padding: 4px 14px; border: 1px solid %1; border-radius: 6px; }"
                           "QPushButton:checked { background: %1; }")
                .arg(theme->primaryColor.name()));
        activateOnReturn(toggle);
        por_->addButton(toggle, int(por));
        row->addWidget(toggle);
    }
    // A click only asks the state to change; redraw checks the toggle that matches the state's
    // por.
    connect(por_, &QButtonGroup::idClicked, state_, [this](int id) { state_->cambiaPor(BreakdownState::Por(id)); });

    concepto_ = new QToolButton(controls);
    concepto_->setObjectName(QStringLiteral("concepto"));
    concepto_->setText(QStringLiteral("Concepto ▾"));
    concepto_->setAccessibleName(QStringLiteral("Concepto"));
    concepto_->setToolTip(QStringLiteral("Concepto: cambia la cifra sin volver a consultar"));
    concepto_->setPopupMode(QToolButton::InstantPopup);
    // The arrow is part of the button text, so the style's own menu indicator is hidden.
    concepto_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    concepto_->setFocusPolicy(Qt::StrongFocus);
    concepto_->setCursor(Qt::PointingHandCursor);
    concepto_->setFont(sized(font(), 14, QFont::DemiBold));
    concepto_->setMinimumHeight(36);
    conceptos_ = new QMenu(concepto_);
    conceptos_->setObjectName(QStringLiteral("menuConcepto"));
    conceptos_->setAccessibleName(QStringLiteral("Concepto"));
    auto* grupo = new QActionGroup(conceptos_);
    for (const QString& c : state_->solicitud().conceptos) {
        // Menu texts are trimmed, while the untrimmed concept is what cambiaConcepto receives.
        QAction* action = conceptos_->addAction(c.trimmed());
        action->setCheckable(true);
        grupo->addAction(action);
        connect(action, &QAction::triggered, state_, [this, c] { state_->cambiaConcepto(c); });
    }
    concepto_->setMenu(conceptos_);
    row->addWidget(concepto_);
    row->addStretch(1);

    progreso_ = new QProgressBar(controls);
    progreso_->setObjectName(QStringLiteral("progreso"));
    progreso_->setAccessibleName(QStringLiteral("Filas cargadas"));
    progreso_->setTextVisible(true);
    progreso_->setMinimumWidth(140);
    progreso_->setMaximumWidth(260);
    row->addWidget(progreso_);

    reintentar_ = new QPushButton(QStringLiteral("Reintentar"), controls);
    reintentar_->setObjectName(QStringLiteral("reintentar"));
    reintentar_->setToolTip(QStringLiteral("Vuelve a pedir las filas sin datos"));
    reintentar_->setCursor(Qt::PointingHandCursor);
    reintentar_->setFont(sized(font(), 14, QFont::Bold));
    reintentar_->setStyleSheet(styles::filledButton(theme->tertiaryColor, QStringLiteral("6px 16px")));
    activateOnReturn(reintentar_);
    connect(reintentar_, &QPushButton::clicked, state_, &BreakdownState::reintenta);
    row->addWidget(reintentar_);
    return controls;
}

void DesglosePage::instalaAtajos()
{
    // Page-wide shortcuts, each connected straight to a page slot; the dialogs that exporta and
    // imprime return are not used here.
    const auto atajo = [this](const QKeySequence& keys, auto slot) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
    };
    atajo(QKeySequence(Qt::CTRL | Qt::Key_S), &DesglosePage::exporta);
    atajo(QKeySequence(Qt::CTRL | Qt::Key_C), &DesglosePage::copia);
    atajo(QKeySequence(Qt::CTRL | Qt::Key_P), &DesglosePage::imprime);
    atajo(QKeySequence(Qt::Key_Escape), &DesglosePage::sale);
}

void DesglosePage::sale()
{
    // The state is stopped before volver is emitted, so this is done before any receiver acts on
    // the signal.
    state_->detiene();
    emit volver();
}

void DesglosePage::redraw()
{
    titulo_->setText(QStringLiteral("Desglose de ") + isolated(state_->concepto()));
    // Relies on the group ids from buildControls being the Por values.
    por_->button(int(state_->por()))->setChecked(true);
    for (QAction* action : conceptos_->actions())
        action->setChecked(action->text() == state_->concepto());
    redrawProgreso();
}

void DesglosePage::redrawProgreso()
{
    const int filas = int(state_->filas().size());
    // The maximum is at least 1, because a 0 to 0 range would turn QProgressBar into a busy
    // indicator.
    progreso_->setRange(0, std::max(1, filas));
    progreso_->setValue(state_->terminadas());
    progreso_->setFormat(state_->progreso());
    progreso_->setAccessibleDescription(state_->progreso());
    // The bar hides once the state reports it has finished; the retry button shows only while some
    // rows have failed.
    progreso_->setVisible(!state_->terminado());
    reintentar_->setVisible(state_->fallidas() > 0);
}

QList<QPair<QString, QString>> DesglosePage::filtros() const
{
    const BreakdownRequest& s = state_->solicitud();
    // One label-value list feeds both the exported table and the printed report, so both name the
    // same filters.
    QList<QPair<QString, QString>> lines{{QStringLiteral("Concepto"), state_->concepto()},
                                         {QStringLiteral("Desglose"), BreakdownState::etiqueta(state_->por())},
                                         {QStringLiteral("Sucursal"), s.textoSucursales},
                                         {QStringLiteral("Vendedor"), s.textoVendedores},
                                         {QStringLiteral("Clientes"), s.textoClientes},
                                         {QStringLiteral("Desde"), diaLargo(s.desde)},
                                         {QStringLiteral("Hasta"), diaLargo(s.hasta)}};
    // The three comparison lines are added only when the request compares with an earlier period.
    if (s.comparando()) {
        lines.append({QStringLiteral("Comparar con"), s.nombreAnterior});
        lines.append({QStringLiteral("Desde anterior"), diaLargo(s.desdeAnterior)});
        lines.append({QStringLiteral("Hasta anterior"), diaLargo(s.hastaAnterior)});
    }
    return lines;
}

ExportTable DesglosePage::tablaExportable() const
{
    QList<QPair<QString, ExportCell>> about;
    for (const auto& [label, text] : filtros())
        about.append({label, ExportCell::text(text)});
    // Every filter value becomes a text cell, so the dates stay in their long Spanish form.
    return tablaDesglose(*modelo_, about);
}

QFileDialog* DesglosePage::exporta()
{
    // Drops as many characters as "Desglose de " has from the front of the title; what is left
    // follows "desglose " in the suggested name.
    const QString asunto = tituloDesglose(*state_).mid(QStringLiteral("Desglose de ").size());
    return export_actions::exportaTabla(this, tablaExportable(), QStringLiteral("desglose ") + asunto, informe());
}

void DesglosePage::copia()
{
    export_actions::copiaTabla(tablaExportable());
}

report::Report DesglosePage::informe() const
{
    // Built anew from the model and state on each call, so export and print reflect the current
    // concept and grouping.
    return informeDesglose(*modelo_, *state_, filtros(), FFTheme::of(this)->primaryColor);
}

QPrintPreviewDialog* DesglosePage::imprime()
{
    return print_actions::imprime(this, informe(), QStringLiteral("desglose"));
}
