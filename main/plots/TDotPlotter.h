// The plotter of dot plots: each event of the plot's run that passes the plot's gate as one pixel at its X
// and Y values, coloured by the first colouring gate it belongs to, optionally only the newest share of
// each run ("Dots(%)").
#pragma once

#include "model/TEventListIterator.h"
#include "model/TRegionBits.h"
#include "plots/TAbstractPlotter.h"

// An iterator's events as the drawing loops read them: records, region words and the gate's pass rule copied
// out of the iterator, whose members a store of a pixel or a count might alias, which would have them read
// again for every event.
struct TPlotEventRun
{
    const char* records;
    const quint32* words;
    qsizetype stride;
    int count;
    quint32 regionMask;
    bool gated;
    const quint32* passTable;
    quint32 gateBit;

    explicit TPlotEventRun(const TEventListIterator& it)
        : records(it.data), words(it.bits), stride(it.stride), count(it.count),
          regionMask(it.regionMask & TRegionBits::kRegionMask), gated(it.gate != nullptr),
          passTable(it.lookupTable), gateBit(it.gateBit)
    {
    }

    // Whether the event passes the gate, as TEventListIterator::fetchRegionBits tells; its region bits, 0
    // without region words, go to regionBits.
    bool passes(int event, quint32& regionBits) const
    {
        if (!words)
        {
            regionBits = 0;
            return true;
        }
        regionBits = words[event] & regionMask;
        return !gated || (passTable && (passTable[regionBits] & gateBit) != 0);
    }
};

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
