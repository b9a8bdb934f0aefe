/*
 * Exposes a tick-box list view to accessibility: rows come first as child indexes, then the view's
 * visible child buttons. Each row is a CheckRowAccessible made only when child() is asked for it,
 * registered with QAccessible, its id kept in rows_ by row number and unregistered in the
 * destructor. A row holds the view by QPointer and its model index as a persistent index, so it
 * reads invalid once the view or row is gone and child() then makes it afresh. watch connects the
 * model's dataChanged once per model, so tick changes made by anyone reach readers as state-change
 * events for rows already made.
 */
#include "check_list_accessible.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QPersistentModelIndex>
#include <QPointer>

namespace {

// A row has no QObject of its own, which is how indexOfChild tells rows from buttons.
class CheckRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CheckRowAccessible(QAbstractItemView* view, const QModelIndex& index, std::function<void(int)> toggle)
        : view_(view), index_(index), toggle_(std::move(toggle))
    {
    }

    // Invalid once the view is destroyed or the model removes the row; every query then answers
    // empty.
    bool isValid() const override { return view_ && index_.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    void setText(QAccessible::Text, const QString&) override { }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            // An empty AccessibleTextRole falls back to the text the row displays.
            const QString name = index_.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? index_.data(Qt::DisplayRole).toString() : name;
        }
        case QAccessible::Description:
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.checkable = true;
        state.checked = index_.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        state.focusable = true;
        // Focused only while the view itself has focus and this row is its current index.
        state.focused = view_->hasFocus() && view_->currentIndex() == index_;
        // A row scrolled out of the viewport is reported invisible and offscreen.
        if (!view_->viewport()->rect().intersects(view_->visualRect(index_))) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect shown = view_->visualRect(index_);
        // visualRect is in viewport coordinates; accessibility wants screen coordinates.
        return QRect(view_->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void doAction(const QString& name) override
    {
        // Passes the persistent index's current row, which follows the row if the model moved it.
        if (name == toggleAction() && isValid())
            toggle_(index_.row());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is the only extra interface a row offers.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // -1 for an invalid index, which child and indexOfChild treat as stale.
    int row() const { return index_.row(); }

private:
    QPointer<QAbstractItemView> view_;
    QPersistentModelIndex index_;
    std::function<void(int)> toggle_;
};

} // namespace

// The same toggle is copied into each row made.
CheckListAccessible::CheckListAccessible(QAbstractItemView* view, std::function<void(int)> toggle)
    : QAccessibleWidget(view, QAccessible::List), toggle_(std::move(toggle))
{
}

CheckListAccessible::~CheckListAccessible()
{
    // Disconnecting first keeps dataChanged from calling into this object once it is gone;
    // unregistering each id deletes its row object.
    QObject::disconnect(ticks_);
    for (const QAccessible::Id id : std::as_const(rows_))
        QAccessible::deleteAccessibleInterface(id);
}

QAbstractItemView* CheckListAccessible::view() const
{
    return static_cast<QAbstractItemView*>(widget());
}

int CheckListAccessible::rowCount() const
{
    // A view without a model has no rows.
    return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
}

QList<QWidget*> CheckListAccessible::buttons() const
{
    QList<QWidget*> shown;
    // Only direct child buttons visible within the view count, so button indexes shift as buttons
    // show or hide.
    for (QAbstractButton* button : view()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (button->isVisibleTo(view()))
            shown.append(button);
    return shown;
}

int CheckListAccessible::childCount() const
{
    // With 5 rows and one visible button this is 6, and index 5 is the button.
    return rowCount() + int(buttons().size());
}

QAccessibleInterface* CheckListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (index >= rowCount())
        return QAccessible::queryAccessibleInterface(buttons().at(index - rowCount()));
    const QModelIndex modelIndex = view()->model()->index(index, 0, view()->rootIndex());
    // A row keeps its object while it stays at its place; one whose row
    // moved or went (the model changed) is dropped and made again.
    if (const auto found = rows_.constFind(index); found != rows_.cend()) {
        auto* existing = static_cast<CheckRowAccessible*>(QAccessible::accessibleInterface(*found));
        // A stale or moved row is deleted just below and replaced.
        if (existing && existing->isValid() && existing->row() == index)
            return existing;
        QAccessible::deleteAccessibleInterface(*found);
    }
    // Returns at once after the first time for the same model.
    watch(view()->model());
    auto* row = new CheckRowAccessible(view(), modelIndex, toggle_);
    // The registered id is what rows_ keeps and the destructor unregisters.
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

void CheckListAccessible::watch(QAbstractItemModel* model) const
{
    // The QPointer reads null after the watched model is destroyed, so a new model at the same
    // address is still connected.
    if (model == watched_)
        return;
    QObject::disconnect(ticks_);
    watched_ = model;
    // A reader hears a row's tick change, whoever made it.
    ticks_ = QObject::connect(model, &QAbstractItemModel::dataChanged, view(),
                              [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                                  // An empty roles list means every role may have changed.
                                  if (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))
                                      return;
                                  QAccessible::State changed;
                                  // Marks which state changed, not its new value; readers query
                                  // state() for that.
                                  changed.checked = true;
                                  for (int row = first.row(); row <= last.row(); ++row)
                                      if (rows_.contains(row)) {
                                          QAccessibleStateChangeEvent event(child(row), changed);
                                          QAccessible::updateAccessibility(&event);
                                      }
                              });
}

int CheckListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    // Only buttons have a QObject.
    if (child->object()) {
        const qsizetype button = buttons().indexOf(child->object());
        return button < 0 ? -1 : rowCount() + int(button);
    }
    // The parent and role checks come before the cast to a row.
    if (child->parent() != this || child->role() != QAccessible::CheckBox)
        return -1;
    const int row = static_cast<const CheckRowAccessible*>(child)->row();
    // A stale row whose index went invalid answers -1.
    return row >= 0 && row < rowCount() ? row : -1;
}

QAccessibleInterface* CheckListAccessible::childAt(int x, int y) const
{
    // Buttons lie over the rows, so they are checked first.
    for (QWidget* button : buttons())
        if (button->rect().contains(button->mapFromGlobal(QPoint(x, y))))
            return QAccessible::queryAccessibleInterface(button);
    const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(at);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* CheckListAccessible::focusChild() const
{
    for (QWidget* button : buttons())
        if (button->hasFocus())
            return QAccessible::queryAccessibleInterface(button);
    const QModelIndex current = view()->currentIndex();
    // No focused row unless the view itself has focus.
    return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}
