// The live run's compensation: updateCompensatedEvents over 1,000,000 events of a repository of 14
// parameters (target 60 ms).
#include "acq/TAcqManager.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqSession.h"

#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int kParameters = 14; // thirteen detectors and the time
constexpr int kEvents = 1000000;

void BM_AcqRunUpdateCompensatedEvents(benchmark::State& state)
{
    CTestInstrumentDriver driver(4, 40000, 16);
    CTestAssayEngine engine;
    engine.prepareDetection = [](CTestAssayEngine& e) {
        CZarvoEventRepository* r = e.GetActiveEventRepository();
        if (r->SetPoolSize(kEvents) > 1 || r->Create(kParameters, false) != 0)
            return 1;
        for (int p = 0; p < kParameters - 1; ++p)
            r->SetParameterName(p, QStringLiteral("D%1-HLin").arg(p), QStringLiteral("D%1").arg(p), false, false);
        r->SetParameterName(kParameters - 1, "Time", "TIME", false, false);
        return 0;
    };
    if (engine.Initialize(&driver) != 0)
    {
        state.SkipWithError("engine");
        return;
    }
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(1.0f, 90000.0f);
    for (int e = 0; e < kEvents; ++e)
    {
        float* row = nullptr;
        if (repository->CreateEventA(row) != 0)
            break;
        for (int p = 0; p < kParameters - 1; ++p)
            row[p] = value(random);
        row[kParameters - 1] = float(e);
    }
    {
        TAcqManager manager;
        manager.setEngine(&engine);
        TAcqSession session(&manager);
        TAcqRunItem* run = session.acqRunItem();
        run->updateParameters(&session);
        if (run->eventCount() != kEvents)
            state.SkipWithError("events");
        for (auto _ : state)
        {
            run->updateCompensatedEvents(true);
            benchmark::DoNotOptimize(run->parameter(0).data);
        }
    }
    engine.Shutdown();
    CZarvoLibraryContext::Instance().Reset();
}
BENCHMARK(BM_AcqRunUpdateCompensatedEvents)->Unit(benchmark::kMillisecond);
} // namespace
