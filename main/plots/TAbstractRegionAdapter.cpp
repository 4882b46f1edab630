/*
 * Lets the user edit one region on one plot with the mouse; painting, hit testing and the saving
 * and restoring of geometry are empty or trivial here. A press records the position, the modifier
 * keys and the drag limit, and applyEdit uses the Control state of that press to decide how far
 * the edited sub-region's geometry spreads. updateMapping looks up the sub-region for the plot's
 * base group item and builds the matrices between pixels and region coordinates; without a
 * sub-region, applyEdit does nothing. A change of the region only marks the mapping stale, while
 * its destruction takes the adapter off the plot and deletes it.
 */
#include "plots/TAbstractRegionAdapter.h"

#include <cmath>

#include "kit/TAccessRights.h"
#include "kit/TMessageBox.h"
#include "kit/TUtility.h"
#include "model/TGroupItem.h"
#include "plots/TLocalGlobalRegionDialog.h"
#include "plots/TPlotBase.h"
#include "regions/TRegion.h"
#include "regions/TSubRegion.h"
#include "regions/TSubRegionManager.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPainter>
#include <QImage>

#include <algorithm>

// The plot is the QObject parent and so deletes the adapter along with itself; the region is only
// watched.
TAbstractRegionAdapter::TAbstractRegionAdapter(TRegion* region, TPlotBase* plot)
    : QObject(plot)
    , mRegion(region)
    , mPlot(plot)
    , mDeleteAction(new QAction(tr("Delete Region"), this))
{
    connect(mDeleteAction, &QAction::triggered, this, &TAbstractRegionAdapter::slotDeleteSelectedRegion);
    if (region)
    {
        connect(region, &QObject::destroyed, this, &TAbstractRegionAdapter::slotRegionWasDestroyed);
        connect(region, &TRegion::signalRegionChanged, this, &TAbstractRegionAdapter::slotRegionChanged);
    }
}

TAbstractRegionAdapter::~TAbstractRegionAdapter() = default;

// The plot area widened by one pixel left and top and two right and bottom.
void TAbstractRegionAdapter::mousePressEvent(QMouseEvent* event)
{
    mPressed = true;
    mPressPos = event->position().toPoint();
    mPressPosF = event->position();
    mControlHeld = event->modifiers() & Qt::ControlModifier;
    mShiftHeld = event->modifiers() & Qt::ShiftModifier;
    // For a plot area with pixels 50 to 249 in x, the limit runs from 49 to 251. Without a plot it
    // is empty, and clampToDragLimit then returns points unchanged.
    mDragLimit = mPlot ? mPlot->plotRect().toRect().adjusted(-1, -1, 2, 2) : QRect();
    saveGeometry();
}

void TAbstractRegionAdapter::mouseMoveEvent(QMouseEvent*)
{
}

void TAbstractRegionAdapter::mouseReleaseEvent(QMouseEvent*)
{
    mPressed = false;
}

void TAbstractRegionAdapter::setSelected(bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    if (mPlot)
        mPlot->redraw();
}

int TAbstractRegionAdapter::hitTest(QMouseEvent*)
{
    mHitState = 0;
    return 0;
}

void TAbstractRegionAdapter::dragPixmap(QPixmap&)
{
}

void TAbstractRegionAdapter::paint(QPainter&)
{
}

// The sub-region of the plot's run; the matrices chain its frames with the plot's mapping.
void TAbstractRegionAdapter::updateMapping()
{
    mMappingStale = false;
    // Cleared before the lookup, so that a null mSubRegion tells applyEdit there is nothing to
    // edit; the matrices keep their old values in that case.
    mSubRegion = nullptr;
    if (!mPlot || !mRegion)
        return;
    TGroupItem* item = mPlot->baseGroupItem();
    TSubRegionManager* subRegions = item ? item->subRegionManager() : nullptr;
    mSubRegion = subRegions ? subRegions->findSubRegion(mRegion) : nullptr;
    if (!mSubRegion)
        return;
    const TRegionFrames& frames = mSubRegion->frames();
    // QTransform products apply the left factor first: the frame takes local points to data, then
    // the plot takes data to pixels. The inverse pair therefore runs in the opposite order.
    mLocalToPixel = frames.frame * mPlot->mapping();
    mPixelToLocal = mPlot->inverseMapping() * frames.inverseFrame;
    mScaleToPixel = frames.scaleFrame * mPlot->mapping();
    mPixelToScale = mPlot->inverseMapping() * frames.inverseScaleFrame;
}

void TAbstractRegionAdapter::saveGeometry()
{
}

void TAbstractRegionAdapter::restoreGeometry()
{
}

QPoint TAbstractRegionAdapter::clampToDragLimit(const QPoint& point) const
{
    if (mDragLimit.isEmpty())
        return point;
    return QPoint(std::clamp(point.x(), mDragLimit.left(), mDragLimit.right()),
                  std::clamp(point.y(), mDragLimit.top(), mDragLimit.bottom()));
}

TSubRegionList TAbstractRegionAdapter::allSubRegions(const TRegion* region) const
{
    TSubRegionList list;
    if (TRegionManager* manager = region ? region->regionManager() : nullptr)
        manager->slotFindAllSubRegions(region, list);
    return list;
}

TSubRegionList TAbstractRegionAdapter::otherSubRegions(const TSubRegion* current) const
{
    TSubRegionList list;
    if (!mPlot || !mRegion)
        return list;
    for (TGroupItem* item : mPlot->selection())
    {
        if (!item || item == mPlot->baseGroupItem() || !item->subRegionManager())
            continue;
        TSubRegion* subRegion = item->subRegionManager()->findSubRegion(mRegion);
        if (subRegion && subRegion != current)
            list.append(subRegion);
    }
    return list;
}

// Local placements in the runs shown are overwritten by the edit anyway and only need a confirmation;
// those of runs not shown are the user's to keep or to drop.
bool TAbstractRegionAdapter::chooseEditScope(const TRegion* region, bool& forceGlobal)
{
    // Returns false if the user backs out, before any sub-region has been changed. If no run
    // outside those shown has a local placement, forceGlobal becomes true, with a confirmation
    // only when another shown run has one. Otherwise the answer decides: 0 cancels, 2 overwrites
    // the local placements not shown as well, and another value keeps them.
    TSubRegionList all = allSubRegions(region);
    const TSubRegionList shown = otherSubRegions(mSubRegion);
    int shownLocal = 0;
    for (TSubRegion* subRegion : shown)
    {
        if (subRegion->isGlobal())
            continue;
        ++shownLocal;
        all.removeAll(subRegion);
    }
    all.removeAll(mSubRegion);
    const auto notShownLocal = std::count_if(all.begin(), all.end(), [](TSubRegion* s) { return !s->isGlobal(); });
    forceGlobal = false;
    if (notShownLocal == 0)
    {
        if (shownLocal > 0 && TLocalGlobalRegionDialog::confirmMakeGlobal(nullptr) == 0)
            return false;
        forceGlobal = true;
        return true;
    }
    const int answer = TLocalGlobalRegionDialog::askKeepLocalOrForceGlobal(nullptr);
    if (answer == 0)
        return false;
    forceGlobal = answer == 2;
    // Marked global now because the loop in applyEdit skips local sub-regions when forceGlobal is
    // false, and the shown ones must still take the edit.
    for (TSubRegion* subRegion : shown)
        subRegion->setGlobal(true);
    return true;
}

bool TAbstractRegionAdapter::applyEdit()
{
    if (!mRegion || !mSubRegion || !mSubRegion->geometry())
        return false;
    // With Control the edit stays local: the other shown runs get the same geometry as local
    // placements, while the region's own geometry is not touched.
    if (mControlHeld)
    {
        mSubRegion->setGlobal(false);
        for (TSubRegion* other : otherSubRegions(mSubRegion))
        {
            other->setGeometry(*mSubRegion->geometry());
            other->setGlobal(false);
        }
        return true;
    }
    bool forceGlobal = false;
    if (!chooseEditScope(mRegion, forceGlobal))
    {
        restoreGeometry();
        return false;
    }
    // The edit was made on the sub-region, so its geometry goes to the region first and from there
    // to the others. With three global sub-regions, one local one and forceGlobal false, three are
    // updated and the local one is skipped.
    mRegion->setGeometry(*mSubRegion->geometry());
    mSubRegion->setGlobal(true);
    for (TSubRegion* subRegion : allSubRegions(mRegion))
    {
        if (!subRegion->isGlobal() && !forceGlobal)
            continue;
        subRegion->setGeometry(*mRegion->geometry());
        subRegion->setGlobal(true);
    }
    return true;
}

void TAbstractRegionAdapter::changed()
{
    updateMapping();
    if (mRegion && mPlot->baseGroupItem())
        mRegion->updateEventBits(mPlot->baseGroupItem());
    mPlot->redraw();
}

QRectF TAbstractRegionAdapter::squareAt(const QPointF& centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

double TAbstractRegionAdapter::distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// Moves the rectangle without resizing it. One larger than the area ends up flush with the right
// and bottom edges, as those are tested after their opposites: 120 wide in an area from 0 to 100,
// it lands at -20 to 100.
QRectF TAbstractRegionAdapter::movedInside(QRectF rect, const QRectF& area)
{
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    return rect;
}

bool TAbstractRegionAdapter::contextMenuEvent(QMenu* menu, QContextMenuEvent*)
{
    saveGeometry();
    if (menu && !TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Region_Deletion")))
        menu->addAction(mDeleteAction);
    return false;
}

void TAbstractRegionAdapter::slotSetUpdateMapping()
{
    mMappingStale = true;
}

void TAbstractRegionAdapter::slotRegionChanged()
{
    mMappingStale = true;
}

// Removing the region reaches every editor of it, on every plot, through slotRegionWasDestroyed.
void TAbstractRegionAdapter::slotDeleteSelectedRegion(bool)
{
    if (!mRegion)
        return;
    if (!TMessageBox::information(nullptr, tr("Delete Region"), tr("Are you sure you want to delete this region?"),
                                  true))
        return;
    // The region can be destroyed while the question is open, so it is tested again.
    if (mRegion && mRegion->regionManager())
        mRegion->regionManager()->removeRegion(mRegion.data());
}

void TAbstractRegionAdapter::slotRegionWasDestroyed(QObject*)
{
    // The region is already being destroyed, so both pointers are dropped before anything can use
    // them, and the adapter leaves the plot's list before the redraw. deleteLater puts off the
    // deletion because this slot still runs on the object.
    mRegion = nullptr;
    mSubRegion = nullptr;
    if (mPlot)
    {
        mPlot->regionAdapters().removeAll(this);
        mPlot->redraw();
    }
    deleteLater();
}

void TAbstractRegionAdapter::drawName(QPainter& painter, const QRectF& labelRect) const
{
    QFont font = mPlot->axisLabelFont();
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(labelRect, Qt::AlignCenter | Qt::TextDontClip, mRegion->name());
}

void TAbstractRegionAdapter::halfTransparentPicture(QPixmap& pixmap, const std::function<void(QPainter&)>& draw)
{
    QImage image(30, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is altered and converted.
        QPainter painter(&image);
        painter.setPen(Qt::red);
        painter.setBrush(Qt::white);
        draw(painter);
    }
    setImageAlpha(image, 127, 1);
    pixmap = QPixmap::fromImage(image);
}
