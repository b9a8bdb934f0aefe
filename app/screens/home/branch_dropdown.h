#pragma once

#include <QToolButton>

class QAbstractItemModel;
class QFrame;
class QListView;
class QPushButton;

// The branch drop-down: its face always shows the given text; its popup lists
// "Todas", a separator, then the model's rows with tick boxes; it stays open
// when an entry is tapped, so the entries toggle without ever becoming the
// drop-down's value. The list is a view over the model, so its cost does not
// grow with the number of rows.
class BranchDropDown : public QToolButton {
    Q_OBJECT
public:
    explicit BranchDropDown(QWidget* parent = nullptr);

    void setFaceText(const QString& text);
    // Rows with Qt::DisplayRole and Qt::CheckStateRole; the caller keeps ownership.
    void setModel(QAbstractItemModel* model);
    QFrame* entriesPopup() const { return popup_; }
    QListView* entriesList() const { return list_; }
    QPushButton* allEntry() const { return all_; }

    QSize sizeHint() const override;

signals:
    // A tap on an entry's row, or Space, Return or Enter on the current one.
    void entryTapped(int index);
    // A double click on an entry, or Ctrl with Space, Return or Enter: that entry alone.
    void entryAlone(int index);
    // "Todas".
    void allTapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openPopup();

    QFrame* popup_;
    QPushButton* all_;
    QListView* list_;
};
