// The legacy plate run driver's data path against the simulated plate in its legacy form: one 32,768-byte
// transfer per 100 ms tick (163,840 samples a second), completion, shift, pool hand-over and the detection
// consumer giving each block back, as the engine's acquisition tick does. The simulator's own work (making
// each block) is inside the figure. "core_percent" is the processor time per instrument second, in percent
// of one core; the ten-minute run counts the stops for want of a free buffer ("exhausted", 0 expected).
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/tivan96/CZarvoRunDriverTivan96.h"

#include "acq/CAcqBuffMgr.h"
#include "platform/ZarvoClock.h"
#include "platform/usb/ZarvoUsbWait.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimRawStream.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

namespace
{
using namespace ZarvoLegacy;

struct PlateRig
{
    CZarvoManualClock clock;
    CZarvoSimRawStream stream;
    std::unique_ptr<CZarvoSimPlateDevice> device;
    CZarvoRunDriverTivan96* run = nullptr;
    int errors = 0;
    long long samples = 0;

    PlateRig()
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&clock);
        ZarvoUsbWait::SetIdleFunction([this](qint64 ms) { clock.Advance(ms > 0 ? ms : 1); });
        CZarvoTimerService::InstrumentMs();
        InitProcessBuffer();
        ZarvoSimPlateConfig config = EarlyPlateConfig();
        config.legacyFirmware = true;
        device = std::make_unique<CZarvoSimPlateDevice>(config);
        device->AddExtension(&stream);
        device->Plug();
        run = new CZarvoRunDriverTivan96;
        run->Connect();
        run->Initialize();
        run->SetEngineHooks({[] {},
                             [this]
                             {
                                 CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
                                 while (CAcqBuffer* block = pool->GetNextFilledBuffer(0))
                                 {
                                     samples += block->GetCount();
                                     pool->ReleaseBuffer(block, 0);
                                 }
                             },
                             [this](const std::string&) { ++errors; }});
        run->EnableEventDetection(nullptr);
    }
    ~PlateRig()
    {
        run->Abort();
        run->Disconnect();
        delete run;
        device->RemoveExtension(&stream);
        device.reset();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoUsbWait::SetIdleFunction(nullptr);
        ZarvoClock::SetSource(nullptr);
    }
    void Tick()
    {
        clock.Advance(CZarvoRunDriverTivan96::kDataPeriodMs);
        device->Service();
        CZarvoTimerService::ForThisThread().Service();
    }
};

void BM_LegacyPlateDataTick(benchmark::State& state)
{
    PlateRig rig;
    const std::clock_t start = std::clock();
    long long ticks = 0;
    for (auto _ : state)
    {
        rig.Tick();
        ++ticks;
    }
    const double cpuSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["core_percent"] = 100.0 * cpuSeconds / (ticks * CZarvoRunDriverTivan96::kDataPeriodMs / 1000.0);
    state.counters["samples_per_s"] = double(rig.samples) / (ticks * CZarvoRunDriverTivan96::kDataPeriodMs / 1000.0);
    state.counters["exhausted"] = rig.errors;
}
BENCHMARK(BM_LegacyPlateDataTick)->Unit(benchmark::kMicrosecond);

// Ten instrument minutes at once: no stop, every sample through.
void BM_LegacyPlateTenMinutes(benchmark::State& state)
{
    for (auto _ : state)
    {
        PlateRig rig;
        const std::clock_t start = std::clock();
        constexpr int kTicks = 10 * 60 * 1000 / CZarvoRunDriverTivan96::kDataPeriodMs;
        for (int i = 0; i < kTicks; ++i)
            rig.Tick();
        const double cpuSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        state.counters["core_percent"] = 100.0 * cpuSeconds / 600.0;
        state.counters["samples_per_s"] = double(rig.samples) / 600.0;
        state.counters["exhausted"] = rig.errors;
    }
}
BENCHMARK(BM_LegacyPlateTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
