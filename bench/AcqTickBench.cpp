// The Acquire mode's refresh tick on the simulated plate instrument: 50,000 new events of the live run
// compensated, given the region bits of four rectangles and counted through a count gate, without plot repaint
// (target 15 ms); and a second of acquisition at 250,000 events/s with four dot plots of the live run redrawn
// by the workspace, reporting the longest stall of the event loop (target under 50 ms).
#include "acq/TAcqManager.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqSession.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"

#include "CPlenwickAssayEngine.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"
#include "sim/plate/ZarvoSimPlateEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kTickEvents = 50000;

// The mode on the simulated plate instrument with the run controls' tab current, and a method of four
// rectangles on the live run's first two parameters whose first gate is the count gate.
struct TAcqBenchMode
{
    TAcqBenchMode()
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoSimPlateEnvironment::Plug("plate");
        window = std::make_unique<QMainWindow>();
        workspace = new TAssayManager(window.get());
        manager = new TAcqManager(window.get(), QStringList{QStringLiteral("quorla")});
        manager->setAssayManager(workspace);
        tabs = new QTabWidget(window.get());
        tabs->addTab(manager->runControls(), QStringLiteral("Acquisition Controls"));
        tabs->addTab(new QWidget(tabs), QStringLiteral("Data & Method Lists"));
        manager->setRunControlTabs(tabs);
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(0);
        TAcqRunItem* run = manager->liveRun();
        run->applyCompensationFromKeywords(manager->hiddenSession());
        x = run->parameter(0).name;
        y = run->parameter(1).name;
        for (int i = 0; i < 4; ++i)
        {
            auto* rect = new TRectRegion;
            rect->setParameters(x, y);
            rect->setXRange(0, 100000);
            rect->setYRange(0, 100000);
            rect->setCenter(QPointF(20000 + 20000 * i, 50000));
            method.regionManager()->setRegion(rect, i);
            rect->setName(QStringLiteral("R%1").arg(i + 1));
        }
        TGate* gate = method.gateManager()->gate(0);
        gate->setDefinition(QStringLiteral("R1"));
        gate->setName(QStringLiteral("G1"));
        manager->hiddenAnalysedGroup()->setAnalysisMethod(&method);
        manager->setCountGate(gate);
        manager->setTerminationCount(200000);
        repository = manager->assayEngine()->GetActiveEventRepository();
    }
    ~TAcqBenchMode()
    {
        manager->hiddenAnalysedGroup()->setAnalysisMethod(nullptr);
        plots.clear();
        delete manager;
        delete workspace;
        window.reset();
        ZarvoSimPlateEnvironment::Unplug();
        CZarvoLibraryContext::Instance().Reset();
    }

    // Appends events with values spread over the rectangles' range.
    bool addEvents(int count)
    {
        const int parameters = repository ? int(repository->GetNumParameters()) : 0;
        for (int e = 0; e < count; ++e)
        {
            float* row = nullptr;
            if (repository->CreateEventA(row) != 0)
                return false;
            for (int p = 0; p < parameters; ++p)
                row[p] = float(random() % 100000);
        }
        return true;
    }

    void addPlots(int count)
    {
        window->resize(1000, 800);
        window->show();
        for (int i = 0; i < count; ++i)
        {
            auto plot = std::make_unique<TPlotBase>(window.get(), workspace);
            plot->setGeometry(10 + 420 * (i % 2), 10 + 380 * (i / 2), 400, 360);
            plot->show();
            plot->slotSetBaseGroupItem(manager->liveItem());
            plot->setXParameter(x);
            plot->setYParameter(y);
            workspace->addPlot(plot.get());
            plots.push_back(std::move(plot));
        }
        QApplication::processEvents();
    }

    std::unique_ptr<QMainWindow> window;
    TAssayManager* workspace = nullptr;
    TAcqManager* manager = nullptr;
    QTabWidget* tabs = nullptr;
    TAnalysisMethod method;
    CZarvoEventRepository* repository = nullptr;
    QString x;
    QString y;
    std::minstd_rand random{7};
    std::vector<std::unique_ptr<TPlotBase>> plots;
};

void BM_AcqRefreshTick50kEvents(benchmark::State& state)
{
    TAcqBenchMode mode;
    for (auto _ : state)
    {
        state.PauseTiming();
        mode.manager->slotClearEvents();
        mode.manager->refreshTick();
        const bool added = mode.addEvents(kTickEvents);
        state.ResumeTiming();
        if (!added)
        {
            state.SkipWithError("the repository took too few events");
            break;
        }
        mode.manager->refreshTick();
    }
    state.counters["gated"] = mode.manager->gatedCount();
}
BENCHMARK(BM_AcqRefreshTick50kEvents)->Unit(benchmark::kMillisecond);

// One second of acquisition at 250,000 events/s: a producer thread appends events as the acquisition thread
// does, the refresh tick runs every 200 ms and the workspace's staggered pass redraws the plots between ticks;
// a 1 ms timer measures how long the event loop is held at most.
void BM_AcqLiveSecondAt250kEventsPerSecond(benchmark::State& state)
{
    TAcqBenchMode mode;
    mode.addPlots(4);
    qint64 worstStall = 0;
    qint64 worstTick = 0;
    for (auto _ : state)
    {
        mode.manager->slotClearEvents();
        mode.manager->refreshTick();
        QElapsedTimer clock;
        clock.start();
        std::atomic<bool> failed {false};
        std::thread producer([&] {
            for (int slice = 0; slice < 200; ++slice)
            {
                if (!mode.addEvents(1250))
                {
                    failed = true;
                    return;
                }
                const qint64 due = 5 * (slice + 1);
                while (clock.elapsed() < due)
                    std::this_thread::yield();
            }
        });
        qint64 last = clock.elapsed();
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worstStall = std::max(worstStall, now - last);
            last = now;
        });
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            QElapsedTimer tick;
            tick.start();
            mode.manager->refreshTick();
            worstTick = std::max(worstTick, tick.elapsed());
        });
        probe.start(1);
        ticks.start(200);
        while (clock.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        producer.join();
        if (failed)
        {
            state.SkipWithError("the repository took too few events");
            break;
        }
    }
    state.counters["max_stall_ms"] = double(worstStall);
    state.counters["max_tick_ms"] = double(worstTick);
}
BENCHMARK(BM_AcqLiveSecondAt250kEventsPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
