/*
 * Turns a drag of the threshold line into instrument settings. The region creates one adapter per
 * plot; a press records the grab point and starting threshold, moves convert the pointer to a
 * limited value and send it at intervals, and the release sends what is left and clears the events
 * if needed. The manager holds the threshold, and the adapters read it from there.
 */
#include "acq/TAcqThresholdRegion.h"

#include "acq/TAcqManager.h"
#include "plots/TPlotBase.h"
#include "platform/ZarvoClock.h"

#include <QMouseEvent>

#include <cmath>

TAcqThresholdRegion::TAcqThresholdRegion(TGroupItem* item, TAcqManager* manager)
    : TThresholdRegion(item)
    , mManager(manager)
{
    // Unlike a stored run's line, the live threshold is dragged on the plots.
    mEditable = true;
}

TAbstractRegionAdapter* TAcqThresholdRegion::createAdapter(TPlotBase* plot)
{
    return new TAcqThresholdRegionAdapter(this, plot);
}

void TAcqThresholdRegion::setGeometry(const TRegionGeometry& geometry)
{
    TThresholdRegion::setGeometry(geometry);
}

TAcqThresholdRegionAdapter::TAcqThresholdRegionAdapter(TAcqThresholdRegion* region, TPlotBase* plot)
    : TThresholdRegionAdapter(region, plot)
    , mManager(region->acqManager())
{
}

int TAcqThresholdRegionAdapter::thresholdValue() const
{
    return mManager ? mManager->threshold() : 0;
}

int TAcqThresholdRegionAdapter::hitTest(QMouseEvent* event)
{
    mHitState = 0;
    if (!mPlot || !mRegion || !mManager)
        return 0;
    // Renews orientation and hit band before they are tested, as the threshold or the plot may
    // have changed.
    updateMapping();
    if (mOrientation != kNoLine && mHitBand.contains(event->position().toPoint()))
        mHitState = 2;
    return mHitState;
}

void TAcqThresholdRegionAdapter::mousePressEvent(QMouseEvent* event)
{
    mDragging = false;
    if (!mPlot || !mRegion || !mManager)
        return;
    TAbstractRegionAdapter::mousePressEvent(event);
    updateMapping();
    if (mOrientation == kNoLine)
        return;
    // Keeps the line from jumping to the pointer: pressed at 103 with the line at 100, the offset
    // is 3, and a pointer at 120 puts the line at 117.
    mGrabOffset = mPressPos - clampToDragLimit(mLine.p1().toPoint());
    mDragging = true;
    mStartValue = mManager->threshold();
    mLastSent = mStartValue;
    // -1 means not moved yet, which mouseMoveEvent and the release both test.
    mPending = -1;
    mLastSendMs = ZarvoClock::MonotonicMs();
}

int TAcqThresholdRegionAdapter::valueAt(const QPoint& pointer) const
{
    const QPointF d = mPlot->inverseMapping().map(QPointF(clampToDragLimit(pointer - mGrabOffset)));
    double x = mOrientation == kVertical ? d.x() : d.y();
    if (x <= 0.0)
        return 0;
    // A logarithmic axis maps to the exponent: 3 becomes 1000. Values past the int range are held
    // at its maximum before the cast.
    if (mScale == kLogarithmic)
        x = std::pow(10.0, x);
    return x >= 2147483647.0 ? 2147483647 : int(x);
}

void TAcqThresholdRegionAdapter::send(int value)
{
    mManager->setThreshold(value);
    // Read back, because the manager may hold another value than the one passed.
    mLastSent = mManager->threshold();
    mLastSendMs = ZarvoClock::MonotonicMs();
}

void TAcqThresholdRegionAdapter::mouseMoveEvent(QMouseEvent* event)
{
    if (!mDragging || !mPlot || !mManager)
        return;
    const QPoint pointer = event->position().toPoint();
    if (pointer == mPressPos && mPending < 0)
        return;
    mPending = mManager->limitThreshold(valueAt(pointer));
    // A value held back here stays in mPending for a later move or the release.
    if (mPending != mLastSent && ZarvoClock::MonotonicMs() - mLastSendMs >= kSendInterval)
        send(mPending);
    mPlot->redraw();
}

void TAcqThresholdRegionAdapter::mouseReleaseEvent(QMouseEvent* event)
{
    TAbstractRegionAdapter::mouseReleaseEvent(event);
    if (!mDragging || !mPlot || !mManager)
        return;
    mDragging = false;
    if (mPending >= 0 && mPending != mLastSent)
        send(mPending);
    // Events detected with another threshold are dropped; a click leaves them.
    if (mManager->threshold() != mStartValue)
        mManager->clearEvents();
    mPlot->redraw();
}
