#include "plots/TRectRegionAdapter.h"

#include "model/TGroupItem.h"
#include "plots/TPlotBase.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

#include <cmath>

TRectRegionAdapter::TRectRegionAdapter(TRectRegion* region, TPlotBase* plot)
    : TAbstractRegionAdapter(region, plot)
{
}

TAbstractRegionAdapter* TRectRegion::createAdapter(TPlotBase* plot)
{
    return new TRectRegionAdapter(this, plot);
}

// The minimum size is 5 pixels on this plot, measured without the rotation.
void TRectRegionAdapter::updateMapping()
{
    TAbstractRegionAdapter::updateMapping();
    TRectSubRegion* sub = rectSubRegion();
    if (!sub)
        return;
    const double rotation = sub->rect().rotation;
    sub->setRotation(0);
    TAbstractRegionAdapter::updateMapping();
    const double w5 = std::abs(5 * mPixelToLocal.m11() + 5 * mPixelToLocal.m21());
    const double h5 = std::abs(5 * mPixelToLocal.m12() + 5 * mPixelToLocal.m22());
    rectRegion()->setMinWidth(w5);
    rectRegion()->setMinHeight(h5);
    sub->setRotation(rotation);
    TAbstractRegionAdapter::updateMapping();
    const TRectGeometry& g = sub->rect();
    auto corners = [&](double a, double b) {
        return QPolygonF({{g.topLeft.x() + a, g.topLeft.y() - b}, {g.bottomRight.x() - a, g.topLeft.y() - b},
                          {g.bottomRight.x() - a, g.bottomRight.y() + b}, {g.topLeft.x() + a, g.bottomRight.y() + b}});
    };
    mInner = mLocalToPixel.map(corners(w5, h5));
    mOuter = mLocalToPixel.map(corners(-w5, -h5));
    const QPolygonF four = mLocalToPixel.map(corners(0, 0));
    for (int i = 0; i < 4; ++i)
        mHandles[i] = four[i];
    mHandles[4] = mLocalToPixel.map(QPointF(0, 0));
    mHandles[5] = mLocalToPixel.map(sub->topCentre());
    const QPointF label = mPlot->mapping().map(sub->frames().frame.map(sub->labelOffset()));
    const QRectF text = QFontMetricsF(mPlot->axisLabelFont()).boundingRect(mRegion->name());
    mLabelRect = movedInside(QRectF(label.x() - text.width() / 2, label.y() - text.height() / 2, text.width(), text.height()),
                        mPlot->plotRect());
}

int TRectRegionAdapter::hitTest(QMouseEvent* event)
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
    if (!mOuter.containsPoint(p, Qt::OddEvenFill))
        return 0;
    const bool inInner = mInner.containsPoint(p, Qt::OddEvenFill);
    if (!mSelected)
        return mHitState = inInner ? 0 : 2;
    if (inInner)
    {
        mHit = kInside;
        return mHitState = 1;
    }
    const int order[] = {0, 1, 2, 3, 5};
    const int types[] = {kTopLeft, kTopRight, kBottomRight, kBottomLeft, kRotate};
    mHit = kBand;
    for (int i = 0; i < 5; ++i)
    {
        if (squareAt(mHandles[order[i]], 10).contains(p))
        {
            mHit = types[i];
            break;
        }
    }
    return mHitState = 2;
}

void TRectRegionAdapter::mousePressEvent(QMouseEvent* event)
{
    TAbstractRegionAdapter::mousePressEvent(event);
    updateMapping();
    TRectSubRegion* sub = rectSubRegion();
    if (!sub)
        return;
    QPoint start;
    switch (mHit)
    {
    case kLabel:
        start = clampToDragLimit(mLabelRect.center().toPoint());
        sub->setLabelOffset(mPixelToLocal.map(QPointF(start)));
        break;
    case kBand:
        start = clampToDragLimit(mHandles[4].toPoint());
        sub->setCenter(mPlot->inverseMapping().map(QPointF(start)));
        break;
    case kTopLeft:
    case kTopRight:
    case kBottomRight:
    case kBottomLeft:
        start = clampToDragLimit(mHandles[mHit - kTopLeft].toPoint());
        break;
    case kRotate:
    {
        start = clampToDragLimit(mHandles[5].toPoint());
        if (distance(start, mHandles[4]) < 1.0)
            start = mHandles[4].toPoint() + QPoint(1, 1);
        const QPointF a = mPixelToScale.map(mHandles[4]);
        const QPointF s = mPixelToScale.map(QPointF(start));
        mStartDistance = distance(a, s);
        mStartWidth = sub->width();
        mAspect = sub->height() / sub->width();
        break;
    }
    default:
        return;
    }
    mDragOffset = mPressPos - start;
    updateMapping();
    mPlot->redraw();
}

void TRectRegionAdapter::mouseMoveEvent(QMouseEvent* event)
{
    TRectSubRegion* sub = rectSubRegion();
    if (!mPressed || !sub || mHit == kNone || mHit == kInside)
        return;
    const QPoint p = clampToDragLimit(event->position().toPoint() - mDragOffset);
    {
        const QSignalBlocker blocker(mRegion);
        const QPointF local = mPixelToLocal.map(QPointF(p));
        switch (mHit)
        {
        case kLabel:
            sub->setLabelOffset(local);
            break;
        case kBand:
            sub->setCenter(mPlot->inverseMapping().map(QPointF(p)));
            break;
        case kTopLeft: sub->setTopLeft(local); break;
        case kTopRight: sub->setTopRight(local); break;
        case kBottomRight: sub->setBottomRight(local); break;
        case kBottomLeft: sub->setBottomLeft(local); break;
        case kRotate:
        {
            if (distance(QPointF(p), mHandles[4]) < 1.0)
                return;
            const QPointF a = mPixelToScale.map(mHandles[4]);
            const QPointF s = mPixelToScale.map(QPointF(p));
            sub->setRotation(qRadiansToDegrees(std::atan2(s.y() - a.y(), s.x() - a.x())) - 90.0);
            const double width = distance(a, s) / mStartDistance * mStartWidth;
            sub->setWidth(width);
            sub->setHeight(mAspect * width);
            break;
        }
        }
    }
    changed();
    emit mRegion->signalRegionChanging();
}

// A corner drag ends with the anchor back in the middle of the bottom edge.
void TRectRegionAdapter::mouseReleaseEvent(QMouseEvent* event)
{
    const int hit = mHit;
    TAbstractRegionAdapter::mouseReleaseEvent(event);
    TRectSubRegion* sub = rectSubRegion();
    if (!sub)
        return;
    if (hit >= kTopLeft && hit <= kBottomLeft)
    {
        const QPointF middle = (mHandles[3] + mHandles[2]) / 2;
        const QPointF data = mPlot->inverseMapping().map(middle);
        const QPointF local = sub->frames().inverseFrame.map(data);
        sub->shift(local);
        sub->setCenter(data);
        updateMapping();
    }
    if (hit != kNone && hit != kInside)
        applyEdit();
    changed();
    emit mRegion->signalRegionChanged();
}

void TRectRegionAdapter::saveGeometry()
{
    if (TRectSubRegion* sub = rectSubRegion())
        mSaved = sub->rect();
}

void TRectRegionAdapter::restoreGeometry()
{
    if (TRectSubRegion* sub = rectSubRegion())
        sub->setGeometry(mSaved);
}

void TRectRegionAdapter::paint(QPainter& painter)
{
    if (mMappingStale || !mSubRegion)
        updateMapping();
    else
        updateMapping();
    if (!mSubRegion || !mRegion)
        return;
    painter.save();
    QColor colour = mSubRegion->isGlobal() ? QColor(Qt::red) : QColor(Qt::black);
    QColor faint = colour;
    faint.setAlpha(128);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(faint, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPolygon(QPolygonF({mHandles[0], mHandles[1], mHandles[2], mHandles[3]}));
    if (mSelected)
    {
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawEllipse(squareAt(mHandles[5], 7));
        painter.setBrush(Qt::NoBrush);
        if (!mPressed)
            for (int i = 0; i < 4; ++i)
                painter.drawRect(squareAt(mHandles[i], 7));
        painter.drawLine(mHandles[4] - QPointF(4, 0), mHandles[4] + QPointF(4, 0));
        painter.drawLine(mHandles[4] - QPointF(0, 4), mHandles[4] + QPointF(0, 4));
    }
    painter.setPen(colour);
    drawName(painter, mLabelRect);
    painter.restore();
}

void TRectRegionAdapter::dragPixmap(QPixmap& pixmap)
{
    halfTransparentPicture(pixmap, [](QPainter& painter) { painter.drawRect(0, 0, 29, 39); });
}
