// The plotter of dot plots: each event of the plot's run that passes the plot's gate as one pixel at its X
// and Y values, coloured by the first colouring gate it belongs to, optionally only the newest share of
// each run ("Dots(%)").
#pragma once

#include "plots/TAbstractPlotter.h"

class TDotPlotter : public TAbstractPlotter
{
    Q_OBJECT

public:
    explicit TDotPlotter(QObject* parent = nullptr);
    ~TDotPlotter() override;

    QString plotTypeName() const override;
    QGroupBox* createSettingsPanel(QWidget* parent) override;
    void install(TPlotBase* plotWidget) override;
    bool acceptsRegion(TRegion* region) override;
    void drawData(QPainter* painter, void* aux) override;
    // The share of each run drawn, in percent, always within 1 to 100.
    virtual double dotPercent() const;
    virtual void setDotPercent(double percent);
    // The plot's gated events as dots, the newest percent of each run; without a backing image either all
    // through one temporary image handed to the painter, or point by point to the painter.
    static void drawDots(TPlotBase* plot, QPainter* painter, double percent, bool throughOneImage);

public slots:
    void slotDotsChanged(double value);
};
