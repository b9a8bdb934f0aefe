/*
 * Builds the branch picker: a tool-button face that opens a popup window holding a "Todas" button
 * above a list of entries. The list and the button only report intent through the face's signals
 * (entryTapped, entryAlone, allTapped); the shown code never changes the model, whose owner sets
 * it with setModel and the face's text with setFaceText. Focus moves between "Todas" and the list
 * with Up and Down, and Escape from either closes the popup. An accessibility factory, installed
 * on first construction, presents the face as a menu button whose only child is the open popup,
 * and the list as a check list whose row actions go through the same tap.
 */
#include "branch_dropdown.h"

#include "widgets/check_list_accessible.h"
#include "widgets/elided_text.h"
#include "widgets/keyboard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

constexpr int kVisibleRows = 10;

// Taller rows than the style's default, for fingers as well as the mouse.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The rows are sixteen pixels taller than the style's own height; openPopup falls back to
        // the font height plus the same 16 when no row can be measured.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 16);
    }
};

// The entries: a tap anywhere on a row, or Space, Return or Enter on the
// current row, reports the row, and a double click or those keys with Ctrl
// report it alone; nothing is ever edited or toggled in place, so every tick
// goes through the one reported tap. Up from the first row reaches "Todas".
class EntryList : public QListView {
public:
    EntryList(QWidget* parent, std::function<void(int)> tapped, std::function<void(int)> alone)
        : QListView(parent), tapped_(std::move(tapped)), alone_(std::move(alone))
    {
        setItemDelegate(new EntryDelegate(this));
        setUniformItemSizes(true); // row geometry without asking every row
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setMouseTracking(true);
    }

    void tap(int row) { tapped_(row); }

protected:
    // Returning false keeps every trigger from reaching the delegate as an edit, so no click or
    // key changes a row in place.
    bool edit(const QModelIndex&, EditTrigger, QEvent*) override { return false; }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Only a left press on a row counts; the persistent index follows that item if the model
        // changes before the release.
        pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
        QListView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base release runs first, so selection and the current row are updated before the tap
        // is reported.
        QListView::mouseReleaseEvent(event);
        const QModelIndex index = indexAt(event->position().toPoint());
        const bool sameRow = event->button() == Qt::LeftButton && index.isValid() && index == pressed_;
        pressed_ = QModelIndex();
        if (sameRow)
            tapped_(index.row());
    }

    // The first click has ticked or unticked the row; the second makes it the only one.
    // Its press is no new press, so its release is no tap.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        pressed_ = QModelIndex();
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index.isValid())
            alone_(index.row());
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (currentIndex().isValid())
                (event->modifiers() & Qt::ControlModifier ? alone_ : tapped_)(currentIndex().row());
            event->accept();
            return;
        case Qt::Key_Up:
            // The only push button under the popup is "Todas"; a row of -1, when there is no
            // current index, also counts as the top.
            if (auto* all = parentWidget()->findChild<QPushButton*>(); all && currentIndex().row() <= 0) {
                all->setFocus(Qt::BacktabFocusReason);
                event->accept();
                return;
            }
            QListView::keyPressEvent(event);
            return;
        case Qt::Key_Escape:
            // window() here is the popup, which Qt::Popup makes a window of its own.
            window()->close();
            event->accept();
            return;
        default:
            QListView::keyPressEvent(event);
        }
    }

private:
    std::function<void(int)> tapped_;
    std::function<void(int)> alone_;
    QPersistentModelIndex pressed_;
};

// "Todas" above the entries: Down goes on to them, Escape closes the menu.
class AllEntry : public QPushButton {
public:
    explicit AllEntry(QWidget* parent) : QPushButton(QStringLiteral("Todas"), parent) { }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The search runs from the popup, which holds a single list view.
        if (auto* entries = parentWidget()->findChild<QListView*>(); entries && event->key() == Qt::Key_Down) {
            entries->setFocus(Qt::TabFocusReason);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            window()->close();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// The open menu tells readers that it opened and closed.
class EntriesPopup : public QFrame {
public:
    // The popup is parented to the face, yet Qt::Popup makes it a top-level window; it is deleted
    // with the face and closes on a click outside it.
    explicit EntriesPopup(QWidget* dropDown) : QFrame(dropDown, Qt::Popup) { }

protected:
    void showEvent(QShowEvent* event) override
    {
        QFrame::showEvent(event);
        announce(QAccessible::PopupMenuStart);
    }

    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        announce(QAccessible::PopupMenuEnd);
    }

private:
    void announce(QAccessible::Event type)
    {
        QAccessibleEvent event(this, type);
        QAccessible::updateAccessibility(&event);
        QAccessible::State expanded;
        expanded.expanded = true;
        // A state-change event's state lists which flags changed, so both expanded and collapsed
        // are set whether the menu opened or closed.
        expanded.collapsed = true;
        QAccessibleStateChangeEvent change(parentWidget(), expanded);
        QAccessible::updateAccessibility(&change);
    }
};

// The face is a menu button; while its menu is open, the menu is its child.
class DropDownAccessible : public QAccessibleWidget {
public:
    explicit DropDownAccessible(BranchDropDown* dropDown) : QAccessibleWidget(dropDown, QAccessible::ButtonMenu) { }

    // These three agree with state() below: the popup is child 0 while it is visible, and
    // otherwise the face has no children.
    int childCount() const override { return popup()->isVisible() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && popup()->isVisible() ? QAccessible::queryAccessibleInterface(popup()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == popup() && popup()->isVisible() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        state.expandable = true;
        state.expanded = popup()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() || name == showMenuAction())
            static_cast<BranchDropDown*>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QFrame* popup() const { return static_cast<BranchDropDown*>(widget())->entriesPopup(); }
};

// The menu belongs to the face, though it is a window of its own.
class PopupAccessible : public QAccessibleWidget {
public:
    explicit PopupAccessible(QWidget* popup) : QAccessibleWidget(popup, QAccessible::PopupMenu) { }

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(widget()->parentWidget());
    }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    // The local classes declare no Q_OBJECT, so qobject_cast would not tell them apart from their
    // Qt bases; dynamic_cast does.
    if (auto* dropDown = qobject_cast<BranchDropDown*>(object))
        return new DropDownAccessible(dropDown);
    if (auto* popup = dynamic_cast<EntriesPopup*>(object))
        return new PopupAccessible(popup);
    if (auto* list = dynamic_cast<EntryList*>(object))
        return new CheckListAccessible(list, [list](int row) { list->tap(row); });
    return nullptr;
}

} // namespace

BranchDropDown::BranchDropDown(QWidget* parent)
    : QToolButton(parent), popup_(new EntriesPopup(this)), all_(new AllEntry(popup_)),
      list_(new EntryList(
          popup_, [this](int row) { emit entryTapped(row); }, [this](int row) { emit entryAlone(row); }))
{
    // The static makes the factory install once per process, when the first face is built, however
    // many faces exist.
    [[maybe_unused]] static const bool factoryInstalled = (QAccessible::installFactory(accessibleFor), true);
    setAccessibleName(QStringLiteral("Sucursal"));
    connect(this, &QToolButton::clicked, this, &BranchDropDown::openPopup);
    setFocusPolicy(Qt::StrongFocus);
    activateOnReturn(this);
    // An ignored width lets the layout size the face freely; long text is elided in paintEvent
    // instead of widening the face.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);

    popup_->setFrameShape(QFrame::StyledPanel);
    // A press outside only closes the popup: one on the face must not open it again at once.
    popup_->setAttribute(Qt::WA_NoMouseReplay);
    popup_->setAccessibleName(QStringLiteral("Sucursales"));
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(all_);
    auto* separator = new QFrame(popup_);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(separator);
    layout->addWidget(list_);
    list_->setAccessibleName(QStringLiteral("Sucursales"));
    QFont entryFont = list_->font();
    entryFont.setPixelSize(16);
    list_->setFont(entryFont);

    all_->setObjectName(QStringLiteral("todas"));
    all_->setToolTip(QStringLiteral("Marca todas las sucursales"));
    all_->setFont(entryFont);
    all_->setFlat(true);
    all_->setAutoDefault(false);
    all_->setCursor(Qt::PointingHandCursor);
    all_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; border: none; }"
                                       "QPushButton:focus, QPushButton:hover { background: palette(midlight); }"));
    activateOnReturn(all_);
    connect(all_, &QPushButton::clicked, this, &BranchDropDown::allTapped);
}

void BranchDropDown::setFaceText(const QString& text)
{
    setText(text);
    setAccessibleDescription(text);
    update();
}

void BranchDropDown::setModel(QAbstractItemModel* model)
{
    list_->setModel(model);
}

void BranchDropDown::openPopup()
{
    QAbstractItemModel* model = list_->model();
    const int rows = model ? model->rowCount() : 0;
    const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : fontMetrics().height() + 16;
    // Example: 25 entries at 40 px show 10 rows, 400 px plus the frame, and the rest scroll; an
    // empty model still keeps one row's height.
    list_->setFixedHeight(std::clamp(rows, 1, kVisibleRows) * rowHeight + 2 * list_->frameWidth());
    // The popup is as wide as the face and as tall as the layout needs for "Todas", the separator
    // and the list.
    popup_->resize(width(), popup_->sizeHint().height());
    QPoint at = mapToGlobal(QPoint(0, height()));
    // availableGeometry leaves out taskbars and docks; when the popup would pass its bottom, it
    // opens above the face instead, with its lower edge at the face's top.
    if (const QScreen* shown = screen(); shown && at.y() + popup_->height() > shown->availableGeometry().bottom())
        at.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height()); // no room below: above the face
    popup_->move(at);
    // A current row is set only when there is none, so the first Space or Return has a row to act
    // on, and a row already current stays the same between openings.
    if (rows > 0 && !list_->currentIndex().isValid())
        list_->setCurrentIndex(model->index(0, 0));
    popup_->show();
    // Focus goes to the list, not to "Todas", so the arrow keys move among the rows at once.
    list_->setFocus(Qt::PopupFocusReason);
}

QSize BranchDropDown::sizeHint() const
{
    // Two text lines plus 16 px, leaving room for the face's text wrapped over two lines in
    // paintEvent.
    return {200, fontMetrics().lineSpacing() * 2 + 16};
}

void BranchDropDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Clearing the text makes the style draw only the button's frame and state; the text is drawn
    // separately below.
    option.text.clear();
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);

    const int arrow = 16;
    painter.setPen(palette().color(QPalette::ButtonText));
    // The text takes up to two lines, centred and elided, with the right side kept free for the 16
    // px arrow and its margins.
    drawElidedText(painter, rect().adjusted(8, 2, -(arrow + 12), -2), text(), 2, Qt::AlignHCenter);
    QStyleOption arrowOption;
    arrowOption.initFrom(this);
    arrowOption.rect = QRect(width() - arrow - 8, (height() - arrow) / 2, arrow, arrow);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOption, &painter, this);
}
