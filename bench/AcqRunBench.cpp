// The live run's compensation: updateCompensatedEvents over 1,000,000 events of a repository of 14
// parameters (target 60 ms).
#include "LiveRepository.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqSession.h"

#include "base/ZarvoLibrary.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kEvents = 1000000;

void BM_AcqRunUpdateCompensatedEvents(benchmark::State& state)
{
    CTestInstrumentDriver driver(4, 40000, 16);
    CTestAssayEngine engine;
    if (!fillLiveRepository(engine, driver, kEvents, 90000.0f, 3))
    {
        state.SkipWithError("engine");
        return;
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
