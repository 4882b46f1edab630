// The rectangle's editor: moved by its outline, resized by its corners, turned and scaled by its top centre.
#pragma once

#include "plots/TAbstractRegionAdapter.h"
#include "regions/TRectRegion.h"

#include <QPolygonF>

class TRectRegionAdapter : public TAbstractRegionAdapter
{
    Q_OBJECT

public:
    enum Hit { kNone, kLabel, kBand, kTopLeft, kTopRight, kBottomRight, kBottomLeft, kRotate, kInside };

    TRectRegionAdapter(TRectRegion* region, TPlotBase* plot);

    int hitTest(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paint(QPainter& painter) override;
    void dragPixmap(QPixmap& pixmap) override;
    void updateMapping() override;
    void saveGeometry() override;
    void restoreGeometry() override;

    int hit() const { return mHit; }
    // Corners top-left, top-right, bottom-right, bottom-left, then the anchor and the top centre, in pixels.
    QPointF handle(int i) const { return mHandles[i]; }

private:
    TRectSubRegion* rectSubRegion() const { return static_cast<TRectSubRegion*>(mSubRegion); }
    TRectRegion* rectRegion() const { return static_cast<TRectRegion*>(mRegion.data()); }

    int mHit = kNone;
    QPolygonF mInner;
    QPolygonF mOuter;
    QPointF mHandles[6];
    QRectF mLabelRect;
    QPoint mDragOffset;
    double mStartDistance = 0.0;
    double mStartWidth = 0.0;
    double mAspect = 1.0;
    TRectGeometry mSaved;
};
