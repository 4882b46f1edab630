// One direction of a plot: its range in axis units (decades on a logarithmic axis), the scale mode and
// the tick settings. A value object; the plot widget holds one for X and one for Y.
#pragma once

#include <QObject>

class TPlotAxis : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double axisMin READ axisMin WRITE setAxisMin)
    Q_PROPERTY(double axisMax READ axisMax WRITE setAxisMax)
    Q_PROPERTY(double anchorPoint READ anchorPoint WRITE setAnchorPoint)
    Q_PROPERTY(double majorTickInterval READ majorTickInterval WRITE setMajorTickInterval)
    Q_PROPERTY(double numMinorTicks READ numMinorTicks WRITE setNumMinorTicks)
    Q_PROPERTY(AxisMode mode READ mode WRITE setMode)

public:
    enum AxisMode
    {
        LinearMode = 0,
        Log10Mode = 1
    };
    Q_ENUM(AxisMode)

    explicit TPlotAxis(AxisMode mode = LinearMode);
    TPlotAxis(const TPlotAxis& other);
    TPlotAxis& operator=(const TPlotAxis& other);
    ~TPlotAxis() override = default;

public slots:
    virtual void assign(const TPlotAxis& other);

    virtual double axisMin() const { return mAxisMin; }
    virtual double axisMax() const { return mAxisMax; }
    virtual double anchorPoint() const { return mAnchorPoint; }
    // Carried with the axis only; drawing computes its own step.
    virtual double majorTickInterval() const { return mMajorTickInterval; }
    // Minor intervals per major one; on a logarithmic axis only its being above 0 matters.
    virtual double numMinorTicks() const { return mNumMinorTicks; }
    virtual AxisMode mode() const { return mMode; }

    // Store the value and nothing else: zooming sets ranges in passing states.
    virtual void setAxisMin(double v) { mAxisMin = v; }
    virtual void setAxisMax(double v) { mAxisMax = v; }
    virtual void setAnchorPoint(double v) { mAnchorPoint = v; }
    virtual void setNumMinorTicks(double v) { mNumMinorTicks = v; }
    virtual void setMajorTickInterval(double v) { mMajorTickInterval = v; }
    virtual void setMode(AxisMode m) { mMode = m; }

private:
    double mAxisMin = 0.0;
    double mAxisMax = 4.0;
    double mAnchorPoint = 0.0;
    double mMajorTickInterval = 2000.0;
    double mNumMinorTicks = 5.0;
    AxisMode mMode = LinearMode;
};
