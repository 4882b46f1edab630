/*
 * Keeps a queue of plots whose pictures are costly to draw and draws them from queued event loop
 * calls. defers() tells whether a plot's picture can wait, and request() queues the plot and has
 * schedule() post a pass. The pass runs makeInSlices() and posts another while plots remain,
 * whereas finish() empties the same queue at once. One instance holds the queue, the threshold and
 * the flag that keeps passes from piling up.
 */
#include "plots/TPlotPictures.h"

#include "kit/TEventLoopPass.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "model/TRunItemCursor.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TPlotBase.h"

#include <QMetaObject>

#include <algorithm>

TPlotPictures& TPlotPictures::instance()
{
    static TPlotPictures pictures;
    return pictures;
}

qint64 TPlotPictures::largeEvents()
{
    return instance().mLargeEvents;
}

void TPlotPictures::setLargeEvents(qint64 events)
{
    instance().mLargeEvents = events;
}

bool TPlotPictures::defers(TPlotBase* plot, bool hasPicture)
{
    if (!plot || !hasPicture || !plot->backingImage())
        return false;
    TGroupItem* item = plot->baseGroupItem();
    if (!item || !item->runItem())
        return false;
    const qint64 large = largeEvents();
    qint64 events = 0;
    for (TRunItemCursor cursor(item); cursor.current(); ++cursor.position)
    {
        if (TRunItem* run = cursor.current()->runItem())
            events += std::max(0, run->eventCount());
        // Counting stops at the threshold: with 200000, runs of 120000 and 90000 events decide it
        // at the second.
        if (events >= large)
            return true;
    }
    return false;
}

void TPlotPictures::request(TPlotBase* plot)
{
    if (!plot)
        return;
    TPlotPictures& self = instance();
    if (!self.mAsked.contains(plot))
        self.mAsked.append(plot);
    self.schedule();
}

bool TPlotPictures::pending()
{
    const TPlotPictures& self = instance();
    for (const QPointer<TPlotBase>& plot : self.mAsked)
    {
        if (plot && plot->repaintPending())
            return true;
    }
    return false;
}

void TPlotPictures::schedule()
{
    if (mScheduled)
        return;
    mScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this]
        {
            // Cleared before the work, or the schedule() below would return without posting the
            // next pass.
            mScheduled = false;
            if (!makeInSlices(kSliceMs))
                schedule();
        },
        Qt::QueuedConnection);
}

// A plot whose picture was made meanwhile (by a paint of its own, or a print) or that is gone costs no step.
bool TPlotPictures::makeOne(TPlotBase* plot)
{
    if (!plot || !plot->repaintPending() || !plot->backingImage() || !plot->plotter())
        return false;
    plot->plotter()->makePicture();
    plot->update();
    return true;
}

bool TPlotPictures::makeInSlices(qint64 budgetMs)
{
    TPlotPictures& self = instance();
    TSliceBudget budget(budgetMs);
    bool stepped = false;
    while (!self.mAsked.isEmpty())
    {
        // The budget counts only after a picture was made, so even a spent budget lets each pass
        // get one done.
        if (stepped && budget.spent())
            return false;
        if (makeOne(self.mAsked.takeFirst()))
        {
            stepped = true;
            budget.stepDone();
        }
    }
    return true;
}

void TPlotPictures::finish()
{
    TPlotPictures& self = instance();
    while (!self.mAsked.isEmpty())
        makeOne(self.mAsked.takeFirst());
}
