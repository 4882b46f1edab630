// The quadrant's editor: the crossing is dragged by its centre handle, each axis line turned by its handle.
#pragma once

#include "plots/TAbstractRegionAdapter.h"
#include "regions/TQuadRegion.h"

#include <QLineF>
#include <QRectF>

class TQuadRegionAdapter : public TAbstractRegionAdapter
{
    Q_OBJECT

public:
    enum Hit { kNone, kLabel, kCentre, kXHandle, kYHandle };

    TQuadRegionAdapter(TQuadRegion* region, TPlotBase* plot);

    int hitTest(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paint(QPainter& painter) override;
    void updateMapping() override;
    void saveGeometry() override;
    void restoreGeometry() override;

    int hit() const { return mHit; }
    QPointF centre() const { return mCentre; }
    QPointF xHandle() const { return mXHandle; }
    QPointF yHandle() const { return mYHandle; }
    QLineF xAxisLine() const { return mXLine; }
    QLineF yAxisLine() const { return mYLine; }

private:
    TQuadSubRegion* quadSubRegion() const { return static_cast<TQuadSubRegion*>(mSubRegion); }
    // Between widget points and the normalised frame: 0 to 1 along each parameter range from its minimum.
    QPointF toPixel(const QPointF& normal) const;
    QPointF toNormal(const QPointF& pixel) const;
    QLineF axisLine(double degrees) const;
    QPointF handleOn(const QLineF& line, const QLineF* edges[], int count) const;

    int mHit = kNone;
    QPointF mCentre;
    QPointF mXHandle;
    QPointF mYHandle;
    QLineF mXLine;
    QLineF mYLine;
    QRectF mLabelRect;
    QPoint mDragOffset;
    TQuadGeometry mSaved;
};
