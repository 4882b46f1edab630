// The DNA-fragmentation window's handlers over the core seam: what they hand the engine and show, case by
// case; and a failed engine start.
#include "UMarlo.h"

#include "UMarloPrint.h"
#include "USelectMarker.h"
#include "app/TCommonZarvo.h"
#include "app/TModuleStart.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "app/TALogo.h"
#include "kit/TDialogRunner.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "plot/UDotBuffer.h"
#include "reduced/TReducedHandlers.h"
#include "tests/modules/reduced/ReducedWindowFixture.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

// Runs the window's handlers against a table of stubbed engine functions and compares what reaches
// the engine with what the window shows. The stubs write to and answer from the one global record
// lib, which SetUp renews for each test before installing them. Tests set lib or replace single
// stubs, call a handler directly, then read lib and the controls. Most use a window that is given
// its engine handle by hand; the last tests of the start go through the real factory path and,
// finally, the whole program start.
const TModuleProgram& ZarvoModuleProgram();

namespace
{
constexpr ZarvoHandle kEngine = 0x7ff00011;

// The stubs are lambdas without captures, so what they record and answer has to live outside them,
// in one global object. The members with values are the answers a test gets unless it sets others.
struct Library
{
    std::vector<std::string> calls;
    std::map<std::string, bool> gates;         // SetGateState
    std::map<std::string, bool> activeGates;   // GetGateState answers
    std::map<std::string, std::pair<float, float>> bounds; // region: upper, lower
    float volume = 2.0f;
    int32_t events = 1000;
    std::map<std::string, int32_t> counts;
    bool xLinear = true;
    std::array<float, 4> rect{};
    int32_t speed = 5;
    std::vector<ZarvoHandle> shutdown;
};
Library lib;

struct MarloTest : ReducedWindowFixture
{
    void SetUp() override
    {
        // A fatal failure in the seam ends SetUp here, before a stub is written.
        ASSERT_NO_FATAL_FAILURE(SetUpSeam(QStringLiteral("Zarvo Marlo")));
        lib = Library();
        auto& t = TZarvoCore::Instance().Table();
        t.ZarvoAssayEngine_SetTerminationCount = [](ZarvoHandle, int32_t count, const char* gate) {
            lib.calls.push_back("SetTerminationCount " + std::to_string(count) + (gate ? " gate" : " none"));
            return int32_t(0);
        };
        // The reset empties the map instead of setting entries to false. Afterwards a gate is
        // found in lib.gates only if it was set since, which lets a test tell "switched off" from
        // "not touched".
        t.ZarvoAssayEngine_ResetStateForAllGates = [](ZarvoHandle, bool) {
            lib.gates.clear();
            return int32_t(0);
        };
        t.Zarvo13_SetGateState = [](ZarvoHandle, const char* gate, bool on) {
            lib.gates[gate] = on;
            return int32_t(0);
        };
        // A gate no test has named is added by the map's index operator as false, so unknown gates
        // count as off.
        t.Zarvo13_GetGateState = [](ZarvoHandle, const char* gate) { return lib.activeGates[gate]; };
        t.ChangeRegion_SetRect = [](ZarvoHandle, const char* region, float x1, float x2, float y1, float y2) {
            lib.calls.push_back(std::string("SetRect ") + region);
            lib.rect = {x1, x2, y1, y2};
            return int32_t(0);
        };
        // The upper bound comes first in this call and in the stored pair. A test that reads the
        // pair has the lower bound in second.
        t.ChangeRegion_SetUpperLowerBound = [](ZarvoHandle, const char* region, float upper, float lower) {
            lib.bounds[region] = {upper, lower};
            return int32_t(0);
        };
        t.ZarvoRegion_GetUpperLowerBound = [](ZarvoHandle, const char* region, float* upper, float* lower) {
            *upper = lib.bounds[region].first;
            *lower = lib.bounds[region].second;
            return int32_t(0);
        };
        t.ZarvoRegion_GetRect = [](ZarvoHandle, const char*, float* x1, float* x2, float* y1, float* y2) {
            *x1 = lib.rect[0];
            *x2 = lib.rect[1];
            *y1 = lib.rect[2];
            *y2 = lib.rect[3];
            return int32_t(0);
        };
        // The y axis is reported as not linear throughout, so the y values of lib.rect are
        // logarithms; x follows xLinear and is taken as it is.
        t.ZarvoAssayEngine_CheckRectRegionParams = [](ZarvoHandle, const char*, bool* x, bool* y) {
            *x = lib.xLinear;
            *y = false;
            return int32_t(0);
        };
        t.ZarvoRectRegion_ChangeRectParams = [](ZarvoHandle, const char*, const char* x, const char* y) {
            lib.calls.push_back(std::string("RectParams ") + x + " " + y);
            return int32_t(0);
        };
        t.ZarvoAssayEngine_GetCapillaryRunSpeed = [](ZarvoHandle) { return lib.speed; };
        t.ReEvaluateAllActiveGates = [](ZarvoHandle) { return int32_t(0); };
        t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return lib.events; };
        // Gate and region lookups answer -1, not found. A test that needs region conditions has to
        // put in its own lookup.
        t.Zarvo13_FindGateNumber = [](ZarvoHandle, const char*) { return int32_t(-1); };
        t.ZarvoAssayEngine_FindRegionNumber = [](ZarvoHandle, const char*) { return int32_t(-1); };
        t.GetEventCountForGate = [](ZarvoHandle, const char* gate) { return lib.counts[gate]; };
        t.ComputeMeanOfParamForGate = [](ZarvoHandle, const char*, const char*) { return 12.5f; };
        t.ZarvoAssayEngine_CalculateFlowVolume = [](ZarvoHandle) { return lib.volume; };
        t.ShutdownZarvoAssayEngine = [](ZarvoHandle e) { lib.shutdown.push_back(e); };
    }

};

// The window on the stubbed engine, not shown.
struct Window : TAMarlo
{
    using TAReducedAssayForm::ChooseInstrumentGain;
    // The factory is empty and the handle is set afterwards, so the handlers find an engine
    // although none was started. Index 3 of the parameter numbers is parameter 3, which the
    // histogram tests' stubs use to give the PM1 value.
    explicit Window(TACommonZarvo& common) : TAMarlo(common, EngineFactory{})
    {
        EngineHandle = kEngine;
        ParameterNumbers = {0, 1, 2, 3};
    }
};

Marlo::TMarkerRange Range(const TKrelLineCursorEx& m)
{
    return {double(m.PosMin()), double(m.PosMax())};
}
} // namespace

// Each case is checked twice, on the marker in the plot and on the bounds sent to the engine,
// since the two must not drift apart. Equal bounds of 700 become 700 to 701, so a marker keeps at
// least one channel; 3800 and 1700 change places; 9000 is cut to 4096.
TEST_F(MarloTest, TypedMarkerBoundsAreForcedIntoARange)
{
    struct Case
    {
        const char* name;
        int marker;
        QString lower, upper;
        double wantMin, wantMax;
    } cases[] = {{"equal bounds give one channel", 3, "700", "700", 700, 701},
                 {"a larger lower is swapped", 3, "3800", "1700", 1700, 3800},
                 {"a lower below 1 is 1", 1, "0", "3", 1, 3},
                 {"above 4096 held to 4096", 3, "1700", "9000", 1700, 4096}};
    for (const Case& c : cases)
    {
        Window w(*common);
        // The marker count is raised before the selection because some cases select marker 3.
        w.NbGates2->setValue(3);
        w.SelectMarker(c.marker);
        w.LCursX2->setText(c.lower);
        w.LCursY2->setText(c.upper);
        w.BtChangeCurs2Click();
        const Marlo::TMarkerRange r = Range(*w.Markers[size_t(c.marker - 1)]);
        EXPECT_DOUBLE_EQ(r.minimum, c.wantMin) << c.name;
        EXPECT_DOUBLE_EQ(r.maximum, c.wantMax) << c.name;
        // The bounds are filed under the region's name, so bounds sent for another marker would
        // leave this entry at zero and fail the case.
        const auto sent = lib.bounds[Marlo::MarkerRegion(c.marker).toStdString()];
        EXPECT_FLOAT_EQ(sent.second, float(c.wantMin)) << c.name;
        EXPECT_FLOAT_EQ(sent.first, float(c.wantMax)) << c.name;
    }
}

TEST_F(MarloTest, DraggedMarkersKeepM1BelowM2)
{
    struct Case
    {
        const char* name;
        int moved;
        Marlo::TMarkerRange m1, m2;
        Marlo::TMarkerRange want1, want2;
    } cases[] = {{"M1 dragged over M2 ends one below M2's start", 1, {60.4, 700}, {50, 500}, {48, 49}, {50, 500}},
                 {"M1 reaching into M2 keeps its start", 1, {20, 80}, {50, 500}, {20, 49}, {50, 500}},
                 {"M2 dragged under M1 starts one above M1's end", 2, {1, 5}, {2, 4}, {1, 5}, {6, 7}},
                 {"apart: rounding only", 2, {1, 5}, {49.6, 500.2}, {1, 5}, {50, 500}}};
    for (const Case& c : cases)
    {
        Window w(*common);
        // SetRange takes the maximum first, the reverse of the order in TMarkerRange.
        w.Markers[0]->SetRange(c.m1.maximum, c.m1.minimum);
        w.Markers[1]->SetRange(c.m2.maximum, c.m2.minimum);
        // Both markers are placed before the handler runs, because it compares the moved one with
        // its neighbour.
        w.MarkerChange(c.moved);
        EXPECT_DOUBLE_EQ(Range(*w.Markers[0]).minimum, c.want1.minimum) << c.name;
        EXPECT_DOUBLE_EQ(Range(*w.Markers[0]).maximum, c.want1.maximum) << c.name;
        EXPECT_DOUBLE_EQ(Range(*w.Markers[1]).minimum, c.want2.minimum) << c.name;
        EXPECT_DOUBLE_EQ(Range(*w.Markers[1]).maximum, c.want2.maximum) << c.name;
        // Moving a marker also selects it.
        EXPECT_EQ(w.SelectedMarker(), c.moved) << c.name;
    }
}

// A number outside 10 to 10000 is replaced in the edit by the nearer limit, and the axis takes the
// same value. Text that is no number stays in the edit and leaves the axis at its 80.
TEST_F(MarloTest, CountScaleEditSetsTheAxisAndTheMarkerBars)
{
    struct Case
    {
        QString typed;
        QString shown;
        double maximum;
    } cases[] = {{"200", "200", 200}, {"-5", "10", 10}, {"25000", "10000", 10000}, {"abc", "abc", 80}};
    for (const Case& c : cases)
    {
        Window w(*common);
        w.SpinScalePM2->setText(c.typed);
        w.EScalePM1Change();
        EXPECT_EQ(w.SpinScalePM2->text(), c.shown) << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(double(w.HistoPM2.AxeY->LinMax), c.maximum) << c.typed.toStdString();
        // The marker bars sit at fixed shares of the scale, so they must move with it: at a
        // maximum of 200 they stand at 100, 126 and 150.
        static const std::array<double, 3> shares{0.5, 0.63, 0.75};
        // The maximum of 80 marks the case where no new scale was taken, so there are no new bar
        // heights to compare.
        if (c.maximum != 80)
        {
            for (size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(double(w.Markers[k]->PosY()), c.maximum * shares[k], 1e-9);
        }
    }
}

// An edit left empty gets its value back, right-aligned to eight places. A lone minus sign is
// treated differently: the marker edits keep it, while the gating edits count it as empty and
// refill it.
TEST_F(MarloTest, ExitHandlersRefillEmptyEdits)
{
    Window w(*common);
    // Marker 1 is given the range 1 to 5, which is where the refilled texts of the two marker
    // edits come from.
    w.Markers[0]->SetRange(5, 1);
    w.SelectMarker(1);
    struct Case
    {
        QLineEdit* edit;
        QString typed;
        QString shown;
    } cases[] = {{w.LCursX2, "", "       1"},        {w.LCursY2, "", "       5"},
                 {w.LCursX2, "-", "-"},             {w.LCursY2, "42", "42"},
                 {w.LGatingCursorX1, "", "    1000"}, {w.LGatingCursorY2, "-", "      10"},
                 {w.LGatingCursorX2, "250", "250"}};
    for (const Case& c : cases)
    {
        c.edit->setText(c.typed);
        // The marker edits have a handler each, which finds the value itself. The gating edits
        // share one, so the caller has to pass the position that belongs to the edit.
        if (c.edit == w.LCursX2)
            w.LCursX2Exit();
        else if (c.edit == w.LCursY2)
            w.LCursY2Exit();
        else if (c.edit == w.LGatingCursorX1)
            w.GatingEditExit(c.edit, double(w.GatingCursor1->posX()));
        else
            w.GatingEditExit(c.edit, double(c.edit == w.LGatingCursorY2 ? w.GatingCursor2->posY()
                                                                        : w.GatingCursor2->posX()));
        EXPECT_EQ(c.edit->text(), c.shown) << c.edit->objectName().toStdString() << " '" << c.typed.toStdString();
    }
}

// The choice drives three settings together: the dots kept, the size of the dot buffer and the
// point limit of the curve. Choices 1 and 2 set them all to 100 or 1000. Choice 0 puts the first
// and last at 0, which means no limit.
TEST_F(MarloTest, RefreshRateSetsTheKeptDotsAndThePointLimit)
{
    struct Case
    {
        int item;
        uint16_t kept;
        int32_t capacity;
        int32_t points;
    } cases[] = {{0, 0, 5000, 0}, {1, 100, 100, 100}, {2, 1000, 1000, 1000}};
    for (const Case& c : cases)
    {
        Window w(*common);
        // The buffer starts at 5000, so choice 0 can be seen to leave it alone and the others to
        // shrink it.
        w.Kept->SetCapacity(5000);
        w.AcqModeButtons->button(c.item)->click();
        EXPECT_EQ(w.DotsKept, c.kept) << c.item;
        EXPECT_EQ(w.Kept->Capacity(), c.capacity) << c.item;
        EXPECT_EQ(w.GatingDotPlot.Curve->MaxDatas, c.points) << c.item;
    }
}

TEST_F(MarloTest, GainChoicesAndTheirHandler)
{
    Window w(*common);
    w.ExtendGainChoices();
    // The second call must add nothing: the button texts below have to match the list exactly,
    // without doubled entries.
    w.ExtendGainChoices();
    QStringList texts;
    for (QAbstractButton* b : w.PDGainButtons->buttons())
        texts << b->text();
    EXPECT_EQ(texts, Marlo::GainChoices());
    EXPECT_EQ(texts.mid(6), (QStringList{"x 64", "x 128"}));
    w.PDGainButtons->button(7)->setChecked(true);
    // Button 7 is already checked, yet a call with the group box as sender must leave the label at
    // the first gain. The handler acts on the button group's call that follows.
    w.RGPDGainChange(w.RGPDGain); // not the radio group's own sender
    EXPECT_EQ(w.LPDGain->text(), Marlo::GainLabel(1));
    w.RGPDGainChange(w.PDGainButtons);
    EXPECT_EQ(w.LPDGain->text(), QStringLiteral("FSC Gain: x 128"));
    // The label the framework writes the instrument's gain to is the one the adjust group shows.
    EXPECT_EQ(w.findChildren<QLabel*>(QStringLiteral("LPDGain")), QList<QLabel*>{w.LPDGain});
    EXPECT_EQ(w.LPDGain->parentWidget(), w.GBAdjust);
}

// The instrument counts its gain steps from one and the button ids from zero, so an answer of 2
// has to check button 1.
TEST_F(MarloTest, TheInstrumentsGainIsChosenAndLabelled)
{
    TZarvoCore::Instance().Table().ZarvoRunDriverDriverTivan_GetPDGain = [](ZarvoHandle, int32_t, int32_t* value)
    {
        *value = 2;
        return int32_t(0);
    };
    // This object is what THard::Instance() returns here. It is declared before the window, so it
    // is destroyed after it and is there for the window's whole life.
    THard hard(QStringLiteral("Zarvo Marlo"), {QStringLiteral("ZarvoMarlo")}, TModuleProgram().switches);
    Window w(*common);
    ASSERT_EQ(THard::Instance(), &hard);
    w.ChooseInstrumentGain();
    EXPECT_EQ(w.PDGainButtons->checkedId(), 1);
    EXPECT_EQ(w.LPDGain->text(), QStringLiteral("FSC Gain: x 2"));
}

TEST_F(MarloTest, TerminationCountIsClampedAndSentWithoutAGateOnlyWhenNotAdjusting)
{
    struct Case
    {
        int typed;
        bool adjusting;
        std::vector<std::string> sent;
    } cases[] = {{2000, false, {"SetTerminationCount 2000 none"}}, {2000, true, {}}};
    for (const Case& c : cases)
    {
        Window w(*common);
        w.LPeakNb->setValue(c.typed);
        w.Adjusting = c.adjusting;
        // Setting up the window and its count may already have called the engine. Clearing here
        // leaves the calls of the tested method alone.
        lib.calls.clear();
        w.ApplyTerminationCount();
        std::vector<std::string> sent;
        // Other calls may be recorded as well, so the list is narrowed to those that begin with
        // this name. The kept text ends in "none" when no gate was passed.
        for (const std::string& call : lib.calls)
            if (call.rfind("SetTerminationCount", 0) == 0)
                sent.push_back(call);
        EXPECT_EQ(sent, c.sent) << c.adjusting;
        EXPECT_GE(w.LPeakNb->value(), w.LPeakNb->minimum());
        EXPECT_LE(w.LPeakNb->value(), w.LPeakNb->maximum());
    }
}

TEST_F(MarloTest, GateStatesFollowGatingAndMarkerCount)
{
    struct Case
    {
        bool gated;
        int markers;
    } cases[] = {{false, 2}, {false, 3}, {true, 2}, {true, 3}};
    for (const Case& c : cases)
    {
        Window w(*common);
        w.NbGates2->setValue(c.markers);
        w.cbGated->setChecked(c.gated);
        w.SetGateStates();
        std::vector<std::string> want;
        for (const QString& g : Marlo::ActiveGates(c.gated, c.markers))
            want.push_back(g.toStdString());
        std::vector<std::string> on;
        for (const auto& [gate, active] : lib.gates)
            if (active)
                on.push_back(gate);
        // The gates switched on come out of a map and are therefore in sorted order; the expected
        // names need the same order for the comparison.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(on, want) << c.gated << c.markers;
        // With two markers the third marker's gate must not be sent at all, not even as off, so
        // the test asks for the presence of the entry and not for its value.
        EXPECT_EQ(lib.gates.count(Marlo::MarkerGate(3, c.gated).toStdString()), size_t(c.markers == 3));
    }
}

// Switching log changes both the parameter name and the scale of the x values. The cursors at 1000
// and 3000 are sent as they are with log off and as 3 and 3.4771213, their decimal logarithms,
// with log on. The y values 3 and 1 are logarithms in both cases.
TEST_F(MarloTest, EventsOfInterestRectangleWithLogOnAndOff)
{
    struct Case
    {
        bool log;
        std::array<float, 4> rect;
        std::string params;
    } cases[] = {{false, {1000, 3000, 3, 1}, "RectParams FS-P FL1-PL"},
                 {true, {3, 3.4771213f, 3, 1}, "RectParams FS-PL FL1-PL"}};
    for (const Case& c : cases)
    {
        Window w(*common);
        w.Adjusting = true;
        lib.calls.clear();
        w.logx->setChecked(c.log);
        // Qt sends no change signal when a box is set to the state it already has, so the handler
        // is called by hand for the unchecked case.
        if (!c.log)
            w.logxChange();
        // The parameters have to be changed before the rectangle is sent, because its numbers are
        // to be read on the new scale.
        EXPECT_EQ(lib.calls.front(), c.params);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(lib.rect[i], c.rect[i], 1e-5) << c.log << " " << i;
    }
}

// The share is taken from the events: 250 of 1000 give 25.00. It does not need the volume, so it
// stays valid when the volume is zero, while the next column, which would divide by it, shows the
// no-value text.
TEST_F(MarloTest, ResultsWithAZeroVolumeAndTwoMarkers)
{
    Window w(*common);
    lib.volume = 0;
    lib.counts[Marlo::MarkerGate(1, false).toStdString()] = 250;
    lib.counts[Marlo::MarkerGate(2, false).toStdString()] = 500;
    w.UpdateDisplays();
    EXPECT_EQ(w.ResultCells[0][0]->text(), QStringLiteral("25.00"));
    EXPECT_EQ(w.ResultCells[0][1]->text(), Marlo::kNoValue);
    EXPECT_EQ(w.ResultCells[0][2]->text(), QStringLiteral("0.00e00"));
    EXPECT_EQ(w.ResultCells[1][0]->text(), QStringLiteral("50.00"));
    // The third row must show the no-value text in each cell, not zeros that would look like a
    // measured result.
    for (QLabel* cell : w.ResultCells[2])
        EXPECT_EQ(cell->text(), Marlo::kNoValue);
}

// The window is built first and the engine's state is set afterwards, so what the controls show
// must have been fetched by the load itself. The gated variants of the marker gates are active,
// which has to check the gating box; three of them give a marker count of 3.
TEST_F(MarloTest, LoadAnalysisSettingsRestoresMarkersRectangleAndBox)
{
    Window w(*common);
    lib.activeGates[Marlo::kEventsOfInterest.toStdString()] = true;
    for (int k = 1; k <= 3; ++k)
        lib.activeGates[Marlo::MarkerGate(k, true).toStdString()] = true;
    lib.bounds[Marlo::MarkerRegion(1).toStdString()] = {300, 100};
    lib.bounds[Marlo::MarkerRegion(2).toStdString()] = {1100, 380};
    lib.bounds[Marlo::MarkerRegion(3).toStdString()] = {3800, 1700};
    // The x pair is linear and is shown as 500 and 3500. The y pair is logarithmic: ten to the
    // power 3.60206 gives the 4000 expected of the second cursor.
    lib.rect = {500, 3500, 1.69897f, 3.60206f};
    lib.speed = 2;
    w.LoadAnalysisSettings();
    EXPECT_TRUE(w.cbGated->isChecked());
    EXPECT_FALSE(w.logx->isChecked());
    EXPECT_EQ(w.NbGates2->value(), 3);
    // An engine speed of 2 belongs to button 1, the same pairing the flow rate handler uses when
    // it sends.
    EXPECT_EQ(w.FlowrateButtons->checkedId(), 1);
    EXPECT_DOUBLE_EQ(Range(*w.Markers[1]).minimum, 380);
    EXPECT_DOUBLE_EQ(Range(*w.Markers[2]).maximum, 3800);
    EXPECT_EQ(w.LCursX2->text(), QStringLiteral("100"));
    EXPECT_EQ(w.LCursY2->text(), QStringLiteral("300"));
    EXPECT_NEAR(double(w.GatingCursor1->posX()), 500, 1e-3);
    // The logarithm is stored as a float with few digits, so the way back to 4000 needs a wider
    // tolerance than the linear x value.
    EXPECT_NEAR(double(w.GatingCursor2->posY()), 4000, 0.5);
    EXPECT_EQ(w.LGatingCursorX2->text(), QStringLiteral(" 3500.00"));
    EXPECT_FALSE(w.GBCurDP1->isHidden());
}

TEST_F(MarloTest, AFailedEngineStartLeavesAnalysisModeOnly)
{
    struct Case
    {
        int status;
        bool analysis;
    } cases[] = {{3, true}};
    for (const Case& c : cases)
    {
        // The status is static so that the factory lambda can read it without a capture.
        static int status = 0;
        status = c.status;
        // The plain window class is used because the test's own subclass would overwrite the
        // handle after construction.
        TAMarlo w(*common, [](ZarvoHandle, int* result) {
            *result = status;
            // The factory returns a handle even though it reports status 3. The window must judge
            // by the status, not by a handle other than zero.
            return kEngine;
        });
        // The list is emptied just before showing the window, which starts the engine, so the
        // messages checked belong to this start.
        asked.clear();
        w.show();
        EXPECT_TRUE(w.AnalysisMode);
        EXPECT_EQ(w.EngineHandle, 0);
        // The start's own questions (disk space ...) may come first: the engine's message is the last.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), QStringLiteral("Error trying to initialize the Assay. Please contact Zarvo suppport."));
        EXPECT_TRUE(common->EventLog().contains(QStringLiteral("*** ERROR: The assay engine did not start: status 3")));
        w.hide();
        // The refused engine still has to be shut down, and once only: the list must hold its
        // handle a single time, even after the window is hidden.
        EXPECT_EQ(lib.shutdown, std::vector<ZarvoHandle>{kEngine});
    }
}

// Button 0 means speed 5 and button 1 speed 2. With driver status 0 the engine alone is told. With
// status 0x04 the driver gets the new rate too and the run is started again, in that order. A
// disabled group sends nothing.
TEST_F(MarloTest, FlowRateGoesToTheEngineAndDuringACapillaryRunToTheDriver)
{
    static int32_t driverStatus = 0;
    auto& t = TZarvoCore::Instance().Table();
    t.ZarvoAssayEngine_SetCapillaryRunSpeed = [](ZarvoHandle, int32_t speed) {
        lib.calls.push_back("speed " + std::to_string(speed));
        return int32_t(0);
    };
    t.ZarvoRunDriver_GetStatus = [](ZarvoHandle) { return driverStatus; };
    t.ZarvoRunDriverDriverTivan_SetFlowRate = [](ZarvoHandle, int32_t rate) {
        lib.calls.push_back("driver rate " + std::to_string(rate));
        return int32_t(0);
    };
    t.ZarvoRunDriverDriverTivan_StartCapillaryRun = [](ZarvoHandle) {
        lib.calls.emplace_back("driver start");
        return int32_t(0);
    };
    struct Case
    {
        int item;
        int32_t status;
        bool enabled;
        std::vector<std::string> calls;
    } cases[] = {{1, 0, true, {"speed 2"}},
                 {0, 0x04, true, {"speed 5", "driver rate 5", "driver start"}},
                 {1, 0x04, false, {}}};
    for (const Case& c : cases)
    {
        Window w(*common);
        driverStatus = c.status;
        w.RGFlowrate->setEnabled(c.enabled);
        lib.calls.clear();
        w.FlowrateButtons->button(c.item)->setChecked(true);
        w.RGFlowrateChange();
        // The whole list is compared, so a call sent twice or in another order fails as well.
        EXPECT_EQ(lib.calls, c.calls) << c.item << " " << c.status << " " << c.enabled;
    }
}

TEST_F(MarloTest, ThresholdLineAndVoltageTrackBarWriteTheirEdits)
{
    QSpinBox threshold;
    threshold.setRange(0, 10000);
    // The line's position is cut to a whole number, not rounded: 512.9 gives 512 and 0.99 gives 0.
    for (const auto& [position, want] : {std::pair{512.9, 512}, {0.99, 0}, {4095.0, 4095}})
    {
        ReducedHandlers::ThresholdLineMoved(position, threshold);
        EXPECT_EQ(threshold.value(), want) << position;
    }
    Window w(*common);
    struct Case
    {
        int code;
        int position;
        int want;
    } cases[] = {{TTrackBar::scTrack, 800, 650}, {TTrackBar::scEndScroll, 800, 800}, {TTrackBar::scTop, 300, 300}};
    // While the thumb is being tracked the edit keeps its 650. The end of the scroll and the jump
    // to the top write the position into it.
    for (const Case& c : cases)
    {
        // The edit is put back in each round, so the value of the round before cannot pass for a
        // new one.
        w.LbPM1->setValue(650);
        emit w.PM2Track->Scroll(c.code, c.position);
        EXPECT_EQ(w.LbPM1->value(), c.want) << c.code;
    }
    // A position set from code, without a scroll event, must reach both the voltage label and the
    // edit.
    w.PM2Track->SetPosition(700);
    EXPECT_EQ(w.LbPM2Ad->text(), QStringLiteral("700 V"));
    EXPECT_EQ(w.LbPM1->value(), 700);
}

TEST_F(MarloTest, AdjustHistogramHoldsOnlyTheKeptEventsAndDrawingResumes)
{
    auto& t = TZarvoCore::Instance().Table();
    // PM1 decades spread over bins 2..255; forward scatter anything.
    t.Zarvo13_GetParamValue = [](ZarvoHandle, int32_t e, int32_t p) {
        // Because 37 and 1000 share no factor, 1000 events in a row get 1000 different values from
        // 0.05 up to just under 3.55. Event 0 gives 0.05 and event 1 gives 0.1795.
        return p == 3 ? float(0.05 + 3.5 * ((e * 37) % 1000) / 1000.0) : 3.0f;
    };
    // The histogram holds the smaller of events and dots kept: 1500 events with a limit of 100
    // leave 100, while 60 events stay 60. Item 0 has no limit and holds all 1500.
    struct Case
    {
        int item;
        int32_t events;
        int32_t held;
    } cases[] = {{0, 1500, 1500}, {1, 1500, 100}, {2, 1500, 1000}, {1, 60, 60}};
    for (const Case& c : cases)
    {
        Window w(*common);
        w.Adjusting = true;
        w.AcqModeButtons->button(c.item)->click();
        // Three ticks, each resuming at the dot plot's count of points added.
        for (int32_t n : {c.events / 3, 2 * c.events / 3, c.events})
        {
            lib.events = n;
            w.RedrawPlots(false);
            // The count of points added goes on past the limit. It tells the next tick where to
            // resume, so it must be 1500 at the end even when only 100 points are held.
            EXPECT_EQ(w.GatingDotPlot.Curve->Data().AddedCount, n) << c.item;
        }
        int32_t held = 0;
        // Events that fall out of the kept range have to be taken off their bins again; otherwise
        // the sum over the bins would grow with each tick.
        for (int i = 0; i < Marlo::kBins; ++i)
            held += w.Histogram.counts[size_t(i)];
        EXPECT_EQ(held, c.held) << c.item << " " << c.events;
        EXPECT_EQ(w.HistoPM.Panel->property("runnerText").toString(), QStringLiteral("total %1").arg(c.held));
        // A restart draws from event 0 again.
        w.RedrawPlots(true);
        // After a restart the count equals the events once more. Without the clearing it would
        // have gone on from the earlier total.
        EXPECT_EQ(w.GatingDotPlot.Curve->Data().AddedCount, c.events) << c.item;
    }
}

TEST_F(MarloTest, AnalysisBinsTakeTheLowestNumberedMarkersColour)
{
    auto& t = TZarvoCore::Instance().Table();
    t.Zarvo13_GetParamValue = [](ZarvoHandle, int32_t, int32_t p) { return p == 3 ? 2.0f : 3.0f; };
    // The region's number is taken from the last character of its name: a name ending in 1 gives
    // 0. This number is then the index into the array of conditions below.
    t.ZarvoAssayEngine_FindRegionNumber = [](ZarvoHandle, const char* region) {
        return int32_t(region[std::strlen(region) - 1] - '1');
    };
    static std::array<bool, 3> inside{};
    t.ZarvoEvent_GetRegionCondition = [](ZarvoHandle, int32_t, int32_t region) { return inside[size_t(region)]; };
    // When an event lies in several markers, the lowest number gives the colour: inside M2 and M3
    // it is M2's. With a count of two markers, M3 is left out, and an event inside it alone gets
    // the ungated colour.
    struct Case
    {
        std::array<bool, 3> inside;
        int markers;
        Vcl::TColor colour;
    } cases[] = {{{false, true, true}, 3, Marlo::kM2Color},
                 {{true, true, false}, 3, Marlo::kM1Color},
                 {{false, false, true}, 3, Marlo::kM3Color},
                 {{false, false, true}, 2, Marlo::kUngatedDot}};
    for (const Case& c : cases)
    {
        Window w(*common);
        inside = c.inside;
        w.NbGates2->setValue(c.markers);
        lib.events = 10;
        w.RedrawPlots(true);
        // Each event has the same PM1 value of 2.0, so the ten events land in one bin and its
        // count and colour can be checked exactly.
        const int bin = Marlo::HistogramBin(2.0);
        EXPECT_EQ(w.Histogram.counts[size_t(bin)], 10);
        // The curve carries each bin's colour as the tag of its point.
        EXPECT_EQ(Vcl::TColor(w.HistoPM2.Curve->Data().GetTag(bin)), c.colour)
            << c.inside[0] << c.inside[1] << c.inside[2] << " " << c.markers;
    }
}

TEST_F(MarloTest, ReportNamesTheUserAndTheReviewerAsTheRightsAllow)
{
    static unsigned granted = 0;
    auto& t = TZarvoCore::Instance().Table();
    t.GetAccessRights = [] { return 2; };
    // A right is given when its bit is in granted. Bit 32 lets the full name appear and bit 64 the
    // reviewer line, so 96 gives both and 0 neither.
    t.GetUserAttributePermission = [](int, unsigned bit) { return (bit & granted) != 0; };
    t.ZarvoAssayEngine_GetUserLoginName = [](ZarvoHandle, char* buffer, int32_t size) {
        std::strncpy(buffer, "bench\\technician", size_t(size));
    };
    t.ZarvoAssayEngine_GetUserFullName = [](ZarvoHandle, char* buffer, int32_t size) {
        std::strncpy(buffer, "Bench Technician", size_t(size));
    };
    t.ZarvoAssayEngine_GetWorklistFileName = [](ZarvoHandle, char* buffer, int32_t) {
        // An empty text is written for the worklist's name, so the report is built as for a run
        // without one.
        buffer[0] = 0;
        return int32_t(0);
    };
    struct Case
    {
        unsigned bits;
        bool fullName;
        bool reviewer;
    } cases[] = {{0, false, false}, {32, true, false}, {64, false, true}, {96, true, true}};
    for (const Case& c : cases)
    {
        granted = c.bits;
        Window w(*common);
        const TReportSampleInfo info = TEightPlotReport::SampleInfo(w, 1, QStringLiteral("tube"), false);
        // The login name does not depend on these rights and must be there in each case.
        EXPECT_EQ(info.loginName, QStringLiteral("bench\\technician")) << c.bits;
        EXPECT_EQ(info.fullName.isEmpty(), !c.fullName) << c.bits;
        // The captions are read from the built report, so it has to be built after the rights are
        // set and before the lines are looked at.
        w.PrintForm().BuildReport();
        EXPECT_EQ(w.PrintForm().Caption(QStringLiteral("lbReviewBy")).isEmpty(), !c.reviewer) << c.bits;
        EXPECT_EQ(w.PrintForm().Caption(QStringLiteral("ResultsHeading")), QStringLiteral("Marlo Results:"));
    }
}

// The counts, the flow block and the gating line print the report's own texts around the window's values.
TEST_F(MarloTest, TheReportPrintsTheCountsTheFlowAndWhetherItIsGated)
{
    Window w(*common);
    // The window pads its numbers with blanks on the left. The report must drop them, so this text
    // has to come out as "Cell Count : 2000".
    w.LTFSC->setText(QStringLiteral("  2000"));
    w.LFSC->setText(QStringLiteral("  41.5"));
    w.LFlowrate->setText(QStringLiteral("    0.59"));
    w.LVolume->setText(QStringLiteral("   48.20"));
    w.LDuration->setText(QStringLiteral("01:21"));
    for (const bool gated : {false, true})
    {
        {
            // With its signals blocked the box changes state without running what is connected to
            // it, which could write over the label texts set above. The block ends with the
            // braces, before the report is built.
            const QSignalBlocker block(w.cbGated);
            w.cbGated->setChecked(gated);
        }
        // The report is built again for each state of the box, so the gating line has to follow it
        // while the other lines stay the same.
        w.PrintForm().BuildReport();
        const TFormMarloPrint& report = w.PrintForm();
        EXPECT_EQ(report.Caption(QStringLiteral("Solvane_Gating2")),
                  gated ? QStringLiteral("Dot Plot Gated") : QStringLiteral("Ungated"));
        EXPECT_EQ(report.Caption(QStringLiteral("Marlo_PC_1")), QStringLiteral("Cell Count : 2000"));
        EXPECT_EQ(report.Caption(QStringLiteral("Marlo_PC_2")), QString::fromUtf8("Cells per \xc2\xb5L : 41.5"));
        EXPECT_EQ(report.Caption(QStringLiteral("Marlo_FI_1")), QString::fromUtf8("Flowrate : 0.59 \xc2\xb5L/s"));
        EXPECT_EQ(report.Caption(QStringLiteral("Marlo_FI_2")), QString::fromUtf8("Volume : 48.20 \xc2\xb5L"));
        EXPECT_EQ(report.Caption(QStringLiteral("Marlo_FI_3")), QStringLiteral("Duration: 01:21 m:s"));
    }
}

TEST_F(MarloTest, TheStartShowsTheSplashLabelInRedAndMakesTheFormsInOrder)
{
    // The program start makes its own common form, so the fixture's one is given up first.
    common.reset();
    // The program's start without its build: the window on an engine that refuses, closed at once.
    TModuleProgram program = ZarvoModuleProgram();
    program.libraryFile.clear();
    // The picture is static so that the lambda, which has no captures, can store it for the checks
    // after the start has returned.
    static QImage splash;
    program.createWindow = [](TACommonZarvo& started) -> QWidget* {
        // The splash is copied while the main window is being made, when it is still up. If there
        // is none, the image stays null and the check further down reports it.
        splash = ModuleSplash() ? ModuleSplash()->Bitmap() : QImage();
        auto* window = new TAMarlo(started, [](ZarvoHandle, int* result) {
            *result = 3;
            return kEngine;
        });
        // The timer fires once the event loop runs and closes the window, which lets StartModule
        // return without a user.
        QTimer::singleShot(0, window, &QWidget::close);
        return window;
    };
    QByteArray name("ZarvoMarlo");
    char* argv[] = {name.data(), nullptr};
    // A refused engine is no failed start: the program still ends with 0.
    EXPECT_EQ(StartModule(program, 1, argv), 0);
    // The trace holds other steps too, so it is filtered to the creations, whose order must match
    // in full.
    EXPECT_EQ(ModuleStartTrace().filter(QStringLiteral("create ")),
              (QStringList{QStringLiteral("create TACommonZarvo"), QStringLiteral("create TALogo"),
                           QStringLiteral("create TAZarvoMsg"), QStringLiteral("create TAZarvoWaitMsg"),
                           QStringLiteral("create TAMarlo"), QStringLiteral("create TASessionMsg"),
                           QStringLiteral("create TFormMarloPrint"), QStringLiteral("create TAFCSLogForm"),
                           QStringLiteral("create TALogComment")}));
    const QStringList& trace = ModuleStartTrace();
    // The forms are freed after the main window, so it can still use them while it closes.
    EXPECT_LT(trace.indexOf(QStringLiteral("free main window")), trace.indexOf(QStringLiteral("free TALogComment")));
    // The label under the picture is red, as no other program's is.
    auto redPixels = [](const QImage& image) {
        // The count begins at row 340 to look at the strip under the picture, and takes pure red
        // alone, so blended edge pixels of the letters do not count.
        int n = 0;
        for (int y = 340; y < TALogo::kHeight; ++y)
            for (int x = 0; x < TALogo::kWidth; ++x)
                n += image.pixel(x, y) == qRgb(255, 0, 0);
        return n;
    };
    ASSERT_FALSE(splash.isNull());
    EXPECT_GT(redPixels(splash), 50);
    // The bare picture has no pure red in that strip, which shows that the red counted in the
    // splash comes from the label.
    EXPECT_EQ(redPixels(TALogo::Picture()), 0);
    // A new common form takes the place of the one given up at the start, so the fixture has one
    // again when the test ends.
    common = std::make_unique<TACommonZarvo>(TVersionInfo{}, TUserName(QStringLiteral("bench\\technician")));
}
