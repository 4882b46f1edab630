/*
 * Holds what the region kinds share when they place a region on one run and test its events. A
 * kind calls prepareTwoParameters before testing: it takes over the region's geometry if needed,
 * finds the parameters in the run, rebuilds the matrices and stores the numbers that the event
 * reader uses. The tests then read only these stored values, so a change of geometry, run or
 * region range needs another prepare. The XML methods carry the common attributes, and a kind adds
 * its geometry to them.
 */
#include "regions/TSubRegion.h"

#include "model/TEventListIterator.h"
#include "model/TRunItem.h"
#include "regions/TRegion.h"

#include <QtGlobal>

TSubRegion::TSubRegion(const TRegion* region)
    : mRegion(region)
{
    // qFatal ends the program, so followRegion and the prepare steps use mRegion without testing
    // it.
    if (!region)
        qFatal("TSubRegion - null master region.");
    // A new sub-region starts with its region's geometry (createSubRegion copies it).
    mFollowed = region->generation();
}

TSubRegion::~TSubRegion() = default;

void TSubRegion::setGlobal(bool global)
{
    mGlobal = global;
    // Zero makes the next followRegion copy the region's geometry again, which drops local edits
    // once the sub-region is global. For a local one it has no effect, since followRegion returns
    // early.
    mFollowed = 0;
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
    // The copy keeps the same region pointer, flags and followed generation, and belongs to the
    // caller. A kind with fields of its own has to override this, or they are cut off.
    return new TSubRegion(*this);
}

void TSubRegion::writeXML(QDomDocument& document, QDomNode parent, QDomElement target)
{
    if (!mRegion)
        return;
    if (target.isNull())
    {
        target = document.createElement(QStringLiteral("subregion"));
        parent.appendChild(target);
    }
    target.setAttribute(QStringLiteral("regionName"), mRegion->name());
    target.setAttribute(QStringLiteral("type"), mRegion->typeName());
    target.setAttribute(QStringLiteral("global"), mGlobal ? QStringLiteral("true") : QStringLiteral("false"));
    target.setAttribute(QStringLiteral("xsPar"), mRegion->xParameter());
    target.setAttribute(QStringLiteral("ysPar"), mRegion->yParameter());
    target.setAttribute(QStringLiteral("xLabelOffset"), TRegion::number(labelOffset().x()));
    target.setAttribute(QStringLiteral("yLabelOffset"), TRegion::number(labelOffset().y()));
}

// An element for another kind or other parameters leaves the sub-region as it was; a global one takes its
// placement from the region, so its stored geometry is not read.
bool TSubRegion::readXML(QDomDocument&, QDomElement element)
{
    if (!mRegion)
        return false;
    const QString xOffset = QStringLiteral("xLabelOffset");
    const QString yOffset = QStringLiteral("yLabelOffset");
    if (element.hasAttribute(xOffset) && element.hasAttribute(yOffset))
        setLabelOffset(QPointF(element.attribute(xOffset).toDouble(), element.attribute(yOffset).toDouble()));
    // The type and parameters are compared before global is touched, because a placement only
    // makes sense on the same axes. A missing ysPar is accepted, a differing one is not.
    if (!element.hasAttribute(QStringLiteral("type")) || element.attribute(QStringLiteral("type")) != mRegion->typeName())
        return false;
    if (!element.hasAttribute(QStringLiteral("xsPar")) ||
        element.attribute(QStringLiteral("xsPar")) != mRegion->xParameter())
        return false;
    if (element.hasAttribute(QStringLiteral("ysPar")) &&
        element.attribute(QStringLiteral("ysPar")) != mRegion->yParameter())
        return false;
    if (!element.hasAttribute(QStringLiteral("global")))
        return false;
    // Only the start of the text counts, in either case: "True" is global, while "1" or "false" is
    // local.
    if (element.attribute(QStringLiteral("global")).startsWith(QLatin1String("true"), Qt::CaseInsensitive))
    {
        // False here means that no geometry is to be read next, not that the element was refused.
        setGlobal(true);
        return false;
    }
    setGlobal(false);
    return true;
}

const TRegionGeometry* TSubRegion::geometry() const
{
    return nullptr;
}

void TSubRegion::setGeometry(const TRegionGeometry& geometry)
{
    mLabelOffset = geometry.labelOffset;
    mDirty = true;
}

// An editor changes a global sub-region during a drag; the region's own geometry comes back only when
// the region changed since, or when the sub-region was made global again.
void TSubRegion::followRegion()
{
    // With mFollowed and the region both at 7, a dragged placement stays; once the region reaches
    // 8, its geometry is copied and mFollowed becomes 8.
    if (!mGlobal || !mRegion->geometry() || mFollowed == mRegion->generation())
        return;
    setGeometry(*mRegion->geometry());
    mFollowed = mRegion->generation();
}

void TSubRegion::keepInverse(const TRegionFrames& frames)
{
    const QTransform& inverse = frames.inverseFrame;
    mInverse[0] = inverse.m11();
    mInverse[1] = inverse.m12();
    mInverse[2] = inverse.m21();
    mInverse[3] = inverse.m22();
    // The offset comes from the forward frame, not the inverse, since the reader subtracts it
    // before applying the linear part. With an unrotated, unscaled frame at (100, 50), the event
    // (103, 54) gives the local point (3, 4).
    mInverse[4] = frames.frame.dx();
    mInverse[5] = frames.frame.dy();
}

namespace
{
bool isTime(const QString& name)
{
    return name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0;
}
} // namespace

// The run's time step ("$TIMESTEP") turns stored "Time" values into seconds; a run without one keeps them.
bool TSubRegion::prepareTwoParameters(const TEventListIterator& it)
{
    // Has to precede updateMatrices, which would otherwise build the frames from the old geometry.
    followRegion();
    const bool found = findParameters(it);
    mXIsTime = isTime(mRegion->xParameter());
    mYIsTime = isTime(mRegion->yParameter());
    mTimeScale = 1.0f;
    if ((mXIsTime || mYIsTime) && it.run)
    {
        bool ok = false;
        const double step = it.run->keyword(QStringLiteral("$TIMESTEP")).toDouble(&ok);
        if (ok && step > 0.0)
            mTimeScale = float(step);
    }
    // The reader applies the limits to time values after scaling: a stored 500 with a step of 0.01
    // becomes 5, and a maximum of 4 lowers it to 4.
    mXLimit = float(mRegion->xMax());
    mYLimit = float(mRegion->yMax());
    updateMatrices();
    keepInverse(mFrames);
    return found;
}

void TSubRegion::markEvents(TEventListIterator& it, quint32 bit, quint32 selector) const
{
    // Only this region's bit changes; the bits of other regions in the same word are kept.
    const quint32 keep = ~bit;
    for (int i = 0; i < it.count; ++i)
    {
        if (contains(it, selector))
            *it.bits |= bit;
        else
            *it.bits &= keep;
        it.advance();
    }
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
    xOffset = xIndex >= 0 ? it.run->parameter(xIndex).byteOffset : 0;
    // A region without a Y parameter is ready with X alone, and yIndex stays -1.
    if (mRegion->yParameter().isEmpty())
        return xIndex >= 0;
    yIndex = it.run->parameterIndex(mRegion->yParameter());
    yOffset = yIndex >= 0 ? it.run->parameter(yIndex).byteOffset : 0;
    return xIndex >= 0 && yIndex >= 0;
}
