// The dot plot: every event of the run shown as one dot at its two parameter values.
#pragma once

#include "plots/TAbstractPlotter.h"

class TDotPlotter : public TAbstractPlotter
{
    Q_OBJECT

public:
    explicit TDotPlotter(QObject* parent = nullptr);
    ~TDotPlotter() override;

    QString plotTypeName() const override;
    void install(TPlotBase* plotWidget) override;
    bool acceptsRegion(TRegion* region) override;
    void drawData(QPainter* painter, void* aux) override;
};
