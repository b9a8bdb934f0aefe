/*
 * Shows the SummaryModel as a table that fills its given width, whose height follows its rows up
 * to a cap. Each row near the visible area gets a pair of chart and breakdown buttons, embedded in
 * its concept cell. The header and delegate paint everything from the model's data and roles, and
 * the delegate leaves room for the buttons and, on the sixth record, for the band above it. After
 * each model reset, alCambiarFilas clears the button maps and the measured flags, resizes the
 * columns, and calls actualizaVisibles. actualizaVisibles measures rows from the first one in
 * sight, places or drops buttons around them, and rebuilds their Tab order. Resizes, scrolls and
 * focus changes all trigger the same pass.
 */
#include "summary_table.h"

#include "screens/home/logic/summary_model.h"
#include "summary_table_accessible.h"
#include "widgets/export_actions.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/styles.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The shares add up to 100. Each column gets that proportion of the viewport's width.
constexpr int kColumnShares[6] = {27, 17, 11, 17, 11, 17};
// With "Cambio", so that seven columns still fit 800 pixels.
constexpr int kComparedShares[7] = {27, 15, 9, 15, 9, 14, 11};
constexpr int kRowHeight = 48;
constexpr int kSeparatorHeight = 24;
constexpr int kButtonSize = 32;
constexpr QMargins kConceptMargins(6, 4, 6, 4);

// Header and cells use the same 16-pixel size, keeping the base font's family. Only the weight and
// slant change.
QFont cellFont(const QFont& base, int weight, bool italic)
{
    QFont f = base;
    f.setPixelSize(16);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

// The gap between the chart button and its concept, as a row of widgets has it.
int buttonGap(const QWidget* widget)
{
    const int gap = widget->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, widget);
    // A negative metric means the style leaves spacing to the layout, so 6 pixels is used in that
    // case.
    return gap >= 0 ? gap : 6;
}

// The header row: bold italic, the figures' cells on the accent.
class SummaryHeader : public QHeaderView {
public:
    SummaryHeader(QColor accent, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), accent_(accent)
    {
        // The sections are fixed, so the widths come only from ajustaColumnas.
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), kRowHeight}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override
    {
        // Section 0, the concept, keeps the page's background.
        if (section > 0)
            painter->fillRect(rect, accent_);
        painter->setFont(cellFont(font(), 700, true));
        painter->setPen(palette().color(QPalette::WindowText));
        painter->drawText(rect, Qt::AlignCenter, model()->headerData(section, Qt::Horizontal).toString());
    }

private:
    QColor accent_;
};

// A record's cells: its stripe, its concept in bold beside the chart button
// (a widget of the view's), its figures centred, "Cambio" in green or red.
class SummaryDelegate : public QStyledItemDelegate {
public:
    explicit SummaryDelegate(QWidget* view) : QStyledItemDelegate(view), view_(view) { }

    // The cell below the band, where the row's content is.
    static QRect content(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        // Only the row flagged by SeparadorAntesRol leaves its top kSeparatorHeight pixels empty.
        // The band is therefore part of that row's height, not a row of its own.
        return index.data(SummaryModel::SeparadorAntesRol).toBool() ? option.rect.adjusted(0, kSeparatorHeight, 0, 0)
                                                                    : option.rect;
    }

    QRect conceptText(const QRect& cell) const
    {
        // Leaves room for two buttons, the gap between them and one gap after. With a 6-pixel gap,
        // the text starts 2*(32+6)=76 pixels past the 6-pixel margin.
        return cell.marginsRemoved(kConceptMargins).adjusted(2 * (kButtonSize + buttonGap(view_)), 0, 0, 0);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect cell = content(option, index);
        // The stripe fills only the content area, so the band above the sixth record stays
        // transparent.
        painter->fillRect(cell, index.data(Qt::BackgroundRole).value<QColor>());
        const bool esConcepto = index.column() == SummaryModel::concepto;
        QColor ink = view_->palette().color(QPalette::WindowText);
        // Only "Cambio" cells carry a trend. When change_text::color gives an invalid colour, the
        // window text colour stays.
        if (const QVariant trend = index.data(SummaryModel::TendenciaRol); trend.isValid()) {
            // The palette counts as dark when the window's lightness is below 128, which picks the
            // dark variant of the trend colour.
            const bool dark = view_->palette().color(QPalette::Window).lightness() < 128;
            if (const QColor color = change_text::color(change_text::Trend(trend.toInt()), dark); color.isValid())
                ink = color;
        }
        painter->save();
        painter->setFont(cellFont(view_->font(), esConcepto ? 700 : 400, false));
        painter->setPen(ink);
        const QString text = index.data().toString();
        if (esConcepto)
            painter->drawText(conceptText(cell), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
        else
            painter->drawText(cell, Qt::AlignCenter, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height is 48, or the wrapped concept's height plus margins if that is taller, plus
        // 24 on the banded row. For example, wrapped text 60 pixels tall gives 60+4+4=68, and 92
        // on the sixth record.
        const int band = index.data(SummaryModel::SeparadorAntesRol).toBool() ? kSeparatorHeight : 0;
        int height = kRowHeight;
        if (index.column() == SummaryModel::concepto) {
            auto* table = static_cast<const QTableView*>(view_);
            // Measures against the concept column's current width, which is why resizeEvent clears
            // the measured flags when that width changes.
            const QRect text = conceptText(QRect(0, 0, table->columnWidth(index.column()), 0));
            const QFontMetrics metrics(cellFont(view_->font(), 700, false));
            // A 2000-pixel box bounds the wrapping. The width is at least 1, so a narrow column
            // never gives an empty rectangle.
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, std::max(1, text.width()), 2000),
                                                       Qt::AlignLeft | Qt::TextWordWrap, index.data().toString());
            height = std::max(height, wrapped.height() + kConceptMargins.top() + kConceptMargins.bottom());
        }
        return {option.rect.width(), height + band};
    }

    // The buttons: at the cell's left, in the middle of the row's content.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        // Centres the 32-pixel buttons in the content below the band, inset by the concept
        // margins. The width covers two buttons and one gap.
        const QRect cell = content(option, index).marginsRemoved(kConceptMargins);
        editor->setGeometry(cell.left(), cell.top() + (cell.height() - kButtonSize) / 2,
                            2 * kButtonSize + buttonGap(view_), kButtonSize);
    }

private:
    QWidget* view_;
};

} // namespace

SummaryTable::SummaryTable(SummaryModel* model, QColor accent, QColor buttonColor, QWidget* parent)
    : QTableView(parent), modelo_(model), accent_(accent), buttonColor_(buttonColor)
{
    // The static initialiser runs installFactory once per process, however many tables are built.
    [[maybe_unused]] static const bool factoryInstalled = (QAccessible::installFactory(summaryTableAccessible), true);
    setAccessibleName(QStringLiteral("Resumen de ventas"));
    setHorizontalHeader(new SummaryHeader(accent, this));
    setItemDelegate(new SummaryDelegate(this));
    verticalHeader()->hide();
    // Interactive lets resizeRowToContents size rows one at a time, as mide asks. Rows that are
    // not yet measured keep the 48-pixel default.
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive); // rows measured as they come in sight
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(true);
    // The chart buttons are the Tab stops; Tab goes from one to the next, never into the cells.
    setFocusPolicy(Qt::NoFocus);
    setTabKeyNavigation(false);
    viewport()->setAutoFillBackground(false); // the page shows through the stripes, as behind any label
    // A style sheet on the viewport also reaches every button pair created inside it later.
    viewport()->setStyleSheet(styles::roundButton(buttonColor_, kButtonSize / 2)); // every chart button's look
    // The width is ignored, so the table takes whatever it is given. The height is fixed, so it
    // follows sizeHint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setModel(model);
    // Each reset rebuilds the buttons and measurements. The direct call covers the rows the model
    // already holds.
    connect(model, &QAbstractItemModel::modelReset, this, &SummaryTable::alCambiarFilas);
    alCambiarFilas();
}

void SummaryTable::setAlturaMaxima(int altura)
{
    // The same height changes nothing, so no new pass or layout is needed.
    if (altura == alturaMaxima_)
        return;
    alturaMaxima_ = altura;
    actualizaVisibles();
    updateGeometry();
}

QToolButton* SummaryTable::botonGraficas(int registro) const
{
    // Null for a row that has no buttons right now. The QPointer also reads null once its button
    // has been destroyed.
    return botones_.value(registro).data();
}

QToolButton* SummaryTable::botonDesglose(int registro) const
{
    return desgloses_.value(registro).data();
}

int SummaryTable::registroEnFoco() const
{
    // Only rows that currently have buttons can hold focus. Returns -1 when none does.
    for (auto it = botones_.cbegin(); it != botones_.cend(); ++it) {
        const QToolButton* desglose = desgloses_.value(it.key());
        if ((it.value() && it.value()->hasFocus()) || (desglose && desglose->hasFocus()))
            return it.key();
    }
    return -1;
}

QSize SummaryTable::sizeHint() const
{
    // As high as the rows, measured or not; scrolling beyond the page's height.
    const int rows = horizontalHeader()->sizeHint().height() + verticalHeader()->length();
    // For example, a 48-pixel header plus ten 48-pixel rows is 528. With alturaMaxima_ at 400 the
    // hint is 400. The floor of two rows, 96, applies only when the cap is lower than that.
    return {horizontalHeader()->length(), std::min(rows, std::max(alturaMaxima_, kRowHeight * 2))};
}

void SummaryTable::alCambiarFilas()
{
    // The view deletes the old rows' buttons itself.
    botones_.clear();
    desgloses_.clear();
    // One flag per row, all false. mide sets a flag once that row has been sized.
    medidas_ = QList<bool>(modelo_->rowCount(), false);
    ajustaColumnas();
    actualizaVisibles();
    updateGeometry();
}

void SummaryTable::ajustaColumnas()
{
    const int columns = modelo_->columnCount();
    // There are seven columns only while comparing.
    const int* shares = columns == 7 ? kComparedShares : kColumnShares;
    const int total = std::accumulate(shares, shares + columns, 0);
    const int width = viewport()->width();
    // Each edge at its share of the width, so that the columns fill it exactly.
    int sum = 0, left = 0;
    for (int column = 0; column < columns; ++column) {
        sum += shares[column];
        // Rounding each cumulative edge, rather than each width, makes the widths add up exactly.
        // At 801 pixels the edges are 216, 352, 441, 577, 665 and 801, giving widths 216, 136, 89,
        // 136, 88 and 136.
        const int right = int(std::lround(double(width) * sum / total));
        horizontalHeader()->resizeSection(column, right - left);
        left = right;
    }
}

void SummaryTable::resizeEvent(QResizeEvent* event)
{
    // The concept width before the resize shows whether the wrapped heights have gone stale.
    const int before = columnWidth(SummaryModel::concepto);
    QTableView::resizeEvent(event);
    ajustaColumnas();
    // Only a change in the concept column clears the flags, since the other columns never wrap.
    if (columnWidth(SummaryModel::concepto) != before) // wrapped concepts are measured again
        std::fill(medidas_.begin(), medidas_.end(), false);
    actualizaVisibles();
}

void SummaryTable::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    actualizaVisibles();
}

void SummaryTable::actualizaVisibles()
{
    const int rows = modelo_->rowCount();
    // actualizando_ blocks re-entry, because sizing rows and scrolling call back here through
    // scrollContentsBy and resizeEvent.
    if (actualizando_ || rows == 0)
        return;
    actualizando_ = true; // measuring a row moves the rows below it, and scrolls
    // rowAt is -1 when no row is at the top, hence the floor of 0.
    const int first = std::max(0, rowAt(0));
    // Everything that can come in sight without scrolling: the page's height at most.
    const int sight = std::max(viewport()->height(), alturaMaxima_);
    int last = first;
    // The loop stops at the first row that starts out of sight. With a 400-pixel view and 48-pixel
    // rows, rows 0 to 8 are measured (y reaches 432), last ends at 9, and rows 0 to 9 get buttons.
    for (int y = rowViewportPosition(first); last < rows && y < sight; ++last) {
        mide(last);
        y += rowHeight(last);
    }
    colocaBotones(first - 1, last); // one row either side, so that Tab goes on from the last in sight
    actualizando_ = false;
    // A new size is announced only when it has changed, so a scroll does not make the layouts redo
    // their work.
    if (sizeHint() != anunciado_) {
        anunciado_ = sizeHint();
        updateGeometry();
    }
}

void SummaryTable::mide(int registro)
{
    // A row is sized only once until its flag is cleared by a reset or a change in width.
    if (!medidas_[registro]) {
        medidas_[registro] = true;
        resizeRowToContents(registro);
    }
}

void SummaryTable::colocaBotones(int desde, int hasta)
{
    // first-1 can be -1 and last can be past the end, so both are clamped to the model's rows.
    desde = std::max(0, desde);
    hasta = std::min(modelo_->rowCount() - 1, hasta);
    for (auto it = botones_.begin(); it != botones_.end();) {
        QToolButton* button = it.value();
        QToolButton* desglose = desgloses_.value(it.key());
        const bool enFoco = (button && button->hasFocus()) || (desglose && desglose->hasFocus());
        // A pair out of range is kept while either of its buttons has focus, so scrolling away
        // never drops the focus.
        const bool keep = button && ((it.key() >= desde && it.key() <= hasta) || enFoco);
        if (!keep) {
            if (button) {
                // The pair's container holds both buttons. Clearing the index widget and deleting
                // the container later removes both.
                QWidget* pair = button->parentWidget();
                setIndexWidget(modelo_->index(it.key(), SummaryModel::concepto), nullptr);
                pair->hide();
                pair->deleteLater();
            }
            // Both maps are cleared together, keeping them keyed by the same rows.
            desgloses_.remove(it.key());
            it = botones_.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = desde; row <= hasta; ++row)
        if (!botones_.value(row)) {
            QWidget* pair = nuevosBotones(row);
            setIndexWidget(modelo_->index(row, SummaryModel::concepto), pair);
            pair->removeEventFilter(itemDelegate()); // buttons, not an editor: Tab and Return are theirs
        }

    // In the Tab chain in row order, right after the control before the table.
    QWidget* previous = previousInFocusChain();
    // Walks back past the table's own descendants and past widgets that do not take Tab, stopping
    // at the table if no such control comes first.
    while (previous != this && (isAncestorOf(previous) || !(previous->focusPolicy() & Qt::TabFocus)))
        previous = previous->previousInFocusChain();
    QList<int> order = botones_.keys();
    std::sort(order.begin(), order.end());
    for (int row : order) {
        for (QToolButton* button : {botones_.value(row).data(), desgloses_.value(row).data()}) {
            // With no earlier control, the first button only starts the chain.
            if (previous != this)
                QWidget::setTabOrder(previous, button);
            previous = button;
        }
    }
}

QWidget* SummaryTable::nuevosBotones(int registro)
{
    auto* pair = new QWidget(viewport());
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(buttonGap(this));
    QToolButton* graficas = nuevoBoton(pair, registro, QStringLiteral("graficas"), QStringLiteral("Gráficas de "),
                                       icons::areaChart(Qt::white));
    // The captured row index makes each signal name its record. The buttons are rebuilt after
    // every reset, so the index stays current.
    connect(graficas, &QToolButton::clicked, this, [this, registro] { emit graficasPulsadas(registro); });
    QToolButton* desglose = nuevoBoton(pair, registro, QStringLiteral("desglose"), QStringLiteral("Desglose de "),
                                       icons::desglose(Qt::white));
    // The tooltip shows Ctrl+D, the same shortcut the context menu gives the breakdown.
    desglose->setToolTip(export_actions::conAtajo(desglose->toolTip(), QKeySequence(Qt::CTRL | Qt::Key_D)));
    connect(desglose, &QToolButton::clicked, this, [this, registro] { emit desglosePulsado(registro); });
    row->addWidget(graficas);
    row->addWidget(desglose);
    botones_.insert(registro, graficas);
    desgloses_.insert(registro, desglose);
    // The container never takes focus; only its two buttons do.
    pair->setFocusPolicy(Qt::NoFocus);
    return pair;
}

QToolButton* SummaryTable::nuevoBoton(QWidget* parent, int registro, const QString& nombre, const QString& prefijo,
                                      const QIcon& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(nombre);
    // The tooltip and the accessible name read, for example, "Gráficas de " followed by the
    // trimmed concept.
    const QString tooltip = prefijo + modelo_->texto(registro, SummaryModel::concepto);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    activateOnReturn(button);
    // The table watches each button for FocusIn, so that reaching it scrolls its row into view.
    button->installEventFilter(this);
    return button;
}

void SummaryTable::contextMenuEvent(QContextMenuEvent* event)
{
    // For a mouse, the menu uses the row under the pointer. From the keyboard it uses the row
    // whose button has focus, or -1.
    const int registro = event->reason() == QContextMenuEvent::Mouse ? rowAt(event->pos().y()) : registroEnFoco();
    // rowAt gives -1 below the last row. This check also turns away a focus that sits outside the
    // buttons.
    if (registro < 0 || registro >= modelo_->registros())
        return;
    const QString concepto = modelo_->texto(registro, SummaryModel::concepto);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menuFila"));
    menu.setAccessibleName(concepto);
    connect(menu.addAction(QStringLiteral("Gráficas de ") + concepto), &QAction::triggered, this,
            [this, registro] { emit graficasPulsadas(registro); });
    QAction* desglose = menu.addAction(QStringLiteral("Desglose de ") + concepto);
    // The shortcut is shown in the menu. The menu lives on the stack and is gone once exec
    // returns.
    desglose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(desglose, &QAction::triggered, this, [this, registro] { emit desglosePulsado(registro); });
    menu.exec(event->globalPos());
}

bool SummaryTable::eventFilter(QObject* watched, QEvent* event)
{
    // A button reached by Tab brings its row in sight.
    if (event->type() == QEvent::FocusIn)
        for (auto it = botones_.cbegin(); it != botones_.cend(); ++it)
            if (it.value() == watched || desgloses_.value(it.key()) == watched) {
                // Scrolling calls scrollContentsBy, which measures the rows coming into view and
                // places their buttons.
                scrollTo(modelo_->index(it.key(), SummaryModel::concepto));
                break;
            }
    // The event is always passed on and never swallowed.
    return QTableView::eventFilter(watched, event);
}
