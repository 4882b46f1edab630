#include "regions/TThresholdRegion.h"

#include "model/TGroupItem.h"

TThresholdRegion::TThresholdRegion(TGroupItem* item)
    : QObject(item)
    , mItem(item)
{
}

int TThresholdRegion::regionKind() const
{
    return 5;
}

QString TThresholdRegion::kindName() const
{
    return QStringLiteral("Threshold");
}

QString TThresholdRegion::typeName() const
{
    return QStringLiteral("threshold");
}

void TThresholdRegion::setIndex(int index)
{
    mIndex = index;
}
