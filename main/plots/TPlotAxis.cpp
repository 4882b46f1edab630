/*
 * Builds axis settings from a scale mode or from another axis, copying values field by field
 * because a QObject cannot be copied as a whole.
 */
#include "plots/TPlotAxis.h"

TPlotAxis::TPlotAxis(AxisMode mode)
    : QObject(nullptr)
    , mMode(mode)
{
    if (mode == Log10Mode)
    {
        mAxisMax = 1024.0;
        mMajorTickInterval = 1.0;
        mNumMinorTicks = 1.0;
    }
}

TPlotAxis::TPlotAxis(const TPlotAxis& other)
    : QObject(nullptr)
{
    // Not through the virtual assign: a derived part does not exist yet.
    mAxisMin = other.mAxisMin;
    mAxisMax = other.mAxisMax;
    mAnchorPoint = other.mAnchorPoint;
    mMajorTickInterval = other.mMajorTickInterval;
    mNumMinorTicks = other.mNumMinorTicks;
    mMode = other.mMode;
}

TPlotAxis& TPlotAxis::operator=(const TPlotAxis& other)
{
    assign(other);
    return *this;
}

// Reads the source through its virtual getters, so a derived axis hands over what it reports; the
// target's QObject parent and connections stay as they are.
void TPlotAxis::assign(const TPlotAxis& other)
{
    if (&other == this)
        return;
    mAxisMin = other.axisMin();
    mAxisMax = other.axisMax();
    mAnchorPoint = other.anchorPoint();
    mMajorTickInterval = other.majorTickInterval();
    mNumMinorTicks = other.numMinorTicks();
    mMode = other.mode();
}
