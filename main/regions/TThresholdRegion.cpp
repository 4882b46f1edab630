/*
 * Gives a run's threshold its fixed kind and names, and limits geometry changes to the label
 * offset.
 */
#include "regions/TThresholdRegion.h"

#include "model/TGroupItem.h"

// The plots never forward a press to a run's stored threshold.
TThresholdRegion::TThresholdRegion(TGroupItem* item)
    : TRegion(item)
    , mItem(item)
{
    mEditable = false;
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

void TThresholdRegion::setGeometry(const TRegionGeometry& geometry)
{
    // Only the label offset is taken over; anything else the given geometry carries is dropped
    // without notice.
    mGeometry.labelOffset = geometry.labelOffset;
    mDirty = true;
    emit signalRegionChanged();
}

void TThresholdRegion::setIndex(int index)
{
    mIndex = index;
}
