// The threshold of the acquisition in progress: its line follows the instrument's threshold and can be
// dragged to set a new one.
#pragma once

#include "regions/TThresholdRegion.h"
#include "plots/TThresholdRegionAdapter.h"

#include <QPointer>

class TAcqManager;

class TAcqThresholdRegion : public TThresholdRegion
{
    Q_OBJECT

public:
    TAcqThresholdRegion(TGroupItem* item, TAcqManager* manager);

    TAbstractRegionAdapter* createAdapter(TPlotBase* plot) override;
    void setGeometry(const TRegionGeometry& geometry) override;
    TAcqManager* acqManager() const { return mManager; }

private:
    QPointer<TAcqManager> mManager;
};

// A press alone changes nothing; a drag sends a changed value at most every 100 ms and the final one at
// the release, and the events are cleared only when the threshold changed.
class TAcqThresholdRegionAdapter : public TThresholdRegionAdapter
{
    Q_OBJECT

public:
    static constexpr qint64 kSendInterval = 100;

    TAcqThresholdRegionAdapter(TAcqThresholdRegion* region, TPlotBase* plot);

    int hitTest(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    int thresholdValue() const override;

private:
    // The threshold at the pointer; -1 without a line.
    int valueAt(const QPoint& pointer) const;
    void send(int value);

    QPointer<TAcqManager> mManager;
    QPoint mGrabOffset;
    bool mDragging = false;
    int mStartValue = 0;
    int mLastSent = 0;
    int mPending = -1;
    qint64 mLastSendMs = 0;
};
