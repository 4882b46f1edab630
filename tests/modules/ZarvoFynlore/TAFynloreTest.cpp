// The cytotoxicity window's handlers over the core seam: what they hand the engine and show, case by case; a
// stored data set read back; and a failed engine start.
#include "UFynlore.h"

#include "TFynloreCore.h"
#include "app/TModuleStart.h"
#include "app/TCommonZarvo.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "tests/modules/reduced/ReducedWindowFixture.h"
#include "vcl/TVclControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

// Drives the assay window's handlers without a real engine: stub functions replace entries of two
// function tables and record or answer through one global object, lib. A test sets widgets, calls
// a handler directly or clicks a button, then compares lib and the widgets with the expected
// values. The fixture resets lib before each test, but within a test it lives on from case to
// case, so the cases clear the records they compare right before the step under test. That same
// persistence lets one window read back what another one sent.
const TModuleProgram& ZarvoModuleProgram();

namespace
{
// The stubs ignore the handle they are given, except the shutdown stub, which records it, so that
// the failed start can prove that this very handle is given back.
constexpr ZarvoHandle kEngine = 0x7ff00041;

// What the stubs record and what they answer. The lambdas capture nothing, so their state has to
// live outside them. The default values are the answers of a test that sets none of its own.
struct Library
{
    // A log in order of calling, one text per call. Each text starts with a word that Calls() can
    // select by, and just some of the stubs write to it.
    std::vector<std::string> calls;
    std::map<std::string, bool> gates;   // SetGateState
    std::map<std::string, bool> regions; // SetRegionState
    // Kept in the order of the engine call: x1, x2, y1, y2. Index 2 is therefore the lower
    // corner's y, not the second corner's x.
    std::map<std::string, std::array<float, 4>> rects;
    std::map<std::string, std::pair<float, float>> lines; // intercept, rotation
    // Events by gate name. A gate that a test does not list counts 0.
    std::map<std::string, int32_t> counts;
    int32_t events = 1000;
    float volume = 2.0f;
    bool xLinear = false;
    int32_t display = 0;
    std::vector<ZarvoHandle> shutdown;
};
Library lib;

struct FynloreTest : ReducedWindowFixture
{
    // A copy of the assay's own table, taken before SetUp replaces entries in it. Taken later, it
    // would hold the stubs and TearDown would restore those.
    TFynloreCore::Functions savedOwn;

    // Prepares the seam first and stops there if that fails. The table copy and the fresh lib come
    // before the stubs, so nothing recorded or set by an earlier test is left.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpSeam(QStringLiteral("Zarvo Fynlore")));
        FynloreCore();
        savedOwn = TFynloreCore::Instance().Table();
        lib = Library();
        auto& t = TZarvoCore::Instance().Table();
        t.ZarvoAssayEngine_SetTerminationCount = [](ZarvoHandle, int32_t count, const char* gate) {
            lib.calls.push_back("SetTerminationCount " + std::to_string(count) + " " + (gate ? gate : "none"));
            return int32_t(0);
        };
        t.Zarvo13_SetGateState = [](ZarvoHandle, const char* gate, bool on) {
            lib.gates[gate] = on;
            return int32_t(0);
        };
        // Looks the gate up without adding it. Reading with the index operator would insert an
        // entry and spoil the test that counts how many gates a click has written.
        t.Zarvo13_GetGateState = [](ZarvoHandle, const char* gate) {
            const auto found = lib.gates.find(gate);
            return found != lib.gates.end() && found->second;
        };
        t.ZarvoAssayEngine_SetRegionState = [](ZarvoHandle, const char* region, bool on) {
            lib.regions[region] = on;
            return int32_t(0);
        };
        // Unlike the gate query, this adds an unknown region as off when it is read.
        t.ZarvoAssayEngine_GetRegionState = [](ZarvoHandle, const char* region) { return lib.regions[region]; };
        t.ChangeRegion_SetRect = [](ZarvoHandle, const char* region, float x1, float x2, float y1, float y2) {
            lib.rects[region] = {x1, x2, y1, y2};
            return int32_t(0);
        };
        t.ZarvoRegion_GetRect = [](ZarvoHandle, const char* region, float* x1, float* x2, float* y1, float* y2) {
            const auto r = lib.rects[region];
            *x1 = r[0];
            *x2 = r[1];
            *y1 = r[2];
            *y2 = r[3];
            return int32_t(0);
        };
        // The log gets whole degrees so that tests can compare plain text, while the exact angle
        // goes to lib.lines for the read-back. An angle of -44 is logged as "Rotation Red PM2
        // -44".
        t.ChangeRegion_Rotation = [](ZarvoHandle, const char* region, float degrees) {
            lib.calls.push_back(std::string("Rotation ") + region + " " + std::to_string(int(std::lround(degrees))));
            lib.lines[region].second = degrees;
            return int32_t(0);
        };
        t.ChangeRegion_XIntercept = [](ZarvoHandle, const char* region, float intercept) {
            lib.calls.push_back(std::string("Intercept ") + region);
            lib.lines[region].first = intercept;
            return int32_t(0);
        };
        // Gives back exactly what the two setters above stored: an intercept in decades and an
        // angle in degrees. A stored marker has no other trace in lib, so a window must work out
        // the cursor's position from these.
        t.ZarvoRegion_GetDotPlotParam = [](ZarvoHandle, const char* region, float* intercept, float* rotation) {
            *intercept = lib.lines[region].first;
            *rotation = lib.lines[region].second;
            return int32_t(0);
        };
        // Just the x answer can be set by a test; y is reported as not linear throughout.
        t.ZarvoAssayEngine_CheckRectRegionParams = [](ZarvoHandle, const char*, bool* x, bool* y) {
            *x = lib.xLinear;
            *y = false;
            return int32_t(0);
        };
        t.ZarvoRectRegion_ChangeRectParams = [](ZarvoHandle, const char* region, const char* x, const char* y) {
            lib.calls.push_back(std::string("RectParams ") + region + " " + x + " " + y);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetCapillaryRunSpeed = [](ZarvoHandle) { return int32_t(5); };
        t.ReEvaluateAllActiveGates = [](ZarvoHandle) { return int32_t(0); };
        t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return lib.events; };
        // Answers that no gate exists. The test of the coloured series replaces this with real
        // numbers.
        t.Zarvo13_FindGateNumber = [](ZarvoHandle, const char*) { return int32_t(-1); };
        t.Zarvo13_FindParameterNum = [](ZarvoHandle, const char* name) {
            lib.calls.push_back(std::string("FindParameter ") + name);
            return int32_t(0);
        };
        // An empty gate name stands for all events, so the ungated count and the total come from
        // lib.events, not from lib.counts.
        t.GetEventCountForGate = [](ZarvoHandle, const char* gate) {
            return *gate ? lib.counts[gate] : lib.events;
        };
        t.ComputeMeanOfParamForGate = [](ZarvoHandle, const char*, const char*) { return 12.5f; };
        t.ZarvoAssayEngine_CalculateFlowVolume = [](ZarvoHandle) { return lib.volume; };
        t.ZarvoAssayEngine_CalculateFlowRate = [](ZarvoHandle) { return 0.5f; };
        t.ZarvoAssayEngine_CalculateFlowDuration = [](ZarvoHandle) { return int32_t(8); };
        t.ShutdownZarvoAssayEngine = [](ZarvoHandle e) { lib.shutdown.push_back(e); };
        auto& own = TFynloreCore::Instance().Table();
        own.ZarvoFynloreAssayEngine_SetDisplayEventsOption = [](ZarvoHandle, int32_t option) { lib.display = option; };
        own.ZarvoFynloreAssayEngine_GetDisplayEventsOption = [](ZarvoHandle) { return lib.display; };
        // The callback is dropped, not kept: the tests that need a display update call the
        // window's static function themselves.
        own.ZarvoFynloreAssayEngine_RegisterDisplayUpdateCallback = [](ZarvoHandle, ZarvoFynloreDisplayUpdateCallback) {};
        own.ZarvoFynloreAssayEngine_ResetAssayParams = [](ZarvoHandle) {};
    }

    // Puts back the assay's own table as a whole, which also removes the stubs that single tests
    // added to it.
    void TearDown() override
    {
        ReducedWindowFixture::TearDown();
        TFynloreCore::Instance().Table() = savedOwn;
    }
};

// The window on the stubbed engine, not shown.
struct Window : TAFynlore
{
    // The empty factory starts nothing. The handle and the parameter numbers are set by hand after
    // the base constructor has run, so the handlers find an engine to talk to without going
    // through a start.
    explicit Window(TACommonZarvo& common) : TAFynlore(common, EngineFactory{})
    {
        EngineHandle = kEngine;
        ParameterNumbers = {0, 1, 2};
    }
};

// The gates whose last written state is on. Gates written as off stay in lib.gates but are left
// out here, so an empty set can mean all off as well as never written.
std::set<std::string> ActiveGates()
{
    std::set<std::string> on;
    for (const auto& [gate, active] : lib.gates)
        if (active)
            on.insert(gate);
    return on;
}

// The logged calls that begin with the prefix, in their order. Searching backwards from position 0
// can match at the very start only, so a prefix in the middle of a text does not count.
std::vector<std::string> Calls(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& call : lib.calls)
        if (call.rfind(prefix, 0) == 0)
            found.push_back(call);
    return found;
}

// Setting the texts from code does not count as typing. The key handler has to run between the
// texts and the Set button, or the button does nothing, as the untyped case of the marker test
// shows.
void TypeQuadrant(TAFynlore& w, const QString& x, const QString& y, const QString& a1, const QString& a2)
{
    w.LCursX->setText(x);
    w.LCursY->setText(y);
    w.LCurAngle1->setText(a1);
    w.LCurAngle2->setText(a2);
    w.LCursXKeyDown();
    w.BtChangeXCursClick();
}
} // namespace

// The log box changes the x name of both rectangles, FS-PL or FS-P, while the label channel
// changes the y name of the first alone: FL1-PL for channel 1, FL3-PL for channel 2. The second
// stays on FL2-PL.
TEST_F(FynloreTest, LogBoxSendsTheRectangleParametersOfTheLabel)
{
    struct Case
    {
        int channel;
        bool log;
        std::vector<std::string> sent;
    } cases[] = {{1, true, {"RectParams FSCvsPM1 Orange FS-PL FL1-PL", "RectParams FSCvsPM2 Red FS-PL FL2-PL"}},
                 {1, false, {"RectParams FSCvsPM1 Orange FS-P FL1-PL", "RectParams FSCvsPM2 Red FS-P FL2-PL"}},
                 {2, true, {"RectParams FSCvsPM1 Orange FS-PL FL3-PL", "RectParams FSCvsPM2 Red FS-PL FL2-PL"}},
                 {2, false, {"RectParams FSCvsPM1 Orange FS-P FL3-PL", "RectParams FSCvsPM2 Red FS-P FL2-PL"}}};
    for (const Case& c : cases)
    {
        Window w(*common);
        w.SetLabelChannel(c.channel);
        w.cbLogScale->setChecked(c.log);
        // Cleared after the channel and the box are set, so that whatever those steps sent is not
        // counted with the handler's own calls.
        lib.calls.clear();
        w.cbLogScaledClicked();
        EXPECT_EQ(Calls("RectParams"), c.sent) << c.channel << " " << c.log;
        EXPECT_EQ(w.GatingDotPlot.AxeX->Logarithmic(), c.log);
        // Both rectangles get the cursors' rectangle again, x in decades only on the logarithmic axis.
        const float x1 = lib.rects["FSCvsPM2 Red"][0];
        // The cursor stands at 10 in both cases: sent as log10(10) = 1 on the logarithmic axis and
        // as 10 on the linear one.
        EXPECT_NEAR(x1, c.log ? 1.0f : 10.0f, 1e-5) << c.channel << " " << c.log;
    }
}

// Gates depend on both choices, regions on the axis alone. With gating off all twelve gates go
// off, yet the region of the chosen axis stays on so that its rectangle can still be seen as
// active.
TEST_F(FynloreTest, GateStatesFollowGatingAndTheAxisChoice)
{
    const std::set<std::string> pm1 = {"FSCvsPM1 Orange",
                                       "UL FSCvsPM1 Dot Plot Gated",
                                       "UR FSCvsPM1 Dot Plot Gated",
                                       "LL FSCvsPM1 Dot Plot Gated",
                                       "LR FSCvsPM1 Dot Plot Gated",
                                       "LR plus UR FSCvsPM1 Dot Plot Gated"};
    const std::set<std::string> pm2 = {"FSCvsPM2 Red",
                                       "UL FSCvsPM2 Dot Plot Gated",
                                       "UR FSCvsPM2 Dot Plot Gated",
                                       "LL FSCvsPM2 Dot Plot Gated",
                                       "LR FSCvsPM2 Dot Plot Gated",
                                       "LR plus UR FSCvsPM2 Dot Plot Gated"};
    struct Case
    {
        bool gated;
        int axis;
        std::set<std::string> on;
        std::map<std::string, bool> regions;
    } cases[] = {{true, 0, pm1, {{"FSCvsPM1 Orange", true}, {"FSCvsPM2 Red", false}}},
                 {true, 1, pm2, {{"FSCvsPM1 Orange", false}, {"FSCvsPM2 Red", true}}},
                 {false, 0, {}, {{"FSCvsPM1 Orange", true}, {"FSCvsPM2 Red", false}}},
                 {false, 1, {}, {{"FSCvsPM1 Orange", false}, {"FSCvsPM2 Red", true}}}};
    for (const Case& c : cases)
    {
        Window w(*common);
        w.cbGated->setChecked(c.gated);
        {
            // The other axis first, so that the click changes the choice.
            const QSignalBlocker block(w.GatingDPButtons);
            w.GatingDPButtons->button(1 - c.axis)->setChecked(true);
        }
        // Emptied just before the click, so the count of twelve below proves that this single
        // click writes the gates of both axes, including those it turns off.
        lib.gates.clear();
        lib.regions.clear();
        w.GatingDPButtons->button(c.axis)->click();
        EXPECT_EQ(ActiveGates(), c.on) << c.gated << " " << c.axis;
        // All twelve are set, on or off.
        EXPECT_EQ(lib.gates.size(), pm1.size() + pm2.size()) << c.gated << " " << c.axis;
        EXPECT_EQ(lib.regions, c.regions) << c.gated << " " << c.axis;
        // No label channel is set in this test, so the title for axis 0 shows the layout a new
        // window starts with, the one on PM3.
        EXPECT_EQ(w.GatingDotPlot.AxeY->Titre(), c.axis == 0 ? QStringLiteral("Green (PM3)") : QStringLiteral("Red (PM2)"));
    }
}

// Typed corners are held between 1 and 4095: an empty text, a dash, 0.5, -20 and 0 all become 1,
// and 9000 becomes 4095. The lower bound also keeps the logarithm sent to the engine from going
// below 0.
TEST_F(FynloreTest, GatingSetTurnsDashesAndValuesBelowOneIntoOne)
{
    struct Case
    {
        QString x1, y1, x2, y2;
        std::array<double, 4> cursors; // x1, y1, x2, y2
    } cases[] = {{"-", "0.5", "2000", "300", {1, 1, 2000, 300}},
                 {"", "-20", "0", "4000", {1, 1, 1, 4000}},
                 {"150", "12", "9000", "3", {150, 12, 4095, 3}}};
    for (const Case& c : cases)
    {
        Window w(*common);
        w.LDP1->setText(c.x1);
        w.RDP1->setText(c.y1);
        w.LDP2->setText(c.x2);
        w.RDP2->setText(c.y2);
        w.BtChangeGateClick();
        const std::array<double, 4> got = {double(w.GatingCursor1->posX()), double(w.GatingCursor1->posY()),
                                           double(w.GatingCursor2->posX()), double(w.GatingCursor2->posY())};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(got[i], c.cursors[i]) << c.x1.toStdString() << " " << i;
        // The edits are written back from the held value, so "-" is replaced by the text for 1.
        EXPECT_EQ(w.LDP1->text(), Marlo::CursorEditText(c.cursors[0]));
        EXPECT_EQ(w.RDP1->text(), Marlo::CursorEditText(c.cursors[1]));
        // The same rectangle for both regions, cursor 1 first, in decades.
        for (const char* region : {"FSCvsPM1 Orange", "FSCvsPM2 Red"})
        {
            const auto r = lib.rects[region];
            // For the third case the values are log10(150) = 2.176 for x1, log10(12) = 1.079 for
            // y1 and log10(3) = 0.477 for y2. There y2 lies below y1, which shows that the corners
            // are sent as typed and not sorted.
            EXPECT_NEAR(r[0], std::log10(c.cursors[0]), 1e-5) << region;
            EXPECT_NEAR(r[2], std::log10(c.cursors[1]), 1e-5) << region;
            EXPECT_NEAR(r[3], std::log10(c.cursors[3]), 1e-5) << region;
        }
    }
}

TEST_F(FynloreTest, TerminationCountNamesTheGatingGateOnlyWhenGatedAndNotAdjusting)
{
    struct Case
    {
        bool gated;
        bool adjusting;
        int axis;
        // The stub writes "none" for a null gate, so the ungated case proves that the window
        // passes null and not a name. While adjusting, nothing at all may be sent.
        std::vector<std::string> sent;
    } cases[] = {{true, false, 0, {"SetTerminationCount 1500 FSCvsPM1 Orange"}},
                 {true, false, 1, {"SetTerminationCount 1500 FSCvsPM2 Red"}},
                 {false, false, 0, {"SetTerminationCount 1500 none"}},
                 {true, true, 0, {}}};
    for (const Case& c : cases)
    {
        Window w(*common);
        w.cbGated->setChecked(c.gated);
        w.GatingDPButtons->button(c.axis)->setChecked(true);
        w.LPeakNb->setValue(1500);
        w.Adjusting = c.adjusting;
        lib.calls.clear();
        w.ApplyTerminationCount();
        EXPECT_EQ(Calls("SetTerminationCount"), c.sent) << c.gated << c.adjusting << c.axis;
    }
}

// The bar follows the gate of the chosen axis, or all events without gating. The two labels ignore
// the gating: the total stays 900, and the rate per volume is 900 / 4 = 225.0.
TEST_F(FynloreTest, ProgressCountsTheGatingGateOrAllEvents)
{
    lib.events = 900;
    lib.counts["FSCvsPM1 Orange"] = 300;
    lib.counts["FSCvsPM2 Red"] = 450;
    lib.volume = 4;
    struct Case
    {
        bool gated;
        int axis;
        int progress;
    } cases[] = {{true, 0, 300}, {true, 1, 450}, {false, 1, 900}};
    for (const Case& c : cases)
    {
        Window w(*common);
        // QProgressBar ignores a value above its maximum, which is 100 unless set, so the range
        // must be widened before the counts are shown.
        w.PbEvents->setMaximum(1000);
        w.cbGated->setChecked(c.gated);
        w.GatingDPButtons->button(c.axis)->setChecked(true);
        w.ShowFlowInfo();
        EXPECT_EQ(w.PbEvents->value(), c.progress) << c.gated << " " << c.axis;
        EXPECT_EQ(w.LTFSC->text(), QStringLiteral(" 900"));
        EXPECT_EQ(w.LFSC->text(), QStringLiteral(" 225.0"));
    }
}

// Each angle is held to 44 degrees either way, and the edit then shows the held angle. At 45 and
// 45 the marker's two lines would be parallel and have no crossing point.
TEST_F(FynloreTest, TypedQuadrantMarkerIsHeldWithinItsBounds)
{
    struct Case
    {
        const char* name;
        QString x, y, a1, a2;
        bool typed;
        QString shownA1, shownA2;
        std::vector<std::string> rotations;
    } cases[] = {{"85 is held to 44", "100", "100", "85", "0", true, "44", "0",
                  {"Rotation Orange PM1 44", "Rotation Red PM2 0"}},
                 {"-60 is held to -44", "100", "100", "0", "-60", true, "0", "-44",
                  {"Rotation Orange PM1 0", "Rotation Red PM2 -44"}},
                 {"Set without typing does nothing", "300", "300", "30", "30", false, "30", "30", {}}};
    for (const Case& c : cases)
    {
        Window w(*common);
        w.LCursX->setText(c.x);
        w.LCursY->setText(c.y);
        w.LCurAngle1->setText(c.a1);
        w.LCurAngle2->setText(c.a2);
        if (c.typed)
            w.LCursXKeyDown();
        lib.calls.clear();
        w.BtChangeXCursClick();
        EXPECT_EQ(w.LCurAngle1->text().trimmed(), c.shownA1) << c.name;
        EXPECT_EQ(w.LCurAngle2->text().trimmed(), c.shownA2) << c.name;
        // Everything is applied twice.
        std::vector<std::string> once = Calls("Rotation");
        if (c.typed)
        {
            // Must hold before the list is cut to two, since resize would otherwise fill a short
            // list with empty texts. The first round is then compared: the PM1 line before the PM2
            // line.
            ASSERT_EQ(once.size(), 4u) << c.name;
            once.resize(2);
        }
        EXPECT_EQ(once, c.rotations) << c.name;
        EXPECT_FALSE(w.EditsTyped) << c.name;
    }
    // The lines sent for a typed cursor: the arms' rotation and their intercepts in decades.
    Window w(*common);
    TypeQuadrant(w, "100", "1000", "30", "-10");
    // The PM1 line gives x for a y, the PM2 line y for an x, both in decades. The cursor at 100
    // and 1000 is (2, 3), so the intercepts are 2 - tan(30) * 3 = 0.268 and 3 - tan(-10) * 2 =
    // 3.353.
    EXPECT_NEAR(lib.lines["Orange PM1"].first, 2 - std::tan(30 * M_PI / 180) * 3, 1e-5);
    EXPECT_NEAR(lib.lines["Red PM2"].first, 3 - std::tan(-10 * M_PI / 180) * 2, 1e-5);
}

// Live effectors are 600 of 1000 gated events, 60.00 %, or 900 of all 2000, 45.00 %. The killed
// share without gating is 250 of 750, 33.33 %. With gating the counts it needs are not listed and
// thus 0, and it must show 0.00 % instead of a failed division.
TEST_F(FynloreTest, ResultsWithAndWithoutGating)
{
    lib.events = 2000;
    // A volume of 0 must give a concentration of 0.00e00 in the second column, not infinity.
    lib.volume = 0;
    lib.counts = {{"FSCvsPM1 Orange", 1000}, {"LL FSCvsPM1 Dot Plot Gated", 600}, {"LR FSCvsPM1 Dot Plot Gated", 400},
                  {"LL", 900},          {"LR", 500},      {"UR", 250},        {"LR plus UR", 750}};
    struct Case
    {
        bool gated;
        QString header, killed, gatedCount, liveEffectors, percent;
    } cases[] = {{true, "% Gated", "  0.00 %", "  1000", "   600", " 60.00"},
                 {false, "% Total", " 33.33 %", " - ", "   900", " 45.00"}};
    for (const Case& c : cases)
    {
        Window w(*common);
        w.cbGated->setChecked(c.gated);
        w.CbGatedClick();
        EXPECT_EQ(w.Label25->text(), c.header);
        EXPECT_EQ(w.L50->text(), c.killed) << c.gated;
        EXPECT_EQ(w.LbGatedCnt->text(), c.gatedCount) << c.gated;
        EXPECT_EQ(w.Cells[0][0]->text(), c.liveEffectors) << c.gated;
        EXPECT_EQ(w.Cells[2][0]->text(), c.percent) << c.gated;
        EXPECT_EQ(w.Cells[1][0]->text(), QStringLiteral("0.00e00")) << c.gated;
        EXPECT_EQ(w.LbTotalCnt->text(), QStringLiteral("  2000"));
        if (!c.gated)
        {
            EXPECT_EQ(w.LbInsideGate->text(), Marlo::kNoValue);
            EXPECT_EQ(w.LbOutsideGate->text(), Marlo::kNoValue);
        }
    }
    // A hidden analysis plot leaves the cells as they were shown.
    Window w(*common);
    w.UpdateDisplays();
    const QString before = w.Cells[0][0]->text();
    w.BtnShowGraphClicked();
    lib.counts["LL FSCvsPM1 Dot Plot Gated"] = 5;
    w.UpdateDisplays();
    EXPECT_TRUE(w.GBAnalysis->isHidden());
    EXPECT_EQ(w.Cells[0][0]->text(), before);
}

TEST_F(FynloreTest, LabelChannelLayouts)
{
    auto& t = TZarvoCore::Instance().Table();
    // Each PMT answers its own voltage, 510 for PMT 0 and 530 for PMT 2, so the value in the edit
    // tells which PMT the window asked for.
    t.ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t pmt, int32_t* volts) {
        *volts = 510 + 10 * pmt;
        return int32_t(0);
    };
    t.ZarvoRunDriverDriverTivan_SetPMHighVoltage = [](ZarvoHandle, int32_t pmt, int32_t) {
        lib.calls.push_back("SetPMHighVoltage " + std::to_string(pmt));
        return int32_t(0);
    };
    struct Case
    {
        int channel;
        QString item, header, title, adjust, parameter;
    } cases[] = {{1, "FSC vs PM1", "PM1 MFI", "Orange (PM1)", "PM1", "FindParameter FL1-PL"},
                 {2, "FSC vs PM3", "PM3 MFI", "Green (PM3)", "PM3", "FindParameter FL3-PL"},
                 {4, "FSC vs PM3", "PM3 MFI", "Green (PM3)", "PM3", "FindParameter FL3-PL"}};
    for (const Case& c : cases)
    {
        Window w(*common);
        // The window first takes a layout other than the expected one, so the checks cannot pass
        // on what was already shown. Channels 2 and 4 share one layout and both start from channel
        // 1.
        w.SetLabelChannel(c.channel == 1 ? 2 : 1);
        lib.calls.clear();
        // Through the build's callback, with the pointer the engine was given.
        TAFynlore::DisplayUpdate(static_cast<TADAQFormBase*>(&w), uint16_t(c.channel));
        EXPECT_EQ(w.GatingDPButtons->button(0)->text(), c.item);
        EXPECT_EQ(w.LbMFIHeader->text(), c.header);
        EXPECT_EQ(w.PMDotPlot.AxeX->Titre(), c.title);
        EXPECT_EQ(w.GatingDotPlot.AxeY->Titre(), c.title);
        EXPECT_EQ(w.LAdjPM1->text(), c.adjust);
        // A single lookup is expected for one update. SetLabelChannel above makes its own, which
        // is why the log is cleared in between.
        EXPECT_EQ(Calls("FindParameter"), std::vector<std::string>{c.parameter.toStdString()});
        EXPECT_EQ(w.Label.pmt, c.channel == 1 ? 0 : 2);
        // The first voltage edit shows the label's PMT, and nothing is written to the driver.
        EXPECT_EQ(w.LbPM1->value(), c.channel == 1 ? 510 : 530) << c.channel;
        EXPECT_TRUE(Calls("SetPMHighVoltage").empty()) << c.channel;
    }
    // Another form's pointer is not this window's: nothing changes.
    Window w(*common);
    w.SetLabelChannel(2);
    // The address of a plain int is no form, so the callback has to recognise a foreign pointer
    // without using it as one. Channel 1 would turn the header to PM1 if it were accepted.
    int other = 0;
    TAFynlore::DisplayUpdate(&other, 1);
    EXPECT_EQ(w.LbMFIHeader->text(), QStringLiteral("PM3 MFI"));
}

TEST_F(FynloreTest, TheResetToTheInstrumentLeavesTheWindowOnTheEnginesLayout)
{
    // Static because the stubs below capture nothing; reset is emptied and type set anew for each
    // case.
    static std::vector<std::string> reset;
    static int16_t type = 0;
    auto& own = TFynloreCore::Instance().Table();
    own.ZarvoFynloreAssayEngine_ResetAssayParams = [](ZarvoHandle) { reset.emplace_back("reset"); };
    own.ZarvoFynloreAssayEngine_GetInstrumentType = [](ZarvoHandle) { return type; };
    // The engine took the instrument's layout when it started: the reset has nothing to change and calls
    // nothing back, yet the window must show what the engine detects with.
    struct Case
    {
        int16_t type;
        QString header;
    } cases[] = {{1, "PM1 MFI"}, {2, "PM3 MFI"}, {4, "PM3 MFI"}};
    for (const Case& c : cases)
    {
        reset.clear();
        type = c.type;
        Window w(*common);
        // Starts on the wrong layout. As the reset stub calls nothing back, the right header can
        // come only from the window asking for the instrument type itself.
        w.SetLabelChannel(c.type == 1 ? 2 : 1);
        w.ResetToInstrument();
        EXPECT_EQ(reset, std::vector<std::string>{"reset"});
        EXPECT_EQ(w.LbMFIHeader->text(), c.header) << c.type;
    }
}

TEST_F(FynloreTest, StoredSettingsAreReadBack)
{
    // What one window sent for a gated PM2 axis, a typed cursor and "Show All Events" ...
    Window first(*common);
    first.cbGated->setChecked(true);
    first.CbGatedClick();
    first.LDP1->setText(QStringLiteral("150"));
    first.RDP1->setText(QStringLiteral("20"));
    first.LDP2->setText(QStringLiteral("3000"));
    first.RDP2->setText(QStringLiteral("2500"));
    first.BtChangeGateClick();
    TypeQuadrant(first, "80", "250", "20", "-12");
    first.GatingDPButtons->button(1)->click();
    first.DisplayButtons->button(1)->click();
    // The rest makes no sense unless the first window's choice reached the engine, so the test
    // stops here if it did not.
    ASSERT_EQ(lib.display, 1);
    // ... another reads back from the engine.
    Window w(*common);
    {
        // With the signals blocked, clearing the box cannot run a handler that would write the
        // gates off and wipe what the first window stored.
        const QSignalBlocker block(w.cbGated);
        w.cbGated->setChecked(false);
    }
    w.LoadAnalysisSettings();
    EXPECT_TRUE(w.cbGated->isChecked());
    EXPECT_TRUE(w.cbLogScale->isChecked());
    EXPECT_EQ(w.AxisChoice(), 1);
    EXPECT_EQ(w.DisplayChoice(), 1);
    EXPECT_NEAR(double(w.GatingCursor1->posX()), 150, 1e-2);
    EXPECT_NEAR(double(w.GatingCursor1->posY()), 20, 1e-2);
    // The corner goes out as a float in decades and is raised to a power of ten on return, so the
    // error grows with the value; the upper corner gets a wider tolerance than the lower.
    EXPECT_NEAR(double(w.GatingCursor2->posX()), 3000, 0.5);
    EXPECT_NEAR(double(w.GatingCursor2->posY()), 2500, 0.5);
    EXPECT_EQ(w.LDP2->text(), QStringLiteral(" 3000.00"));
    // The position is solved from the two stored lines. In decades the intercepts are 1.030 and
    // 2.802, so x = (1.030 + tan(20) * 2.802) / (1 - tan(20) * tan(-12)) = 1.903, which is 80
    // again.
    EXPECT_NEAR(w.PMCursor->Posx(), 80, 1e-2);
    EXPECT_NEAR(w.PMCursor->Posy(), 250, 1e-2);
    EXPECT_DOUBLE_EQ(w.PMCursor->angle1(), 20);
    EXPECT_DOUBLE_EQ(w.PMCursor->angle2(), -12);
    EXPECT_EQ(w.LCursY->text().trimmed(), QStringLiteral("250"));
    EXPECT_EQ(w.LCurAngle2->text().trimmed(), QStringLiteral("-12"));
    // The build has neither histogram-gated gate: the analysis plot stays shown.
    EXPECT_FALSE(w.GBAnalysis->isHidden());
}

TEST_F(FynloreTest, TheStoredRectanglesParameterNameTellsTheLogBox)
{
    // The library's check reports every name without "LOG" as linear, the build's "FS-PL" among them.
    lib.xLinear = true;
    static std::string stored;
    // Without a stored name the call fails with -1, and the linear answer of the library's check
    // then decides. With a name, the name wins over that check.
    TZarvoCore::Instance().Table().ZarvoAssayEngine_GetRectParams =
        [](ZarvoHandle, const char*, char* x, char* y, int32_t xSize, int32_t) {
            std::snprintf(x, size_t(xSize), "%s", stored.c_str());
            y[0] = 0;
            return int32_t(stored.empty() ? -1 : 0);
        };
    struct Case
    {
        std::string name;
        bool log;
    } cases[] = {{"FS-PL", true}, {"FS-P", false}, {"FSCLogMax", true}, {"", false}};
    for (const Case& c : cases)
    {
        stored = c.name;
        lib.gates["FSCvsPM1 Orange"] = true;
        // The same stored x1 of 2 means 100 on a logarithmic axis and 2 on a linear one. It is
        // written again for each case, as the window before may have sent rectangles of its own.
        lib.rects["FSCvsPM1 Orange"] = {2.0f, 3.0f, 1.0f, 3.0f};
        Window w(*common);
        w.LoadAnalysisSettings();
        EXPECT_EQ(w.cbLogScale->isChecked(), c.log) << c.name;
        EXPECT_EQ(w.GatingDotPlot.AxeX->Logarithmic(), c.log) << c.name;
        // The cursors stand where the stored rectangle is, in the axis' units.
        EXPECT_NEAR(double(w.GatingCursor1->posX()), c.log ? 100 : 2, 1e-3) << c.name;
    }
}

// At 45 and 45 the product of the tangents is 1, so solving for the crossing point would divide by
// zero. Holding the angles to 44 first leaves 1 - 0.9326 = 0.067 as divisor.
TEST_F(FynloreTest, StoredAnglesBeyondTheCursorsBoundsGiveAFiniteCursor)
{
    struct Case
    {
        float a1, a2;
        double want1, want2;
    } cases[] = {{45, 45, 44, 44}, {89, -89, 44, -44}, {60, 0, 44, 0}};
    for (const Case& c : cases)
    {
        lib.lines["Orange PM1"] = {2.0f, c.a1};
        lib.lines["Red PM2"] = {1.5f, c.a2};
        Window w(*common);
        w.LoadAnalysisSettings();
        EXPECT_DOUBLE_EQ(w.PMCursor->angle1(), c.want1) << c.a1 << " " << c.a2;
        EXPECT_DOUBLE_EQ(w.PMCursor->angle2(), c.want2) << c.a1 << " " << c.a2;
        EXPECT_TRUE(std::isfinite(w.PMCursor->Posx()) && w.PMCursor->Posx() > 0) << c.a1 << " " << c.a2;
        EXPECT_TRUE(std::isfinite(w.PMCursor->Posy()) && w.PMCursor->Posy() > 0) << c.a1 << " " << c.a2;
        EXPECT_FALSE(w.LCursX->text().contains(QLatin1String("nan"), Qt::CaseInsensitive));
    }
}

TEST_F(FynloreTest, EachSeriesResumesAtItsCountAndTakesTheQuadrantColours)
{
    auto& t = TZarvoCore::Instance().Table();
    // Gates 0 the rectangle, 1 UL, 2 UR, 3 LL; events by index: every fourth in one quadrant, odd ones gated.
    t.Zarvo13_FindGateNumber = [](ZarvoHandle, const char* gate) {
        const std::string g = gate;
        return int32_t(g == "FSCvsPM1 Orange" ? 0 : g.rfind("UL", 0) == 0 ? 1 : g.rfind("UR", 0) == 0 ? 2
                                                  : g.rfind("LL", 0) == 0 ? 3 : -1);
    };
    // Event 1 lies in UL, 2 in UR, 3 in LL, and 4 in none of the three, which leaves LR. The
    // rectangle holds the odd events, so UL and LL are gated and the other two are not.
    t.Zarvo13_GetGateCondition = [](ZarvoHandle, int32_t e, int32_t gate) {
        return gate == 0 ? e % 2 == 1 : e % 4 == gate;
    };
    t.Zarvo13_GetParamValue = [](ZarvoHandle, int32_t, int32_t) { return 2.0f; };
    Window w(*common);
    w.cbGated->setChecked(true);
    // The second pass must add just the 600 new events. Drawing from the start again would leave
    // 1400 points in the first plot instead of 1000. The second plot takes the gated half, 200 and
    // then 500.
    for (int32_t n : {400, 1000})
    {
        lib.events = n;
        w.RedrawPlots(false);
        EXPECT_EQ(w.GatingDotPlot.Curve->Data().Count(), n);
        EXPECT_EQ(w.PMDotPlot.Curve->Data().Count(), n / 2);
    }
    // A point's tag is its colour, so counting tags counts the points in each quadrant.
    std::map<Vcl::TColor, int> colours;
    for (int i = 0; i < w.PMDotPlot.Curve->Data().Count(); ++i)
        ++colours[Vcl::TColor(w.PMDotPlot.Curve->Data().GetTag(i))];
    // Odd events: 1 (UL) and 3 (LL) by e % 4; the gated ones only with "Show Gated Events".
    EXPECT_EQ(colours, (std::map<Vcl::TColor, int>{{Fynlore::kULColor, 250}, {Fynlore::kLLColor, 250}}));
    // "Show All Events": every event, UR and LR too.
    w.DisplayButtons->button(1)->click();
    std::map<Vcl::TColor, int> all;
    for (int i = 0; i < w.PMDotPlot.Curve->Data().Count(); ++i)
        ++all[Vcl::TColor(w.PMDotPlot.Curve->Data().GetTag(i))];
    EXPECT_EQ(all, (std::map<Vcl::TColor, int>{{Fynlore::kULColor, 250},
                                                {Fynlore::kURColor, 250},
                                                {Fynlore::kLLColor, 250},
                                                {Fynlore::kLRColor, 250}}));
    // With a point limit each series keeps its last points while drawing resumes at the events added.
    w.AcqModeButtons->button(0)->click();
    w.AcqModeButtons->button(1)->click();
    w.RedrawPlots(false);
    EXPECT_EQ(w.GatingDotPlot.Curve->Data().Count(), 100);
    // The curve holds the last 100 points, while AddedCount still tells that 1000 were added.
    // Resuming from the points held would draw events 100 to 999 again.
    EXPECT_EQ(w.GatingDotPlot.Curve->Data().AddedCount, 1000);
}

// The factory hands out a handle together with an error status. The window must drop the handle
// and turn to analysis mode, and still shut that engine down, exactly once by the time it is
// hidden.
TEST_F(FynloreTest, AFailedEngineStartLeavesAnalysisModeOnly)
{
    struct Case
    {
        int status;
    } cases[] = {{3}, {8}};
    for (const Case& c : cases)
    {
        static int status = 0;
        status = c.status;
        lib.shutdown.clear();
        TAFynlore w(*common, [](ZarvoHandle, int* result) {
            *result = status;
            return kEngine;
        });
        asked.clear();
        w.show();
        EXPECT_TRUE(w.AnalysisMode) << c.status;
        EXPECT_EQ(w.EngineHandle, 0) << c.status;
        // Has to stop the case here, because reading the last message of an empty list is
        // undefined.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), QStringLiteral("Error trying to initialize the Assay. Please contact Zarvo suppport."));
        EXPECT_TRUE(common->EventLog().contains(
            QStringLiteral("*** ERROR: The assay engine did not start: status %1").arg(c.status)));
        w.hide();
        EXPECT_EQ(lib.shutdown, std::vector<ZarvoHandle>{kEngine}) << c.status;
    }
}

// The named forms must appear in this relative order, though others may stand between them. The
// forms are freed in the exact reverse of the whole list, not just of these five.
TEST_F(FynloreTest, TheProgramMakesItsFormsInOrderAndFreesThemInReverse)
{
    const TModuleProgram& program = ZarvoModuleProgram();
    EXPECT_EQ(program.title, QStringLiteral("Zarvo Fynlore"));
    EXPECT_EQ(program.libraryFile, QStringLiteral("libZarvoFynloreBlue.so"));
    EXPECT_FALSE(program.checkLibraryVersion);
    // Without a driver the program says its own words, not the framework's.
    EXPECT_EQ(program.noDriverMessage, QStringLiteral("Unable to run this assay"));
    Window w(*common);
    const QStringList made = program.createProgramForms(w);
    const QStringList freed = program.freeProgramForms();
    // The report form after the session question, before the log viewer.
    const QStringList order = {QStringLiteral("TAWait"), QStringLiteral("TASessionMsg"),
                               QStringLiteral("TFormFynlorePrint"), QStringLiteral("TAFCSLogForm"),
                               QStringLiteral("TALogComment")};
    // indexOf gives -1 for a form that was not made, so starting at -1 makes a missing form fail
    // the comparison even in first place.
    qsizetype last = -1;
    for (const QString& form : order)
    {
        const qsizetype at = made.indexOf(form);
        EXPECT_GT(at, last) << form.toStdString();
        last = at;
    }
    QStringList reversed(made.rbegin(), made.rend());
    EXPECT_EQ(freed, reversed);
}
