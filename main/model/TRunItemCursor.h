// The runs behind an item: a pool head's members, else the item alone. The caller moves the position.
#pragma once

#include <QPointer>
#include <QVector>

class TGroupItem;

class TRunItemCursor
{
public:
    explicit TRunItemCursor(TGroupItem* item);

    // The item at the position; null past the end or once it was deleted.
    TGroupItem* current() const;

    int position = 0;

private:
    QVector<QPointer<TGroupItem>> mItems;
};
