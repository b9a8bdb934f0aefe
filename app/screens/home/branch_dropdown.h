#pragma once

#include <QToolButton>

class QMenu;

// The branch drop-down: its face always shows the given text; its menu lists
// the branches with tick boxes and stays open when an entry is tapped, so the
// entries toggle without ever becoming the drop-down's value.
class BranchDropDown : public QToolButton {
    Q_OBJECT
public:
    explicit BranchDropDown(QWidget* parent = nullptr);

    void setFaceText(const QString& text);
    // One entry per branch: its name and tick.
    void setEntries(const QList<QPair<QString, bool>>& entries);
    QMenu* entriesMenu() const { return menu_; }

    QSize sizeHint() const override;

signals:
    void entryTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* menu_;
};
