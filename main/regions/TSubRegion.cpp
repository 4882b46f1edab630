#include "regions/TSubRegion.h"

#include "model/TEventListIterator.h"
#include "model/TRunItem.h"
#include "regions/TRegion.h"

#include <QtGlobal>

TSubRegion::TSubRegion(const TRegion* region)
    : mRegion(region)
{
    if (!region)
        qFatal("TSubRegion - null master region.");
}

TSubRegion::~TSubRegion() = default;

void TSubRegion::setGlobal(bool global)
{
    mGlobal = global;
    mDirty = true;
}

void TSubRegion::updateMatrices()
{
    mDirty = false;
}

bool TSubRegion::prepare(const TEventListIterator&)
{
    return false;
}

TSubRegion* TSubRegion::clone() const
{
    return new TSubRegion(*this);
}

bool TSubRegion::containsNothing(const TEventListIterator&, const TSubRegion&, quint32)
{
    return false;
}

bool TSubRegion::findParameters(const TEventListIterator& it)
{
    xIndex = yIndex = -1;
    if (!it.run)
        return false;
    xIndex = it.run->parameterIndex(mRegion->xParameter());
    xOffset = it.run->parameter(xIndex).byteOffset;
    if (mRegion->yParameter().isEmpty())
        return xIndex >= 0;
    yIndex = it.run->parameterIndex(mRegion->yParameter());
    yOffset = it.run->parameter(yIndex).byteOffset;
    return xIndex >= 0 && yIndex >= 0;
}
