/*
 * Supplies the common state and the default behaviour of the objects that draw and drag a region
 * on a plot. A press records the position, the modifier keys and the drag limit, then calls
 * saveGeometry() so that a subclass can keep its starting shape. updateMapping() finds the
 * region's sub-region in the plot's current run and prepares the matrices between local, scale and
 * pixel coordinates. The empty methods are places for subclasses to fill.
 */
#include "regions/TAbstractRegionAdapter.h"

#include "model/TGroupItem.h"
#include "plots/TPlotBase.h"
#include "regions/TRegion.h"
#include "regions/TSubRegion.h"
#include "regions/TSubRegionManager.h"

#include <QMouseEvent>

#include <algorithm>

TAbstractRegionAdapter::TAbstractRegionAdapter(TRegion* region, TPlotBase* plot)
    : QObject(plot)
    , mRegion(region)
    , mPlot(plot)
{
}

TAbstractRegionAdapter::~TAbstractRegionAdapter() = default;

// The plot area widened by one pixel left and top and two right and bottom.
void TAbstractRegionAdapter::mousePressEvent(QMouseEvent* event)
{
    mPressed = true;
    mPressPos = event->position().toPoint();
    mPressPosF = event->position();
    mControlHeld = event->modifiers() & Qt::ControlModifier;
    mShiftHeld = event->modifiers() & Qt::ShiftModifier;
    // A plot rectangle with x from 10 to 109 gives limits of 9 and 111. Without a plot the limit
    // is empty and points are not clamped.
    mDragLimit = mPlot ? mPlot->plotRect().adjusted(-1, -1, 2, 2) : QRect();
    saveGeometry();
}

void TAbstractRegionAdapter::mouseMoveEvent(QMouseEvent*)
{
}

void TAbstractRegionAdapter::mouseReleaseEvent(QMouseEvent*)
{
    mPressed = false;
}

void TAbstractRegionAdapter::setSelected(bool selected)
{
    // Leaving early on an unchanged state spares the plot a redraw.
    if (selected == mSelected)
        return;
    mSelected = selected;
    if (mPlot)
        mPlot->redraw();
}

int TAbstractRegionAdapter::hitTest(QMouseEvent*)
{
    // 0 stands for no hit, so a region is not hit unless a subclass tests for it.
    mHitState = 0;
    return 0;
}

void TAbstractRegionAdapter::dragPixmap(QPixmap&)
{
}

void TAbstractRegionAdapter::paint(QPainter&)
{
}

// The sub-region of the plot's run; the matrices chain its frames with the plot's mapping.
void TAbstractRegionAdapter::updateMapping()
{
    mMappingStale = false;
    // Cleared before the checks. After an early return the matrices still hold their former
    // values, so test mSubRegion before using them.
    mSubRegion = nullptr;
    if (!mPlot || !mRegion)
        return;
    TGroupItem* item = mPlot->currentRun();
    TSubRegionManager* subRegions = item ? item->subRegionManager() : nullptr;
    mSubRegion = subRegions ? subRegions->findSubRegion(mRegion) : nullptr;
    if (!mSubRegion)
        return;
    const TRegionFrames& frames = mSubRegion->frames();
    // The left factor applies first: frame, then plot. The inverses therefore stand in the
    // opposite order, plot first and frame last.
    mLocalToPixel = frames.frame * mPlot->dataToPixel();
    mPixelToLocal = mPlot->pixelToData() * frames.inverseFrame;
    mScaleToPixel = frames.scaleFrame * mPlot->dataToPixel();
    mPixelToScale = mPlot->pixelToData() * frames.inverseScaleFrame;
}

void TAbstractRegionAdapter::saveGeometry()
{
}

void TAbstractRegionAdapter::restoreGeometry()
{
}

QPoint TAbstractRegionAdapter::clampToDragLimit(const QPoint& point) const
{
    // std::clamp needs a lower bound no greater than the upper one, and an empty rectangle breaks
    // that: a default QRect has left 0 and right -1.
    if (mDragLimit.isEmpty())
        return point;
    return QPoint(std::clamp(point.x(), mDragLimit.left(), mDragLimit.right()),
                  std::clamp(point.y(), mDragLimit.top(), mDragLimit.bottom()));
}
