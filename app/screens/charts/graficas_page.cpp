/*
 * Builds the weekly charts screen over a ChartsState it owns. A stacked widget shows a header and
 * a spinner until the state has weeks, then a scrolling page with the header, range slider and
 * file actions, a legend of toggles, the line chart, and below it the week table and the chosen
 * week's pie. User actions go to the state, and the state's signals come back to the redraw
 * methods, which read everything from it again, so the page keeps no figures of its own.
 * ajustaTabla sizes the table's columns and puts the pie beside or under the table; export, print,
 * image and copy read the same state and do nothing while it has no weeks.
 */
#include "graficas_page.h"

#include "base/formats.h"
#include "base/isolated_text.h"
#include "base/theme.h"
#include "charts_accessibility.h"
#include "line_chart_view.h"
#include "pie_chart_view.h"
#include "range_slider.h"
#include "screens/charts/logic/chart_drawing.h"
#include "screens/charts/logic/chart_weeks.h"
#include "screens/charts/logic/weeks_export.h"
#include "screens/charts/logic/weeks_report.h"
#include "screens/charts/logic/weeks_table_model.h"
#include "widgets/circular_progress.h"
#include "widgets/elided_text.h"
#include "widgets/error_completion.h"
#include "widgets/export_actions.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/print_actions.h"
#include "widgets/round_button.h"
#include "widgets/styles.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

#include <cmath>
#include <functional>

using namespace chart_weeks;

namespace {

// The grey of a legend item that is off, used for both its swatch and its text.
const QColor kLeyendaApagada(0x9E, 0x9E, 0x9E);

// Works on a copy, so the base font is left unchanged.
QFont sized(const QFont& base, int pixels, QFont::Weight weight)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// A legend item's swatch: a square of its line's colour, or for last year's
// item a short dashed line in each of its tones.
QPixmap swatch(const QList<QColor>& tones)
{
    // For two tones, the loop draws 3 px lines at y 4 and y 10, each split into pieces from 0 to 5
    // and from 9 to 14, so a gap shows the dash.
    QPixmap pixmap(14, 14);
    if (tones.size() == 1) {
        pixmap.fill(tones.first());
        return pixmap;
    }
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (qsizetype k = 0; k < tones.size(); ++k) {
        const int y = 4 + 6 * int(k);
        painter.setPen(QPen(tones[k], 3, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(0, y, 5, y);
        painter.drawLine(9, y, 14, y);
    }
    return pixmap;
}

// The chosen salespeople under the title: two lines at most, then an ellipsis.
class TwoLineLabel : public QWidget {
public:
    TwoLineLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
    {
        setAccessibleName(text);
        setFont(sized(font(), 17, QFont::DemiBold));
        // Room for two lines; horizontally Ignored, so that a long list of names never widens the
        // header. Its width comes from resizeEvent instead.
        setMinimumHeight(fontMetrics().lineSpacing() * 2);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        drawElidedText(painter, rect(), text_, 2, Qt::AlignLeft);
    }

private:
    QString text_;
};

// The week table: a keyboard move to a row (arrows, pages, Home and End) or
// Enter or Space on it chooses its week, as a tap on the row does.
class WeeksTable : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void(int row)> rowChosen;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Rows are weeks and the columns only their figures: Home and End go
        // to the first and the last week, as Ctrl+Home and Ctrl+End do.
        if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && event->modifiers() == Qt::NoModifier) {
            // The key is replayed as its Ctrl version through this same handler. That call reaches
            // the base class and rowChosen, so returning here keeps the row from being chosen
            // twice.
            QKeyEvent toRow(event->type(), event->key(), Qt::ControlModifier, event->text());
            keyPressEvent(&toRow);
            event->setAccepted(toRow.isAccepted());
            return;
        }
        // The base class moves first, so currentIndex is already the new row when rowChosen reads
        // it.
        QTableView::keyPressEvent(event);
        // Home and End are listed because their Ctrl replay arrives here with the same keys.
        // Enter, Return and Space choose the current row again without moving.
        static const QList<int> choosing{Qt::Key_Up,  Qt::Key_Down,   Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,
                                         Qt::Key_End, Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Space};
        if (choosing.contains(event->key()) && currentIndex().isValid() && rowChosen)
            rowChosen(currentIndex().row());
    }
};

} // namespace

// state_ is a child of the page, so it is deleted with the page.
GraficasPage::GraficasPage(DataSource& fuente, const ChartsRequest& solicitud, QWidget* parent, QDateTime hoy)
    : QWidget(parent), state_(new ChartsState(fuente, solicitud, std::move(hoy), this))
{
    charts_accessibility::install();
    buildLayout(); // the table's model follows the state before the page does
    instalaAtajos();
    connect(state_, &ChartsState::semanasCambiaron, this, &GraficasPage::redraw);
    connect(state_, &ChartsState::rangoCambio, this, &GraficasPage::redrawRango);
    connect(state_, &ChartsState::lineasCambiaron, this, &GraficasPage::redrawChart);
    // A new sort or the earlier year's toggle changes the chart, the column that has the arrow and
    // the table rows to select.
    const auto redrawVista = [this] {
        redrawChart();
        muestraOrden();
        redrawSeleccion();
    };
    connect(state_, &ChartsState::ordenCambio, this, redrawVista);
    connect(state_, &ChartsState::ordenCambio, table_, &QTableView::scrollToTop); // the sort's first weeks in view
    connect(state_, &ChartsState::anioAnteriorCambio, this, redrawVista);         // the table's columns changed too
    connect(state_, &ChartsState::seleccionCambio, this, &GraficasPage::redrawSeleccion);
    connect(state_, &ChartsState::fallo, this,
            [this](const BackendFailure& failure) { errorCompletion(failure, this); });
    // The page suited to the state's current week count is shown before the data is asked for.
    redraw();
    state_->consultaDatos();
}

// Channel 0 is Tradicional in the tertiary colour, and any other channel is the app in the
// secondary colour, matching the legend. A missing value counts as 0. The details are joined with
// " · ": first the notice for a week still running, then last year's comparison, whose earlier
// week may be absent.
chart::Tooltip GraficasPage::tooltip(int canal, const datosGraficas& semana) const
{
    const auto theme = FFTheme::of(this);
    const auto valorDe = [canal](const datosGraficas& s) {
        return canal == 0 ? s.valor_tradicional.value_or(0) : s.valor_app.value_or(0);
    };
    const double valor = valorDe(semana);
    const bool enCurso = state_->enCurso(semana);
    QStringList detalle;
    if (enCurso)
        detalle << avisoEnCurso(state_->hoy().date());
    if (state_->verAnioAnterior()) {
        const datosGraficas* anterior = state_->anioAnterior(semana);
        detalle << tooltipAnioAnterior(valor, anterior ? std::optional(valorDe(*anterior)) : std::nullopt, enCurso);
    }
    return {canal == 0 ? theme->tertiaryColor : theme->secondaryColor,
            formats::decimal(valor, QStringLiteral("#,###,###.##")), detalle.join(QStringLiteral(" · "))};
}

// --- layout ---

QWidget* GraficasPage::buildHeader(bool conRango)
{
    const auto theme = FFTheme::of(this);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    auto* back = new QToolButton(header);
    back->setIcon(icons::back(Qt::black));
    back->setIconSize(QSize(20, 20));
    back->setFixedSize(40, 40);
    back->setToolTip(QStringLiteral("Volver"));
    back->setAccessibleName(QStringLiteral("Volver"));
    back->setCursor(Qt::PointingHandCursor);
    back->setFocusPolicy(Qt::StrongFocus);
    back->setStyleSheet(styles::roundButton(theme->primaryColor, 20));
    activateOnReturn(back);
    connect(back, &QToolButton::clicked, this, &GraficasPage::volver);
    row->addWidget(back, 0, Qt::AlignTop);

    auto* titleBlock = new QWidget(header);
    // resizeEvent finds the titles by this name. Both headers have one, which is why it uses
    // findChildren.
    titleBlock->setObjectName(QStringLiteral("titulo"));
    auto* titleColumn = new QVBoxLayout(titleBlock);
    titleColumn->setContentsMargins(8, 0, 0, 0);
    auto* title = new QLabel(isolated(state_->concepto()), titleBlock);
    title->setFont(sized(font(), 23, QFont::Bold));
    titleColumn->addWidget(title);
    // The salespeople line is shown only when the salesperson filter is anything other than "%".
    if (conRango && state_->filtroVendedores() != QLatin1String("%"))
        titleColumn->addWidget(new TwoLineLabel(state_->textoVendedores(), titleBlock));
    if (conRango && state_->clientesFiltrados()) {
        auto* clientes = new QLabel(QStringLiteral("Clientes: ") + chart_drawing::clientesNoFiltrados(), titleBlock);
        clientes->setObjectName(QStringLiteral("notaClientes"));
        clientes->setWordWrap(true);
        clientes->setFont(sized(font(), 13, QFont::Normal));
        QPalette warning = clientes->palette();
        warning.setColor(QPalette::WindowText, styles::kWarningText);
        clientes->setPalette(warning);
        titleColumn->addWidget(clientes);
    }
    row->addWidget(titleBlock, 0, Qt::AlignTop);
    row->addStretch(1);
    if (!conRango)
        return header;

    auto* rangeBlock = new QWidget(header);
    // Only the content header has this block; resizeEvent finds it by name.
    rangeBlock->setObjectName(QStringLiteral("rango"));
    auto* rangeColumn = new QVBoxLayout(rangeBlock);
    rangeColumn->setContentsMargins(0, 0, 0, 0);
    auto* labels = new QHBoxLayout;
    // These labels and the slider are set only when conRango is true. redrawRango returns while
    // slider_ is unset.
    rangoInicio_ = new QLabel(rangeBlock);
    rangoFin_ = new QLabel(rangeBlock);
    for (QLabel* label : {rangoInicio_, rangoFin_})
        label->setFont(sized(font(), 15, QFont::DemiBold));
    labels->addWidget(rangoInicio_);
    labels->addStretch(1);
    // Between the range's dates, where the header has room for them at 800 px even
    // beside the salespeople; round like the back button, the tooltips naming their shortcuts.
    const auto accion = [&](const QIcon& icon, const QString& name, const QKeySequence& keys) {
        return roundButton(icon, name, keys, theme->primaryColor, rangeBlock);
    };
    exportar_ = accion(icons::exportar(Qt::black), QStringLiteral("Exportar"), QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(exportar_, &QToolButton::clicked, this, &GraficasPage::exporta);
    imprimir_ = accion(icons::imprimir(Qt::black), QStringLiteral("Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(imprimir_, &QToolButton::clicked, this, &GraficasPage::imprime);
    imagen_ = accion(icons::imagen(Qt::black), QStringLiteral("Guardar imagen"),
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(imagen_, &QToolButton::clicked, this, &GraficasPage::guardaImagen);
    labels->addWidget(exportar_);
    labels->addWidget(imprimir_);
    labels->addWidget(imagen_);
    labels->addStretch(1);
    labels->addWidget(rangoFin_);
    rangeColumn->addLayout(labels);
    slider_ = new RangeSlider(theme->secondaryColor, rangeBlock);
    // The bounds are set once. Afterwards redrawRango moves only the thumbs.
    slider_->setBounds(state_->fechaMinima(), state_->fechaMaxima());
    connect(slider_, &RangeSlider::rangoCambiado, state_, &ChartsState::cambiaRango);
    rangeColumn->addWidget(slider_);
    row->addWidget(rangeBlock, 0, Qt::AlignTop);
    return header;
}

void GraficasPage::buildLayout()
{
    const auto theme = FFTheme::of(this);
    // Page 0 is the loading page and page 1 the content; redraw chooses between them by the week
    // count.
    pages_ = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pages_);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(buildHeader(false));
    loadingColumn->addWidget(new CircularProgress(theme->secondaryColor, loading), 1);
    pages_->addWidget(loading);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes no focus itself, so Tab goes straight to the controls inside it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(buildHeader(true));

    // The legend: one toggle per line, in the lines' colours, and one for last
    // year's dashed lines, in their lighter tones.
    auto* legend = new QHBoxLayout;
    legend->addStretch(1);
    // Index 0, Tradicional, takes the tertiary colour and index 1, Aplicación, the secondary, as
    // in the tooltip and in colores.
    const QColor colors[2] = {theme->tertiaryColor, theme->secondaryColor};
    const char* names[kItemsLeyenda] = {"Tradicional", "Aplicación", "Año anterior"};
    for (int i = 0; i < kItemsLeyenda; ++i) {
        leyenda_[i] = new QToolButton(content);
        leyenda_[i]->setText(QString::fromUtf8(names[i]));
        leyenda_[i]->setAccessibleName(QString::fromUtf8(names[i]));
        leyenda_[i]->setCheckable(true);
        // Only last year's item starts unchecked; redrawChart later sets all three from the state.
        leyenda_[i]->setChecked(i != itemAnioAnterior);
        leyenda_[i]->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        leyenda_[i]->setAutoRaise(true);
        leyenda_[i]->setFont(sized(font(), 15, QFont::Bold));
        leyenda_[i]->setFocusPolicy(Qt::StrongFocus);
        // A hidden line's item reads as off: grey swatch and grey text.
        const QList<QColor> tones = i == itemAnioAnterior
            ? QList<QColor>{chart::lighterTone(colors[0]), chart::lighterTone(colors[1])}
            : QList<QColor>{colors[i]};
        QIcon icon;
        icon.addPixmap(swatch(tones), QIcon::Normal, QIcon::On);
        // The off icon has the same shape in grey, with as many tones as the on icon.
        icon.addPixmap(swatch(QList<QColor>(tones.size(), kLeyendaApagada)), QIcon::Normal, QIcon::Off);
        leyenda_[i]->setIcon(icon);
        const auto muestraEstado = [item = leyenda_[i]](bool on) {
            // Starts from the parent's palette each time, so turning an item back on gives it the
            // inherited text colour again.
            QPalette palette = item->parentWidget()->palette();
            if (!on)
                palette.setColor(QPalette::ButtonText, kLeyendaApagada);
            item->setPalette(palette);
        };
        muestraEstado(leyenda_[i]->isChecked());
        connect(leyenda_[i], &QToolButton::toggled, leyenda_[i], muestraEstado);
        activateOnReturn(leyenda_[i]);
        // A click only tells the state; redrawChart later sets each item's check from the state.
        if (i != itemAnioAnterior)
            connect(leyenda_[i], &QToolButton::clicked, state_, [this, i] { state_->tocaLeyenda(i); });
        else
            connect(leyenda_[i], &QToolButton::clicked, state_, &ChartsState::tocaAnioAnterior);
        legend->addWidget(leyenda_[i]);
    }
    legend->addStretch(1);
    column->addLayout(legend);

    chart_ = new LineChartView(content);
    chart_->setTooltipBuilder([this](int linea, int indice) {
        // The chart's line index is turned into a channel. The week is dereferenced without a
        // test, so the chart must pass an index the state has.
        return tooltip(chart_drawing::canalDeLinea(linea), *state_->semanaGrafica(indice));
    });
    connect(chart_, &LineChartView::axisLabelTapped, state_, &ChartsState::tocaEtiqueta);
    chart_->setAccessibleDescription(QStringLiteral("Las cifras de todas las semanas están en la tabla de semanas."));
    connect(chart_, &LineChartView::weekStepRequested, this, [this](int paso) {
        state_->mueveSemana(paso);
        // After a keyboard step, the trackball is put on the week the state chose.
        chart_->setTrackball(int(state_->indiceElegido())); // its figures beside the lines
    });
    column->addWidget(chart_);

    bottom_ = new QBoxLayout(QBoxLayout::LeftToRight);
    model_ = new WeeksTableModel(*state_, this);
    auto* table = new WeeksTable(content);
    table->rowChosen = [this](int row) { state_->tocaFila(row); };
    table_ = table;
    table_->setModel(model_);
    // The cached widths belong to the old rows; clearing them makes ajustaTabla measure again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { anchosCeldas_.clear(); });
    table_->setTabKeyNavigation(false);
    table_->setAccessibleName(QStringLiteral("Semanas"));
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed); // widths from ajustaTabla
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);            // so that they know its width
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);          // only where even the whole row is too narrow
    table_->horizontalHeader()->setSortIndicatorShown(true);
    table_->horizontalHeader()->setSectionsClickable(true);
    // A new column sorts ascending first, and the same column flips direction. A click on a column
    // that cannot sort puts the arrow back where the state's sort is.
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int columna) {
        // The header moved its arrow to a column that does not sort all the same.
        if (!WeeksTableModel::ordenable(columna)) {
            muestraOrden();
            return;
        }
        state_->ordena(columna, columna != state_->columnaOrden() ? true : !state_->ordenAscendente());
    });
    connect(table_, &QTableView::clicked, state_, [this](const QModelIndex& index) { state_->tocaFila(index.row()); });
    bottom_->addWidget(table_, 0, Qt::AlignTop | Qt::AlignLeft);
    bottom_->addStretch(1);

    pie_ = new PieChartView(content);
    pie_->setAccessibleName(QStringLiteral("Semana elegida"));
    bottom_->addWidget(pie_, 0, Qt::AlignTop | Qt::AlignLeft);
    column->addLayout(bottom_);
    column->addStretch(1);
    scroll->setWidget(content);
    pages_->addWidget(scroll);
}

void GraficasPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    chart_->setFixedHeight(int(h * 0.5));
    ajustaTabla();
    if (auto* range = findChild<QWidget*>(QStringLiteral("rango")))
        range->setFixedWidth(int(w * 0.5));
    if (state_->filtroVendedores() != QLatin1String("%") || state_->clientesFiltrados())
        for (auto* title : findChildren<QWidget*>(QStringLiteral("titulo")))
            if (title->layout()->count() > 1)
                title->setFixedWidth(int(w * 0.35));
}

// The table is 0.6 W and the pie 0.35 W beside it, unless the table's columns
// need more (six at 800 px): then the table takes the row and the pie goes
// under it. Each column gets its widest text and an even share of the rest.
void GraficasPage::ajustaTabla()
{
    constexpr int kTitleGap = 6; // between neighbouring titles
    const int w = width(), h = height();
    QHeaderView* header = table_->horizontalHeader();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int columns = model_->columnCount();
    // The size also changes when the earlier year's toggle adds or removes columns, which starts a
    // new measurement.
    if (anchosCeldas_.size() != columns) {
        // Every text as the chosen week's semi-bold, the widest a row can look, so
        // that choosing a week never needs a new fit; measured once per answer.
        const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1)
            + (table_->showGrid() ? 1 : 0);
        anchosCeldas_.fill(0, columns);
        for (int r = 0; r < model_->rowCount(); ++r) {
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = model_->index(r, c);
                QFont font = index.data(Qt::FontRole).value<QFont>();
                font.setWeight(QFont::DemiBold);
                anchosCeldas_[c] = std::max(anchosCeldas_[c],
                                            QFontMetrics(font).horizontalAdvance(index.data().toString()) + padding);
            }
        }
    }
    QList<int> needs;
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        // The header's own hint keeps room for a sort arrow in every column; only one shows it.
        const QFontMetrics metrics(model_->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>());
        int title = 0;
        for (const QString& line : model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split(u'\n'))
            title = std::max(title, metrics.horizontalAdvance(line));
        title += 2 * margin + kTitleGap;
        // The sorted column also gets room for its arrow, taken as the header's height plus a
        // margin.
        if (c == state_->columnaOrden())
            title += header->sizeHint().height() + margin;
        needs << std::max(title, anchosCeldas_[c]);
        total += needs.last();
    }
    const int chrome = 2 * table_->frameWidth()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table_->verticalScrollBar());
    // The row within the page's margins and its scroll bar (at 800 × 600 the page scrolls).
    const QLayout* column = pie_->parentWidget()->layout();
    // The width the row has when the pie goes under the table.
    const int row = w - column->contentsMargins().left() - column->contentsMargins().right()
        - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // For example, at 800 px the table stays beside the pie only if its columns and chrome fit in
    // 480 px. Then the table is 480 wide, and the pie 280 × 192 at a height of 600.
    const bool beside = total + chrome <= int(w * 0.6);
    bottom_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const int tableWidth = beside ? int(w * 0.6) : row;
    table_->setFixedSize(tableWidth, int(h * 0.32));
    pie_->setFixedSize(int(w * 0.35), int(h * 0.32));
    // Never narrower than its texts: a row too narrow for them all scrolls instead.
    const int share = columns > 0 ? std::max(0, (tableWidth - chrome - total) / columns) : 0;
    int used = 0;
    for (int c = 0; c + 1 < columns; ++c) {
        header->resizeSection(c, needs[c] + share);
        used += needs[c] + share;
    }
    // The last column takes whatever is left, including what the integer division dropped, but
    // never less than it needs.
    if (columns > 0)
        header->resizeSection(columns - 1, std::max(needs.last(), tableWidth - chrome - used));
}

void GraficasPage::redraw()
{
    // While there are no weeks, only the loading page shows, and nothing else is redrawn.
    const bool cargando = state_->cuenta() == 0;
    pages_->setCurrentIndex(cargando ? 0 : 1);
    if (cargando)
        return;
    redrawRango();
    redrawChart();
    muestraOrden();
    redrawSeleccion();
}

void GraficasPage::redrawRango()
{
    if (!slider_)
        return;
    const auto& rango = state_->rango();
    rangoInicio_->setText(fechaFormat(rango.first));
    rangoFin_->setText(fechaFormat(rango.second));
    slider_->setValues(rango.first, rango.second);
    // A missing axis bound is passed as -1.
    chart_->setVisibleRange(int(state_->minimoEje().value_or(-1)), int(state_->maximoEje().value_or(-1)));
}

void GraficasPage::muestraOrden()
{
    table_->horizontalHeader()->setSortIndicator(state_->columnaOrden(),
                                                 state_->ordenAscendente() ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The arrow has moved to another column, and that column's needed width includes room for it.
    ajustaTabla(); // the sorted column's title has its arrow
}

void GraficasPage::redrawChart()
{
    const ChartsState& state = *state_;
    chart_->setChart(chart_drawing::graficaSemanas(state, colores()));
    leyenda_[itemTradicional]->setChecked(state.verTradicional());
    leyenda_[itemAplicacion]->setChecked(state.verAplicacion());
    leyenda_[itemAnioAnterior]->setChecked(state.verAnioAnterior());
    // A stretched line says so: its factor in the legend, both scales named over the value labels.
    const QString leyenda
        = leyendaAplicacion(state.verTradicional(), state.verAplicacion(), state.escala().value_or(0));
    leyenda_[itemAplicacion]->setText(leyenda);
    leyenda_[itemAplicacion]->setAccessibleName(leyenda);
}

chart_drawing::Colores GraficasPage::colores() const
{
    const auto theme = FFTheme::of(this);
    return {theme->tertiaryColor, theme->secondaryColor};
}

void GraficasPage::redrawSeleccion()
{
    // The selection is rebuilt from the rows the state flags, not kept from the last click.
    table_->clearSelection();
    for (qsizetype row = 0; row < state_->cuenta(); ++row)
        if (state_->semanaTabla(row)->seleccionado)
            table_->selectRow(int(row));
    chart_->setBoldCategory(state_->periodoSeleccionado());
    const qsizetype elegida = state_->indiceElegido();
    // The trackball moves only if it is showing; a hidden one stays hidden.
    if (chart_->trackballIndex() >= 0) // a trackball in view follows the chosen week
        chart_->setTrackball(int(elegida));
    const datosGraficas* semana = elegida >= 0 ? state_->semanaGrafica(elegida).get() : nullptr;
    QString cifras = semana ? cifrasSemana(*semana) : QStringLiteral("Ninguna semana elegida");
    if (semana && state_->enCurso(*semana))
        cifras += QStringLiteral(". ") + avisoEnCurso(state_->hoy().date());
    if (semana && state_->verAnioAnterior())
        cifras += QStringLiteral(". ")
            + cifrasAnioAnterior(*semana, state_->anioAnterior(*semana), state_->enCurso(*semana));
    // This text is what LineChartAccessible reads out as the chart's value and description.
    chart_->setChosenWeekText(cifras);

    pie_->setPie(chart_drawing::pastelSemana(*state_, colores()));
}

// --- export, copy, reload and shortcuts ---

void GraficasPage::instalaAtajos()
{
    // The keys match the ones named in the header buttons' tooltips. F5 goes straight to the
    // state, and Escape emits volver, just as the back button does.
    const auto atajo = [this](const QKeySequence& keys, auto slot) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, slot);
    };
    atajo(QKeySequence(Qt::CTRL | Qt::Key_S), &GraficasPage::exporta);
    atajo(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &GraficasPage::guardaImagen);
    atajo(QKeySequence(Qt::CTRL | Qt::Key_C), &GraficasPage::copia);
    atajo(QKeySequence(Qt::CTRL | Qt::Key_P), &GraficasPage::imprime);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, state_, &ChartsState::recarga);
    atajo(QKeySequence(Qt::Key_Escape), &GraficasPage::volver);
}

ExportTable GraficasPage::tablaExportable() const
{
    // Only the weeks within the chosen range go into the table.
    return tablaSemanas(state_->listaTablaEnRango(), encabezadoGraficas(*state_), anioAnteriorDeTabla(*state_));
}

QString GraficasPage::tituloRango() const
{
    const auto& rango = state_->rango();
    return QStringLiteral("Del %1 al %2").arg(fechaFormat(rango.first), fechaFormat(rango.second));
}

QImage GraficasPage::imagenGrafica() const
{
    // A title, then the chart and the legend row above it, across the chart's width.
    QWidget* area = chart_->parentWidget();
    QRect rect = chart_->geometry();
    // Joins the chart with each legend item, all in the chart's parent's coordinates. The next
    // line keeps that height but only the chart's width.
    for (QToolButton* item : leyenda_)
        rect |= QRect(item->mapTo(area, QPoint()), item->size());
    rect = QRect(chart_->x(), rect.top(), chart_->width(), rect.height());

    // The concept, the filters and the range, in the screen's font.
    const QFont titleFont = sized(font(), 20, QFont::Bold), lineFont = sized(font(), 15, QFont::DemiBold);
    QStringList lines;
    for (const auto& [nombre, texto] : chart_drawing::filtros(*state_))
        lines << nombre + QStringLiteral(": ") + texto;
    lines << tituloRango();
    constexpr int kMargin = 12;
    const int titleHeight = QFontMetrics(titleFont).lineSpacing();
    const int lineHeight = QFontMetrics(lineFont).lineSpacing();
    // For example, with two filters and the range line, the band is 12 + one title line + three
    // text lines + 12.
    const int band = kMargin + titleHeight + lines.size() * lineHeight + kMargin;

    // Twice the screen's pixel ratio, so the image is sharper than the screen.
    const qreal density = 2 * chart_->devicePixelRatioF();
    QImage image((QSizeF(rect.width(), rect.height() + band) * density).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(density);
    // Filled first with the window colour, so the band and any area render leaves unpainted are
    // not transparent.
    image.fill(area->palette().color(QPalette::Window));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(palette().color(QPalette::WindowText));
        const int width = rect.width() - 2 * kMargin;
        int y = kMargin;
        painter.setFont(titleFont);
        painter.drawText(QRect(kMargin, y, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(isolated(state_->concepto()), Qt::ElideRight, width));
        y += titleHeight;
        painter.setFont(lineFont);
        for (const QString& line : lines) {
            painter.drawText(QRect(kMargin, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(line, Qt::ElideRight, width));
            y += lineHeight;
        }
    }
    // The chart as drawn, the chosen week's label bold, without the trackball, its tooltips or the focus frame.
    chart_->setOverlayHidden(true);
    // The chart's region is drawn below the band of text.
    area->render(&image, QPoint(0, band), QRegion(rect));
    chart_->setOverlayHidden(false);
    // 96 dots per inch times the density, converted to per metre (0.0254 m per inch), so the image
    // keeps the chart's size on screen. For example, at a density of 2 this is about 7559.
    const int dotsPerMeter = qRound(96 * density / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

QFileDialog* GraficasPage::exporta()
{
    // Gives nullptr, and opens no dialog, while there are no weeks; imprime and guardaImagen do
    // the same.
    if (state_->cuenta() == 0)
        return nullptr;
    return export_actions::exportaTabla(this, tablaExportable(), asuntoArchivo(), informe());
}

report::Report GraficasPage::informe() const
{
    return informeGraficas(*state_, colores().tradicional, colores().aplicacion);
}

QPrintPreviewDialog* GraficasPage::imprime()
{
    if (state_->cuenta() == 0)
        return nullptr;
    return print_actions::imprime(this, informe(), asuntoArchivo());
}

QFileDialog* GraficasPage::guardaImagen()
{
    if (state_->cuenta() == 0)
        return nullptr;
    return export_actions::guardaImagen(this, imagenGrafica(), asuntoArchivo());
}

QString GraficasPage::asuntoArchivo() const
{
    const auto& rango = state_->rango();
    // The trimmed concept and the range's dates as ISO yyyy-MM-dd, as in "concept del yyyy-MM-dd
    // al yyyy-MM-dd".
    return QStringLiteral("%1 del %2 al %3")
        .arg(state_->concepto().trimmed(), rango.first.date().toString(Qt::ISODate),
             rango.second.date().toString(Qt::ISODate));
}

void GraficasPage::copia()
{
    // With no weeks, nothing is copied and nothing is shown.
    if (state_->cuenta() > 0)
        export_actions::copiaTabla(tablaExportable());
}
