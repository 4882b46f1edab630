// The blue generation's speed targets: detection of one second of five-channel 20 kHz data with 500 pulses
// (at most 1 ms, 5 ms up-sampled), appending and reading back a data set of 1,000,000 events with 10
// parameters (at most 0.3 s each) and closing a 256 MB session (at most 1.5 s).
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/CZarvoBlueFcsSession.h"
#include "generations/blue/CZarvoEventDetectionBlue.h"
#include "platform/ZarvoSystem.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kChannels = 5;
constexpr int kRate = 20000;
constexpr long kBlock = 2000;

std::vector<short> MakeSecond()
{
    std::mt19937 random(45);
    std::normal_distribution<double> noise(0.0, 4.0);
    std::vector<double> v(static_cast<size_t>(kRate) * kChannels, 1600.0);
    for (double& x : v)
        x += noise(random);
    for (int pulse = 0; pulse < 500; ++pulse)
    {
        const double centre = 20.0 + pulse * (kRate / 500.0);
        for (long i = static_cast<long>(centre - 8); i <= static_cast<long>(centre + 8); ++i)
        {
            const double g = std::exp(-0.5 * (i - centre) * (i - centre) / (1.5 * 1.5));
            for (int c = 0; c < kChannels; ++c)
                v[static_cast<size_t>(i) * kChannels + c] += (3000.0 + 1000.0 * c) * g;
        }
    }
    std::vector<short> out(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<short>(std::lround(std::clamp(v[i], -32768.0, 32767.0)));
    return out;
}

void DetectBlueOneSecond(benchmark::State& state)
{
    std::vector<short> samples = MakeSecond();
    CTestInstrumentDriver driver(kChannels, kRate, 16);
    CTestAssayEngine engine;
    engine.prepareDetection = [](CTestAssayEngine& e) {
        CZarvoEventRepository* r = e.GetActiveEventRepository();
        if (r->Create(6, false) != 0)
            return 1;
        for (int i = 0; i < 6; ++i)
            r->SetParameterName(i, QString("P%1").arg(i), i == 5 ? "TIME" : QString("C%1").arg(i), false, false);
        return 0;
    };
    if (engine.Initialize(&driver) != 0)
    {
        state.SkipWithError("the engine does not start");
        return;
    }
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    detection->SetMasterChannel(4);
    detection->SetMasterThreshold(200);
    detection->EnableUpsampling(state.range(0) != 0);
    for (int c = 0; c < kChannels; ++c)
        detection->SetBaselineValue(c, 200); // 1600 raw counts in units of eight
    long events = 0;
    for (auto _ : state)
    {
        repository->ClearAllEvents();
        for (long at = 0; at < kRate; at += kBlock)
            detection->DetectEvents(samples.data() + at * kChannels, std::min(kBlock, kRate - at));
        events = repository->GetNumEvents();
    }
    state.counters["events"] = static_cast<double>(events);
    engine.Shutdown();
}

std::unique_ptr<CZarvoEventRepository2011> Million(int events = 1000000)
{
    auto r = std::make_unique<CZarvoEventRepository2011>(false);
    r->SetPoolSize(events);
    r->Create(10, false);
    for (int i = 0; i < 10; ++i)
        r->SetParameterName(i, QString("P%1").arg(i), i == 9 ? "TIME" : QString("C%1").arg(i), true, false, false);
    for (int e = 0; e < events; ++e)
    {
        float* row = nullptr;
        r->CreateEventA(row);
        for (int i = 0; i < 10; ++i)
            row[i] = static_cast<float>(e % 1000 + i);
    }
    return r;
}

void BlueAppendMillion(benchmark::State& state)
{
    auto r = Million();
    QTemporaryDir dir;
    for (auto _ : state)
    {
        state.PauseTiming();
        QFile::remove(dir.filePath("a.fcs"));
        CZarvoBlueFcsSession session;
        session.Open(dir.filePath("a.fcs"), 0);
        state.ResumeTiming();
        // Timing calls after a skip abort the whole run.
        if (session.AppendDataset({}, *r, true) != 0)
        {
            state.SkipWithError("append failed");
            session.Close({}, {}, false);
            break;
        }
        state.PauseTiming();
        session.Close({}, {}, false);
        state.ResumeTiming();
    }
}

void BlueReadMillion(benchmark::State& state)
{
    auto r = Million();
    QTemporaryDir dir;
    CZarvoBlueFcsSession session;
    session.Open(dir.filePath("r.fcs"), 0);
    session.AppendDataset({}, *r, true);
    CZarvoEventRepository2011 back(false);
    back.SetPoolSize(1000000);
    back.Create(10, false);
    for (auto _ : state)
    {
        if (session.ReadDataset(0, back, true) != 0 || back.GetNumEvents() != 1000000)
            state.SkipWithError("read failed");
    }
}

// Four data sets of 1,600,000 events x 10 parameters: 256 MB, closed with its log.
void BlueClose256MB(benchmark::State& state)
{
    auto r = Million(1600000);
    QTemporaryDir dir;
    const QString path = dir.filePath("c.fcs");
    // The close measures its writes, not this machine's free space.
    ZarvoSystem::Services services;
    services.freeBytes = [](const QString&) { return qint64(1) << 40; };
    ZarvoSystem::SetServices(services);
    for (auto _ : state)
    {
        state.PauseTiming();
        QFile::remove(path);
        CZarvoBlueFcsSession session;
        session.Open(path, 3);
        for (int i = 0; i < 4; ++i)
            session.AppendDataset({}, *r, true);
        state.ResumeTiming();
        if (session.CloseChecked({}, QByteArray(20000, 'L')) != 0)
            state.SkipWithError("close failed");
    }
    ZarvoSystem::ResetServices();
}
} // namespace

// Argument: up-sampling off (0) or on (1).
BENCHMARK(DetectBlueOneSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlueAppendMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BlueReadMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BlueClose256MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
