/*
 * Carries group items within the program as guarded pointers; the format itself holds no bytes and
 * only lets a drop target recognise the payload.
 */
#include "model/TGroupItemListMimeData.h"

#include "model/TGroupItem.h"

const QString TGroupItemListMimeData::kFormat = QStringLiteral("x-zarvo-GroupItemListMimeType");

TGroupItemListMimeData::TGroupItemListMimeData()
{
    setData(kFormat, QByteArray());
}

QList<TGroupItem*> TGroupItemListMimeData::items() const
{
    QList<TGroupItem*> items;
    for (const QPointer<TGroupItem>& item : mItems)
    {
        // A null entry given to setItems is left out here too.
        if (item)
            items.append(item);
    }
    return items;
}

void TGroupItemListMimeData::setItems(const QList<TGroupItem*>& items)
{
    mItems.clear();
    for (TGroupItem* item : items)
        mItems.append(item);
}
