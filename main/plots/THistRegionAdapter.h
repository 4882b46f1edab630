// The histogram region's editor: its ends, its bar height and its label are dragged.
#pragma once

#include "regions/THistRegion.h"
#include "plots/TAbstractRegionAdapter.h"

// Keeps its own copies of the two end points and of the part in hand, while the region itself is
// reached through the base class's pointers, narrowed by the two casting accessors below.
class THistRegionAdapter : public TAbstractRegionAdapter
{
    Q_OBJECT

public:
    enum Part { kNone, kLabel, kHeightBar, kLeftEnd, kRightEnd, kBar };

    THistRegionAdapter(THistRegion* region, TPlotBase* plot);

    int hitTest(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paint(QPainter& painter) override;
    void updateMapping() override;
    void saveGeometry() override;
    void restoreGeometry() override;

    int part() const { return mPart; }
    QPointF leftEnd() const { return mLeftEnd; }
    QPointF rightEnd() const { return mRightEnd; }

private:
    // The cast is unchecked: the base class's sub-region must really be a THistSubRegion, or using
    // the result is undefined. A null pointer stays null.
    THistSubRegion* histSubRegion() const { return static_cast<THistSubRegion*>(mSubRegion); }
    THistRegion* histRegion() const { return static_cast<THistRegion*>(mRegion.data()); }
    double barHeight() const;

    // Starts at kNone, so part() names no part before one is set.
    int mPart = kNone;
    QPointF mLeftEnd;
    QPointF mRightEnd;
    QRectF mLabelRect;
    QPoint mGrabOffset;
    THistGeometry mSaved;
};
