// The protein-expression engine: filling events of the 20-parameter layout by name (target: at most
// 100 ns an event), and converting a file of 96 four-parameter data sets of 10,000 events when it is
// opened (target: at most 3 s).
#include "CZarvoSallowmarAssayEngine.h"

#include "base/CZarvoHandleRegistry.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoFile.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

// C linkage carries no parameter types, so the linker will not notice when one of these three
// declarations stops matching its definition; change both together.
extern "C" ZarvoHandle ZarvoAssayEngine_OpenFCSSession(ZarvoHandle engine, const char* path, int16_t mode, bool append,
                                                       bool settings);
extern "C" int32_t ZarvoAssayEngine_CloseFCSSession(ZarvoHandle engine, ZarvoHandle session, const char* path);
extern "C" void ShutdownZarvoAssayEngine(ZarvoHandle engine);

namespace
{
void BM_SolvaneProSetEventParameters(benchmark::State& state)
{
    CTestInstrumentDriver driver(8, 40000, 16);
    CZarvoSallowmarAssayEngine engine;
    if (engine.Initialize(&driver) != 0)
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    // Index 7 is also the entry of linear that the timed loop rewrites for each event.
    engine.SetChannelForAreaWidthCalc(7);
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    // The output buffer below has a fixed stride of 20 floats an event, so the run is refused when
    // the repository reports another count.
    if (repository->GetNumParameters() != 20)
    {
        state.SkipWithError("not the 20-parameter layout");
        return;
    }
    float linear[8], logarithmic[8];
    for (int c = 0; c < 8; ++c)
    {
        // Gives channels 0 to 7 linear values of 1000 to 1259 and logarithmic ones of 3.0 to 3.7.
        linear[c] = 1000.0f + 37.0f * c;
        logarithmic[c] = 3.0f + 0.1f * c;
    }
    constexpr int kEvents = 4096;
    // Allocated once, ahead of the loop, so the timing holds no allocation: 4096 events of 20
    // floats are 81,920 floats.
    std::vector<float> values(static_cast<size_t>(kEvents) * 20);
    float time = 0.0f;
    for (auto _ : state)
    {
        for (int e = 0; e < kEvents; ++e)
        {
            // Cycles through 500 to 755 and starts again after 256 events: event 300 gets 500 + 44
            // = 544.
            linear[7] = 500.0f + static_cast<float>(e & 255);
            engine.SetEventParameters(linear, logarithmic, 8, 35.0f, 12000.0f + e, time += 0.001f,
                                      values.data() + static_cast<size_t>(e) * 20);
        }
        benchmark::DoNotOptimize(values.data());
    }
    // Counting events rather than iterations makes the reported rate one per event; 100 ns an
    // event is about 410 us an iteration.
    state.SetItemsProcessed(state.iterations() * kEvents);
    engine.Shutdown();
}
BENCHMARK(BM_SolvaneProSetEventParameters)->Unit(benchmark::kMicrosecond);

void BM_SolvaneProConvert96Datasets(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString original = dir.filePath("many.fcs");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZARVO_OLD_FILES_SCRIPT), QStringLiteral("many"), original, QStringLiteral("96"),
                  QStringLiteral("10000")});
    // waitForFinished() also returns false when Python could not be started, so that case ends
    // here as well as a timeout of 120 s or a failing script.
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
    {
        state.SkipWithError("the old files could not be written");
        return;
    }
    CZarvoLibraryContext::Instance().Reset();
    ZarvoExports::ResetHandles();
    if (!InitZarvo13())
    {
        state.SkipWithError("the core library did not start");
        return;
    }
    // The registry is handed a pointer to this local object, so the engine is shut down and the
    // handles are reset before the function returns.
    CTestInstrumentDriver instrument(4, 40000, 12);
    const ZarvoHandle driver = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&instrument),
                                                                    CZarvoHandleRegistry::Kind::Driver);
    int status = -1;
    const ZarvoHandle engine =
        ZarvoExports::AdoptEngine(std::make_unique<CZarvoSallowmarAssayEngine>(), driver, &status);
    const QString path = dir.filePath("open.fcs");
    const QByteArray name = QFile::encodeName(path);
    for (auto _ : state)
    {
        state.PauseTiming();
        // QFile::copy() refuses to overwrite, so the copy of the last iteration has to go first;
        // each iteration then opens an unconverted file.
        QFile::remove(path);
        QFile::copy(original, path);
        state.ResumeTiming();
        const ZarvoHandle session = ZarvoAssayEngine_OpenFCSSession(engine, name.constData(), ZarvoUpdate, false, false);
        if (session <= 0 || ZarvoAssayEngine_CloseFCSSession(engine, session, name.constData()) != 0)
        {
            state.SkipWithError("the file was not converted");
            break;
        }
    }
    // The engine is reached through its handle, so it is shut down before the handles are reset.
    ShutdownZarvoAssayEngine(engine);
    ZarvoExports::ResetHandles();
}
BENCHMARK(BM_SolvaneProConvert96Datasets)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
