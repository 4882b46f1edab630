// Plots over one analysed run for the persistence and drop tests: a method with regions R1 and R2 and gate
// G1, an analysed group holding the run, and a region payload as a drag from a plot carries it.
#pragma once

#include "../model/AnalysedFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "regions/TRegionMimeType.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"

#include <QMimeData>

#include <memory>

inline quint64 addressOf(const void* object)
{
    return quint64(quintptr(object));
}

struct TAnalysedPlots
{
    TAnalysedPlots()
    {
        for (int i = 0; i < 2; ++i)
        {
            auto* region = new TRectRegion;
            region->setName(QStringLiteral("R%1").arg(i + 1));
            region->setParameters(QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin"));
            regions[i] = method.regionManager()->setRegion(region, i);
        }
        gate = method.gateManager()->newGate(nullptr, regions[0], QStringLiteral("G1"));
        group.setAnalysisMethod(&method);
        run.fill(10, [](int e, int p) { return float(e * 10 + p); });
        item = group.addRun(&run);
    }
    ~TAnalysedPlots() { group.setGroup(nullptr); }

    // A plot showing the analysed run.
    std::unique_ptr<TPlotBase> plot(const QString& name)
    {
        auto plot = std::make_unique<TPlotBase>();
        plot->setPlotName(name);
        plot->setXParameter(QStringLiteral("FSC-HLin"));
        plot->setYParameter(QStringLiteral("SSC-HLin"));
        plot->slotSetBaseGroupItem(item);
        plot->resize(300, 300);
        return plot;
    }

    // What a region drag from the plot carries: region, plot, the plot's gate, the group of its item.
    static QMimeData* regionDrag(const TRegion* region, const TPlotBase* from, quint64 group)
    {
        TRegionMimeType payload;
        payload.setValue(0, addressOf(region));
        payload.setValue(1, addressOf(from));
        payload.setValue(2, addressOf(from ? from->gate() : nullptr));
        payload.setValue(3, group);
        auto* data = new QMimeData;
        payload.toMimeData(data);
        return data;
    }
    QMimeData* regionDrag(const TRegion* region, const TPlotBase* from) const
    {
        return regionDrag(region, from, addressOf(item->analysedGroup()));
    }

    TAnalysisMethod method;
    TAnalysedGroup group;
    TTestRun run {QStringList {"FSC-HLin", "FSC-HLog", "SSC-HLin", "Time"}};
    TAnalysedGroupItem* item = nullptr;
    TRegion* regions[2] {};
    TGate* gate = nullptr;
};
