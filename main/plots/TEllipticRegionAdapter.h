// The ellipse's editor: moved by its outline, turned and scaled by the end of its first half-axis,
// narrowed or widened by the end of its second.
#pragma once

#include "plots/TAbstractRegionAdapter.h"
#include "regions/TEllipticRegion.h"

#include <QPolygonF>
#include <QRectF>

class TEllipticRegionAdapter : public TAbstractRegionAdapter
{
    Q_OBJECT

public:
    enum Hit { kNone, kLabel, kBand, kAHandle, kBHandle, kInside };

    TEllipticRegionAdapter(TEllipticRegion* region, TPlotBase* plot);

    int hitTest(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paint(QPainter& painter) override;
    void dragPixmap(QPixmap& pixmap) override;
    void updateMapping() override;
    void saveGeometry() override;
    void restoreGeometry() override;

    // The outlines of the hit zones, for checking them by eye; the plot does not draw them.
    void paintOuterZone(QPainter& painter) const;
    void paintInnerZone(QPainter& painter) const;

    int hit() const { return mHit; }
    QPointF aHandle() const { return mAHandle; }
    QPointF bHandle() const { return mBHandle; }
    QPointF centre() const { return mCentre; }
    QPointF pivot() const { return mPivot; }

private:
    TEllipticSubRegion* ellipseSubRegion() const { return static_cast<TEllipticSubRegion*>(mSubRegion); }
    QPolygonF zone(double aSquared, double bSquared) const;

    int mHit = kNone;
    double mMinB = 0.0;
    double mInnerASquared = 0.0;
    double mInnerBSquared = 0.0;
    double mOuterASquared = 0.0;
    double mOuterBSquared = 0.0;
    QPointF mAHandle;
    QPointF mBHandle;
    QPointF mCentre;
    QPointF mPivot;
    QRectF mLabelRect;
    QPoint mDragOffset;
    double mStartDistance = 0.0;
    double mStartA = 0.0;
    double mStartB = 0.0;
    double mAspect = 1.0;
    TEllipticGeometry mSaved;
};
