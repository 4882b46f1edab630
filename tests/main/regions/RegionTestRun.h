// A run of chosen events analysed with one method, and the region bits its events get.
#pragma once

#include "../model/AnalysedFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRegionBitsIterator.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGateManager.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegionManager.h"

#include <QPointF>

#include <vector>

// Parameters "X", "Y" and "Time"; each event is one point (X, Y), with Time = X.
struct TRegionBench
{
    TRegionBench() { group.setAnalysisMethod(&method); }
    ~TRegionBench() { group.setGroup(nullptr); }

    TRegion* add(TRegion* region, int slot = 0) { return method.regionManager()->setRegion(region, slot); }

    // Whether each point lies in the region, through the run's sub-region and its region bits.
    std::vector<bool> inside(const TRegion* region, const std::vector<QPointF>& points)
    {
        run.fill(int(points.size()), [&](int e, int p) {
            return float(p == 1 ? points[size_t(e)].y() : points[size_t(e)].x());
        });
        if (!item)
            item = group.addRun(&run);
        method.regionManager()->assignRegionBits(item);
        std::vector<bool> result;
        TRegionBitsIterator it(item, nullptr);
        for (int i = 0; i < it.count; ++i, it.advance())
            result.push_back((*it.bits & region->bit()) != 0);
        return result;
    }
    TSubRegion* subRegion(const TRegion* region) { return item->subRegionManager()->findSubRegion(region); }

    TAnalysisMethod method;
    TAnalysedGroup group;
    TTestRun run {QStringList {"X", "Y", "Time"}};
    TAnalysedGroupItem* item = nullptr;
};
