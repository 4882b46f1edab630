// The cytotoxicity window as the operator sees it, over a stubbed engine holding effector and target cells,
// live and dead, and some debris: a sample acquired, the adjust panel, analysis gated with the quadrant
// cursor at 30 degrees, the PM3 layout and the analysis plot hidden.
#include "UFynlore.h"

#include "TFynloreCore.h"
#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TScreenRegistry.h"
#include "plot/KrelCursors32.h"
#include "reduced/TReducedScreen.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// The stubs below ignore the handle they are given, so this value is never looked up. FormShow
// puts it into EngineHandle.
constexpr ZarvoHandle kEngine = 0x7ff00031;

// One cell as log10 of its signal: 2.9 decades is a linear value of about 794.
struct TEvent
{
    float fsc, label, red; // decades
};
// What the stubbed engine remembers. The ChangeRegion_ rows write the rectangle and the two lines,
// and the gate, count and mean rows read them back, so a cursor set in the window changes the
// counts it shows next.
struct TState
{
    std::vector<TEvent> events;
    std::array<float, 4> rect{1.0f, 3.6f, 0.0f, 3.6f}; // decades
    float intercept1 = 2, rotation1 = 0, intercept2 = 2, rotation2 = 0;
};
TState state;

std::vector<TEvent> Populations()
{
    TScreenRandom random(4242);
    auto normal = [&random] { return random.Normal(); };
    struct Pop
    {
        int n;
        double fsc, label, red, sd;
    } pops[] = {{900, 2.9, 0.8, 0.9, 0.12},  // live effector cells
                {520, 3.1, 2.8, 1.0, 0.12},  // live target cells
                {260, 3.0, 2.6, 2.9, 0.14},  // dead target cells
                {160, 2.8, 0.9, 2.7, 0.14},  // dead effector cells
                {240, 1.6, 0.6, 0.8, 0.35}}; // debris
    std::vector<TEvent> events;
    auto decade = [](double v) { return float(std::clamp(v, 0.0, 3.61)); };
    // The braces evaluate from left to right, so each event draws its fsc, label and red in that
    // order. Moving the draws into function arguments would leave their order to the compiler.
    for (const Pop& p : pops)
        for (int i = 0; i < p.n; ++i)
            events.push_back({decade(p.fsc + 0.1 * normal()), decade(p.label + p.sd * normal()),
                              decade(p.red + p.sd * normal())});
    return Interleaved(events);
}

TACommonZarvo& Common()
{
    return ScreenCommon(QStringLiteral("Zarvo Fynlore"));
}

// Declared ahead because InRect needs the axis choice, while the definition needs gWindow.
int AxisNow();
// The y axis follows the window's axis choice: label with 0, red otherwise. Events on an edge
// count as inside. Both gating regions share this one rectangle.
bool InRect(const TEvent& e)
{
    const float y = AxisNow() == 0 ? e.label : e.red;
    return e.fsc >= state.rect[0] && e.fsc <= state.rect[1] && y >= state.rect[2] && y <= state.rect[3];
}
// 0 UL, 1 UR, 2 LL, 3 LR, by the two lines in decades.
int Quadrant(const TEvent& e)
{
    // Each line tilts from its own axis. With the cursor at 45 and 65 and both angles 30, the
    // intercepts are about 0.61 and 0.86. A live target cell at label 2.8, red 1.0 lies right of
    // 0.61 + 0.58 = 1.18 but below 0.86 + 1.62 = 2.48, so it is LR. An event exactly on a line
    // counts as left or lower.
    const double right = e.label > state.intercept1 + std::tan(state.rotation1 * M_PI / 180) * e.red;
    const double upper = e.red > state.intercept2 + std::tan(state.rotation2 * M_PI / 180) * e.label;
    return upper ? (right ? 1 : 0) : (right ? 3 : 2);
}
// Gate numbers: 0, 1 the rectangles; 10 + quadrant ungated, 20 + quadrant gated; "LR plus UR" is 4.
int32_t GateNumber(const std::string& name)
{
    // Unknown names end as -1, which InGate answers with false for every event.
    if (name == Fynlore::kRectPM1.toStdString())
        return 0;
    if (name == Fynlore::kRectPM2.toStdString())
        return 1;
    static const char* quadrants[] = {"UL", "UR", "LL", "LR", "LR plus UR"};
    for (int q = 4; q >= 0; --q)
    {
        const std::string base = quadrants[q];
        if (name == base)
            return 10 + q;
        // The text " FSCvsPM" right after the name keeps "LR plus UR FSCvsPM1 Dot Plot Gated" from
        // matching "LR": it becomes 24, not 23. PM1 and PM2 suffixes give the same number, since
        // InRect takes the axis from the window.
        if (name.rfind(base + " FSCvsPM", 0) == 0)
            return 20 + q;
    }
    return -1;
}
bool InGate(const TEvent& e, int32_t gate)
{
    if (gate == 0 || gate == 1)
        return InRect(e);
    if (gate < 10)
        return false;
    // Gate 14 is LR plus UR over all events; 24 has the same last digit and also asks for the
    // rectangle.
    const int q = gate % 10;
    const bool inQuadrant = q == 4 ? (Quadrant(e) == 1 || Quadrant(e) == 3) : Quadrant(e) == q;
    return inQuadrant && (gate < 20 || InRect(e));
}

// Set once the base window is constructed and cleared before it is destroyed. Outside that span
// AxisNow answers 0.
TAFynlore* gWindow = nullptr;
int AxisNow()
{
    return gWindow ? gWindow->AxisChoice() : 0;
}

// Installs the stubs before a window exists. Rows are assigned after Resolve, which would
// otherwise fill them from the library.
void StubEngine()
{
    Common();
    Vcl::SetWorkArea(QRect(0, 0, 1280, 1024));
    TZarvoCore::Instance().Resolve();
    // A fresh state, so that no rectangle or cursor carries over from the screen made before.
    state = TState();
    state.events = Populations();
    auto& t = TZarvoCore::Instance().Table();
    t.GetAccessRights = [] { return 2; };
    t.ZarvoRunDriver_GetStatus = [](ZarvoHandle) { return int32_t(0); };
    t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return int32_t(state.events.size()); };
    // Any name but "FS-PL" and "FL2-PL" is the label, so FL1-PL and FL3-PL show the same cells.
    // The numbers match ParameterNumbers in FormShow.
    t.Zarvo13_FindParameterNum = [](ZarvoHandle, const char* name) {
        const std::string n = name;
        return int32_t(n == "FS-PL" ? 0 : n == "FL2-PL" ? 2 : 1);
    };
    t.Zarvo13_GetParamValue = [](ZarvoHandle, int32_t e, int32_t p) {
        const TEvent& ev = state.events[size_t(e)];
        return p == 0 ? ev.fsc : p == 1 ? ev.label : ev.red;
    };
    t.Zarvo13_FindGateNumber = [](ZarvoHandle, const char* gate) { return GateNumber(gate); };
    t.Zarvo13_GetGateCondition = [](ZarvoHandle, int32_t e, int32_t gate) {
        return InGate(state.events[size_t(e)], gate);
    };
    // Sorts the corners, since InRect needs the lower bound first. The region name is ignored.
    t.ChangeRegion_SetRect = [](ZarvoHandle, const char*, float x1, float x2, float y1, float y2) {
        state.rect = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
        return int32_t(0);
    };
    t.ChangeRegion_Rotation = [](ZarvoHandle, const char* region, float degrees) {
        (std::string(region) == Fynlore::kLinePM1.toStdString() ? state.rotation1 : state.rotation2) = degrees;
        return int32_t(0);
    };
    t.ChangeRegion_XIntercept = [](ZarvoHandle, const char* region, float intercept) {
        (std::string(region) == Fynlore::kLinePM1.toStdString() ? state.intercept1 : state.intercept2) = intercept;
        return int32_t(0);
    };
    t.ReEvaluateAllActiveGates = [](ZarvoHandle) { return int32_t(0); };
    t.Zarvo13_SetGateState = [](ZarvoHandle, const char*, bool) { return int32_t(0); };
    t.ZarvoAssayEngine_SetRegionState = [](ZarvoHandle, const char*, bool) { return int32_t(0); };
    t.ZarvoRectRegion_ChangeRectParams = [](ZarvoHandle, const char*, const char*, const char*) { return int32_t(0); };
    t.ZarvoAssayEngine_CalculateFlowVolume = [](ZarvoHandle) { return 4.0f; };
    // An empty gate name counts all events, which is what ProgressGate asks for without gating; an
    // unknown one counts none.
    t.GetEventCountForGate = [](ZarvoHandle, const char* gate) {
        const int32_t g = GateNumber(gate);
        int32_t n = 0;
        for (const TEvent& e : state.events)
            n += *gate == 0 || InGate(e, g);
        return n;
    };
    // Averages linear values, not decades: events at 2 and 3 decades give 550, not 316. A gate
    // without events gives 0 instead of a division by zero.
    t.ComputeMeanOfParamForGate = [](ZarvoHandle, const char* parameter, const char* gate) {
        const int32_t g = GateNumber(gate);
        const bool red = std::string(parameter) == "FL2-P";
        double sum = 0;
        int n = 0;
        for (const TEvent& e : state.events)
            if (InGate(e, g))
            {
                sum += std::pow(10.0, red ? e.red : e.label);
                ++n;
            }
        return float(n ? sum / n : 0);
    };
    auto& fyn = TFynloreCore::Instance().Table();
    TFynloreCore::Instance().Resolve();
    fyn.ZarvoFynloreAssayEngine_SetDisplayEventsOption = [](ZarvoHandle, int32_t) {};
    fyn.ZarvoFynloreAssayEngine_ResetAssayParams = [](ZarvoHandle) {};
}

enum class EMode
{
    Acquired,
    Adjusting,
    AnalysisGated,
    PM3Layout,
    PlotHidden
};

// The real window driven through its own handlers, with mode choosing how far FormShow takes it.
struct FynloreScreen : TReducedScreen<TAFynlore>
{
    EMode mode;
    explicit FynloreScreen(EMode m) : TReducedScreen(Common(), EngineFactory{}), mode(m) { gWindow = this; }
    ~FynloreScreen() override { gWindow = nullptr; }

    // Fills all four edits before the key and click handlers run, as an operator would. At angle
    // 0, 45 and 65 are about 1.65 and 1.81 decades, between the effector and target clouds and
    // between the live and dead ones.
    void TypeQuadrant(const QString& x, const QString& y, const QString& a1, const QString& a2)
    {
        LCursX->setText(x);
        LCursY->setText(y);
        LCurAngle1->setText(a1);
        LCurAngle2->setText(a2);
        LCursXKeyDown();
        BtChangeXCursClick();
    }

    void FormShow() override
    {
        // The base runs first, so that the handle and parameter numbers set here are the ones that
        // last.
        TAReducedForm::FormShow();
        EngineHandle = kEngine;
        ParameterNumbers = {0, 1, 2};
        SetLabelChannel(mode == EMode::PM3Layout ? 2 : 1);
        GatingCursorChange();
        ShowSample(QStringLiteral("Jurkat E:T 10:1"));
        LbPM1->setValue(520);
        LbPM2->setValue(610);
        // Adjusting ends here, before the gating edits and the sample's counts are filled in.
        if (mode == EMode::Adjusting)
        {
            ShowAdjusting();
            TypeQuadrant(QStringLiteral("45"), QStringLiteral("65"), QStringLiteral("0"), QStringLiteral("0"));
            RedrawPlots(true);
            return;
        }
        // The gating rectangle around the cells, the debris outside.
        LDP1->setText(QStringLiteral("150"));
        // In decades, 150 is about 2.18, between the debris around 1.6 and the cells from 2.8 up,
        // and 1 to 4000 is 0 to 3.60.
        RDP1->setText(QStringLiteral("1"));
        LDP2->setText(QStringLiteral("4000"));
        RDP2->setText(QStringLiteral("4000"));
        BtChangeGateClick();
        if (mode == EMode::Acquired || mode == EMode::PM3Layout)
        {
            ShowAcquired();
            TypeQuadrant(QStringLiteral("45"), QStringLiteral("65"), QStringLiteral("0"), QStringLiteral("0"));
        }
        else
        {
            cbGated->setEnabled(true);
            SetGatingControlsActive(true);
            TypeQuadrant(QStringLiteral("45"), QStringLiteral("65"), QStringLiteral("30"), QStringLiteral("30"));
        }
        // PlotHidden takes the same analysis branch as AnalysisGated and differs by this click
        // alone.
        if (mode == EMode::PlotHidden)
            BtnShowGraphClicked();
        RedrawPlots(true);
        UpdateDisplays();
        // Written after UpdateDisplays so that these texts stay. The volume equals the stubbed
        // flow volume: 2,080 events in 4.0 microlitres are 520 per microlitre.
        LTFSC->setText(Marlo::TotalCountText(int32_t(state.events.size())));
        LFSC->setText(Marlo::CellsPerMicrolitreText(int32_t(state.events.size()), 4.0));
        PbEvents->setValue(PbEvents->maximum());
    }
};

// The stubs and the connection state must be in place before the constructor runs. The caller
// receives the window as a bare pointer.
TAFynlore* Make(EMode mode, bool connected)
{
    StubEngine();
    Connected() = connected;
    return new FynloreScreen(mode);
}

// These objects register at program start, but the lambdas build a window only when called, so no
// widget is created before then. The two analysis screens run unconnected.
const TScreenRegistry::Add acquired("ZarvoFynlore", "window-sample-acquired", [] { return Make(EMode::Acquired, true); });
const TScreenRegistry::Add adjusting("ZarvoFynlore", "window-adjusting", [] { return Make(EMode::Adjusting, true); });
const TScreenRegistry::Add gated("ZarvoFynlore", "window-analysis-gated-30",
                                 [] { return Make(EMode::AnalysisGated, false); });
const TScreenRegistry::Add pm3("ZarvoFynlore", "window-pm3-layout", [] { return Make(EMode::PM3Layout, true); });
const TScreenRegistry::Add hidden("ZarvoFynlore", "window-analysis-plot-hidden",
                                  [] { return Make(EMode::PlotHidden, false); });
} // namespace
