// The stall probe: the demo story told through the real main window (offscreen) under the event-loop
// watchdog, reporting the longest event-loop turn of each analysis step, in milliseconds, as counters.
// A program of its own: the story needs the main program's application object and the core library to
// itself. Run: build/bench/quorla_bench_stall
#include "TDemoStory.h"

#include "support/TEventLoopWatchdog.h"

#include "base/ZarvoLibrary.h"
#include "kit/TFontSubstitutes.h"
#include "kit/TZarvoApplication.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
// The steps from this one on are the analysis the user does on the acquired session.
const QString kFirstAnalysisStep = QStringLiteral("\"Analyse\"");

void BM_DemoStoryAnalysisLongestTurn(benchmark::State& state)
{
    for (auto _ : state)
    {
        QTemporaryDir root;
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        TDemoOptions options;
        options.root = root.path();
        std::unique_ptr<TEventLoopWatchdog> watchdog;
        options.onStep = [&watchdog](const QString& step)
        {
            if (!watchdog && step == kFirstAnalysisStep)
                watchdog = std::make_unique<TEventLoopWatchdog>();
            if (watchdog)
                watchdog->setStep(step);
        };
        int result = 1;
        {
            TDemoStory story(options);
            result = story.run();
        }
        if (!watchdog || result != 0)
        {
            state.SkipWithError("the demo story did not finish");
            return;
        }
        watchdog->stop();
        int index = 0;
        for (const TEventLoopWatchdog::TStepTurns& step : watchdog->steps())
        {
            if (step.step.isEmpty())
                continue;
            const QString name = QStringLiteral("%1 %2").arg(++index, 2, 10, QLatin1Char('0')).arg(step.step.left(48));
            state.counters[name.toStdString()] = double(step.longestNs) / 1e6;
            std::printf("longest turn %8.2f ms (%d turns): %s\n", double(step.longestNs) / 1e6, step.turns,
                        qPrintable(step.step));
        }
        const TEventLoopWatchdog::TStepTurns worst = watchdog->longest();
        state.counters["longest_ms"] = double(worst.longestNs) / 1e6;
        state.SetLabel(worst.step.left(60).toStdString());
        std::fflush(stdout);
    }
}
BENCHMARK(BM_DemoStoryAnalysisLongestTurn)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("ZARVO_IPC_NAMESPACE"))
        qputenv("ZARVO_IPC_NAMESPACE", "zs" + QByteArray::number(QCoreApplication::applicationPid()) + "_");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TZarvoApplication app(QStringLiteral("ZarvoFennoxarApplicationStall"), argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("3.1"));
    QApplication::setApplicationName(QStringLiteral("ZarvoPlenwick"));
    QApplication::setOrganizationName(QStringLiteral("Zarvo"));
    QApplication::setOrganizationDomain(QStringLiteral("zarvo-cytometry.com"));
    installFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!InitZarvo13())
    {
        std::fprintf(stderr, "quorla_bench_stall: the core library is in use by another program\n");
        return 1;
    }
    SetQtAppPtr(&app);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TerminateZarvo13();
    return 0;
}
