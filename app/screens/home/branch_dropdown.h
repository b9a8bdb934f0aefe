#pragma once

#include <QToolButton>

class QAbstractItemModel;
class QFrame;
class QListView;

// The branch drop-down: its face always shows the given text; its popup lists
// the model's rows with tick boxes and stays open when an entry is tapped, so
// the entries toggle without ever becoming the drop-down's value. The list is
// a view over the model, so its cost does not grow with the number of rows.
class BranchDropDown : public QToolButton {
    Q_OBJECT
public:
    explicit BranchDropDown(QWidget* parent = nullptr);

    void setFaceText(const QString& text);
    // Rows with Qt::DisplayRole and Qt::CheckStateRole; the caller keeps ownership.
    void setModel(QAbstractItemModel* model);
    QFrame* entriesPopup() const { return popup_; }
    QListView* entriesList() const { return list_; }

    QSize sizeHint() const override;

signals:
    // A tap on an entry's row, or Space, Return or Enter on the current one.
    void entryTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openPopup();

    QFrame* popup_;
    QListView* list_;
};
