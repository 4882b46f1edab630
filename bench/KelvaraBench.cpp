// The quantitation engine: the MFI of one well over 1,000,000 events with plot 1 gated by a rectangle, its
// region and gate evaluated again (target: at most 50 ms), and every well's MFI again over a session of 96
// data sets of 10,000 events (target: at most 1 s).
#include "CZarvoKelvaraAssayEngine.h"

#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/older/ZarvoOlderForm.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
// Configuration 6 (11 parameters); events of random heights, plot 1 gated by FSC/GRN rectangle.
bool Prepare(CZarvoKelvaraAssayEngine& engine, CTestInstrumentDriver& driver, int events)
{
    SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
    if (engine.Initialize(&driver) != 0)
        return false;
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    if (repository->SetPoolSize(events) > 1 || engine.PrepareEventDetection() != 0)
        return false;
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    gating->SetEventRepository(repository);
    auto* rect = new CZarvoRectRegion();
    rect->SetName(QStringLiteral("R1"));
    rect->SetEngineAndParameters(gating, QStringLiteral("FSC-HLin"), QStringLiteral("GRN-HLin"));
    rect->SetRect(1000, 1000, 6000, 6000);
    if (gating->AddRegion(rect) != 0)
    {
        delete rect;
        return false;
    }
    CZarvoGate* gate = nullptr;
    if (gating->CreateGate(QStringLiteral("G1"), QStringLiteral("R0")) != 0 ||
        gating->FindGate(QStringLiteral("G1"), gate) != 0 || gating->ApplyGateToPlot(1, QStringLiteral("G1")) != 0)
        return false;
    gate->SetState(true);
    return true;
}

void Fill(CZarvoEventRepository* repository, int events, unsigned seed)
{
    repository->ClearAllEvents();
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(1.0f, 8000.0f);
    const int parameters = repository->GetNumParameters();
    for (int e = 0; e < events; ++e)
    {
        float* row = nullptr;
        if (repository->CreateEventA(row) != 0)
            break;
        for (int p = 0; p < parameters; ++p)
            row[p] = value(random);
    }
}

void BM_KelvaraComputeCurrentMFI(benchmark::State& state)
{
    constexpr int kEvents = 1000000;
    CTestInstrumentDriver driver(6, 40000, 16);
    CZarvoKelvaraAssayEngine engine;
    if (!Prepare(engine, driver, kEvents))
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    Fill(engine.GetActiveEventRepository(), kEvents, 7);
    float mfi = 0.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(mfi = engine.ComputeCurrentMFI());
    state.counters["events"] = engine.GetActiveEventRepository()->GetNumEvents();
    state.counters["mfi"] = mfi;
    engine.Shutdown();
}
BENCHMARK(BM_KelvaraComputeCurrentMFI)->Unit(benchmark::kMillisecond);

void BM_KelvaraUpdateMFI(benchmark::State& state)
{
    constexpr int kEvents = 10000;
    constexpr int kWells = 96;
    QTemporaryDir root;
    CTestInstrumentDriver driver(6, 40000, 16);
    CZarvoKelvaraAssayEngine engine;
    if (!Prepare(engine, driver, kEvents))
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    const QByteArray path = QFile::encodeName(root.filePath(QStringLiteral("plate.fcs")));
    if (files->OpenFCSSession(path.constData(), ZarvoCreate, session, false, false) != 0 || !session)
    {
        state.SkipWithError("no session");
        return;
    }
    for (int well = 0; well < kWells; ++well)
    {
        Fill(engine.GetActiveEventRepository(), kEvents, 100 + well);
        if (files->AppendFCSDataset(session, true) != 0)
        {
            state.SkipWithError("the data set was not appended");
            return;
        }
        engine.SetWellInfo(well, well < 12 ? 0 : 1, 10.0f, 1.0f, well);
        engine.PlateMap().Well(well)->dataset = well;
    }
    int status = 0;
    for (auto _ : state)
    {
        // Reading a data set takes its sample number: the plate's last sample is the newest again.
        engine.SetSampleCounter(kWells);
        benchmark::DoNotOptimize(status = engine.UpdateMFI());
    }
    state.counters["status"] = status;
    state.counters["mfi_well_95"] = engine.PlateMap().Well(95)->mfi;
    files->CloseFCSSession(session, nullptr);
    engine.Shutdown();
}
BENCHMARK(BM_KelvaraUpdateMFI)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
