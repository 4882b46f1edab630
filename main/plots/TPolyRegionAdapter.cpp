/*
 * Lets the user edit a polygon region on a plot with the mouse and a context menu, and paints it.
 * The editing works in pixels: updateMapping projects the corners into mShown and derives the hit
 * areas, so it is called before testing and painting and again after each change of geometry.
 * hitTest records the grabbed part in mPart, the press stores the reference values of the drag,
 * moves compute the new geometry from them, and the release checks and applies it. The menu's
 * slots take their corner from the action's data and end in finishSegmentEdit.
 */
#include "plots/TPolyRegionAdapter.h"

#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "model/TGroupItem.h"
#include "plots/TPlotBase.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QFontMetricsF>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace
{
// Moves each corner along its line from c. With c at x = 50 and sx = 1.1, a corner at x = 100 goes
// to 105.
QPolygonF scaledAbout(const QPolygonF& polygon, const QPointF& c, double sx, double sy)
{
    QPolygonF out;
    for (const QPointF& p : polygon)
        out.append(QPointF(c.x() + (p.x() - c.x()) * sx, c.y() + (p.y() - c.y()) * sy));
    return out;
}
} // namespace

// The actions are children of the adapter. A menu they are added to does not own them, so they
// outlive it and can be offered again.
TPolyRegionAdapter::TPolyRegionAdapter(TPolyRegion* region, TPlotBase* plot)
    : TAbstractRegionAdapter(region, plot)
    , mInsertAction(new QAction(tr("Insert Line Segment"), this))
    , mDeleteSegmentAction(new QAction(tr("Delete Line Segment"), this))
{
    connect(mInsertAction, &QAction::triggered, this, &TPolyRegionAdapter::slotInsertSegment);
    connect(mDeleteSegmentAction, &QAction::triggered, this, &TPolyRegionAdapter::slotDeleteSegment);
}

// A factory method of the region, not of the adapter: code that holds just the region gets its
// editor here.
TAbstractRegionAdapter* TPolyRegion::createAdapter(TPlotBase* plot)
{
    return new TPolyRegionAdapter(this, plot);
}

void TPolyRegionAdapter::updateMapping()
{
    TAbstractRegionAdapter::updateMapping();
    TPolySubRegion* sub = polySubRegion();
    if (!sub)
        return;
    // Corners are stored in local coordinates. Hit tests, handles and the crossing check all use
    // this pixel copy, which is stale after a change until the next update.
    mShown = mLocalToPixel.map(sub->poly().points);
    const QRectF box = mShown.boundingRect();
    const double w = box.width();
    const double h = box.height();
    // The two outlines enclose the band in which the edge can be grabbed. A box 100 pixels wide
    // gives factors 1.1 and 0.9, so its sides move 5 pixels out and 5 in. At 10 pixels or less the
    // inner factor would be zero or negative and collapse or flip the shape, so both outlines then
    // equal the polygon and there is no band.
    if (w > 10 && h > 10)
    {
        mOuter = scaledAbout(mShown, box.center(), (w + 10) / w, (h + 10) / h);
        mInner = scaledAbout(mShown, box.center(), (w - 10) / w, (h - 10) / h);
    }
    else
        mOuter = mInner = mShown;
    // The label offset passes through the polygon's frame before the plot mapping, so the label
    // follows the polygon when the frame changes. The rectangle is centred on the mapped point.
    const QPointF label = mPlot->mapping().map(sub->frames().frame.map(sub->labelOffset()));
    const QRectF text = QFontMetricsF(mPlot->axisLabelFont()).boundingRect(mRegion->name());
    mLabelRect = QRectF(label.x() - text.width() / 2, label.y() - text.height() / 2, text.width(), text.height());
}

int TPolyRegionAdapter::vertexAt(const QPointF& point) const
{
    for (int i = 0; i < mShown.size(); ++i)
    {
        const QPointF& c = mShown[i];
        if (std::abs(point.x() - c.x()) <= 5 && std::abs(point.y() - c.y()) <= 5)
            return i;
    }
    return -1;
}

// An insertion or deletion chosen here is local when Ctrl was held as the menu opened.
bool TPolyRegionAdapter::contextMenuEvent(QMenu* menu, QContextMenuEvent* event)
{
    TAbstractRegionAdapter::contextMenuEvent(menu, event);
    if (!menu || !event)
        return false;
    mControlHeld = event->modifiers() & Qt::ControlModifier;
    updateMapping();
    menu->addSeparator();
    // Gives -1 when no corner is near; both actions then appear disabled.
    const int corner = vertexAt(event->pos());
    for (QAction* action : {mInsertAction, mDeleteSegmentAction})
    {
        action->setData(corner);
        action->setEnabled(corner >= 0);
        menu->addAction(action);
    }
    return false;
}

// The order decides overlaps: the label wins over a corner, and a corner over the edge band. The
// result, also kept in mHitState, is 0 for a miss, 1 for the inside of a selected polygon and 2
// for label, corner or edge.
int TPolyRegionAdapter::hitTest(QMouseEvent* event)
{
    updateMapping();
    mPart = kNone;
    mHitState = 0;
    if (!mSubRegion)
        return 0;
    const QPointF p = event->position();
    if (mLabelRect.contains(p))
    {
        mPart = kLabel;
        return mHitState = 2;
    }
    if ((mCorner = vertexAt(p)) >= 0)
    {
        mPart = kCorner;
        return mHitState = 2;
    }
    if (!mOuter.containsPoint(p, Qt::OddEvenFill))
        return 0;
    const bool inner = mInner.containsPoint(p, Qt::OddEvenFill);
    // An unselected polygon answers on its edge but not in its interior, where the hit is a miss.
    // mPart stays kNone, for which mouseMoveEvent changes nothing.
    if (!mSelected)
        return mHitState = inner ? 0 : 2;
    mPart = inner ? kInside : kMove;
    return mHitState = inner ? 1 : 2;
}

void TPolyRegionAdapter::mousePressEvent(QMouseEvent* event)
{
    TAbstractRegionAdapter::mousePressEvent(event);
    updateMapping();
    TPolySubRegion* sub = polySubRegion();
    if (!sub)
        return;
    // The grab offset is the distance from the reference point to the press. Pressing at (103, 98)
    // for a corner at (100, 100) stores (3, -2), and a move to (153, 148) then puts the corner at
    // (150, 150), so it does not jump to the pointer.
    if (mPart == kMove)
    {
        const QPoint centre = mPlot->mapping().map(QPointF(sub->poly().x0, sub->poly().y0)).toPoint();
        mGrabOffset = mPressPos - centre;
    }
    else if (mPart == kCorner && mCorner >= 0 && mCorner < mShown.size())
    {
        const QPoint corner = clampToDragLimit(mShown[mCorner].toPoint());
        mGrabOffset = mPressPos - corner;
        // Fixed for the whole drag: the centre of the bounding box can shift as the polygon turns,
        // and zoom and angle would then be measured from a moving point.
        mZoomCentre = mShown.boundingRect().center();
        if (mShiftHeld)
        {
            // At least 1, since the move divides by it and the corner may lie on the centre.
            mStartDistance = std::max(1.0, QLineF(mZoomCentre, QPointF(corner)).length());
            mStartZoom = sub->poly().zoom;
            // With the corner at 30 degrees and a rotation of 10 the offset is 20, so dragging it
            // to 75 degrees gives a rotation of 55. The first move starts from the present
            // rotation without a jump.
            mAngleOffset = QLineF(mZoomCentre, QPointF(corner)).angle() - sub->poly().rotation;
        }
        else
            sub->setPoint(mCorner, mPixelToLocal.map(QPointF(corner)));
    }
    updateMapping();
    mPlot->redraw();
}

void TPolyRegionAdapter::mouseMoveEvent(QMouseEvent* event)
{
    TPolySubRegion* sub = polySubRegion();
    if (!mPressed || !sub)
        return;
    const QPoint q = clampToDragLimit(event->position().toPoint() - mGrabOffset);
    {
        // Holds back the region's signals while the geometry is set. The inner block ends before
        // signalRegionChanging is emitted below; with the blocker still alive that signal would be
        // lost too.
        const QSignalBlocker blocker(mRegion);
        if (mPart == kMove)
            sub->setCenter(mPlot->inverseMapping().map(QPointF(q)));
        else if (mPart == kCorner && mShiftHeld)
        {
            const QLineF line(mZoomCentre, QPointF(q));
            // Measured against the values at the press, not the previous move, so rounding does
            // not add up. From distance 50 at zoom 1, dragging to distance 75 gives 1.5.
            sub->setZoom(line.length() / mStartDistance * mStartZoom);
            sub->setRotation(line.angle() - mAngleOffset);
        }
        else if (mPart == kCorner)
            sub->setPoint(mCorner, mPixelToLocal.map(QPointF(q)));
        else
            return;
    }
    updateMapping();
    mRegion->updateEventBits(mPlot->baseGroupItem());
    emit mRegion->signalRegionChanging();
    mPlot->redraw();
}

// A corner that makes two edges cross is refused and the polygon goes back to its shape at the press.
void TPolyRegionAdapter::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mPressed)
        return;
    TAbstractRegionAdapter::mouseReleaseEvent(event);
    if (!mSubRegion)
        return;
    if (mPart == kCorner)
    {
        // The check reads mShown, so the last corner position must be projected first.
        updateMapping();
        if (!isSimplePolygon(mShown))
        {
            TMessageBox::information(nullptr, tr("Polygon Message"),
                                     tr("Sorry, line segments in polygons cannot cross each other."));
            restoreGeometry();
        }
    }
    if (mPart != kNone && mPart != kInside)
        applyEdit();
    updateMapping();
    emit mRegion->signalRegionChanged();
    mPlot->redraw();
    // Grabbing the label leaves the outline as it was, so the events inside need not be worked out
    // again.
    if (mPart != kLabel)
        mRegion->updateEventBits(mPlot->baseGroupItem());
}

// Keeps the whole geometry, with corners, centre, zoom and rotation, so that restoreGeometry can
// undo any kind of drag.
void TPolyRegionAdapter::saveGeometry()
{
    if (TPolySubRegion* sub = polySubRegion())
        mSaved = sub->poly();
}

void TPolyRegionAdapter::restoreGeometry()
{
    if (TPolySubRegion* sub = polySubRegion())
        sub->setGeometry(mSaved);
}

void TPolyRegionAdapter::slotInsertSegment(bool)
{
    updateMapping();
    TPolySubRegion* sub = polySubRegion();
    const int a = mInsertAction->data().toInt();
    // The index was stored when the menu opened, so it is checked against the corners present now;
    // -1 ends here as well.
    if (!sub || a < 0 || a >= sub->poly().points.size())
        return;
    const int n = int(sub->poly().points.size());
    if (n >= TPolyRegion::kMaxCorners)
    {
        TMessageBox::information(nullptr, tr("Insert Segment"),
                                 tr("Sorry, you cannot have more than %1 segments in a polygon.")
                                     .arg(TPolyRegion::kMaxCorners));
        return;
    }
    TPolyGeometry geometry = sub->poly();
    const QPointF middle = (geometry.points[a] + geometry.points[(a + 1) % n]) / 2;
    // The new corner lies in the middle of the edge from a to the next corner, so the outline
    // keeps its shape until it is dragged. With 4 corners, a = 1 inserts at 2. For a = 3 the edge
    // runs back to corner 0 and the point goes in at 0, which shifts the other indices by one but
    // keeps the order around the polygon.
    geometry.points.insert((a + 1) % n, middle);
    sub->setGeometry(geometry);
    finishSegmentEdit();
}

void TPolyRegionAdapter::slotDeleteSegment(bool)
{
    updateMapping();
    TPolySubRegion* sub = polySubRegion();
    const int a = mDeleteSegmentAction->data().toInt();
    if (!sub || a < 0 || a >= sub->poly().points.size())
        return;
    // A triangle is the smallest polygon allowed: 4 corners may become 3, but 3 are refused and
    // nothing changes.
    if (sub->poly().points.size() <= 3)
    {
        TMessageBox::information(nullptr, tr("Insert Segment"), tr("Sorry, you cannot have fewer than 3 segments in a polygon."));
        return;
    }
    TPolyGeometry geometry = sub->poly();
    geometry.points.removeAt(a);
    sub->setGeometry(geometry);
    finishSegmentEdit();
}

// The common end of both slots. The mapping is refreshed after the edit is applied, so that mShown
// has the new number of corners when the plot is redrawn, and the region stays selected so that
// its handles show.
void TPolyRegionAdapter::finishSegmentEdit()
{
    applyEdit();
    updateMapping();
    emit mRegion->signalRegionChanged();
    setSelected(true);
    mPlot->redraw();
    mRegion->updateEventBits(mPlot->baseGroupItem());
}

void TPolyRegionAdapter::paint(QPainter& painter)
{
    updateMapping();
    if (!mSubRegion || !mRegion)
        return;
    painter.save();
    // Red marks a sub-region that is global, black one that is not. Outline and label use the
    // half-transparent shade, the handles the full colour.
    const QColor colour = mSubRegion->isGlobal() ? QColor(Qt::red) : QColor(Qt::black);
    QColor faint = colour;
    faint.setAlpha(128);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(faint, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(mShown, Qt::OddEvenFill);
    // Handles are left out during a drag. They are 7 pixels wide, smaller than the square in which
    // vertexAt accepts a corner, so a near miss still grabs one.
    if (mSelected && !mPressed)
    {
        painter.setPen(colour);
        painter.setBrush(colour);
        for (const QPointF& corner : mShown)
            painter.drawEllipse(QRectF(corner.x() - 3.5, corner.y() - 3.5, 7, 7));
    }
    painter.setPen(faint);
    painter.setFont(mPlot->axisLabelFont());
    painter.drawText(mLabelRect, Qt::AlignCenter | Qt::TextDontClip, mRegion->name());
    painter.restore();
}
