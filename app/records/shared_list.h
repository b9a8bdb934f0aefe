#pragma once

#include <QList>
#include <QObject>

#include <utility>

// Says when the owner of a shared list replaced its contents.
class ListChanges : public QObject {
    Q_OBJECT
public:
    ListChanges() = default;

signals:
    void replaced();
};

// A list that a screen's state owns and a list model edits in place. The
// model follows `changes` by itself, so nobody has to relay a replacement.
template <typename Record> struct SharedList {
    SharedList() = default;
    explicit SharedList(QList<Record> records) : items(std::move(records)) { }

    QList<Record> items;
    ListChanges changes;

    void replace(QList<Record> records)
    {
        items = std::move(records);
        emit changes.replaced();
    }
};
