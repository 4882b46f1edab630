// Wells of one analysed group for the histogram and overlay tests: runs at A01, A02, ... with sample IDs
// "S1", "S2", ..., whose "X" values the test chooses, and a payload of wells as dragged from the plate.
#pragma once

#include "../model/AnalysedFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "regions/TAnalysisMethod.h"

#include <QList>

#include <deque>
#include <vector>

struct TOverlayWells
{
    explicit TOverlayWells(int wells)
    {
        group.setAnalysisMethod(&method);
        for (int i = 0; i < wells; ++i)
        {
            TTestRun& run = runs.emplace_back(QStringList{"X", "Y", "Time"});
            run.fill(1, [](int, int) { return 0.0f; });
            run.setRow(i / 12);
            run.setColumn(i % 12);
            run.setSampleId(QStringLiteral("S%1").arg(i + 1));
            items.push_back(group.addRun(&run));
        }
    }
    ~TOverlayWells() { group.setGroup(nullptr); }

    // The well's run gets these "X" values.
    void setX(int well, const std::vector<float>& values) { runs[size_t(well)].setValues(0, values); }

    TGroupItemListMimeData* payload(const QList<int>& wells) const
    {
        QList<TGroupItem*> dragged;
        for (int well : wells)
            dragged.append(items[size_t(well)]);
        auto* data = new TGroupItemListMimeData;
        data->setItems(dragged);
        return data;
    }

    TAnalysisMethod method;
    TAnalysedGroup group;
    std::deque<TTestRun> runs;
    std::vector<TAnalysedGroupItem*> items;
};
