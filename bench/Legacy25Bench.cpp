// The Zarvo25 forms, one thread: the 2004 detection on 10 s of four 12-bit channels at 20 kHz with 5,000
// pulses (target 20 ms), its baselines over 500,000 bytes (2 ms), 1,000,000 new events in each form's list
// from empty (2004 with its growth 300 ms, 2003 200 ms), the annexin assay's 3 regions and 13 gates over
// 200,000 events (20 ms), and a data set of 200,000 events x 10 parameters read into each form's list
// (2004 20 ms, 2003 150 ms) and its 8 MB of DATA converted for the FCS 2.0 export (10 ms).
#include "LegacyConversionBench.h"

#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/IZarvoEventListener.h"
#include "legacy/events/ZarvoLegacyEventsFCS.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
constexpr int kChannels = 4;
constexpr int kReadings = 200000; // 10 s at 20 kHz
// A pass over the recording is therefore 200,000 / 12,500 = 16 calls, each with 50,000 samples.
constexpr int kBuffer = 12500;    // readings in one of the pool's buffers

EZarvoLegacyForm FormOf(const benchmark::State& state)
{
    // The benchmark's argument picks the form. Any number other than 2003 gives the 2004 form, and
    // a benchmark using this must be registered with Arg.
    return state.range(0) == 2003 ? EZarvoLegacyForm::Zarvo25_2003 : EZarvoLegacyForm::Zarvo25;
}

// Baselines near 150 with noise of a few counts; 5,000 pulses of nine readings, a triangle per channel.
const std::vector<short>& Samples()
{
    // Built on the first call and kept. The fixed seed gives both forms the same samples, so their
    // times and event counts can be compared.
    static const std::vector<short> samples = []
    {
        std::mt19937 random(2504);
        std::uniform_int_distribution<int> noise(-3, 3);
        std::vector<short> s(size_t(kReadings) * kChannels);
        for (short& v : s)
            v = short(150 + noise(random));
        // One pulse every 40 readings, centred on 20, 60 and so on up to 199,980. With four
        // readings on either side the pulses neither overlap nor leave the array.
        const int spacing = kReadings / 5000;
        for (int pulse = 0; pulse < 5000; ++pulse)
            for (int k = -4; k <= 4; ++k)
            {
                const size_t reading = size_t(pulse * spacing + spacing / 2 + k);
                // The height falls by one step per reading from the centre: channel 3 gains 5 *
                // 260 = 1,300 at k = 0 and 260 at k = -4 or 4. With baseline and noise the highest
                // sample is 1,453, well inside 12 bits.
                for (int c = 0; c < kChannels; ++c)
                    s[reading * kChannels + size_t(c)] = short(s[reading * kChannels + size_t(c)] +
                                                               (5 - (k < 0 ? -k : k)) * (80 + 60 * c));
            }
        return s;
    }();
    return samples;
}

class CHeights : public IZarvoEventListener
{
public:
    // The detection reports each pulse through this call, and the values are stored in the event
    // it passes. The unnamed float is not used.
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width, float,
                            float time, CZarvoEvent* event) override
    {
        StoreLegacyEventValues(event, linear, logarithm, channels, width, time);
    }
};

std::unique_ptr<CZarvoEventRepository> NamedList(EZarvoLegacyForm form)
{
    // The factory hands back a raw pointer, which the unique_ptr takes over. The list is created
    // with its parameter count before the names are set by index.
    std::unique_ptr<CZarvoEventRepository> list(Zarvo25Classes(form).CreateEventRepository());
    list->Create(kLegacyParameterCount);
    for (int n = 0; n < kLegacyParameterCount; ++n)
        list->SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
    return list;
}

void BM_Legacy25DetectEvents(benchmark::State& state)
{
    const EZarvoLegacyForm form = FormOf(state);
    auto list = NamedList(form);
    CHeights heights;
    // Declared after the list and the listener, whose addresses it is given, so it is destroyed
    // before them.
    std::unique_ptr<CZarvoEventDetection> detection(Zarvo25Classes(form).CreateEventDetection());
    detection->Initialize(list.get(), kChannels, kChannels, 5000, 12, &heights);
    detection->SetMasterChannel(3);
    // In counts, 50 lies between the noise of at most 3 and the 260 that channel 3 gains at the
    // edge of a pulse.
    detection->SetMasterThreshold(50);
    // The baselines are set to the level the samples were made with, so no call of FindBaseline is
    // part of this measurement.
    for (int c = 0; c < kChannels; ++c)
        detection->SetBaselineValue(c, 150);
    const std::vector<short>& samples = Samples();
    for (auto _ : state)
    {
        // Without this the events of every pass would pile up, the list would grow, and the count
        // reported at the end would depend on the number of passes.
        list->ClearAllEvents();
        // Samples are interleaved, so reading n starts at index n * 4. Buffers go to the same
        // detector in order because pulses cross their borders: the one centred on reading 12,500
        // has four readings in the first buffer and its peak at the start of the second.
        for (int first = 0; first < kReadings; first += kBuffer)
            detection->DetectEvents(samples.data() + size_t(first) * kChannels, kBuffer);
    }
    state.counters["events"] = list->GetNumEvents();
}
BENCHMARK(BM_Legacy25DetectEvents)->Arg(2004)->Arg(2003)->Unit(benchmark::kMillisecond);

void BM_Legacy25FindBaseline500KB(benchmark::State& state)
{
    auto list = NamedList(EZarvoLegacyForm::Zarvo25);
    CHeights heights;
    std::unique_ptr<CZarvoEventDetection> detection(Zarvo25Classes(EZarvoLegacyForm::Zarvo25).CreateEventDetection());
    detection->Initialize(list.get(), kChannels, kChannels, 5000, 12, &heights);
    // 500,000 bytes are 250,000 samples of 2 bytes, or 62,500 readings of four channels.
    constexpr int kReadingsIn500KB = 500000 / 2 / kChannels;
    for (auto _ : state)
    {
        detection->FindBaseline(Samples().data(), kReadingsIn500KB);
        benchmark::DoNotOptimize(detection->GetBaselineValue(3));
    }
}
BENCHMARK(BM_Legacy25FindBaseline500KB)->Unit(benchmark::kMillisecond);

void BM_Legacy25CreateMillionEvents(benchmark::State& state)
{
    const EZarvoLegacyForm form = FormOf(state);
    for (auto _ : state)
    {
        // Making and freeing the list happen with the timer stopped. Each pass needs a new list,
        // as one that had already grown would leave the growth out of the time.
        state.PauseTiming();
        auto list = NamedList(form);
        state.ResumeTiming();
        for (int i = 0; i < 1000000; ++i)
        {
            CZarvoEvent* event = nullptr;
            list->CreateEventA(event);
            benchmark::DoNotOptimize(event);
        }
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
// The iteration count is fixed, since the untimed setup and release would otherwise be repeated as
// often as the library saw fit.
BENCHMARK(BM_Legacy25CreateMillionEvents)->Arg(2004)->Arg(2003)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Legacy25Gating3Regions13Gates(benchmark::State& state)
{
    auto list = NamedList(FormOf(state));
    std::mt19937 random(13);
    // The upper end is just below log10(4095) = 3.61, the logarithm of the highest 12-bit value.
    std::uniform_real_distribution<float> log(0.0f, 3.6f);
    for (int i = 0; i < 200000; ++i)
    {
        CZarvoEvent* event = nullptr;
        list->CreateEventA(event);
        // Only parameters 7 to 9 are filled; the regions below are all defined on logarithmic
        // parameters.
        for (int n = 7; n < 10; ++n)
            event->SetParamValue(n, log(random));
    }
    // Declared after the list it points to, so the list outlives it.
    CZarvoRegionGatingEngine engine;
    engine.SetEventRepository(list.get());
    auto* debris = new CZarvoRectRegion;
    debris->Create(&engine, "FSCLogMax", "PM1LogMax");
    debris->SetRect(0.5f, 0.5f, 3.4f, 3.0f);
    engine.AddRegion(debris);
    // Each tuple holds the two parameter names, the intercept on x and the rotation.
    for (const auto& [x, y, at, degrees] :
         {std::tuple{"PM1LogMax", "PM2LogMax", 1.6f, 10.0f}, std::tuple{"PM2LogMax", "PM1LogMax", 1.5f, -12.0f}})
    {
        auto* marker = new CZarvoDotPlotMarker;
        marker->Create(&engine, x, y);
        marker->SetXIntercept(at);
        marker->SetRotation(degrees);
        engine.AddRegion(marker);
    }
    // The four combinations of R1 and R2, then R1 and R2 on their own, each with and without R0,
    // plus R0 itself: 8 + 4 + 1 = 13. They name R0 to R2, so the three regions are added first.
    for (const char* definition :
         {"R0", "(NOT R1) AND R2", "R0 AND (NOT R1) AND R2", "R1 AND R2", "R0 AND R1 AND R2", "(NOT R1) AND (NOT R2)",
          "R0 AND (NOT R1) AND (NOT R2)", "R1 AND (NOT R2)", "R0 AND R1 AND (NOT R2)", "R1", "R0 AND R1", "R2",
          "R0 AND R2"})
    {
        auto* gate = new CZarvoGate;
        gate->Create(&engine);
        gate->SetDefinition(definition);
        engine.AddGate(gate);
    }
    for (auto _ : state)
    {
        // Both ends of the range are included, so 199999 is the last of 200,000 events. Regions
        // come first because the gates combine their results.
        engine.EvaluateRegionsForEvents(0, 199999);
        engine.EvaluateGatesForEvents(0, 199999);
    }
}
BENCHMARK(BM_Legacy25Gating3Regions13Gates)->Arg(2004)->Arg(2003)->Unit(benchmark::kMillisecond);

// A folder in memory where there is one, for the data sets the last two measure.
std::unique_ptr<QTemporaryDir> Folder()
{
    // Memory-backed storage keeps disk speed out of the figures. The caller must hold the returned
    // pointer while it uses the files, as the folder is deleted with it.
    const QString shm = QStringLiteral("/dev/shm");
    return std::make_unique<QTemporaryDir>(QDir(shm).exists() ? shm + QStringLiteral("/zarvo-bench25-XXXXXX")
                                                              : QDir::tempPath() + QStringLiteral("/zarvo-bench25-XXXXXX"));
}

// A file holding one data set of 200,000 events x 10 parameters (8,000,000 bytes of DATA), as the 2004
// form writes it.
bool WriteDataset(const QString& path)
{
    // The file is always written from the 2004 form's list, so both forms read the same bytes in
    // BM_Legacy25ReadEventsFCS.
    auto source = NamedList(EZarvoLegacyForm::Zarvo25);
    for (int e = 0; e < 200000; ++e)
    {
        CZarvoEvent* event = nullptr;
        source->CreateEventA(event);
        for (int p = 0; p < kLegacyParameterCount; ++p)
            event->SetParamValue(p, float(e % 4096) + float(p));
    }
    CZarvoFCSFile file;
    file.Open(path, 1);
    ZarvoLegacyDataset::Begin(file, 0, true, "d.fcs", "bench");
    // The data set is begun first, then the position goes back to its start before the events are
    // written.
    file.Seek(0, 0);
    return WriteEventsFCS(*source, file) == 0;
}

void BM_Legacy25ReadEventsFCS(benchmark::State& state)
{
    const EZarvoLegacyForm form = FormOf(state);
    const auto dir = Folder();
    const QString path = dir->filePath(QStringLiteral("d.fcs"));
    if (!WriteDataset(path))
        state.SkipWithError("no data set");
    auto list = NamedList(form);
    CZarvoFCSFile file;
    if (file.Open(path, 0) != 0 || file.ParseDataset(0) != 0)
        state.SkipWithError("cannot open the data set");
    for (auto _ : state)
    {
        // A read moves the file position on, so each pass goes back to the data set first. The
        // list is reused, and the check for 200,000 also catches events being added to those of
        // the pass before.
        file.SeekToDataset(0);
        if (ReadEventsFCS(*list, file) != 0 || list->GetNumEvents() != 200000)
            state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_Legacy25ReadEventsFCS)->Arg(2004)->Arg(2003)->Unit(benchmark::kMillisecond);

// The FCS 2.0 export's conversion of that data set's 8,000,000 bytes of float DATA to 16-bit integers.
void BM_Legacy25IntegerConversion8MB(benchmark::State& state)
{
    const auto dir = Folder();
    const QString path = dir->filePath(QStringLiteral("d.fcs"));
    QFile in(path);
    // The order of the two conditions matters: || runs WriteDataset first, and only then is there
    // a file to open.
    if (!WriteDataset(path) || !in.open(QIODevice::ReadOnly))
        state.SkipWithError("no data set");
    // The file is read once, before the measurement starts, and handed over whole, with its header
    // and TEXT as well as its DATA.
    MeasureIntegerConversion(state, in.readAll());
}
BENCHMARK(BM_Legacy25IntegerConversion8MB)->Unit(benchmark::kMillisecond);
} // namespace
