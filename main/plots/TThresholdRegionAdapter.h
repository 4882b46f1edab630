// The dashed line of a run's threshold on the plots of its threshold channel; a stored run's line is
// never hit.
#pragma once

#include "plots/TAbstractRegionAdapter.h"

#include <QLineF>

class TRunItem;
class TThresholdRegion;

class TThresholdRegionAdapter : public TAbstractRegionAdapter
{
    Q_OBJECT

public:
    enum Orientation { kNoLine = 0, kVertical = 1, kHorizontal = 2 };
    enum Scale { kNoScale = 0, kLinear = 1, kLogarithmic = 2 };

    TThresholdRegionAdapter(TThresholdRegion* region, TPlotBase* plot);

    void updateMapping() override;
    void paint(QPainter& painter) override;
    virtual void paintHitBand(QPainter& painter);
    // The run's stored threshold; 0 when the region belongs to no run.
    virtual int thresholdValue() const;

    int orientation() const { return mOrientation; }
    int scale() const { return mScale; }
    QLineF line() const { return mLine; }
    QRect hitBand() const { return mHitBand; }

protected:
    // The run whose threshold channel decides the line.
    virtual TRunItem* lineRun() const;

    int mOrientation = kNoLine;
    int mScale = kNoScale;
    QLineF mLine;
    QRect mHitBand;
};
