// The cytotoxicity window's drawing over its build's engine holding 250,000 events, gated, with the quadrant
// cursor across the populations: one redraw tick taking 10,000 new events into both dot plots in their
// quadrant colours (target: at most 25 ms), and a restart over all of them (target: at most 500 ms).
#include "EngineWindowRig.h"
#include "ReducedWindowBench.h"

#include "TFynloreCore.h"
#include "UFynlore.h"

#include "app/TZarvoCore.h"
#include "plot/KrelGraphs32.h"
#include "vcl/TVclFormat.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <set>

namespace
{
constexpr int kEvents = 250000;
constexpr int kTick = 10000;

using Rig = TEngineWindowRig<TAFynlore>;

// Both benchmarks take their rig from here and so share one description of it: how to resolve the
// functions, create the engine, fill the events and arrange the window.
Rig* TheRig()
{
    return Rig::Shared([] {
        Rig::TSetup setup;
        setup.Application = "zarvo_bench_fynlore_window";
        // Adds a readable entry to the list of what is missing before it returns false, so the
        // failure can be reported.
        setup.ResolveOwn = [](QStringList* missing) {
            if (TFynloreCore::Instance().Resolve())
                return true;
            missing->append(QStringLiteral("the cytotoxicity build's functions"));
            return false;
        };
        setup.Create = [](ZarvoHandle driver, int* status) {
            return FynloreCore().CreateZarvoFynloreTivanAssayEngine(driver, status);
        };
        setup.Extension = QStringLiteral("FYN.FCS");
        setup.Events = kEvents;
        // The generator and the distribution are the lambda's own state, hence mutable: draws go
        // on from one event to the next, and the fixed seed repeats the same events in every run.
        // The median height is 300.
        setup.Fill = [random = std::mt19937(86), height = std::lognormal_distribution<float>(std::log(300.0f), 1.3f)](
                         int, const std::vector<QByteArray>& names, float* row) mutable {
            // A "-PL" parameter gets the logarithm of a height clamped to 1 to 4095, thus 0 to
            // about 3.61; a height of 300 gives 2.48. It is a draw of its own, not the logarithm
            // of the linear parameter beside it.
            for (size_t p = 0; p < names.size(); ++p)
                row[p] = names[p].endsWith("-PL") ? std::log10(std::clamp(height(random), 1.0f, 4095.0f))
                                                  : height(random);
        };
        setup.Arrange = [](TAFynlore& w, ZarvoCoreTable::Functions& t, ZarvoHandle engine) {
            Vcl::SetWorkArea(QRect(0, 0, 1280, 1024));
            // Comes before the parameter numbers, as the second of them is looked up by the name
            // in the chosen label. Channel 1 is taken if the engine has FL1-PL, else channel 2.
            w.SetLabelChannel(t.Zarvo13_FindParameterNum(engine, "FL1-PL") >= 0 ? 1 : 2);
            w.ParameterNumbers = {t.Zarvo13_FindParameterNum(engine, "FS-PL"),
                                  t.Zarvo13_FindParameterNum(engine, w.Label.logParameter.toLatin1().constData()),
                                  t.Zarvo13_FindParameterNum(engine, "FL2-PL")};
            // A negative number means that the name was not found. Arrange reports a failure by
            // returning a text; an empty one means success.
            for (int32_t p : w.ParameterNumbers)
                if (p < 0)
                    return std::string("a parameter is missing");
            w.cbGated->setChecked(true);
            // The four texts are set before BtChangeGateClick, which applies them.
            w.LDP1->setText(QStringLiteral("20"));
            w.RDP1->setText(QStringLiteral("5"));
            w.LDP2->setText(QStringLiteral("4000"));
            w.RDP2->setText(QStringLiteral("4000"));
            w.BtChangeGateClick();
            for (const QString& q : Fynlore::QuadrantGates())
                t.Zarvo13_SetGateState(engine, q.toLatin1().constData(), true);
            w.CbGatedClick();
            // The axis choice as the show makes it: the PM1 rectangle's region on.
            w.GatingDPButtons->button(0)->click();
            // 300 is the median of the heights drawn above, so the cursor cuts through the middle
            // of the events and leaves dots on every side.
            w.LCursX->setText(QStringLiteral("300"));
            w.LCursY->setText(QStringLiteral("300"));
            w.LCurAngle1->setText(QStringLiteral("10"));
            w.LCurAngle2->setText(QStringLiteral("-10"));
            w.LCursXKeyDown();
            w.BtChangeXCursClick();
            if (t.Zarvo13_GetNumEvents(engine) != kEvents)
                return std::string("events not loaded");
            // The four quadrants all hold dots.
            w.RedrawPlots(true);
            // Collects the distinct colour tags of the dots. Fewer than four would mean that a
            // quadrant is empty or uncoloured, and the drawing would be timed on easier data than
            // intended.
            std::set<int32_t> colours;
            const TDataXY& dots = w.PMDotPlot.Curve->Data();
            for (int i = 0; i < dots.Count(); ++i)
                colours.insert(dots.GetTag(i));
            if (colours.size() == 4)
                return std::string();
            // The text lists the count of each quadrant gate, the gated events, the points and the
            // colours, which shows whether gating or drawing came out short.
            std::string counts = "not all four quadrants hold dots:";
            for (const QString& q : Fynlore::QuadrantGates())
                counts += " " + q.toStdString() + " " +
                          std::to_string(t.GetEventCountForGate(engine, (q + Fynlore::GatedSuffix(0)).toLatin1().constData()));
            counts += " gated " + std::to_string(t.GetEventCountForGate(engine, "FSCvsPM1 Orange")) + " points " +
                      std::to_string(dots.Count()) + " colours " + std::to_string(colours.size());
            return counts;
        };
        return setup;
    });
}

void BM_FynloreRedrawTick(benchmark::State& state)
{
    Rig* rig = TheRig();
    // The analysis dot plot starts empty too.
    RunRedrawTick(state, rig, kEvents, kTick, [rig] { rig->window->PMDotPlot.Curve->Data().Clear(); });
}
BENCHMARK(BM_FynloreRedrawTick)->Unit(benchmark::kMillisecond);

void BM_FynloreRestart(benchmark::State& state)
{
    RunRestart(state, TheRig(), kEvents);
}
BENCHMARK(BM_FynloreRestart)->Unit(benchmark::kMillisecond);
} // namespace
