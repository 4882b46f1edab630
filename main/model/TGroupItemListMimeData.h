// Dragged group items and one pointer-sized value; the list is released with the payload, not the items.
#pragma once

#include <QList>
#include <QMimeData>
#include <QPointer>

class TGroupItem;

class TGroupItemListMimeData : public QMimeData
{
    Q_OBJECT

public:
    static const QString kFormat;
    TGroupItemListMimeData();
    // Items deleted while the drag runs drop out of the list.
    QList<TGroupItem*> items() const;
    void setItems(const QList<TGroupItem*>& items);
    quintptr value() const { return mValue; }
    void setValue(quintptr value) { mValue = value; }

private:
    QList<QPointer<TGroupItem>> mItems;
    quintptr mValue = 0;
};
