// Repainting the plate map: 96 heat circles (target 3 ms) and 96 pies of 6 sectors (target 8 ms).
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupModel.h"
#include "model/THeatMapGroup.h"
#include "model/THeatMapGroupList.h"
#include "model/TRunItem.h"
#include "regions/TAnalysisMethod.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
struct PlateScene
{
    explicit PlateScene(int sectors)
    {
        if (sectors > 0)
        {
            list = new THeatMapGroupList;
            model.appendTopLevelItem(list);
            list->setNumDisplayedGroups(sectors);
        }
        for (int g = 0; g < std::max(sectors, 1); ++g)
        {
            methods.push_back(std::make_unique<TAnalysisMethod>());
            auto* group = new TAnalysedGroup;
            model.appendTopLevelItem(group);
            group->setAnalysisMethod(methods.back().get());
            groups.push_back(group);
            for (int w = 0; w < 96; ++w)
            {
                runs.push_back(std::make_unique<TRunItem>());
                runs.back()->setRow(w / 12);
                runs.back()->setColumn(w % 12);
                group->addRun(runs.back().get());
            }
            group->recompute();
            int w = 0;
            for (TAnalysedGroupItem* item : group->analysedItems())
                item->setResponse((w++ * 37 + g * 11) % 100);
            group->setReferenceValue(99);
            if (list)
            {
                list->heatMapGroupAt(g)->setAnalysedGroup(group);
                list->heatMapGroupAt(g)->setDisplayFlag(true);
            }
        }
        table.setGroupModel(&model);
        table.slotSetRootGroup(list ? static_cast<TGroup*>(list) : groups.front());
        view.setTableModel(&table);
        view.resize(640, 480);
        view.show();
        QApplication::processEvents();
    }
    ~PlateScene()
    {
        for (TAnalysedGroup* group : groups)
            group->setAnalysisMethod(nullptr);
    }

    TGroupModel model;
    THeatMapGroupList* list = nullptr;
    std::vector<std::unique_ptr<TAnalysisMethod>> methods;
    std::vector<TAnalysedGroup*> groups;
    std::vector<std::unique_ptr<TRunItem>> runs;
    TTableProxyModel table;
    TTableProxyView view;
};

void repaint(benchmark::State& state, int sectors)
{
    PlateScene scene(sectors);
    // Painted into an image of the plate's size, as a screen update would, without the window flush.
    QImage image(scene.view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        scene.view.viewport()->render(&image);
}

void BM_PlateRepaint96Circles(benchmark::State& state)
{
    repaint(state, 0);
}
BENCHMARK(BM_PlateRepaint96Circles)->Unit(benchmark::kMillisecond);

void BM_PlateRepaint96Pies6Sectors(benchmark::State& state)
{
    repaint(state, 6);
}
BENCHMARK(BM_PlateRepaint96Pies6Sectors)->Unit(benchmark::kMillisecond);
} // namespace
