// The stall probe: the demo story told through the real main window (offscreen) under the event-loop
// watchdog, reporting the longest event-loop turn of each analysis step, in milliseconds, as counters. The
// argument is the events of each run the analysis works on: the acquired events repeated up to that many as
// the analysis begins, so that a short acquisition stands for a large one.
// A program of its own: the story needs the main program's application object and the core library to
// itself. Run: build/bench/quorla_bench_stall
#include "TDemoStory.h"

#include "support/TEventLoopWatchdog.h"

#include "base/ZarvoLibrary.h"
#include "kit/TFontSubstitutes.h"
#include "kit/TZarvoApplication.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "plots/TAssayManager.h"
#include "shell/TMainWindow.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace
{
// The steps from this one on are the analysis the user does on the acquired session.
const QString kFirstAnalysisStep = QStringLiteral("\"Analyse\"");

// A run's events repeated until it holds count events, as if it had been acquired that long.
struct TRepeatedRun : TRunItem
{
    static void repeat(TRunItem* run, int count)
    {
        QByteArray TRunItem::*raw = &TRepeatedRun::mRawEvents;
        QByteArray TRunItem::*shown = &TRepeatedRun::mEvents;
        int32_t TRunItem::*events = &TRepeatedRun::mEventCount;
        const int have = run->*events;
        if (have <= 0 || have >= count)
            return;
        const bool shared = (run->*shown).isSharedWith(run->*raw);
        auto tile = [have, count](const QByteArray& from, qsizetype eventBytes)
        {
            QByteArray to(qsizetype(count) * eventBytes, Qt::Uninitialized);
            const qsizetype block = qsizetype(have) * eventBytes;
            for (qsizetype at = 0; at < to.size(); at += block)
                std::memcpy(to.data() + at, from.constData(), size_t(std::min(block, to.size() - at)));
            return to;
        };
        // A run whose raw values live in its shown events has no raw copy to repeat, only the columns kept
        // beside them.
        QByteArray TRunItem::*columns = &TRepeatedRun::mRawColumns;
        if (!(run->*raw).isEmpty())
            run->*raw = tile(run->*raw, run->rawEventSize());
        if (!(run->*columns).isEmpty())
            run->*columns = tile(run->*columns, (run->*columns).size() / have);
        run->*shown = shared ? run->*raw : tile(run->*shown, run->eventSize());
        run->*events = count;
    }
};

// Every run of every analysed group at count events, their regions to be evaluated again.
void repeatEvents(int count)
{
    for (QWidget* top : QApplication::topLevelWidgets())
    {
        auto* window = qobject_cast<TMainWindow*>(top);
        if (!window || !window->assayManager())
            continue;
        for (TAnalysedGroup* group : window->assayManager()->groupModel()->analysedGroups())
        {
            for (TAnalysedGroupItem* item : group->analysedItems())
            {
                if (item->runItem())
                    TRepeatedRun::repeat(item->runItem(), count);
                item->ensureEventWords();
            }
            group->slotRegionChanged();
        }
    }
}

void BM_DemoStoryAnalysisLongestTurn(benchmark::State& state)
{
    for (auto _ : state)
    {
        QTemporaryDir root;
        qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
        TDemoOptions options;
        options.root = root.path();
        options.pictures = false;
        std::unique_ptr<TEventLoopWatchdog> watchdog;
        const int events = int(state.range(0));
        options.onStep = [&watchdog, events](const QString& step)
        {
            if (!watchdog && step == kFirstAnalysisStep)
            {
                repeatEvents(events);
                watchdog = std::make_unique<TEventLoopWatchdog>();
            }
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
BENCHMARK(BM_DemoStoryAnalysisLongestTurn)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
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
