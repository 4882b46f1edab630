// Event detection on a generated 14-channel recording: seconds of recording processed per second
// ("realtime" counter beside "bound", the target of at least 300 on one core; the floor is 1, the
// recording's own time). The whole process on a long recording is timed with zarvo_detect (docs/testing.md).
#include "detect/CZarvoChannelEngine.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/ZarvoRawFormat.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
// The argument is the sampling rate. The recording is generated and read whole into memory before
// the loop, so neither generation nor disk access is timed.
void DetectRecording(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    ZarvoRawGenerator::Options options;
    options.channels = 14;
    options.rate = rate;
    options.pulses = 3000;
    const QString path = dir.filePath(QStringLiteral("bench.RAW"));
    QString error;
    if (!ZarvoRawGenerator::WriteFiles(options, path, QString(), nullptr, &error))
    {
        state.SkipWithError(qPrintable(error));
        return;
    }
    ZarvoRawFormat::CRawReader reader;
    std::vector<qint16> samples;
    if (!reader.Open(path) || reader.ReadFrames(samples, reader.FrameCount()) <= 0)
    {
        state.SkipWithError("cannot read the generated recording");
        return;
    }
    const long frames = static_cast<long>(reader.FrameCount());
    constexpr long kBlock = 1170; // one plate-instrument read of 14 channels

    CZarvoRecordingInstrumentDriver driver(14, rate, 16);
    // Declared before the engine, like the driver, so both outlive the engine that is given their
    // addresses.
    CZarvoProtocol sampling(QStringLiteral("Sampling Protocol"));
    CZarvoChannelEngine engine(ZarvoRawFormat::ChannelNames(9));
    engine.Initialize(&driver);
    // The announced scale depends on the rate: 100000 at 60000, 10000 at 40000.
    driver.Run().AnnounceLinearScale(rate == 60000 ? 100000 : 10000);
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    // Channels count from zero, so 13 is the last of the 14.
    detection->SetMasterChannel(13);
    detection->SetMasterThreshold(100);
    engine.GetProtocolEngine()->StartProtocol(&sampling, 0);

    long events = 0;
    for (auto _ : state)
    {
        // Emptying the repository on each pass stops events piling up across iterations, so the
        // final count is that of one pass.
        repository->ClearAllEvents();
        // Frames are interleaved, hence the offset of at * 14 samples. The last block may be
        // short: 2,400,000 frames make 2,051 full blocks and one of 330.
        for (long at = 0; at < frames; at += kBlock)
            detection->DetectEvents(samples.data() + at * 14, std::min(kBlock, frames - at));
        events = repository->GetNumEvents();
    }
    state.counters["events"] = static_cast<double>(events);
    // Recorded seconds times iterations, divided by elapsed time through kIsRate. For example,
    // 2,400,000 frames at 40000 last 60 s; three passes in 0.5 s give 360. UseRealTime makes the
    // divisor wall-clock time.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(frames) / rate * state.iterations(),
                                                    benchmark::Counter::kIsRate);
    state.counters["bound"] = 300;
    engine.Shutdown();
}
} // namespace

BENCHMARK(DetectRecording)->Arg(60000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();
