#include "check_list_view.h"

#include "widgets/check_list_accessible.h"

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kRowHeight = 48;
constexpr int kBox = 20;
constexpr int kBoxArea = 48; // the check box's tap target: the row's left square

class CheckRowDelegate : public QAbstractItemDelegate {
public:
    CheckRowDelegate(QColor tickColor, QObject* parent) : QAbstractItemDelegate(parent), tickColor_(tickColor) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        const QPalette& palette = option.palette;
        const auto* view = qobject_cast<const CheckListView*>(option.widget);
        if ((option.state & QStyle::State_HasFocus) && view && view->marcaActual())
            painter->fillRect(row, palette.color(QPalette::Highlight).lighter(185));
        else if (option.state & QStyle::State_MouseOver)
            painter->fillRect(row, QColor(0, 0, 0, 10));

        const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        const QRect area = CheckListView::checkBoxArea(row);
        const QRectF box(area.center().x() - kBox / 2.0 + 0.5, area.center().y() - kBox / 2.0 + 0.5, kBox - 1, kBox - 1);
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
        const QRect textBox = row.adjusted(area.width() + 4, 0, -12, -1);
        const QString name = index.data(Qt::DisplayRole).toString();
        painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(bold).elidedText(name, Qt::ElideRight, textBox.width()));

        painter->setPen(QPen(palette.color(QPalette::Mid), 1));
        painter->drawLine(QPointF(row.left(), row.bottom() + 0.5), QPointF(row.right() + 1, row.bottom() + 0.5));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, kRowHeight}; }

private:
    QColor tickColor_;
};

// Each row is a check box to screen readers, ticked through its toggle action.
QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<CheckListView*>(object))
        return new CheckListAccessible(view, [view](int row) { view->alternaCasilla(row); });
    return nullptr;
}

} // namespace

CheckListView::CheckListView(QColor tickColor, QWidget* parent) : QListView(parent), aviso_(new QLabel(viewport()))
{
    [[maybe_unused]] static const bool factoryInstalled = (QAccessible::installFactory(accessibleFor), true);
    setItemDelegate(new CheckRowDelegate(tickColor, this));
    setUniformItemSizes(true); // row geometry without asking every row: long lists stay cheap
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
    aviso_->hide();
}

void CheckListView::setAviso(const QString& texto)
{
    aviso_->setText(texto);
    aviso_->setVisible(!texto.isEmpty());
    colocaAviso();
}

void CheckListView::updateGeometries()
{
    QListView::updateGeometries();
    colocaAviso();
}

void CheckListView::colocaAviso()
{
    const int rows = model() ? model()->rowCount() : 0;
    const int top = rows > 0 ? visualRect(model()->index(rows - 1, 0)).bottom() + 1 : 0;
    aviso_->setGeometry(0, top, viewport()->width(), kRowHeight);
}

QRect CheckListView::checkBoxArea(const QRect& row)
{
    return {row.left(), row.top(), kBoxArea, row.height()};
}

void CheckListView::focusInEvent(QFocusEvent* event)
{
    teclado_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QListView::focusInEvent(event);
}

void CheckListView::mousePressEvent(QMouseEvent* event)
{
    teclado_ = false;
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    QListView::mousePressEvent(event);
}

// The second press of a double click is a tap of its own.
void CheckListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    QListView::mouseDoubleClickEvent(event);
}

void CheckListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const bool sameRow = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
    pressed_ = QModelIndex();
    if (!sameRow)
        return;
    if (checkBoxArea(visualRect(index)).contains(at))
        cambiaCasilla(index);
    else
        emit filaTocada(index.row());
}

void CheckListView::keyPressEvent(QKeyEvent* event)
{
    if (!teclado_) {
        teclado_ = true;
        viewport()->update();
    }
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Space:
        if (current.isValid())
            cambiaCasilla(current);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid())
            emit filaTocada(current.row());
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void CheckListView::alternaCasilla(int row)
{
    if (row >= 0 && row < model()->rowCount())
        cambiaCasilla(model()->index(row, 0));
}

void CheckListView::cambiaCasilla(const QModelIndex& index)
{
    const bool ticked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    model()->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
