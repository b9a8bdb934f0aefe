#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;

// The accessible side of a list view whose rows are tick boxes drawn by its
// delegate: each row is a check box named by its text, in its ticked state
// (the model's Qt::CheckStateRole), and its toggle action runs the view's own
// tick change, so a screen reader ticks a row the way a tap does. Rows are
// made on demand: a long list costs only the rows a reader asks for. Buttons
// the view shows over its rows (its own visible child buttons) follow the rows.
class CheckListAccessible : public QAccessibleWidget {
public:
    CheckListAccessible(QAbstractItemView* view, std::function<void(int row)> toggle);
    ~CheckListAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAbstractItemView* view() const;

private:
    void watch(QAbstractItemModel* model) const;
    int rowCount() const;
    QList<QWidget*> buttons() const;

    std::function<void(int)> toggle_;
    mutable QPointer<QAbstractItemModel> watched_;
    mutable QMetaObject::Connection ticks_;
    mutable QHash<int, QAccessible::Id> rows_;
};
