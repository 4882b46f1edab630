// The polygon's editor: corners dragged one by one, the whole shape moved, or zoomed and turned with Shift.
#pragma once

#include "plots/TAbstractRegionAdapter.h"
#include "regions/TPolyRegion.h"

class QAction;

class TPolyRegionAdapter : public TAbstractRegionAdapter
{
    Q_OBJECT

public:
    enum Part { kNone, kLabel, kMove, kCorner, kInside };

    TPolyRegionAdapter(TPolyRegion* region, TPlotBase* plot);

    int hitTest(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paint(QPainter& painter) override;
    void updateMapping() override;
    void saveGeometry() override;
    void restoreGeometry() override;
    // The first corner whose 10 by 10 pixel square holds the point; -1 for none.
    int vertexAt(const QPointF& point) const;
    bool contextMenuEvent(QMenu* menu, QContextMenuEvent* event) override;
    QPolygonF shown() const { return mShown; }
    int part() const { return mPart; }

public slots:
    // The action's data names the corner.
    void slotInsertSegment(bool checked = false);
    void slotDeleteSegment(bool checked = false);

public:
    QAction* insertAction() const { return mInsertAction; }
    QAction* deleteSegmentAction() const { return mDeleteSegmentAction; }

private:
    TPolySubRegion* polySubRegion() const { return static_cast<TPolySubRegion*>(mSubRegion); }
    void finishSegmentEdit();

    QAction* mInsertAction;
    QAction* mDeleteSegmentAction;
    QPolygonF mShown;
    QPolygonF mOuter;
    QPolygonF mInner;
    QRectF mLabelRect;
    QPoint mGrabOffset;
    QPointF mZoomCentre;
    int mPart = kNone;
    int mCorner = -1;
    double mStartDistance = 1.0;
    double mStartZoom = 1.0;
    double mAngleOffset = 0.0;
    TPolyGeometry mSaved;
};
