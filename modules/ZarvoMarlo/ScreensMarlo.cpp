// The DNA-fragmentation window as the operator sees it, over a stubbed engine holding three populations
// (non-apoptotic, apoptotic 1 and 2) and some debris: a sample acquired with three markers, the adjust
// panel, analysis gated on the events of interest, the results with two markers, and the message Adjust
// Settings gives with the laser off (the loader's is the blue run's screenshot).
#include "UMarlo.h"

#include "USelectMarker.h"
#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "kit/TScreenRegistry.h"
#include "plot/KrelCursors32.h"
#include "reduced/TReducedScreen.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QAbstractButton>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
// The stubs ignore the handle they are given; this value only has to fill the window's
// EngineHandle.
constexpr ZarvoHandle kEngine = 0x7ff00021;

// Both values are clamped to 1..4095 when generated, so their logarithms stay between 0 and about
// 3.61.
struct TEvent
{
    float fs, fl1; // linear
};
struct TState
{
    std::vector<TEvent> events;
    // Each pair is lower bound, then upper bound, in linear channels.
    std::array<std::pair<float, float>, 3> markers{{{100, 300}, {380, 1100}, {1700, 3800}}};
    // Ordered x low, x high, y low, y high. The y values are log10 of 50 and of 4000, the same
    // rectangle the gated screen types into its edits.
    std::array<float, 4> rect{500, 3500, 1.69897f, 3.60206f}; // x linear, y decades
};
// The stubs capture nothing and reach the events and bounds through this object. The
// region-changing stubs write to it, so later counts follow what the window sets.
TState state;

// The fixed seed gives the same 2,000 events on each run: 880 + 520 + 390 + 210. Changing the
// order of the populations or of the draws changes the picture.
std::vector<TEvent> Populations()
{
    TScreenRandom random(12345);
    auto normal = [&random] { return random.Normal(); };
    struct Pop
    {
        int n;
        double fs, fsSd, fl1, fl1Sd; // fl1 in decades
    } pops[] = {{880, 2050, 560, std::log10(2520.0), 0.04},
                {520, 1800, 530, std::log10(670.0), 0.05},
                {390, 1480, 420, std::log10(172.0), 0.08},
                {210, 300, 150, 1.1, 0.35}};
    std::vector<TEvent> events;
    // FL1 is drawn in decades and then raised to a linear value: 2520 with a deviation of 0.04
    // spans about 2298 to 2763 at one deviation. The braced list evaluates left to right, so FS
    // takes its random number before FL1.
    for (const Pop& p : pops)
        for (int i = 0; i < p.n; ++i)
            events.push_back({float(std::clamp(p.fs + p.fsSd * normal(), 1.0, 4095.0)),
                              float(std::clamp(std::pow(10.0, p.fl1 + p.fl1Sd * normal()), 1.0, 4095.0))});
    return Interleaved(events);
}

TACommonZarvo& Common()
{
    return ScreenCommon(QStringLiteral("Zarvo Marlo"));
}

// FS is compared linearly and FL1 in decades, matching the units of the stored rectangle. All four
// edges count as inside.
bool InRect(const TEvent& e)
{
    const float y = std::log10(e.fl1);
    return e.fs >= state.rect[0] && e.fs <= state.rect[1] && y >= state.rect[2] && y <= state.rect[3];
}
// Here k counts from 0, whereas MarkerOfGate and the Marlo names count markers from 1. Both bounds
// are inclusive.
bool InMarker(const TEvent& e, int k)
{
    return e.fl1 >= state.markers[size_t(k)].first && e.fl1 <= state.markers[size_t(k)].second;
}
// Matches the gated and the ungated name of each marker; 0 means the gate belongs to no marker.
int MarkerOfGate(const std::string& gate)
{
    for (int k = 1; k <= 3; ++k)
        if (gate == Marlo::MarkerGate(k, true).toStdString() || gate == Marlo::MarkerGate(k, false).toStdString())
            return k;
    return 0;
}

// The stubs are assigned after Resolve, so they are the last to write these table entries.
void StubEngine()
{
    Common();
    Vcl::SetWorkArea(QRect(0, 0, 1280, 1024));
    TZarvoCore::Instance().Resolve();
    state.events = Populations();
    auto& t = TZarvoCore::Instance().Table();
    t.GetAccessRights = [] { return 2; };
    t.ZarvoRunDriver_GetStatus = [](ZarvoHandle) { return int32_t(0); };
    t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return int32_t(state.events.size()); };
    // The numbers follow the order of Marlo::Parameters: FS, FL1, then their logarithms. FormShow
    // sets ParameterNumbers to 0..3 to agree with these cases.
    t.Zarvo13_GetParamValue = [](ZarvoHandle, int32_t e, int32_t p) {
        const TEvent& ev = state.events[size_t(e)];
        switch (p)
        {
        case 0: return ev.fs;
        case 1: return ev.fl1;
        case 2: return std::log10(ev.fs);
        default: return std::log10(ev.fl1);
        }
    };
    // Every gate gets number 0, which is enough because the condition stub ignores the number and
    // tests the rectangle.
    t.Zarvo13_FindGateNumber = [](ZarvoHandle, const char*) { return int32_t(0); };
    // The result counts from 0, as GetRegionCondition passes it straight to InMarker: the region
    // of M1 is 0. An unknown name gives -1.
    t.ZarvoAssayEngine_FindRegionNumber = [](ZarvoHandle, const char* region) {
        for (int k = 1; k <= 3; ++k)
            if (Marlo::MarkerRegion(k).toStdString() == region)
                return int32_t(k - 1);
        return int32_t(-1);
    };
    t.Zarvo13_GetGateCondition = [](ZarvoHandle, int32_t e, int32_t) { return InRect(state.events[size_t(e)]); };
    t.ZarvoEvent_GetRegionCondition = [](ZarvoHandle, int32_t e, int32_t region) {
        return InMarker(state.events[size_t(e)], region);
    };
    // The bounds arrive upper first but are stored lower first, as InMarker expects.
    t.ChangeRegion_SetUpperLowerBound = [](ZarvoHandle, const char* region, float upper, float lower) {
        for (int k = 1; k <= 3; ++k)
            if (Marlo::MarkerRegion(k).toStdString() == region)
                state.markers[size_t(k - 1)] = {lower, upper};
        return int32_t(0);
    };
    // The corners may come in either order; sorting them keeps InRect's comparisons valid when the
    // cursors have crossed.
    t.ChangeRegion_SetRect = [](ZarvoHandle, const char*, float x1, float x2, float y1, float y2) {
        state.rect = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
        return int32_t(0);
    };
    // Re-evaluating and switching gates needs no work here, since counts and means are computed
    // from the events at each call.
    t.ReEvaluateAllActiveGates = [](ZarvoHandle) { return int32_t(0); };
    t.ZarvoAssayEngine_ResetStateForAllGates = [](ZarvoHandle, bool) { return int32_t(0); };
    t.Zarvo13_SetGateState = [](ZarvoHandle, const char*, bool) { return int32_t(0); };
    t.ZarvoRectRegion_ChangeRectParams = [](ZarvoHandle, const char*, const char*, const char*) { return int32_t(0); };
    t.ZarvoAssayEngine_CalculateFlowVolume = [](ZarvoHandle) { return 4.0f; };
    // An ungated marker gate counts by marker alone, a "Gated" one by marker and rectangle, and a
    // gate without a marker by the rectangle alone.
    t.GetEventCountForGate = [](ZarvoHandle, const char* gate) {
        const std::string g = gate;
        const bool gated = g.rfind("Gated", 0) == 0;
        const int k = MarkerOfGate(g);
        int32_t n = 0;
        for (const TEvent& e : state.events)
            n += (k ? InMarker(e, k - 1) : true) && (gated || !k ? InRect(e) : true);
        return n;
    };
    // Averages the linear values for marker gates only. Any other gate, or a marker without
    // events, gives 0 and avoids a division by zero.
    t.ComputeMeanOfParamForGate = [](ZarvoHandle, const char* parameter, const char* gate) {
        const std::string g = gate;
        const bool gated = g.rfind("Gated", 0) == 0;
        const int k = MarkerOfGate(g);
        double sum = 0;
        int n = 0;
        for (const TEvent& e : state.events)
            if (k && InMarker(e, k - 1) && (!gated || InRect(e)))
            {
                sum += std::string(parameter) == "FS-P" ? e.fs : e.fl1;
                ++n;
            }
        return float(n ? sum / n : 0);
    };
}

enum class EMode
{
    Acquired,
    Adjusting,
    AnalysisGated,
    TwoMarkers
};

// Runs the real window without an engine of its own: the factory passed to the base is empty, and
// FormShow fills in the handle and parameter numbers that the stubs expect.
struct MarloScreen : TReducedScreen<TAMarlo>
{
    EMode mode;
    explicit MarloScreen(EMode m) : TReducedScreen(Common(), EngineFactory{}), mode(m) {}

    void FormShow() override
    {
        TAReducedForm::FormShow();
        EngineHandle = kEngine;
        ParameterNumbers = {0, 1, 2, 3};
        ExtendGainChoices();
        ShowSample(QStringLiteral("Jurkat 24 h"));
        // The adjusting view is complete at this point; returning early keeps the marker and
        // result steps below out of it.
        if (mode == EMode::Adjusting)
        {
            ShowAdjusting();
            logx->setChecked(true);
            RedrawPlots(false);
            return;
        }
        // The markers typed as the operator types them, M1 last.
        NbGates2->setValue(mode == EMode::TwoMarkers ? 2 : 3);
        for (int k = NbGates2->value(); k >= 1; --k)
        {
            Markers[size_t(k - 1)]->SetRange(state.markers[size_t(k - 1)].second, state.markers[size_t(k - 1)].first);
            SelectMarker(k);
        }
        if (mode == EMode::Acquired)
            ShowAcquired();
        if (mode == EMode::AnalysisGated)
        {
            // The gate is switched on and all four edits are filled before the click handler is
            // called, so it finds a complete rectangle.
            cbGated->setChecked(true);
            LGatingCursorX1->setText(QStringLiteral("500"));
            LGatingCursorY1->setText(QStringLiteral("50"));
            LGatingCursorX2->setText(QStringLiteral("3500"));
            LGatingCursorY2->setText(QStringLiteral("4000"));
            BtChangeGatingCursorClick();
        }
        RedrawAll();
        // Written after the redraw, so these values stand whatever the redraw puts there. The
        // volume 4.0 repeats the CalculateFlowVolume stub and has to change with it.
        LTFSC->setText(Marlo::TotalCountText(int32_t(state.events.size())));
        LFSC->setText(Marlo::CellsPerMicrolitreText(int32_t(state.events.size()), 4.0));
        PbEvents->setValue(int(state.events.size()));
    }
};

// Each registration stubs the engine and sets the connection state before it creates the window.
// The acquiring screens run connected, the analysis screens unconnected.
const TScreenRegistry::Add acquired("ZarvoMarlo", "window-sample-acquired", [] {
    StubEngine();
    Connected() = true;
    return new MarloScreen(EMode::Acquired);
});
const TScreenRegistry::Add adjusting("ZarvoMarlo", "window-adjusting", [] {
    StubEngine();
    Connected() = true;
    return new MarloScreen(EMode::Adjusting);
});
const TScreenRegistry::Add gated("ZarvoMarlo", "window-analysis-gated", [] {
    StubEngine();
    Connected() = false;
    return new MarloScreen(EMode::AnalysisGated);
});
const TScreenRegistry::Add twoMarkers("ZarvoMarlo", "window-two-markers", [] {
    StubEngine();
    Connected() = false;
    return new MarloScreen(EMode::TwoMarkers);
});

// What the window says when Adjust Settings finds the laser off: the message the dialog seam is handed.
const TScreenRegistry::Add laserOff("ZarvoMarlo", "message-laser-off", []() -> QWidget* {
    StubEngine();
    Connected() = true;
    TZarvoCore::Instance().Table().ZarvoRunDriverDriverTivan_GetLaserLineState = [](ZarvoHandle, int32_t, bool* on) {
        *on = false;
        return int32_t(0);
    };
    auto* shown = new TAZarvoMsg;
    // The handler answers 1 in place of a modal dialog and copies the request into the message
    // widget. It is declared before the window, so it is destroyed after it and covers the
    // window's whole life; only the message widget is returned.
    TScopedDialogHandler handler([shown](TDialogRunner::Request& request) {
        shown->setWindowTitle(request.title);
        shown->LMsg->setText(request.text);
        shown->BtOK->setText(request.buttons.value(0));
        shown->BtCancel->setVisible(request.buttons.size() > 1);
        return 1;
    });
    MarloScreen window(EMode::Acquired);
    window.ActionThresholdExecute(&window);
    return shown;
});
} // namespace
