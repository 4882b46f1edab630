// Playback on the simulated instrument: a generated 14-channel 40 kHz recording played block by block
// through the buffer pool, event detection, a gate and the raw-data recording, as the playback timer
// would at any time scale. The counter "x_real_time" is the seconds of recording played per wall second
// (target: at least 10).
#include "acq/CAcqBuffMgr.h"
#include "detect/CZarvoChannelEngine.h"
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/ZarvoRawFormat.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
void BM_DetachedPlaybackDetectGateRecord(benchmark::State& state)
{
    // The benchmark library may call this function several times while it settles the iteration
    // count, so everything set up here has to be undone at the end. The folder is declared first
    // and is therefore removed last.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/zarvo-playback-XXXXXX"));
    const QByteArray oldRoot = qgetenv("ZARVO_ROOT");
    // Set before InitZarvo13 so that the library starts with the temporary folder as its root; the
    // previous value is put back at the end.
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    QDir(root.path()).mkpath(QStringLiteral("Samples"));
    const QString recording = root.path() + QStringLiteral("/Samples/cells.RAW");
    ZarvoRawGenerator::Options options;
    options.pulses = 4000;
    options.eventRate = 500.0;
    QString error;
    if (!ZarvoRawGenerator::WriteFiles(options, recording, QString(), nullptr, &error))
    {
        state.SkipWithError(qPrintable(error));
        return;
    }

    CZarvoLibraryContext::Instance().Reset();
    if (!InitZarvo13())
    {
        state.SkipWithError("library in use");
        return;
    }
    EnableRAWDataFileGeneration(true);
    {
        // The inner scope destroys the protocol, the engine and then the instrument, in that
        // order, before TerminateZarvo13 runs.
        CZarvoInstrumentDriverDetached instrument;
        CZarvoRunDriverDetached* run = instrument.GetDetachedRunDriver();
        run->SetPlaybackPath(recording);
        instrument.Connect();
        instrument.Initialize();
        run->SetRawDataRate(40000);
        const QStringList names = ZarvoRawFormat::ChannelNames(9);
        CZarvoChannelEngine engine(names);
        engine.Initialize(&instrument);
        emit run->SignalSetLinearScale(10000);
        CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
        detection->SetMasterChannel(13);
        detection->SetUpsamplingCutoffFrequency(1);
        detection->SetMasterThreshold(100);
        CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
        auto* rect = new CZarvoRectRegion();
        rect->SetName(QStringLiteral("Cells"));
        rect->SetEngineAndParameters(gating, CZarvoChannelEngine::HeightName(names[13]),
                                     CZarvoChannelEngine::HeightName(names[12]));
        rect->SetRect(50, 50, 5000, 5000);
        // A result of 0 means the engine has taken the region; a refused one still belongs to this
        // function and is deleted here.
        if (gating->AddRegion(rect) != 0)
            delete rect;
        CZarvoGate* gate = nullptr;
        // The gate is switched on only when both creating it and finding it by name return 0.
        if (gating->CreateGate(QStringLiteral("Cells Gate"), QStringLiteral("R0")) == 0 &&
            gating->FindGate(QStringLiteral("Cells Gate"), gate) == 0)
            gate->SetState(true);
        CZarvoProtocol sampling(QStringLiteral("Sampling Protocol"));
        engine.GetProtocolEngine()->StartProtocol(&sampling, 0);
        // The raw recording goes into the temporary folder and disappears with it.
        CZarvoPersistenceEngine::SetRAWDataBaseName(root.path() + QStringLiteral("/bench.fcs"));

        // A block is 8 bytes plus 28 for each sample of 14 two-byte channels. The added block
        // makes up for the integer division, so an iteration plays at least one second: with 1000
        // samples to a block it would be 41 blocks, or 1.025 s.
        const int blocksPerSecond = 40000 / ((CZarvoRunDriverDetached::kBlockBytes - 8) / 28) + 1;
        double playedSeconds = 0;
        long events = 0;
        for (auto _ : state)
        {
            // Emptied for each iteration, since the event count is added to the total after each
            // one; leftovers would be counted twice.
            engine.GetActiveEventRepository()->ClearAllEvents();
            run->EnableEventDetection(detection);
            // The timer's handler is called directly with the driver's own timer id, so blocks
            // follow each other without waiting for timer intervals.
            for (int block = 0; block < blocksPerSecond; ++block)
                run->AcquireDataTimerProc(run->GetDataTimerId());
            run->DisableEventDetection();
            events += engine.GetActiveEventRepository()->GetNumEvents();
            // Adds the length really played, 1.025 s in the example above, not a round second.
            playedSeconds += blocksPerSecond * ((CZarvoRunDriverDetached::kBlockBytes - 8) / 28) / 40000.0;
        }
        // kIsRate divides by the measured time: 20 s played in 2 s is reported as 10.
        state.counters["x_real_time"] = benchmark::Counter(playedSeconds, benchmark::Counter::kIsRate);
        state.counters["events_per_s_of_data"] = playedSeconds > 0 ? events / playedSeconds : 0;
        engine.GetProtocolEngine()->AbortProtocol(&sampling);
        // Shut down after the protocol is aborted and while the instrument it was initialised with
        // still exists.
        engine.Shutdown();
    }
    EnableRAWDataFileGeneration(false);
    TerminateZarvo13();
    CZarvoLibraryContext::Instance().Reset();
    // qgetenv gives an empty value for an unset variable, so empty is restored as unset.
    if (oldRoot.isEmpty())
        qunsetenv("ZARVO_ROOT");
    else
        qputenv("ZARVO_ROOT", oldRoot);
}
BENCHMARK(BM_DetachedPlaybackDetectGateRecord)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace
