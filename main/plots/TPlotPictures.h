// The pictures of plots over many events, made in later passes of the event loop instead of in the paint
// that asks for them, a plot a step within the pass's budget: the plot shows the picture it has until its
// new one is made, then updates. A change meanwhile asks again and the picture is made from what is then.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class TPlotBase;

class TPlotPictures : public QObject
{
    Q_OBJECT

public:
    // Whether a paint of the plot leaves its picture to a later step: its run, with the items shown with
    // it, holds at least largeEvents() events and the plot has a picture to show meanwhile.
    static bool defers(TPlotBase* plot, bool hasPicture);
    // The plot's picture made in a later step; asked twice, made once.
    static void request(TPlotBase* plot);
    // The pictures asked for, a plot a step, further ones while the pass's budget lasts: true when none is
    // left.
    static bool makeInSlices(qint64 budgetMs);
    // Every picture asked for made now, as a synchronous picture of the plots needs them.
    static void finish();
    static bool pending();

    // Below this many events a plot's picture is made in its paint; tests move it.
    static qint64 largeEvents();
    static void setLargeEvents(qint64 events);

    static constexpr qint64 kDefaultLargeEvents = 200000;
    static constexpr qint64 kSliceMs = 15;

private:
    TPlotPictures() = default;
    static TPlotPictures& instance();
    void schedule();
    static bool makeOne(TPlotBase* plot);

    QList<QPointer<TPlotBase>> mAsked;
    bool mScheduled = false;
    qint64 mLargeEvents = kDefaultLargeEvents;
};
