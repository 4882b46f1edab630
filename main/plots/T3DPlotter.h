// The plotter of 3-D plots: the frame, title, axes and threshold line every plot has, over an empty plot
// area, without tool bar or menus.
#pragma once

#include "plots/TAbstractPlotter.h"

class T3DPlotter : public TAbstractPlotter
{
    Q_OBJECT

public:
    explicit T3DPlotter(QObject* parent = nullptr);
    ~T3DPlotter() override;

    QString plotTypeName() const override;
    void install(TPlotBase* plotWidget) override;
};
