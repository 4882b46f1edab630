/*
 * Shows a range on the X axis as a horizontal bar with a tick at both ends and a name, and lets
 * the mouse reshape it. updateMapping turns the region's plot values into the pixel ends and label
 * box that hit testing, dragging and painting share. hitTest chooses the part under the pointer,
 * and press, move and release act on that choice, so it has to run before them. Moves write to the
 * region as they come; the release puts the ends in order and announces the final change.
 */
#include "plots/THistRegionAdapter.h"

#include "model/TGroupItem.h"
#include "plots/TPlotBase.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

THistRegionAdapter::THistRegionAdapter(THistRegion* region, TPlotBase* plot)
    : TAbstractRegionAdapter(region, plot)
{
}

TAbstractRegionAdapter* THistRegion::createAdapter(TPlotBase* plot)
{
    return new THistRegionAdapter(this, plot);
}

// The region's height is a percentage of the Y axis range, so the bar keeps its relative place
// when the scale changes: on an axis from 0 to 200, a height of 25 puts it at 50.
double THistRegionAdapter::barHeight() const
{
    return mPlot->yAxis().axisMin() + (mPlot->yAxis().axisMax() - mPlot->yAxis().axisMin()) * histRegion()->height() / 100.0;
}

void THistRegionAdapter::updateMapping()
{
    TAbstractRegionAdapter::updateMapping();
    THistSubRegion* sub = histSubRegion();
    if (!sub)
        return;
    const QTransform map = mPlot->mapping();
    const double y = barHeight();
    mLeftEnd = map.map(QPointF(sub->left(), y));
    mRightEnd = map.map(QPointF(sub->right(), y));
    const QPointF offset = sub->labelOffset();
    const double range = mPlot->yAxis().axisMax() - mPlot->yAxis().axisMin();
    // The label offset is in X units across but in percent of the axis range upwards. With ends
    // 100 and 300, height 50, offset (10, 5) and an axis from 0 to 200, the centre is at (210,
    // 110).
    const QPointF centre = map.map(QPointF(offset.x() + sub->left() + (sub->right() - sub->left()) * 0.5,
                                           (offset.y() + histRegion()->height()) * range / 100 + mPlot->yAxis().axisMin()));
    const QRectF text = QFontMetricsF(mPlot->axisLabelFont()).boundingRect(mRegion->name());
    mLabelRect = QRectF(centre.x() - text.width() / 2, centre.y() - text.height() / 2, text.width(), text.height());
}

// Two end zones that overlap give the point to the end whose zone centre is nearer, the left on a tie.
int THistRegionAdapter::hitTest(QMouseEvent* event)
{
    updateMapping();
    mPart = kNone;
    mHitState = 0;
    if (!mSubRegion)
        return 0;
    const QPointF p = event->position();
    const QRectF bar(QPointF(mLeftEnd.x() - 5, mLeftEnd.y() - 5), QPointF(mRightEnd.x() + 5, mLeftEnd.y() + 5));
    QRectF left = bar;
    left.setRight(mLeftEnd.x() + 5);
    QRectF right = bar;
    right.setLeft(mRightEnd.x() - 5);
    const bool inLeft = left.contains(p);
    const bool inRight = right.contains(p);
    // The label is tested first, so it wins where it covers the bar or an end.
    if (mLabelRect.contains(p))
        mPart = kLabel;
    else if (inLeft && inRight)
        mPart = std::abs(p.x() - left.center().x()) <= std::abs(p.x() - right.center().x()) ? kLeftEnd : kRightEnd;
    else if (inLeft)
        mPart = kLeftEnd;
    else if (inRight)
        mPart = kRightEnd;
    else if (bar.contains(p))
        mPart = (event->modifiers() & Qt::ShiftModifier) ? kHeightBar : kBar;
    if (mPart == kNone)
        return 0;
    // 1 means the bar's body, 2 any other part; paint draws long ticks for 2 while the button is
    // down.
    return mHitState = mPart == kBar ? 1 : 2;
}

void THistRegionAdapter::mousePressEvent(QMouseEvent* event)
{
    TAbstractRegionAdapter::mousePressEvent(event);
    updateMapping();
    if (!mSubRegion)
        return;
    // Keeping the pointer's distance from the grabbed point stops that point from jumping to the
    // pointer on the first move.
    if (mPart == kLabel)
        mGrabOffset = mPressPos - mLabelRect.center().toPoint();
    else if (mPart == kHeightBar || mPart == kLeftEnd)
        mGrabOffset = mPressPos - mLeftEnd.toPoint();
    else if (mPart == kRightEnd)
        mGrabOffset = mPressPos - mRightEnd.toPoint();
    mPlot->redraw();
}

void THistRegionAdapter::mouseMoveEvent(QMouseEvent* event)
{
    THistSubRegion* sub = histSubRegion();
    if (!mPressed || !sub || (mPart != kLeftEnd && mPart != kRightEnd && mPart != kHeightBar))
        return;
    QPoint q = clampToDragLimit(event->position().toPoint() - mGrabOffset);
    q.setY(std::clamp(q.y(), mDragLimit.top() + 5, mDragLimit.bottom() - 5));
    const QPointF d = mPlot->inverseMapping().map(QPointF(q));
    const double range = mPlot->yAxis().axisMax() - mPlot->yAxis().axisMin();
    // The inverse of barHeight: on an axis from 0 to 200, a pointer at 50 gives 25. An axis
    // without range gives 1 instead of a division by zero.
    const double pct = range > 0 ? (d.y() - mPlot->yAxis().axisMin()) * 100 / range : 1;
    {
        // Holds back the region's signals while the setters run; the block must end before
        // signalRegionChanging is emitted, or that would be lost too.
        const QSignalBlocker blocker(mRegion);
        if (mPart == kHeightBar)
            histRegion()->setHeight(pct);
        else
        {
            if (mPart == kLeftEnd)
                sub->setLeftRight(d.x(), sub->right());
            else
                sub->setLeftRight(sub->left(), d.x());
            // Dragging an end also moves the bar up or down, unless Shift is held.
            if (!mShiftHeld)
                histRegion()->setHeight(pct);
        }
    }
    updateMapping();
    // A change of height leaves left and right alone, so the event bits are renewed only when an
    // end moves.
    if (mPart != kHeightBar)
        mRegion->updateEventBits(mPlot->baseGroupItem());
    emit mRegion->signalRegionChanging();
    mPlot->redraw();
}

void THistRegionAdapter::mouseReleaseEvent(QMouseEvent* event)
{
    TAbstractRegionAdapter::mouseReleaseEvent(event);
    THistSubRegion* sub = histSubRegion();
    if (!sub)
        return;
    // An end dragged past the other leaves the two reversed until here: 250 and 200 become 200 and
    // 250.
    if (sub->right() < sub->left())
        sub->setLeftRight(sub->right(), sub->left());
    if (mPart != kNone && mPart != kBar)
        applyEdit();
    mRegion->updateEventBits(mPlot->baseGroupItem());
    emit mRegion->signalRegionChanged();
    mPlot->redraw();
}

void THistRegionAdapter::saveGeometry()
{
    // A copy by value, so later edits of the sub-region leave it untouched for restoreGeometry.
    if (THistSubRegion* sub = histSubRegion())
        mSaved = *static_cast<const THistGeometry*>(sub->geometry());
}

void THistRegionAdapter::restoreGeometry()
{
    if (THistSubRegion* sub = histSubRegion())
        sub->setGeometry(mSaved);
}

void THistRegionAdapter::paint(QPainter& painter)
{
    updateMapping();
    if (!mSubRegion || !mRegion)
        return;
    painter.save();
    const QColor colour = mSubRegion->isGlobal() ? QColor(Qt::red) : QColor(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(mLeftEnd, mRightEnd);
    const double h = mPressed && mHitState == 2 ? mPlot->plotRect().height() : 5;
    for (const QPointF& end : {mLeftEnd, mRightEnd})
        painter.drawLine(QPointF(end.x(), end.y() - h), QPointF(end.x(), end.y() + h));
    // A second line one pixel inside each end thickens the ticks of a selected region.
    if (mSelected)
    {
        painter.drawLine(QPointF(mLeftEnd.x() + 1, mLeftEnd.y() - 5), QPointF(mLeftEnd.x() + 1, mLeftEnd.y() + 5));
        painter.drawLine(QPointF(mRightEnd.x() - 1, mRightEnd.y() - 5), QPointF(mRightEnd.x() - 1, mRightEnd.y() + 5));
    }
    drawName(painter, mLabelRect);
    painter.restore();
}
