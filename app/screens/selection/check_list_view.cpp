/*
 * A list view whose rows act as check boxes over the model's CheckStateRole. CheckRowDelegate
 * paints each fixed-height row: a rounded box in the row's left square, filled with a tick when
 * checked, then the bold elided name and a separator. A left press and release on the same row
 * counts as a tap: inside the left square it flips the check through setData, and elsewhere it
 * emits filaTocada; Space and Enter do the same for the current row. The optional Solo este and
 * Ninguno buttons float over the viewport and are re-placed after every layout, scroll or
 * current-row change, and a grey label sits just below the last row.
 */
#include "check_list_view.h"

#include "screens/selection/logic/row_roles.h"
#include "widgets/check_list_accessible.h"

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <utility>

namespace {

// Every row is this high, and so is the aviso label below the last row.
constexpr int kRowHeight = 48;
// Side of the drawn box, which is centred in the tap square.
constexpr int kBox = 20;
constexpr int kBoxArea = 48; // the check box's tap target: the row's left square

class CheckRowDelegate : public QAbstractItemDelegate {
public:
    CheckRowDelegate(QColor tickColor, QObject* parent) : QAbstractItemDelegate(parent), tickColor_(tickColor) { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        const QPalette& palette = option.palette;
        const auto* view = qobject_cast<const CheckListView*>(option.widget);
        // The focus fill is drawn only while marcaActual() holds; otherwise a hovered row gets a
        // faint tint.
        if ((option.state & QStyle::State_HasFocus) && view && view->marcaActual())
            painter->fillRect(row, palette.color(QPalette::Highlight).lighter(185));
        else if (option.state & QStyle::State_MouseOver)
            painter->fillRect(row, QColor(0, 0, 0, 10));

        // Only Qt::Checked counts as ticked; a partial state draws as an empty box.
        const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        const QRect area = CheckListView::checkBoxArea(row);
        // Centred in the 48-pixel square: with the row at x 0, the area's centre x is 23, so the
        // box spans 13.5 to 32.5 and is 19 wide.
        const QRectF box(area.center().x() - kBox / 2.0 + 0.5, area.center().y() - kBox / 2.0 + 0.5, kBox - 1,
                         kBox - 1);
        if (ticked) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(tickColor_);
            painter->drawRoundedRect(box, 3, 3);
            QPainterPath tick;
            tick.moveTo(box.left() + 4.5, box.center().y());
            tick.lineTo(box.left() + 8.5, box.bottom() - 5);
            tick.lineTo(box.right() - 4, box.top() + 5);
            painter->setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        } else {
            painter->setPen(QPen(palette.color(QPalette::WindowText).lighter(160), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box, 3, 3);
        }

        QFont bold = option.font;
        bold.setWeight(QFont::Bold);
        painter->setFont(bold);
        painter->setPen(palette.color(QPalette::Text));
        // The text starts 4 pixels past the tap square (52 from the left), keeps 12 clear at the
        // right and stays above the separator; a name that is too long ends in an ellipsis.
        const QRect textBox = row.adjusted(area.width() + 4, 0, -12, -1);
        const QString name = index.data(Qt::DisplayRole).toString();
        painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(bold).elidedText(name, Qt::ElideRight, textBox.width()));

        painter->setPen(QPen(palette.color(QPalette::Mid), 1));
        // The half-pixel y puts the 1-pixel line on the row's last pixel row.
        painter->drawLine(QPointF(row.left(), row.bottom() + 0.5), QPointF(row.right() + 1, row.bottom() + 0.5));
        painter->restore();
    }

    // Every row has the same height, which is what setUniformItemSizes lets the view assume.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, kRowHeight}; }

private:
    QColor tickColor_;
};

// Each row is a check box to screen readers, ticked through its toggle action.
QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    // Toggling goes through alternaCasilla, which is the same setData path a tap takes.
    if (auto* view = qobject_cast<CheckListView*>(object))
        return new CheckListAccessible(view, [view](int row) { view->alternaCasilla(row); });
    return nullptr;
}

} // namespace

CheckListView::CheckListView(QColor tickColor, QWidget* parent) : QListView(parent), aviso_(new QLabel(viewport()))
{
    // As a function-local static, the factory is installed once per process however many views are
    // made; the comma operator supplies true for the initializer.
    [[maybe_unused]] static const bool factoryInstalled = (QAccessible::installFactory(accessibleFor), true);
    setItemDelegate(new CheckRowDelegate(tickColor, this));
    setUniformItemSizes(true); // row geometry without asking every row: long lists stay cheap
    // Rows are never selected; the current index alone marks the keyboard row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
    aviso_->setObjectName(QStringLiteral("avisoLista"));
    aviso_->setAlignment(Qt::AlignCenter);
    aviso_->setStyleSheet(QStringLiteral("color: grey;"));
    // Hidden until setAviso gets non-empty text.
    aviso_->hide();
}

void CheckListView::setAviso(const QString& texto)
{
    aviso_->setText(texto);
    // Empty text hides the label.
    aviso_->setVisible(!texto.isEmpty());
    colocaAviso();
}

void CheckListView::updateGeometries()
{
    // Rows may have moved, so the label and the floating buttons are re-placed after the base
    // layout.
    QListView::updateGeometries();
    colocaAviso();
    colocaAcciones();
}

void CheckListView::scrollContentsBy(int dx, int dy)
{
    // The buttons are children of the list rather than the viewport, so scrolling does not move
    // them and they are re-placed here.
    QListView::scrollContentsBy(dx, dy);
    colocaAcciones();
}

void CheckListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Solo este follows the current row.
    QListView::currentChanged(current, previous);
    colocaAcciones();
}

void CheckListView::muestraAccionesDeFila()
{
    // The buttons are made only once; later calls do nothing.
    if (soloEste_)
        return;
    const auto boton = [this](const QString& texto, const QString& ayuda) {
        auto* button = new QPushButton(texto, this); // the list's own child: its accessible side lists it
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(ayuda);
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; }"));
        button->hide();
        return button;
    };
    soloEste_ = boton(QStringLiteral("Solo este"), QStringLiteral("Marca solo esta fila (doble clic en la fila)"));
    soloEste_->setObjectName(QStringLiteral("soloEste"));
    ninguno_ = boton(QStringLiteral("Ninguno"), QStringLiteral("Quita todas las marcas"));
    ninguno_->setObjectName(QStringLiteral("ninguno"));
    ninguno_->setAccessibleName(QStringLiteral("Ninguno"));
    // Acts on whatever row is current at click time; with no current row, nothing is emitted.
    connect(soloEste_, &QPushButton::clicked, this, [this] {
        if (const QModelIndex current = currentIndex(); current.isValid())
            emit soloEste(current.row());
    });
    connect(ninguno_, &QPushButton::clicked, this, &CheckListView::ninguno);
    colocaAcciones();
}

// Each button at the right end of its row, vertically centred; hidden while its row is out of view.
void CheckListView::colocaAcciones()
{
    if (!soloEste_)
        return;
    const auto coloca = [this](QPushButton* button, const QModelIndex& index) {
        const QRect row = index.isValid() ? visualRect(index) : QRect();
        // A button is shown only when its whole row lies inside the viewport; a partly scrolled
        // row hides it.
        const bool shown = row.isValid() && viewport()->rect().contains(row);
        if (shown) {
            const QSize size = button->sizeHint();
            // Row rects are in viewport coordinates, and the viewport's offset inside the list
            // turns them into the buttons' parent coordinates, 8 pixels in from the row's right
            // end.
            const QPoint origin = viewport()->geometry().topLeft();
            button->setGeometry(origin.x() + row.right() - 8 - size.width(),
                                origin.y() + row.top() + (row.height() - size.height()) / 2, size.width(),
                                size.height());
        }
        if (!shown && button->hasFocus())
            setFocus();            // the keyboard never stays on a hidden button
        button->setVisible(shown); // made after the viewport, so above it
    };
    const QModelIndex first = model() && model()->rowCount() > 0 ? model()->index(0, 0) : QModelIndex();
    const bool todos = first.isValid() && first.data(row_roles::todos).toBool();
    coloca(ninguno_, todos ? first : QModelIndex());
    const QModelIndex current = currentIndex();
    const bool soloEnOtra = current.isValid() && !(todos && current.row() == 0);
    coloca(soloEste_, soloEnOtra ? current : QModelIndex());
    if (soloEnOtra) {
        const QString nombre = current.data(Qt::DisplayRole).toString();
        // Renamed on each placement so that readers hear which row it marks.
        soloEste_->setAccessibleName(QStringLiteral("Solo este: ") + nombre);
        soloEste_->setToolTip(QStringLiteral("Marca solo a %1 (doble clic en la fila)").arg(nombre));
    }
}

void CheckListView::colocaAviso()
{
    const int rows = model() ? model()->rowCount() : 0;
    // Placed right under the last row in viewport coordinates: three unscrolled rows of 48 end at
    // y 143, so the label starts at 144. With no rows it sits at the top.
    const int top = rows > 0 ? visualRect(model()->index(rows - 1, 0)).bottom() + 1 : 0;
    aviso_->setGeometry(0, top, viewport()->width(), kRowHeight);
}

QRect CheckListView::checkBoxArea(const QRect& row)
{
    // The row's left kBoxArea pixels, at the full row height.
    return {row.left(), row.top(), kBoxArea, row.height()};
}

void CheckListView::focusInEvent(QFocusEvent* event)
{
    // Only Tab or Backtab focus counts as keyboard use; any other reason clears it.
    teclado_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QListView::focusInEvent(event);
}

void CheckListView::mousePressEvent(QMouseEvent* event)
{
    teclado_ = false;
    dobleClic_ = false;
    // Only a left press on a row starts a tap, and the release is compared against it.
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    QListView::mousePressEvent(event);
}

// The second press of a double click is a tap of its own, or at once "Solo
// este" where the row actions are shown.
void CheckListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPersistentModelIndex index(event->button() == Qt::LeftButton ? indexAt(event->position().toPoint())
                                                                        : QModelIndex());
    QListView::mouseDoubleClickEvent(event); // which may take it for a press
    // The base may have taken the second press as a fresh press, so pressed_ is set again and this
    // click's release is judged against this row.
    pressed_ = index;
    // Once the row actions have been made, a double click means Solo este at once instead of a
    // second tap.
    dobleClic_ = soloEste_ && index.isValid();
    if (dobleClic_)
        emit soloEste(index.row()); // its release is no tap
}

void CheckListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A tap needs a left release on the same valid row as the press.
    const bool sameRow = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
    // Cleared on every release, so a double click skips only its own release.
    const bool doble = std::exchange(dobleClic_, false);
    pressed_ = QModelIndex();
    if (!sameRow || doble)
        return;
    // Inside the left square the click flips the box; anywhere else on the row it reports the tap.
    if (checkBoxArea(visualRect(index)).contains(at))
        cambiaCasilla(index);
    else
        emit filaTocada(index.row());
}

void CheckListView::keyPressEvent(QKeyEvent* event)
{
    // The first key press after mouse use turns teclado_ on and repaints the rows.
    if (!teclado_) {
        teclado_ = true;
        viewport()->update();
    }
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Space:
        if (current.isValid())
            cambiaCasilla(current);
        // Accepted even when there is no current row, so the base view never handles Space or
        // Enter.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid())
            emit filaTocada(current.row());
        event->accept();
        return;
    default:
        // Arrow keys and all other keys keep the list's own navigation.
        QListView::keyPressEvent(event);
    }
}

void CheckListView::alternaCasilla(int row)
{
    // Rows out of range are ignored.
    if (row >= 0 && row < model()->rowCount())
        cambiaCasilla(model()->index(row, 0));
}

void CheckListView::cambiaCasilla(const QModelIndex& index)
{
    const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    // Anything that is not Checked becomes Checked, so a partial state flips to Checked, and
    // Checked becomes Unchecked.
    model()->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
