// The plotter of heat plots: frame, axes, titles, corner labels and the regions of the plot's parameter
// pair over an empty plot area; it keeps the heat-map group it is bound to.
#pragma once

#include "plots/TAbstractPlotter.h"

#include <QPointer>

class THeatMapGroup;

class THeatPlotter : public TAbstractPlotter
{
    Q_OBJECT

public:
    explicit THeatPlotter(QObject* parent = nullptr);
    ~THeatPlotter() override;

    QString plotTypeName() const override;
    void install(TPlotBase* plotWidget) override;
    bool acceptsRegion(TRegion* region) override;

    THeatMapGroup* heatMapGroup() const;
    // Called by the heat-map group when it gets this plotter or a new analysed group.
    Q_INVOKABLE void setHeatMapGroup(THeatMapGroup* group);

private:
    QPointer<THeatMapGroup> mHeatMapGroup;
};
