// The worklist's files and its editor: reading a 96-well CSV (target 2 ms), writing and reading a 384-well
// XML (10 ms), reading a 384-well binary worklist (1 ms), and a warm repaint of the editor (15 ms).
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"
#include "worklist/TTrovlaneDialog.h"
#include "model/TTrovlaneWorklist.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
// Every position marked with an ID of its own.
TTrovlaneWorklist markedWorklist(int type)
{
    TTrovlaneWorklist worklist;
    worklist.newTray(type, 16);
    for (TSampleContainer& well : worklist.tray()->wells)
        well.acquire = true;
    for (int tube = 0; tube < 9; ++tube)
        worklist.sample(-1, tube)->acquire = true;
    return worklist;
}

void BM_WorklistReadCsv96(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plate.csv"));
    TTrovlaneWorklist source = markedWorklist(0);
    source.writeCsv(path);
    TTrovlaneWorklist worklist;
    for (auto _ : state)
        benchmark::DoNotOptimize(worklist.readCsv(path));
}
BENCHMARK(BM_WorklistReadCsv96)->Unit(benchmark::kMillisecond);

void BM_WorklistWriteAndReadXml384(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plate.xml"));
    TTrovlaneWorklist source = markedWorklist(1);
    TTrovlaneWorklist worklist;
    for (auto _ : state)
    {
        source.writeXml(path);
        benchmark::DoNotOptimize(worklist.readXml(path));
    }
}
BENCHMARK(BM_WorklistWriteAndReadXml384)->Unit(benchmark::kMillisecond);

void BM_WorklistReadBinary384(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plate.zwl"));
    CZarvoWorklist core;
    core.Create(CZarvoTray::ZarvoPlate384, 10);
    core.SetGeneralProperties(QStringLiteral("Ferrowin"), 0, 1, true, false, 11, 96, 500, 1);
    for (int i = 0; i < 384; ++i)
        core.SetSampleProperties(i / 24, i % 24, true, QStringLiteral("Sample %1").arg(i), 5000, 600, 1.0f,
                                 10.0f, false, 1, 2, 2);
    core.SetWorklistLoaded(true);
    core.SaveToFile(path);
    TTrovlaneWorklist worklist;
    for (auto _ : state)
        benchmark::DoNotOptimize(worklist.readBinary(path));
}
BENCHMARK(BM_WorklistReadBinary384)->Unit(benchmark::kMillisecond);

// The whole editor with rows A to D marked, painted again after a first paint.
void BM_WorklistEditorWarmRepaint(benchmark::State& state)
{
    TTrovlaneDialog editor(nullptr, nullptr);
    for (int i = 0; i < 48; ++i)
        editor.markForAcquisition(TWellLocation(i / 12, i % 12));
    QImage image(editor.size(), QImage::Format_ARGB32_Premultiplied);
    editor.render(&image);
    for (auto _ : state)
    {
        editor.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_WorklistEditorWarmRepaint)->Unit(benchmark::kMillisecond);
} // namespace
