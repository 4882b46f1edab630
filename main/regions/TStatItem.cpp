/*
 * Implements the typed cell of the statistics models and the guarded references it can hold.
 * objectValue packs a region or gate into a variant, and regionOf, gateOf and refersTo unpack it
 * again through refOf.
 */
#include "regions/TStatItem.h"

#include "regions/TGate.h"
#include "regions/TRegion.h"


TStatItem::TStatItem(int itemType)
    : mType(itemType)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

TStatItem::TStatItem(int itemType, const QString& text)
    : TStatItem(itemType)
{
    setText(text);
}

// The base copy operator takes every role and the flags.
QStandardItem* TStatItem::clone() const
{
    // The item is built with the same type, so a copied cell still passes isOfType.
    auto* copy = new TStatItem(mType);
    *copy = *this;
    return copy;
}

int TStatItem::type() const
{
    return mType;
}

bool TStatItem::isOfType(const QStandardItem* item, int itemType)
{
    return item && isStatItem(item) && item->type() == itemType;
}

bool TStatItem::isStatItem(const QStandardItem* item)
{
    // The cast tells stat items from plain standard items, whose type number alone would not prove
    // the class.
    return item && dynamic_cast<const TStatItem*>(item) != nullptr;
}

QVariant TStatItem::objectValue(QObject* object)
{
    if (!object)
        return QVariant();
    TStatObjectRef ref;
    ref.object = object;
    // Kept beside the guard because refersTo must still match after the guard has turned null.
    ref.address = object;
    return QVariant::fromValue(ref);
}

namespace
{
// The result points into holder, so the caller keeps holder alive while using it.
const TStatObjectRef* refOf(const QStandardItem* item, QVariant& holder)
{
    if (!item)
        return nullptr;
    holder = item->data(TStatItem::kDataRole);
    // Other cells keep numbers or text under the same role; the type test must come before the
    // static cast.
    if (holder.metaType() != QMetaType::fromType<TStatObjectRef>())
        return nullptr;
    return static_cast<const TStatObjectRef*>(holder.constData());
}
} // namespace

TRegion* TStatItem::regionOf(const QStandardItem* item)
{
    QVariant holder;
    const TStatObjectRef* ref = refOf(item, holder);
    return ref ? qobject_cast<TRegion*>(ref->object.data()) : nullptr;
}

TGate* TStatItem::gateOf(const QStandardItem* item)
{
    QVariant holder;
    const TStatObjectRef* ref = refOf(item, holder);
    return ref ? qobject_cast<TGate*>(ref->object.data()) : nullptr;
}

bool TStatItem::refersTo(const QStandardItem* item, const QObject* object)
{
    QVariant holder;
    const TStatObjectRef* ref = refOf(item, holder);
    return ref && object && ref->address == object;
}
