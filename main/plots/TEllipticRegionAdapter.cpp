/*
 * Lets the user edit an ellipse on a plot with the mouse and draws it with its name and handles.
 * updateMapping() turns the current geometry into pixel positions and squared zone sizes, and
 * hitTest(), mousePressEvent() and paint() call it first so that they work on fresh values.
 * hitTest() leaves the grabbed part in mHit; the press handler fixes the drag's starting values
 * from it, the move handler edits the sub-region, and the release handler applies the edit. Label,
 * centre and handles are kept in pixels, while the zones are tested in the ellipse's local frame,
 * where its axes lie along x and y.
 */
#include "plots/TEllipticRegionAdapter.h"

#include "model/TGroupItem.h"
#include "plots/TPlotBase.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

#include <cmath>

TEllipticRegionAdapter::TEllipticRegionAdapter(TEllipticRegion* region, TPlotBase* plot)
    : TAbstractRegionAdapter(region, plot)
{
}

// A member of the region class defined beside the adapter, so this is the place that ties the two
// together. Each call makes a new adapter.
TAbstractRegionAdapter* TEllipticRegion::createAdapter(TPlotBase* plot)
{
    return new TEllipticRegionAdapter(this, plot);
}

// The hit zones are the ellipse widened and narrowed by the local length of a 5-pixel step.
void TEllipticRegionAdapter::updateMapping()
{
    TAbstractRegionAdapter::updateMapping();
    TEllipticSubRegion* sub = ellipseSubRegion();
    if (!sub)
        return;
    const TEllipticGeometry& g = sub->ellipse();
    // The local x and y extent of the pixel vector (5, 5). Taking the length of both together
    // makes d independent of the rotation: at one local unit per pixel d is about 7.07, whether
    // the ellipse is turned or not.
    const double w5 = std::abs(5 * mPixelToLocal.m11() + 5 * mPixelToLocal.m21());
    const double h5 = std::abs(5 * mPixelToLocal.m12() + 5 * mPixelToLocal.m22());
    const double d = std::sqrt(w5 * w5 + h5 * h5);
    mMinB = d / 2;
    // Both inner half-axes must stay positive, otherwise squaring would turn a negative one into a
    // valid-looking size. With a = 50, b = 5 and d = 7.07 both squares become 0, which hitTest()
    // and paintInnerZone() read as "no inner zone", and the whole ellipse then counts as outline.
    if (d < g.a && d < g.b)
    {
        mInnerASquared = (g.a - d) * (g.a - d);
        mInnerBSquared = (g.b - d) * (g.b - d);
    }
    else
    {
        mInnerASquared = 0.0;
        mInnerBSquared = 0.0;
    }
    mOuterASquared = (g.a + d) * (g.a + d);
    mOuterBSquared = (g.b + d) * (g.b + d);
    mAHandle = mLocalToPixel.map(QPointF(g.a, 0));
    mBHandle = mLocalToPixel.map(QPointF(0, g.b));
    mCentre = mPlot->mapping().map(QPointF(g.x0, g.y0));
    // The end of the first half-axis opposite to the A handle; it stays put while that handle is
    // dragged.
    mPivot = mLocalToPixel.map(QPointF(-g.a, 0));
    const QPointF label = mPlot->mapping().map(sub->frames().frame.map(sub->labelOffset()));
    const QRectF text = QFontMetricsF(mPlot->axisLabelFont()).boundingRect(mRegion->name());
    // The name is centred on its anchor point and then moved inside the plot rectangle, so the
    // rectangle that is drawn and hit may lie away from the stored offset.
    mLabelRect = movedInside(QRectF(label.x() - text.width() / 2, label.y() - text.height() / 2, text.width(), text.height()),
                        mPlot->plotRect());
}

// Returns 0 for a miss, 1 for the inside of a selected ellipse and 2 for a part that can be
// grabbed. The label is tested first and so wins over whatever lies beneath it.
int TEllipticRegionAdapter::hitTest(QMouseEvent* event)
{
    updateMapping();
    mHit = kNone;
    mHitState = 0;
    if (!mSubRegion)
        return 0;
    const QPointF p = event->position();
    if (mLabelRect.contains(p))
    {
        mHit = kLabel;
        return mHitState = 2;
    }
    const QPointF q = mPixelToLocal.map(p);
    const double u2 = q.x() * q.x();
    const double v2 = q.y() * q.y();
    // Dividing by the squared half-axes gives 1 exactly on the ellipse. With a = 30, b = 20 and d
    // = 5 the point (33, 0) gives 1089 / 1225 = 0.89 here and 1089 / 625 = 1.74 against the inner
    // zone, so it lies on the outline.
    if (u2 / mOuterASquared + v2 / mOuterBSquared > 1)
        return 0;
    const bool hasInner = mInnerASquared > 0 && mInnerBSquared > 0;
    const bool inInner = hasInner && u2 / mInnerASquared + v2 / mInnerBSquared < 1;
    // An unselected ellipse has no handles on show: its outline answers 2, its inside 0, and mHit
    // stays kNone.
    if (!mSelected)
        return mHitState = inInner ? 0 : 2;
    // The handles come before the inner zone and the outline because their squares overlap both.
    // Where the two squares overlap each other, the A handle wins.
    if (squareAt(mAHandle, 10).contains(p))
        mHit = kAHandle;
    else if (squareAt(mBHandle, 10).contains(p))
        mHit = kBHandle;
    else if (inInner)
    {
        mHit = kInside;
        return mHitState = 1;
    }
    else
        mHit = kBand;
    return mHitState = 2;
}

void TEllipticRegionAdapter::mousePressEvent(QMouseEvent* event)
{
    TAbstractRegionAdapter::mousePressEvent(event);
    updateMapping();
    TEllipticSubRegion* sub = ellipseSubRegion();
    if (!sub)
        return;
    QPoint start;
    // Each case moves the grabbed part onto a whole pixel within the drag limit, so that geometry
    // and start agree before the first move.
    switch (mHit)
    {
    case kLabel:
        start = clampToDragLimit(mLabelRect.center().toPoint());
        sub->setLabelOffset(mPixelToLocal.map(QPointF(start)));
        break;
    case kBand:
        start = clampToDragLimit(mCentre.toPoint());
        sub->setCenter(mPlot->inverseMapping().map(QPointF(start)));
        break;
    case kAHandle:
    {
        start = clampToDragLimit(mAHandle.toPoint());
        // The distance to the pivot becomes the divisor in mouseMoveEvent(), so a handle lying on
        // the pivot is pushed off it by a pixel each way.
        if (distance(start, mPivot) < 1.0)
            start = mPivot.toPoint() + QPoint(1, 1);
        const QPointF m = mPixelToScale.map(mPivot);
        const QPointF s = mPixelToScale.map(QPointF(start));
        mStartDistance = distance(m, s);
        mStartA = sub->ellipse().a;
        mStartB = sub->ellipse().b;
        mAspect = mStartB / mStartA;
        sub->setRotation(qRadiansToDegrees(std::atan2(s.y() - m.y(), s.x() - m.x())));
        break;
    }
    case kBHandle:
        start = clampToDragLimit(mBHandle.toPoint());
        sub->setB(mPixelToLocal.map(QPointF(start)).y());
        break;
    default:
        return;
    }
    // Keeps the part from jumping to the cursor. A press at (103, 98) on a part at (100, 100)
    // gives (3, -2); a move to (110, 98) then puts the part at (107, 100).
    mDragOffset = mPressPos - start;
    updateMapping();
    mPlot->redraw();
}

void TEllipticRegionAdapter::mouseMoveEvent(QMouseEvent* event)
{
    TEllipticSubRegion* sub = ellipseSubRegion();
    if (!mPressed || !sub || mHit == kNone || mHit == kInside)
        return;
    const QPoint p = clampToDragLimit(event->position().toPoint() - mDragOffset);
    {
        // One mouse move may call several setters. The region's own signals are held back until
        // the block ends, and signalRegionChanging is emitted once after it; emitted inside, it
        // would be blocked too.
        const QSignalBlocker blocker(mRegion);
        switch (mHit)
        {
        case kLabel:
            sub->setLabelOffset(mPixelToLocal.map(QPointF(p)));
            break;
        case kBand:
            sub->setCenter(mPlot->inverseMapping().map(QPointF(p)));
            break;
        case kAHandle:
        {
            // Turned and scaled about the far end of the first half-axis, keeping the proportions.
            if (distance(QPointF(p), mPivot) < 1.0)
                return;
            const QPointF l = mPixelToScale.map(QPointF(p));
            const QPointF m = mPixelToScale.map(mPivot);
            // Scaled from the values at the press, so rounding does not add up over many moves.
            // With mStartA = 50 and mStartDistance = 100, a distance of 150 gives a = 75, and an
            // aspect of 0.4 gives b = 30.
            const double a = distance(l, m) / mStartDistance * mStartA;
            sub->setA(a);
            sub->setB(mAspect * a);
            // The new centre is halfway between pivot and handle, which together with the new a
            // keeps the pivot where it was.
            sub->setCenter(sub->frames().scaleFrame.map(m + (l - m) / 2));
            sub->setRotation(qRadiansToDegrees(std::atan2(l.y() - m.y(), l.x() - m.x())));
            break;
        }
        case kBHandle:
            // Pulling the handle to or past the centre gives a zero or negative y; mMinB, half of
            // d, keeps the ellipse open.
            sub->setB(std::max(mPixelToLocal.map(QPointF(p)).y(), mMinB));
            break;
        }
    }
    changed();
    emit mRegion->signalRegionChanging();
}

void TEllipticRegionAdapter::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the base handler runs, so the choice below rests on the part that was dragged,
    // whatever that handler does to mHit.
    const int hit = mHit;
    TAbstractRegionAdapter::mouseReleaseEvent(event);
    if (!ellipseSubRegion())
        return;
    // A click inside or on nothing has changed no geometry, so there is no edit to apply; the
    // changed signal still goes out.
    if (hit != kNone && hit != kInside)
        applyEdit();
    changed();
    emit mRegion->signalRegionChanged();
}

void TEllipticRegionAdapter::saveGeometry()
{
    if (TEllipticSubRegion* sub = ellipseSubRegion())
        mSaved = sub->ellipse();
}

void TEllipticRegionAdapter::restoreGeometry()
{
    if (TEllipticSubRegion* sub = ellipseSubRegion())
        sub->setGeometry(mSaved);
}

void TEllipticRegionAdapter::paint(QPainter& painter)
{
    updateMapping();
    TEllipticSubRegion* sub = ellipseSubRegion();
    if (!sub || !mRegion)
        return;
    const TEllipticGeometry& g = sub->ellipse();
    painter.save();
    const QColor colour = mSubRegion->isGlobal() ? QColor(Qt::red) : QColor(Qt::black);
    QColor faint = colour;
    faint.setAlpha(128);
    painter.setRenderHint(QPainter::Antialiasing, false);
    {
        // Drawn in the local frame; the pen is one pixel wide once mapped back.
        const double width = (mPixelToLocal.map(QPointF(1, 1)) - mPixelToLocal.map(QPointF(0, 0))).manhattanLength();
        // The inner save and restore confine the local frame to the ellipse; the handles, the
        // cross and the name below are given in pixels.
        painter.save();
        painter.setTransform(mLocalToPixel, true);
        painter.setPen(QPen(faint, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(0, 0), g.a, g.b);
        painter.restore();
    }
    if (mSelected)
    {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(colour);
        painter.setBrush(colour);
        // The filled circle turns and scales, the hollow one changes only the width, and the cross
        // marks the pivot. hitTest() uses size 10 around the same points, a little more than the 7
        // drawn.
        painter.drawEllipse(squareAt(mAHandle - QPointF(0.5, 0.5), 7));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(squareAt(mBHandle - QPointF(0.5, 0.5), 7));
        painter.drawLine(mPivot - QPointF(4, 0), mPivot + QPointF(4, 0));
        painter.drawLine(mPivot - QPointF(0, 4), mPivot + QPointF(0, 4));
    }
    painter.setPen(faint);
    drawName(painter, mLabelRect);
    painter.restore();
}

void TEllipticRegionAdapter::dragPixmap(QPixmap& pixmap)
{
    halfTransparentPicture(pixmap, [](QPainter& painter) { painter.drawEllipse(0, 0, 29, 39); });
}

// The ellipse with the given squared half-axes, in 0.25-degree steps, in pixels.
QPolygonF TEllipticRegionAdapter::zone(double aSquared, double bSquared) const
{
    QPolygonF outline;
    const double a = std::sqrt(aSquared);
    const double b = std::sqrt(bSquared);
    // 1440 steps of 0.25 degrees make one full turn. The last point is at 359.75 degrees, and
    // drawPolygon() closes the gap to the first.
    for (int i = 0; i < 1440; ++i)
    {
        const double t = qDegreesToRadians(i * 0.25);
        outline << mLocalToPixel.map(QPointF(a * std::cos(t), b * std::sin(t)));
    }
    return outline;
}

void TEllipticRegionAdapter::paintOuterZone(QPainter& painter) const
{
    painter.drawPolygon(zone(mOuterASquared, mOuterBSquared));
}

void TEllipticRegionAdapter::paintInnerZone(QPainter& painter) const
{
    if (mInnerASquared > 0 && mInnerBSquared > 0)
        painter.drawPolygon(zone(mInnerASquared, mInnerBSquared));
}
