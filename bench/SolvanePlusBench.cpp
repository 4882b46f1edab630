// The five-parameter engine: one result CSV row of a data set of 1,000,000 events with plot 2's quadrants,
// plot 3's rectangle and plot 1's gate in use (target: at most 1 s), and converting a version-1.0 file of
// 96 data sets of 10,000 events into the current layout (target: at most 3 s).
#include "CZarvo5ParamSolvanePlusAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/older/ZarvoOlderForm.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using Engine = CZarvo5ParamSolvanePlusAssayEngine;

void BM_SolvanePlusCsvRowOfAMillionEvents(benchmark::State& state)
{
    // The form is chosen before the engine is constructed and initialised, here and in the
    // conversion below.
    SetZarvoOlderForm(EZarvoOlderForm::FiveParameter);
    // Declared before the engine, so it is destroyed after the engine that was given its address.
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    if (engine.Initialize(&driver) != 0)
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    CZarvoEventRepository* r = engine.GetActiveEventRepository();
    // The fixed seed gives the same random sequence in each run, so times can be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> log(0.0f, 4.0f);
    std::uniform_real_distribution<float> linear(0.0f, 4000.0f);
    for (int e = 0; e < 1000000; ++e)
    {
        float* row = nullptr;
        // On success row points to the new event's values, which are then filled in place.
        if (r->CreateEventA(row) != 0)
        {
            state.SkipWithError("the repository is full");
            return;
        }
        for (int p = 0; p < r->GetNumParameters(); ++p)
            row[p] = p >= 2 && p <= 6 ? log(random) : linear(random);
    }
    CZarvoRegionGatingEngine* g = engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    for (const char* name : {"Plot 2: Quadrant Marker X Axis", "Plot 2: Quadrant Marker Y Axis"})
        if (g->FindRegion(name, region) == 0)
            dynamic_cast<CZarvoDotPlotMarker*>(region)->SetIntercept(2.0f);
    for (const char* name : {"Plot 1: Rectangular Region", "Plot 3: Rectangular Region"})
        if (g->FindRegion(name, region) == 0)
            dynamic_cast<CZarvoRectRegion*>(region)->SetRect(0.5f, 0.5f, 3.5f, 3.5f);
    for (const char* name : {"Plot 1: Histogram", "Plot 2: Histogram Marker 1", "Plot 3: Histogram Marker 1"})
        if (g->FindRegion(name, region) == 0)
            region->SetState(false);
    // Each SetGateDefinition call takes this variable, but its value is not read here.
    quint16 mask = 0;
    g->SetGateDefinition("Plot 2: Gating Condition", "R0", mask);
    g->SetGateDefinition("Plot 3: Gating Condition", "R0", mask);
    g->SetGateDefinition("Plot3: Gated Stat Computation 1", "R0 AND R8", mask);
    // The four definitions go through the combinations of R6 and R7 in and out. They exclude each
    // other and together make up R0, so an event in R0 counts in exactly one. For k = 0 the
    // definition goes to "Plot2: Gated Stat Computation 1".
    const char* quadrants[] = {"R0 AND (NOT R6) AND (NOT R7)", "R0 AND R6 AND (NOT R7)", "R0 AND (NOT R6) AND R7",
                               "R0 AND R6 AND R7"};
    for (int k = 0; k < 4; ++k)
        g->SetGateDefinition(QStringLiteral("Plot2: Gated Stat Computation %1").arg(k + 1), quadrants[k], mask);
    // Comes after the regions and gate definitions are in place, since the events were added
    // before them. It stands outside the loop, so this pass over the million events is not timed.
    g->EvaluateAllEvents();
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    for (auto _ : state)
    {
        CZarvoCSVFile file;
        // The first pass creates the file and later ones find it and open it for update. WriteCSV
        // is reached only if the open succeeded.
        if (file.Open(path, QFile::exists(path) ? ZarvoUpdate : ZarvoCreate) != 0 || engine.WriteCSV(&file) != 0)
        {
            state.SkipWithError("the row was not written");
            break;
        }
    }
    engine.Shutdown();
}
// A fixed count keeps the library from calling the function again and again to find one, which
// would repeat the filling of a million events each time.
BENCHMARK(BM_SolvanePlusCsvRowOfAMillionEvents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SolvanePlusConvert96Datasets(benchmark::State& state)
{
    SetZarvoOlderForm(EZarvoOlderForm::FiveParameter);
    QTemporaryDir dir;
    const QString source = dir.filePath("old.fcs");
    QProcess python;
    // The old-format file comes from a Python script whose path the build must define as a string
    // literal, as QStringLiteral requires. This runs before the loop and is not timed.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZARVO_PLUS10_FILES_SCRIPT), source, QStringLiteral("4"), QStringLiteral("--marker"),
                  QStringLiteral("5PARAM"), QStringLiteral("--datasets"), QStringLiteral("96"),
                  QStringLiteral("--events"), QStringLiteral("10000")});
    // Waits up to 300,000 ms, five minutes. The wait also returns false if Python cannot be
    // started, and the exit code is looked at only once the process has finished.
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
    {
        state.SkipWithError("the old file could not be written");
        return;
    }
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    if (engine.Initialize(&driver) != 0)
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    const QString destination = dir.filePath("new.fcs");
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each conversion starts without a destination file. On the first pass there is nothing to
        // remove, and the call simply returns false.
        QFile::remove(destination);
        state.ResumeTiming();
        if (!engine.ConvertSolvanePlus10FCS(source, destination))
        {
            state.SkipWithError("the file was not converted");
            break;
        }
    }
    // Reached after a failed conversion too, because the loop is left with break and not with
    // return.
    engine.Shutdown();
}
BENCHMARK(BM_SolvanePlusConvert96Datasets)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
