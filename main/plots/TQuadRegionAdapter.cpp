#include "plots/TQuadRegionAdapter.h"

#include "model/TGroupItem.h"
#include "plots/TPlotBase.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace
{
QPointF clampInto(const QPointF& p, const QRectF& area)
{
    return QPointF(std::clamp(p.x(), area.left(), area.right()), std::clamp(p.y(), area.top(), area.bottom()));
}

// Degrees counter-clockwise from horizontal in a y-up frame, in [0, 360).
double direction(const QPointF& from, const QPointF& to)
{
    const double degrees = qRadiansToDegrees(std::atan2(to.y() - from.y(), to.x() - from.x()));
    return degrees < 0 ? degrees + 360.0 : degrees;
}
} // namespace

TQuadRegionAdapter::TQuadRegionAdapter(TQuadRegion* region, TPlotBase* plot)
    : TAbstractRegionAdapter(region, plot)
{
}

TAbstractRegionAdapter* TQuadRegion::createAdapter(TPlotBase* plot)
{
    return new TQuadRegionAdapter(this, plot);
}

QPointF TQuadRegionAdapter::toPixel(const QPointF& normal) const
{
    const double x = mRegion->xMin() + normal.x() * (mRegion->xMax() - mRegion->xMin());
    const double y = mRegion->yMin() + normal.y() * (mRegion->yMax() - mRegion->yMin());
    return mPlot->mapping().map(QPointF(x, y));
}

QPointF TQuadRegionAdapter::toNormal(const QPointF& pixel) const
{
    const QPointF data = mPlot->inverseMapping().map(pixel);
    return QPointF((data.x() - mRegion->xMin()) / (mRegion->xMax() - mRegion->xMin()),
                   (data.y() - mRegion->yMin()) / (mRegion->yMax() - mRegion->yMin()));
}

// The reference line from -1.5 to 1.5 turned by the angle about the crossing, in the widget: long enough
// to cross the whole plot area. It runs from the axis's negative side to its positive side.
QLineF TQuadRegionAdapter::axisLine(double degrees) const
{
    const double t = qDegreesToRadians(degrees);
    const QPointF c = quadSubRegion()->center();
    const QPointF d(1.5 * std::cos(t), 1.5 * std::sin(t));
    return QLineF(toPixel(c - d), toPixel(c + d));
}

// Two thirds of the way from the crossing to the first listed edge the line meets; without one, two
// thirds of 10 pixels along the axis's positive side.
QPointF TQuadRegionAdapter::handleOn(const QLineF& line, const QLineF* edges[], int count) const
{
    for (int i = 0; i < count; ++i)
    {
        QPointF meet;
        if (edges[i] && line.intersects(*edges[i], &meet) == QLineF::BoundedIntersection)
            return mCentre + (meet - mCentre) * 2.0 / 3.0;
    }
    const QLineF unit = QLineF(line.p1(), line.p2()).unitVector();
    return mCentre + (unit.p2() - unit.p1()) * 10.0 * 2.0 / 3.0;
}

void TQuadRegionAdapter::updateMapping()
{
    TAbstractRegionAdapter::updateMapping();
    TQuadSubRegion* sub = quadSubRegion();
    if (!sub)
        return;
    const QRectF area = mPlot->plotRect();
    const QLineF bottom(area.bottomLeft(), area.bottomRight());
    const QLineF right(area.topRight(), area.bottomRight());
    const QLineF top(area.topLeft(), area.topRight());
    const QLineF left(area.topLeft(), area.bottomLeft());
    mCentre = toPixel(sub->center());
    mXLine = axisLine(sub->xAngle);
    mYLine = axisLine(sub->yAngle);
    const bool dragging = mPressed;
    if (!(dragging && mHit == kXHandle))
    {
        const QLineF* edges[] = {sub->xAngle > 270 ? &bottom : nullptr, &right, &top};
        mXHandle = handleOn(mXLine, edges, 3);
    }
    if (!(dragging && mHit == kYHandle))
    {
        const QLineF* edges[] = {sub->yAngle < 90 ? &right : nullptr, &top, &left};
        mYHandle = handleOn(mYLine, edges, 3);
    }
    const QPointF label = toPixel(sub->center() + sub->labelOffset());
    const QRectF text = QFontMetricsF(mPlot->axisLabelFont()).boundingRect(mRegion->name());
    mLabelRect = movedInside(QRectF(label.x() - text.width() / 2, label.y() - text.height() / 2, text.width(), text.height()),
                        area);
}

// Only the handles and the label are taken; the lines and the areas let the press through.
int TQuadRegionAdapter::hitTest(QMouseEvent* event)
{
    updateMapping();
    mHit = kNone;
    mHitState = 0;
    if (!mSubRegion)
        return 0;
    const QPointF p = event->position();
    if (mLabelRect.contains(p))
        mHit = kLabel;
    else if (squareAt(mCentre, 7).contains(p))
        mHit = kCentre;
    else if (squareAt(mXHandle, 7).contains(p))
        mHit = kXHandle;
    else if (squareAt(mYHandle, 7).contains(p))
        mHit = kYHandle;
    else
        return 0;
    if (!mSelected)
        mHit = kNone;
    return mHitState = 2;
}

void TQuadRegionAdapter::mousePressEvent(QMouseEvent* event)
{
    TAbstractRegionAdapter::mousePressEvent(event);
    updateMapping();
    TQuadSubRegion* sub = quadSubRegion();
    if (!sub)
        return;
    switch (mHit)
    {
    case kLabel:
    {
        mLabelRect = movedInside(mLabelRect, mPlot->plotRect());
        mDragOffset = mPressPos - mLabelRect.center().toPoint();
        sub->setLabelOffset(toNormal(QPointF(mPressPos - mDragOffset)) - sub->center());
        break;
    }
    case kCentre:
    {
        const QPoint centre = clampToDragLimit(mCentre.toPoint());
        mDragOffset = mPressPos - centre;
        sub->setCenter(toNormal(QPointF(mPressPos - mDragOffset)));
        break;
    }
    case kXHandle:
        mDragOffset = mPressPos - mXHandle.toPoint();
        break;
    case kYHandle:
        mDragOffset = mPressPos - mYHandle.toPoint();
        break;
    default:
        return;
    }
    updateMapping();
    mPlot->redraw();
}

void TQuadRegionAdapter::mouseMoveEvent(QMouseEvent* event)
{
    TQuadSubRegion* sub = quadSubRegion();
    if (!mPressed || !sub || mHit == kNone)
        return;
    const QPointF q = QPointF(event->position().toPoint() - mDragOffset);
    {
        const QSignalBlocker blocker(mRegion);
        switch (mHit)
        {
        case kLabel:
        {
            QRectF rect = mLabelRect;
            rect.moveCenter(q);
            mLabelRect = movedInside(rect, mPlot->plotRect());
            sub->setLabelOffset(toNormal(mLabelRect.center()) - sub->center());
            break;
        }
        case kCentre:
            sub->setCenter(toNormal(clampInto(q, QRectF(mDragLimit.adjusted(0, 0, -1, -1)))));
            break;
        case kXHandle:
        case kYHandle:
        {
            const QPointF at = clampInto(q, QRectF(mDragLimit.adjusted(5, 5, -5, -5)));
            const double degrees = direction(sub->center(), toNormal(at));
            if (mHit == kXHandle)
            {
                mXHandle = at;
                sub->setXAngle(degrees);
            }
            else
            {
                mYHandle = at;
                sub->setYAngle(degrees);
            }
            break;
        }
        }
    }
    changed();
    emit mRegion->signalRegionChanging();
}

void TQuadRegionAdapter::mouseReleaseEvent(QMouseEvent* event)
{
    const int hit = mHit;
    TAbstractRegionAdapter::mouseReleaseEvent(event);
    mHit = kNone;
    mHitState = 0;
    if (!quadSubRegion())
        return;
    if (hit != kNone)
        applyEdit();
    changed();
    emit mRegion->signalRegionChanged();
}

void TQuadRegionAdapter::saveGeometry()
{
    if (TQuadSubRegion* sub = quadSubRegion())
        mSaved = *static_cast<const TQuadGeometry*>(sub->geometry());
}

void TQuadRegionAdapter::restoreGeometry()
{
    if (TQuadSubRegion* sub = quadSubRegion())
        sub->setGeometry(mSaved);
}

void TQuadRegionAdapter::paint(QPainter& painter)
{
    if (!mPlot)
        return;
    updateMapping();
    if (!quadSubRegion() || !mRegion)
        return;
    painter.save();
    const QColor colour = mSubRegion->isGlobal() ? QColor(Qt::red) : QColor(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(mSelected ? QBrush(colour) : QBrush(Qt::NoBrush));
    const int dragged = mPressed ? mHit : kNone;
    if (dragged != kCentre)
        painter.drawEllipse(squareAt(mCentre, 7));
    if (dragged != kXHandle)
        painter.drawEllipse(squareAt(mXHandle, 7));
    if (dragged != kYHandle)
        painter.drawEllipse(squareAt(mYHandle, 7));
    painter.save();
    painter.setClipRect(mPlot->plotRect());
    painter.drawLine(mXLine);
    painter.drawLine(mYLine);
    painter.restore();
    drawName(painter, mLabelRect);
    painter.restore();
}
