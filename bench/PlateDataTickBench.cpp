// One 10 ms data tick of the plate run driver against the simulated instrument (14 channels, 40,000
// samples per second): completion, block queued, data request, new bulk read, and the raw-data consumer
// taking what was queued. The simulator's own work (making each 32,768-byte block) is inside the figure.
#include "acq/CAcqBuffMgr.h"
#include "drivers/plate/CZarvoRunDriverTivan96.h"
#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "platform/usb/ZarvoUsbWait.h"
#include "sim/fixtures/CZarvoRampSampleSource.h"
#include "sim/plate/CZarvoSimPlateDevice.h"
#include "sim/plate/CZarvoSimRawStream.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void BM_PlateDataTick(benchmark::State& state)
{
    CZarvoManualClock clock;
    ZarvoClock::SetSource(&clock);
    ZarvoUsbWait::SetIdleFunction([&clock](qint64 ms) { clock.Advance(ms > 0 ? ms : 1); });
    CZarvoLibraryContext& library = CZarvoLibraryContext::Instance();
    const bool ownPool = library.GetBufferPool() == nullptr && library.Start();
    {
        CZarvoSimPlateDevice device;
        CZarvoRampSampleSource ramp;
        CZarvoSimRawStream stream(&ramp);
        device.AddExtension(&stream);
        device.Plug();
        CZarvoRunDriverTivan96 run;
        run.Connect();
        run.Initialize();
        run.EnableRawDataCollection();
        std::vector<short> samples(200000);
        long bytes = 0;
        for (auto _ : state)
        {
            clock.Advance(CZarvoRunDriverTivan96::kDataTimerMs);
            run.ReadDataStep();
            run.GetRawData(samples.data(), static_cast<long>(samples.size() * sizeof(short)), bytes);
            benchmark::DoNotOptimize(bytes);
        }
        state.counters["blocks"] = static_cast<double>(stream.BlocksQueued());
        run.DisableRawDataCollection();
        run.Disconnect();
        device.RemoveExtension(&stream);
    }
    if (ownPool)
        library.Terminate();
    ZarvoUsbWait::SetIdleFunction(nullptr);
    ZarvoClock::SetSource(nullptr);
}
BENCHMARK(BM_PlateDataTick)->Unit(benchmark::kMicrosecond);
} // namespace
