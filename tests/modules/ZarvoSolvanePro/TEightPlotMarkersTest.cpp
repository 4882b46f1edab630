// The eight-plot window's markers and results boxes over the program's build: the markers live in the real
// engine; only the events, the statistics and single failing rows are replaced at the core seam.
#include "TAEightPlotForm.h"
#include "TEightPlotMarkers.h"
#include "TResultsBox.h"
#include "TCSVTemplatePanel.h"
#include "TGateListPanel.h"
#include "TMarkerListPanel.h"
#include "TOverlayPanel.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/ZRVOctagonalCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace EightPlot;

namespace
{
// Gives the tests one engine for the whole process. The engine's state therefore outlives a test,
// and SetUp has to clear gates and markers before the next one. When the factory symbol is not
// found the result is 0, which SetUp's first assertion turns into a failed test instead of calls
// on an empty handle.
ZarvoHandle SharedEngine()
{
    using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
    // The initialiser of a static local runs at the first call only, so the application object,
    // the driver and the engine are created once however many tests ask for the handle.
    static ZarvoHandle engine = [] {
        TZarvoCore& core = TZarvoCore::Instance();
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a lambda
        // returning a handle cannot compile.
        EXPECT_TRUE(core.Resolve());
        // Qt needs its application object before the first widget is built, and the form made in
        // SetUp is a widget, so this comes before everything else the tests construct.
        core.Table().CreateQtApplication("test_eight_plot_markers");
        // The driver has to be stored before the factory runs, because the factory takes it as its
        // first argument.
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        // The lookup by name searches what is already loaded into the process and yields null for
        // an unknown symbol; the call below tests for that.
        auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvoSallowmarAssayEngine"));
        int status = 0;
        return factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
    }();
    return engine;
}

// Collects what the code under test did, for the tests to compare afterwards. It lives in one
// static object because the lambdas placed in the core table capture nothing and can reach test
// state only through statics.
struct Seen
{
    // Texts of the dialogs in the order they came up. Tests use both the content and the number of
    // entries, so a message shown twice fails as well as a wrong one.
    std::vector<QString> messages;
    std::vector<std::vector<float>> octagons;
    int32_t statsStatus = 0;
    RegionStatistics stats{};
    std::vector<int32_t> statSettings;
    // Plot numbers, counted from 1, in the order they were drawn. A plot drawn twice stands here
    // twice, so the comparisons also catch needless redraws.
    std::vector<int> drawn;
    std::vector<uint16_t> refreshed;
};
Seen seen;

// The real form with one addition: each drawing is noted before it is carried out. The base class
// still draws, so curves, cursors and labels end up as they would without the recording.
class TMarkerForm : public TAEightPlotForm
{
public:
    void DrawEvents(int mode, int plot) override
    {
        seen.drawn.push_back(plot);
        TAEightPlotForm::DrawEvents(mode, plot);
    }
};

// Hands out the live table by reference. Assigning to a member replaces that engine function for
// every caller in the process until TearDown puts the saved copy back, so a test needs no clean-up
// of its own for it.
ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }

// Common ground of the engine tests: a fresh form on the shared engine, both function tables
// saved, and each dialog answered by a handler instead of a person. Plot numbers are 1 to 8 on the
// form and 0 to 7 in engine calls, which is why direct engine calls in the tests pass one less.
struct EightPlotMarkersTest : ::testing::Test
{
    // Copy of the whole table, taken before the first replacement. It is what lets a test
    // overwrite any row without noting which.
    TZarvoCore::Functions saved;
    TEightPlot2011Rows saved2011;
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TMarkerForm> form;
    ZarvoHandle engine = 0;

    // The order matters: tables are saved first, then the engine is emptied through the real
    // functions, then the event and overlay functions are replaced, and the form is created last
    // so that it starts on an empty engine with the replacements in force.
    void SetUp() override
    {
        engine = SharedEngine();
        ASSERT_NE(engine, 0);
        saved = Core();
        // The rows are resolved before they are copied, so the copy that TearDown writes back
        // holds resolved functions.
        ResolveEightPlot2011();
        saved2011 = EightPlot2011();
        // Drops messages and drawings recorded by the previous test; the recorder is static and
        // would otherwise carry them over.
        seen = Seen();
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePro");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        // Answers each dialog at once, so no test waits for input, and keeps its text. The dialog
        // pointer is checked before its name is read because a request may come without one.
        handler = std::make_unique<TScopedDialogHandler>([](TDialogRunner::Request& r) {
            seen.messages.push_back(r.text);
            // A gate error is cancelled: an accepted uncorrected entry would be offered again.
            return r.dialog && r.dialog->objectName() == QLatin1String("AGateError") ? 2 : 1;
        });
        // The engine's gates and markers of earlier tests go first.
        while (Core().ZarvoAssayEngine_GetGateCount(engine) > 0)
        {
            // Index 0 is read each time round, since the gates behind a removed one move down. The
            // buffers are zeroed and one byte longer than the length passed, so the name stays
            // terminated even when it fills the length.
            char name[256] = {}, definition[256] = {};
            Core().ZarvoAssayEngine_GetGateNameAndDef(engine, 0, name, 255, definition, 255);
            uint16_t mask = 0;
            // A gate that cannot be removed ends the loop. Its count would not fall, and the loop
            // would otherwise run forever.
            if (Core().ZarvoAssayEngine_RemoveGate(engine, name, &mask) != 0)
                break;
        }
        // Each plot is put through both plot types, so markers are looked for under either type
        // before the test chooses its own.
        for (int plot = 0; plot < kPlotCount; ++plot)
            for (int type : {1, 2})
            {
                uint16_t mask = 0;
                Core().ZarvoAssayEngine_SetPlotType(engine, plot, type, &mask);
                // The count is taken once, before anything is removed. That works because removing
                // a marker leaves its slot empty and does not move the others, unlike the gates
                // above.
                const int count = Core().ZarvoAssayEngine_GetNumMarkersInPlot(engine, plot);
                for (int i = 0; i < count; ++i)
                {
                    char name[256] = {};
                    // A slot without a marker answers with a nonzero status; it is passed over and
                    // not removed a second time.
                    if (Core().ZarvoAssayEngine_GetMarkerName(engine, plot, i, name, 255) == 0)
                    {
                        uint32_t gates = 0;
                        Core().ZarvoAssayEngine_RemoveMarkerFromPlot(engine, plot, name, &mask, &gates);
                    }
                }
                // Puts overlapping back to allowed, because the test of chained markers switches
                // it off on the shared engine and later tests would inherit that.
                Core().ZarvoAssayEngine_AllowHistoMarkersToOverlap(engine, plot, true);
            }
        auto& t = Core();
        // With no events and no overlays, drawing yields empty plots, and the tests depend on no
        // recorded data. Tests that need either replace these two again.
        t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return int32_t(0); };
        t.ZarvoAssayEngine_IsOverlayEnabled = [](ZarvoHandle, int32_t) { return false; };
        form = std::make_unique<TMarkerForm>();
        form->EngineHandle = engine;
        form->ProcessMessages = nullptr;
    }

    // The form goes first, while the handler and the replaced functions are still in place for
    // whatever its destruction calls. Restoring the tables before that would send those calls to
    // the real functions in the middle of a replaced set-up.
    void TearDown() override
    {
        form.reset();
        handler.reset();
        Core() = saved;
        EightPlot2011() = saved2011;
    }

    // Shows plot n, counted from 1, as a histogram whose x axis ends at 10000 in either scale. The
    // expected positions rest on this: on a linear axis a fifth is 2000, on a logarithmic one the
    // axis spans 4 decades and a fifth is 0.8.
    void Histogram(int n, bool log)
    {
        form->ShowAsHistogram(n, false);
        form->Plots[n].AxeX->SetLogarithmic(log);
        form->Plots[n].AxeX->SetLogMax(10000);
        form->Plots[n].AxeX->LinMax = 10000;
        form->Plots[n].AxeX->SetMax(10000);
    }
    // The same fixed end of 10000 for both axes of a dot plot, so the middle of a logarithmic plot
    // is decade 2, which is 100 in data units.
    void DotPlot(int n, bool log)
    {
        form->ShowAsDotPlot(n, false);
        for (TKrelAxes32* a : {form->Plots[n].AxeX.get(), form->Plots[n].AxeY.get()})
        {
            a->SetLogarithmic(log);
            a->SetLogMax(10000);
            a->LinMax = 10000;
            a->SetMax(10000);
        }
    }
    // Reads a histogram marker's range back from the engine, not from the form, so a comparison
    // proves that the value was really sent. The status is ignored; for an unknown name the pair
    // stays at whatever the call leaves, starting from 0 and 0. On a logarithmic axis both values
    // are decades.
    std::pair<float, float> EngineRange(int n, const QString& name) const
    {
        float lo = 0, hi = 0;
        Core().ZarvoAssayEngine_GetHistogramMarkerPos(engine, n - 1, name.toLatin1().constData(), &lo, &hi);
        return {lo, hi};
    }
    // Null when the slot has no cursor as well as when its cursor is of another class, so callers
    // check the result once before using it.
    TKrelLineCursorEx* Line(int n, int slot) const
    {
        return dynamic_cast<TKrelLineCursorEx*>(form->MarkerCursor(n, slot));
    }
};
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Data

TEST(EightPlotMarkerData, PalettesHoldTheListedColours)
{
    // Colours are held as blue, green, red from the high byte down, the VCL order: 0x0000FF is
    // pure red and 0xFF0000 pure blue. Reading them as web colours would swap the two ends.
    const auto& m = MarkerPalette();
    EXPECT_EQ(m[0], 0x0000FF);
    EXPECT_EQ(m[1], 0xFF0000);
    EXPECT_EQ(m[6], 0x0099FF);
    EXPECT_EQ(m[22], 0xFF9966);
    EXPECT_EQ(m[39], 0x00FFFF);
    // Given as (red, green, blue): gate 0 red is clRed, gate 1 blue is $00FF0000, gate 6 orange $000099FF.
    const auto& g = GateColours();
    EXPECT_EQ(g[0], Vcl::clRed);
    EXPECT_EQ(g[1], 0xFF0000);
    EXPECT_EQ(g[6], 0x0099FF);
    EXPECT_EQ(g[12], 0xFF9933);
    EXPECT_EQ(g[39], 0x00FFFF);
    // A colour with a VCL name is written by that name, which is the text the gate and overlay
    // grids show in their colour column.
    EXPECT_EQ(Vcl::ColorToString(g[0]), QStringLiteral("clRed"));
}

// A name is the plot number and the slot plus one, so slot 9 of plot 8 gives P8.M10. A retry
// appends one letter to the original name and not to the previous retry: attempt 2 gives P2.M1b,
// not P2.M1ab.
TEST(EightPlotMarkerData, NamesAndTheirRetries)
{
    EXPECT_EQ(NewMarkerName(2, 0), QStringLiteral("P2.M1"));
    EXPECT_EQ(NewMarkerName(8, 9), QStringLiteral("P8.M10"));
    EXPECT_EQ(RetryMarkerName(QStringLiteral("P2.M1"), 1), QStringLiteral("P2.M1a"));
    EXPECT_EQ(RetryMarkerName(QStringLiteral("P2.M1"), 2), QStringLiteral("P2.M1b"));
    EXPECT_EQ(RetryMarkerName(QStringLiteral("P2.M1"), 26), QStringLiteral("P2.M1z"));
    // No letters past "z": the retries end.
    EXPECT_TRUE(RetryMarkerName(QStringLiteral("P2.M1"), 27).isEmpty());
}

// ChainHistogramRanges keeps the moved marker as it is and fits the others to it: first the later
// ones upwards, each starting where the one before ends, then the earlier ones downwards, each
// ending where the next one starts.
TEST(EightPlotMarkerData, ChainingJoinsRangesBothWaysAndSkipsEmptySlots)
{
    // The moved slot counts from 0. The last field lists the slots that were altered in the order
    // they were reached, later slots before earlier ones, so the order of sending is checked too.
    struct Case
    {
        const char* what;
        std::vector<THistoRange> in;
        int moved;
        std::vector<THistoRange> out;
        std::vector<int> changed;
    };
    // First case traced: slot 1 stands at 200-500, so slot 2 goes from 600-900 to 500-900 and slot
    // 0 from 10-100 to 10-200, giving the list 2, 0. When a marker's far end would fall on the
    // wrong side of its new near end, both become the same value and the range has zero width, as
    // 700-700 shows.
    const std::vector<Case> cases{
        {"upper bound of 2 dragged: 3 starts there, 1 ends at 2's start",
         {{true, 10, 100}, {true, 200, 500}, {true, 600, 900}}, 1,
         {{true, 10, 200}, {true, 200, 500}, {true, 500, 900}}, {2, 0}},
        {"a later marker wholly below the bound is carried along",
         {{true, 10, 100}, {true, 100, 700}, {true, 300, 400}}, 1,
         {{true, 10, 100}, {true, 100, 700}, {true, 700, 700}}, {2}},
        {"an earlier marker wholly above the lower bound is carried down",
         {{true, 300, 400}, {true, 100, 200}}, 1, {{true, 100, 100}, {true, 100, 200}}, {0}},
        {"empty slots keep the chain",
         {{true, 10, 50}, {false, 0, 0}, {true, 70, 90}, {false, 0, 0}, {true, 95, 99}}, 2,
         {{true, 10, 70}, {false, 0, 0}, {true, 70, 90}, {false, 0, 0}, {true, 90, 99}}, {4, 0}},
        {"already chained: nothing sent", {{true, 1, 2}, {true, 2, 3}}, 0, {{true, 1, 2}, {true, 2, 3}}, {}},
    };
    for (const Case& c : cases)
    {
        // Works on a copy because the function alters the ranges in place and returns only the
        // slots it touched.
        std::vector<THistoRange> r = c.in;
        EXPECT_EQ(ChainHistogramRanges(r, c.moved), c.changed) << c.what;
        for (size_t i = 0; i < r.size(); ++i)
        {
            EXPECT_EQ(r[i].lo, c.out[i].lo) << c.what << " slot " << i;
            EXPECT_EQ(r[i].hi, c.out[i].hi) << c.what << " slot " << i;
        }
    }
}

TEST(EightPlotMarkerData, StatisticFormats)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // The exponent has at least two digits and no plus sign, and grows to three when needed.
    // 9.999e5 checks that rounding carries into the exponent: two decimals give 10.00e05, which
    // has to be written as 1.00e06.
    for (const Case& c : std::vector<Case>{{0, "0.00e00"}, {1234.5, "1.23e03"}, {2e6, "2.00e06"}, {0.0456, "4.56e-02"},
                                           {9.999e5, "1.00e06"}, {-3.2e-11, "-3.20e-11"}, {4.5e123, "4.50e123"}})
        EXPECT_EQ(FormatConcentration(c.value), QLatin1String(c.text)) << c.value;
    // Worked through: 50 events times dilution 2, divided by volume 10 and multiplied by 1000, is
    // 10000. A volume of zero or below yields 0 instead of an infinite or negative concentration.
    EXPECT_FLOAT_EQ(CellsPerMl(50, 2, 10), 10000.f);
    EXPECT_EQ(CellsPerMl(50, 2, 0), 0.f);
    EXPECT_EQ(CellsPerMl(50, 2, -1), 0.f);
    // Values are rounded to five decimal places. The second check gives a negative zero, which the
    // comparison treats as equal to plain zero.
    EXPECT_DOUBLE_EQ(RoundToEngine(123.4567891), 123.45679);
    EXPECT_DOUBLE_EQ(RoundToEngine(-0.000004), -0.0);

    // Nearly every field gets a different value, so a pair of swapped columns shows up in the
    // comparison.
    RegionStatistics s{};
    s.count = 42;
    s.percentTotal = 12.345f;
    s.percentGated = 50;
    s.xMean = 1.5f;
    s.yMean = 2.5f;
    s.xMedian = 3;
    s.yMedian = 4;
    s.xCV = 5;
    s.yCV = 6;
    s.xGeometricMean = 7;
    s.yGeometricMean = 8;
    // In the expected texts numbers are padded on the left to six characters and percentages are
    // not padded. The float nearest to 12.345 lies slightly above it, hence 12.35. The last column
    // is 42 events times dilution 1, divided by volume 20 and multiplied by 1000, which is 2100.
    EXPECT_EQ(ResultsRow(QStringLiteral("M1"), s, false, true, 1, 20),
              (QStringList{"M1", "    42", "12.35%", "50.00%", "  7.00", "  8.00", "  1.50", "  2.50", "  3.00", "  4.00",
                           "  5.00", "  6.00", "2.10e03"}));
    // A histogram fills eight columns; ungated, %Gated is "---".
    EXPECT_EQ(ResultsRow(QStringLiteral("M2"), s, true, false, 1, 20),
              (QStringList{"M2", "    42", "12.35%", "---", "  7.00", "  1.50", "  3.00", "  5.00", "2.10e03", "", "", "",
                           ""}));
    // No event: count 0, percentages kept, "---" for every mean, median and CV, a concentration of zero.
    RegionStatistics empty{};
    // Nothing has been counted here, so a mean of 0.00 would look like a measured value; dashes
    // keep the two apart, while the count and the percentages are real zeros.
    EXPECT_EQ(ResultsRow(QStringLiteral("LL"), empty, false, true, 1, 20),
              (QStringList{"LL", "     0", "0.00%", "0.00%", "---", "---", "---", "---", "---", "---", "---", "---",
                           "0.00e00"}));
    // A computation that failed shows dashes even in the count column, to tell it from a region
    // that holds no events. The four columns a histogram does not use stay empty rather than
    // dashed.
    EXPECT_EQ(FailedResultsRow(QStringLiteral("M3"), true),
              (QStringList{"M3", "---", "---", "---", "---", "---", "---", "---", "---", "", "", "", ""}));
}

// ---------------------------------------------------------------------------------------------------------
// Markers on the engine

TEST_F(EightPlotMarkersTest, NewHistogramMarkersAreNamedBySlotAndTakeTheNextLetterWhenTheNameIsTaken)
{
    // Plot 2 of the form is index 1 in the engine calls below.
    Histogram(2, false);
    ASSERT_TRUE(form->AddHistogramMarker(2, true));
    EXPECT_EQ(form->Plots[2].Markers[0], QStringLiteral("P2.M1"));
    // The first marker renamed P2.M2 elsewhere takes the second slot's name.
    ASSERT_EQ(Core().ZarvoAssayEngine_SetMarkerName(engine, 1, "P2.M1", "P2.M2"), 0);
    // The rename went straight to the engine, so the form still holds the old name; loading reads
    // the names again and keeps the marker in slot 0.
    form->LoadPlotMarkers(2);
    ASSERT_TRUE(form->AddHistogramMarker(2, true));
    EXPECT_EQ(form->Plots[2].Markers[1], QStringLiteral("P2.M2a"));
    char name[256] = {};
    // Slot index 1 of the engine holds the same name as the form's second slot, so both sides
    // agree on the letter that was added.
    EXPECT_EQ(Core().ZarvoAssayEngine_GetMarkerName(engine, 1, 1, name, 255), 0);
    EXPECT_STREQ(name, "P2.M2a");
    EXPECT_EQ(form->Plots[2].MarkerCount, 2);
    // Finding another name is silent. The user hears of it only when no marker could be added.
    EXPECT_TRUE(seen.messages.empty());
}

// Status 6 alone does not say that a name is taken. The name is absent from the engine here, so
// the form must treat the refusal as final and undo what it had prepared: slot, count and cursor.
TEST_F(EightPlotMarkersTest, ARefusalOtherThanATakenNameFreesTheSlotAndSaysSo)
{
    Histogram(2, false);
    int calls = 0;
    static int* counter = nullptr;
    // The replaced function cannot capture the local counter, so a static pointer leads to it. It
    // is set again on each run of the test, because the local it points to lives only that long.
    counter = &calls;
    Core().ZarvoAssayEngine_AddHistogramMarkerToPlot = [](ZarvoHandle, int32_t, const char*, float, float, int32_t,
                                                          int32_t) {
        ++*counter;
        return int32_t(6);
    };
    EXPECT_FALSE(form->AddHistogramMarker(2, true));
    // Tried once: the name was free, so no letter could help.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(form->Plots[2].MarkerCount, 0);
    EXPECT_EQ(form->MarkerCursor(2, 0), nullptr);
    EXPECT_EQ(form->Plots[2].Graph->CursorCount(), 2); // the threshold lines only
    // One message for the whole attempt, whatever was undone behind it.
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_TRUE(seen.messages[0].contains(QStringLiteral("could not be added")));
}

TEST_F(EightPlotMarkersTest, LettersEndAtZ)
{
    Histogram(2, false);
    // Every name counts as taken: "a" to "z" are tried, then the marker is given up.
    static std::vector<std::string> tried;
    // The static list is emptied first, so a repeated run of the test in the same process does not
    // start with old names.
    tried.clear();
    Core().ZarvoAssayEngine_AddHistogramMarkerToPlot = [](ZarvoHandle, int32_t, const char* name, float, float, int32_t,
                                                          int32_t) {
        tried.push_back(name);
        return int32_t(6);
    };
    // Together the two replaced functions report one global region that bears the name tried last.
    // Whatever the form tries next is thus found taken as soon as it is refused, and the retries
    // run to their end.
    Core().ZarvoAssayEngine_GetGlobalRegionCount = [](ZarvoHandle) { return int32_t(1); };
    Core().ZarvoAssayEngine_GetGlobalRegionName = [](ZarvoHandle, int32_t, char* b, int32_t s) {
        // Before the first attempt the list is empty, and taking its last element would be
        // undefined, so an empty name is returned instead.
        qstrncpy(b, tried.empty() ? "" : tried.back().c_str(), size_t(s));
        return int32_t(0);
    };
    EXPECT_FALSE(form->AddHistogramMarker(2, true));
    // 27 attempts: the plain name and the 26 letters. The end of the letters is what stops the
    // loop, since the engine keeps refusing.
    ASSERT_EQ(tried.size(), 27u);
    EXPECT_EQ(tried[1], "P2.M1a");
    EXPECT_EQ(tried.back(), "P2.M1z");
    EXPECT_EQ(form->Plots[2].MarkerCount, 0);
    EXPECT_EQ(seen.messages.size(), 1u);
}

// On a logarithmic axis the engine holds decades, while the cursor on the plot holds data values.
// A new marker covers 20% to 70% of the axis: over 4 decades that is 0.8 to 2.8, or about 6.3 to
// 631 on the cursor.
TEST_F(EightPlotMarkersTest, LogHistogramMarkersSpanDecadesWithBarsBySlot)
{
    Histogram(2, true);
    ASSERT_TRUE(form->AddHistogramMarker(2, true));
    ASSERT_TRUE(form->AddHistogramMarker(2, true));
    const auto [lo, hi] = EngineRange(2, QStringLiteral("P2.M1"));
    EXPECT_NEAR(lo, 0.8, 1e-6);
    EXPECT_NEAR(hi, 2.8, 1e-6);
    TKrelLineCursorEx* c = Line(2, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(double(c->PosMin()), std::pow(10.0, 0.8), 1e-3);
    // The tolerance is wider than for the lower end because the same error in decades grows with
    // the value: at 631 it is a hundred times what it is at 6.3.
    EXPECT_NEAR(double(c->PosMax()), std::pow(10.0, 2.8), 1e-1);
    const double top = double(form->Plots[2].AxeY->GetMaxValue());
    // The bar of slot 0 stands at 30% of the plot's height and each further slot 6% higher, so
    // markers with equal ranges do not hide each other. The engine stores the same height as a
    // whole percentage, 36 for the second.
    EXPECT_NEAR(double(c->PosY()), 0.30 * top, 1e-9);
    EXPECT_NEAR(double(Line(2, 1)->PosY()), 0.36 * top, 1e-9);
    int32_t height = 0;
    Core().ZarvoAssayEngine_GetHistogramMarkerYPos(engine, 1, "P2.M2", &height);
    EXPECT_EQ(height, 36);
    // Distinct colours: the second marker does not take the first one's.
    EXPECT_NE(Line(2, 0)->Color, Line(2, 1)->Color);
}

TEST_F(EightPlotMarkersTest, WithoutOverlapAMovedBoundMovesItsNeighbours)
{
    Histogram(2, false);
    // All three are added while overlapping is allowed, so they start with the same range. It is
    // forbidden only afterwards.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(form->AddHistogramMarker(2, true));
    Core().ZarvoAssayEngine_AllowHistoMarkersToOverlap(engine, 1, false);
    // The three start chained: 2000-7000, then each adjoined to the one before.
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("P2.M1"), {1000, 2000}));
    // The ranges are sent in ascending order, so each one already fits the marker before it and
    // chaining has only later markers to adjust.
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("P2.M2"), {2000, 5000}));
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("P2.M3"), {5000, 9000}));
    // Marker 2 dragged to 3000-6000: 3 starts at 6000, 1 ends at 3000.
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("P2.M2"), {3000, 6000}));
    EXPECT_EQ(EngineRange(2, QStringLiteral("P2.M1")), std::make_pair(1000.f, 3000.f));
    EXPECT_EQ(EngineRange(2, QStringLiteral("P2.M2")), std::make_pair(3000.f, 6000.f));
    EXPECT_EQ(EngineRange(2, QStringLiteral("P2.M3")), std::make_pair(6000.f, 9000.f));
    // The neighbour's cursor on the plot is moved too, not just its range in the engine.
    EXPECT_EQ(double(Line(2, 2)->PosMin()), 6000.0);
    // Past marker 3's upper end: it is carried along.
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("P2.M2"), {3000, 9500}));
    // Marker 3 ended at 9000, below the new bound of 9500. Keeping that end would put its upper
    // bound under its lower one, so both become 9500.
    EXPECT_EQ(EngineRange(2, QStringLiteral("P2.M3")), std::make_pair(9500.f, 9500.f));
}

TEST_F(EightPlotMarkersTest, DotPlotMarkersTravelInTheEngineUnitsOfTheirKind)
{
    DotPlot(1, true);
    // What each kind registers, before the first drawing snaps it to the plot's pixels.
    static std::vector<float> added;
    static TZarvoCore::Functions real;
    // The copy has to be taken before the replacement below. Taken afterwards, it would hold the
    // recording function itself, and forwarding would call it without end.
    real = Core();
    added.clear();
    // Records the values as they arrive and then passes them on, so the marker really exists in
    // the engine and the later position and colour queries work.
    Core().ZarvoAssayEngine_AddQuadstatMarkerToPlot = [](ZarvoHandle e, int32_t p, const char* n, float x, float y,
                                                         float a1, float a2) {
        added = {x, y, a1, a2};
        return real.ZarvoAssayEngine_AddQuadstatMarkerToPlot(e, p, n, x, y, a1, a2);
    };
    ASSERT_TRUE(form->AddRectMarker(1, true));
    ASSERT_TRUE(form->AddQuadStatMarker(1, true));
    ASSERT_TRUE(form->AddEllipseMarker(1, true));
    ASSERT_TRUE(form->AddOctagonalMarker(1, true));
    // Slots are shared by all kinds of marker, so the numbering runs on across them: the rectangle
    // is M1, the quadrant marker M2, the ellipse M3.
    EXPECT_EQ(form->Plots[1].Markers[0], QStringLiteral("P1.M1"));
    EXPECT_EQ(form->Plots[1].Markers[1], QStringLiteral("P1.M2"));
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Rectangles travel in decades on a logarithmic plot, in contrast to the quadrant marker,
    // whose centre goes in data units. Sending one kind in the other's units would put it in a
    // wholly different place.
    Core().ZarvoAssayEngine_GetRectMarkerPos(engine, 0, "P1.M1", &x1, &y1, &x2, &y2);
    EXPECT_NEAR(x1, 1.f, 1e-5); // decades: a quarter and three quarters of 4
    EXPECT_NEAR(y2, 3.f, 1e-5);
    // The quadrant's centre goes in data units: (100, 100) on axes ending at 10^4, both arms at 0.
    EXPECT_EQ(added, (std::vector<float>{100.f, 100.f, 0.f, 0.f}));
    // A quadrant marker has one colour for each of its four regions, so the next marker has four
    // fewer to choose from.
    int32_t c[4] = {};
    Core().ZarvoAssayEngine_GetQuadstatMarkerColor(engine, 0, "P1.M2", &c[0], &c[1], &c[2], &c[3]);
    // Four consecutive palette colours from the first free one.
    const int first = int(std::find(MarkerPalette().begin(), MarkerPalette().end(), c[0]) - MarkerPalette().begin());
    // A colour outside the palette makes the search end at index 40, and this stops the test
    // before the following comparison would mean nothing.
    ASSERT_LT(first, 40);
    // The index wraps at the palette's end: starting from colour 38 the four would be 38, 39, 0
    // and 1.
    for (int q = 1; q < 4; ++q)
        EXPECT_EQ(c[q], MarkerPalette()[size_t((first + q) % 40)]);
    float ex = 0, ey = 0, ea = 0, eb = 0, ed = 0;
    // For an ellipse the two notions mix: the centre is in decades, here the middle of 4, while
    // the two axis lengths arrive as 1000 and 600.
    Core().ZarvoAssayEngine_GetEllipticalMarkerPos(engine, 0, "P1.M3", &ex, &ey, &ea, &eb, &ed);
    EXPECT_NEAR(ex, 2.f, 0.05); // decades, a pixel's worth of snapping
    EXPECT_FLOAT_EQ(ea, 1000.f);
    EXPECT_FLOAT_EQ(eb, 600.f);
    // A move sends the quadrant in data units again (within a pixel), and only its own plot is redrawn.
    seen.drawn.clear();
    // The first two numbers are the centre in data units, the last two the arms.
    ASSERT_TRUE(form->SetMarkerGeometry(1, QStringLiteral("P1.M2"), {2500, 40, 10, 20}));
    float qx = 0, qy = 0, a1 = -1, a2 = -1;
    Core().ZarvoAssayEngine_GetQuadstatMarkerPos(engine, 0, "P1.M2", &qx, &qy, &a1, &a2);
    // Compared as logarithms because one pixel is a fixed step in decades: the same snapping
    // shifts 2500 by far more than it shifts 40.
    EXPECT_NEAR(std::log10(qx), std::log10(2500.), 0.02);
    EXPECT_NEAR(std::log10(qy), std::log10(40.), 0.02);
    // The geometry call draws the marker's own plot once; the list was cleared after the markers
    // were added, so those drawings do not count.
    EXPECT_EQ(seen.drawn, std::vector<int>{1});
}

TEST_F(EightPlotMarkersTest, OctagonVerticesSnapToWhatTheEngineKeeps)
{
    DotPlot(3, true);
    ASSERT_TRUE(form->AddOctagonalMarker(3, true));
    static std::vector<float> sent;
    // Keeps the sixteen floats and reports mask 4. Bit 2 stands for plot 3, the plot's own bit,
    // and the form is expected to return that mask unchanged.
    Core().ZarvoAssayEngine_SetOctagonalMarkerPos = [](ZarvoHandle, int32_t, const char*, const float* v, uint16_t* m) {
        sent.assign(v, v + 16);
        *m = 4;
        return int32_t(0);
    };
    auto* c = dynamic_cast<TZRVOctagonalCursor*>(form->MarkerCursor(3, 0));
    ASSERT_NE(c, nullptr);
    std::vector<QPointF> before;
    // The vertices count from 1 to 8. They are read before sending, because sending moves the
    // cursor to the rounded positions and the originals would be lost.
    for (int i = 1; i <= 8; ++i)
        before.push_back(c->GetVertex(i));
    // Returns the engine's mask of plots to refresh, which the caller needs to know what to draw.
    EXPECT_EQ(form->SendOctagonalMarkerPos(c), 4);
    ASSERT_EQ(sent.size(), 16u);
    for (int i = 0; i < 8; ++i)
    {
        // Decades rounded to five places: the eight x values, then the eight y values.
        EXPECT_FLOAT_EQ(sent[size_t(i)], float(RoundToEngine(std::log10(before[size_t(i)].x())))) << i;
        // The second half of the array holds the y values. Interleaving x and y would still send
        // sixteen numbers, so both halves are compared by position.
        EXPECT_FLOAT_EQ(sent[size_t(8 + i)], float(RoundToEngine(std::log10(before[size_t(i)].y())))) << i;
    }
    // Makes sure that rounding really took place: the unrounded logarithm must differ from what
    // was sent, or the comparisons above would also pass without any rounding.
    EXPECT_NE(double(sent[0]), std::log10(before[0].x()));
    // The cursor now stands where the engine keeps it (within the plot's pixel).
    EXPECT_NEAR(std::log10(c->GetVertex(1).x()), sent[0], 0.02);
    // A vertex of the wrong class sends nothing.
    EXPECT_EQ(form->SendOctagonalMarkerPos(form->Plots[3].XThreshold), 0);
}

TEST_F(EightPlotMarkersTest, AMoveWhoseMaskNamesOtherPlotsRefreshesThemAll)
{
    DotPlot(1, false);
    DotPlot(3, false);
    ASSERT_TRUE(form->AddRectMarker(1, true));
    // Stands in for a gate that depends on the marker: the answer names a second plot although no
    // gate exists in this test.
    Core().ZarvoAssayEngine_SetRectMarkerPos = [](ZarvoHandle, int32_t, const char*, float, float, float, float,
                                                 uint16_t* m) {
        *m = 0x5; // plots 1 and 3: a gate of plot 3 uses the marker
        return int32_t(0);
    };
    // Switching the plots and adding the marker may draw as well; only what the move causes is to
    // be counted.
    seen.drawn.clear();
    ASSERT_TRUE(form->SetMarkerGeometry(1, QStringLiteral("P1.M1"), {100, 100, 900, 900}));
    EXPECT_EQ(seen.drawn, (std::vector<int>{1, 3}));
}

TEST_F(EightPlotMarkersTest, LoadedMarkersKeepTheirSlotsAndGeometry)
{
    Histogram(5, false);
    // Markers are put into the engine behind the form's back, as they would be after loading
    // settings, and then read by the form in one go.
    ASSERT_EQ(Core().ZarvoAssayEngine_AddHistogramMarkerToPlot(engine, 4, "low", 100, 200, 40, 0xFF), 0);
    ASSERT_EQ(Core().ZarvoAssayEngine_AddHistogramMarkerToPlot(engine, 4, "high", 300, 800, 50, 0xFF00), 0);
    uint16_t mask = 0;
    uint32_t gates = 0;
    ASSERT_EQ(Core().ZarvoAssayEngine_RemoveMarkerFromPlot(engine, 4, "low", &mask, &gates), 0);
    form->LoadPlotMarkers(5);
    const TPlotStructure& p = form->Plots[5];
    // The count covers the slots up to the last one used, including the empty first slot, so it is
    // 2 although a single marker is left. Code that loops up to it has to expect empty names.
    EXPECT_EQ(p.MarkerCount, 2);
    EXPECT_TRUE(p.Markers[0].isEmpty());
    EXPECT_EQ(p.Markers[1], QStringLiteral("high"));
    EXPECT_EQ(form->MarkerCursor(5, 0), nullptr);
    ASSERT_NE(Line(5, 1), nullptr);
    EXPECT_EQ(double(Line(5, 1)->PosMin()), 300.0);
    EXPECT_EQ(Line(5, 1)->Color, 0xFF00);
    // The tag is the slot plus one, so it stays 2 although this is the only marker on the plot. It
    // has to follow the slot and not the number of markers present.
    EXPECT_EQ(Line(5, 1)->Tag, 2);
    // The next new marker fills the free first slot.
    ASSERT_TRUE(form->AddHistogramMarker(5, true));
    EXPECT_EQ(p.Markers[0], QStringLiteral("P5.M1"));
}

TEST_F(EightPlotMarkersTest, TheEleventhHistogramMarkerIsRefused)
{
    Histogram(4, false);
    // Ten additions fill slots 0 to 9, each of which has to succeed for the refusal below to be
    // about the limit.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(form->AddHistogramMarker(4, true)) << i;
    EXPECT_FALSE(form->AddHistogramMarker(4, true));
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0],
              QStringLiteral("This plot already has 10 markers. Adding more markers to this plot is not supported."));
    // The engine still holds ten, so the refused marker left nothing behind there.
    EXPECT_EQ(Core().ZarvoAssayEngine_GetNumMarkersInPlot(engine, 3), 10);
}

// ---------------------------------------------------------------------------------------------------------
// Results boxes

TEST_F(EightPlotMarkersTest, BoxRowsFollowTheMarkersAndAFailedComputationShowsDashes)
{
    DotPlot(1, false);
    ASSERT_TRUE(form->AddRectMarker(1, true));
    ASSERT_TRUE(form->AddQuadStatMarker(1, true));
    ASSERT_TRUE(form->AddEllipseMarker(1, true));
    // The rectangle in slot 0 is removed, so the rows have to take their numbers from the slots:
    // the ellipse stays M3 although it is the second marker left.
    uint16_t mask = 0;
    uint32_t gates = 0;
    Core().ZarvoAssayEngine_RemoveMarkerFromPlot(engine, 0, "P1.M1", &mask, &gates);
    form->LoadPlotMarkers(1);
    form->EDilution->setText(QStringLiteral("2"));
    Core().ZarvoAssayEngine_CalculateFlowVolume = [](ZarvoHandle) { return 10.f; };
    // Fails for the ellipse. Any other named marker fills four results, which here is the quadrant
    // marker, and an empty or null name, standing for all events, fills one. The counts rise 10,
    // 20, 30, 40, so each quadrant's row can be recognised.
    Core().ZarvoAssayEngine_ComputeStatsForMarker = [](ZarvoHandle, int32_t, const char* name, RegionStatistics* s,
                                                       int32_t, int32_t) {
        if (name && std::string(name) == "P1.M3")
            return int32_t(6);
        const int n = name && *name ? 4 : 1;
        for (int q = 0; q < n; ++q)
        {
            s[q] = RegionStatistics{};
            s[q].count = 10 * (q + 1);
            s[q].percentTotal = 100;
            s[q].xMean = 1;
        }
        return int32_t(0);
    };
    form->ShowPlotStats(1);
    TResultsBox* box = form->ResultsBoxOf(1);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(form->Plots[1].StatsShown);
    const std::vector<QStringList> rows = box->Rows();
    // One header, four quadrant rows, one row for the ellipse and one for all events. The empty
    // slot gets no row.
    ASSERT_EQ(rows.size(), 7u); // header, LL..UR, M3, All Events
    EXPECT_EQ(rows[0].value(12), QStringLiteral("Cells/mL"));
    EXPECT_EQ(rows[1].value(0), QStringLiteral("LL"));
    EXPECT_EQ(rows[4].value(0), QStringLiteral("UR"));
    EXPECT_EQ(rows[4].value(1), QStringLiteral("    40"));
    // 40 events times dilution 2, divided by volume 10 and multiplied by 1000, is 8000. This shows
    // that the dilution field and the volume both reach the row.
    EXPECT_EQ(rows[4].value(12), QStringLiteral("8.00e03"));
    // M3 keeps its position's number; its failed statistics are no zeros.
    EXPECT_EQ(rows[5].value(0), QStringLiteral("M3"));
    EXPECT_EQ(rows[5].value(1), QStringLiteral("---"));
    EXPECT_EQ(rows[5].value(12), QStringLiteral("---"));
    EXPECT_EQ(rows[6].value(0), QStringLiteral("All Events"));
    EXPECT_EQ(rows[6].value(3), QStringLiteral("---")); // ungated
    EXPECT_EQ(box->LbGatedBy->text(), QStringLiteral("Not Gated"));
    // The rest of the title depends on the plot's parameters, so only its beginning is compared.
    EXPECT_TRUE(box->LbResultsBox->text().startsWith(QStringLiteral("Plot 1 - DotPlot: ")));
    // The engine holds the box: shown, its place, height then width.
    int32_t shown = 0, left = 0, top = 0, height = 0, width = 0;
    Core().ZarvoAssayEngine_GetStatSettings(engine, 0, &shown, &left, &top, &height, &width);
    EXPECT_EQ(shown, 1);
    // The size of a new box. Height comes before width in this call, the opposite of the order
    // QSize uses, so the two are easily swapped.
    EXPECT_EQ(height, 167);
    EXPECT_EQ(width, 418);
    EXPECT_EQ(left, box->x());
    // Closing is stored in the engine at once, so the box stays closed when the settings are read
    // again.
    form->CloseResultsBox(1);
    Core().ZarvoAssayEngine_GetStatSettings(engine, 0, &shown, &left, &top, &height, &width);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(form->Plots[1].StatsShown);
}

TEST_F(EightPlotMarkersTest, AHistogramBoxWithoutMarkersHasOneRowAndEightColumns)
{
    Histogram(2, false);
    // No marker exists yet, so the row for all events is the only one below the header.
    form->ShowPlotStats(2);
    TResultsBox* box = form->ResultsBoxOf(2);
    const std::vector<QStringList> rows = box->Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].value(0), QStringLiteral("All Events"));
    EXPECT_EQ(rows[0].value(8), QStringLiteral("Cells/mL"));
    // Columns 9 to 12 belong to the y statistics of a dot plot. Width 0 hides them, and the empty
    // texts keep them out of what the rows return.
    for (int c = 9; c <= 12; ++c)
    {
        EXPECT_EQ(box->listBox->columnWidth(c), 0) << c;
        EXPECT_TRUE(rows[1].value(c).isEmpty()) << c;
    }
    EXPECT_TRUE(box->LbResultsBox->text().startsWith(QStringLiteral("Plot 2 - Histogram: ")));
    // A marker added with the box open gets its row before "All Events".
    ASSERT_TRUE(form->AddHistogramMarker(2, true));
    // The rows are fetched again because Rows returned a copy into the earlier variable, which
    // still shows the state before the marker was added.
    const std::vector<QStringList> after = box->Rows();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1].value(0), QStringLiteral("M1"));
    EXPECT_EQ(after[2].value(0), QStringLiteral("All Events"));
}

// Three static helpers decide where a box can be gripped, where it may stand and how small it may
// get; they take plain sizes and points, so no window is needed here.
TEST(EightPlotResultsBox, ZonesClampsAndSizes)
{
    const QSize size(418, 167);
    struct Zone
    {
        QPoint at;
        bool hovering;
        TResultsBox::TZone zone;
    };
    // A strip of 8 pixels along the right and bottom edges is sensitive. For 418 x 167 the corner
    // begins at (410, 159), so (409, 100) is just outside. While hovering, the top end of the
    // right strip does not count: y 10 gives none, y 15 gives right.
    for (const Zone& z : std::vector<Zone>{{{417, 166}, false, TResultsBox::zCorner},
                                           {{410, 159}, false, TResultsBox::zCorner},
                                           {{409, 100}, false, TResultsBox::zNone},
                                           {{412, 50}, false, TResultsBox::zRight},
                                           {{412, 10}, false, TResultsBox::zRight},
                                           {{412, 10}, true, TResultsBox::zNone},
                                           {{412, 15}, true, TResultsBox::zRight},
                                           {{200, 160}, true, TResultsBox::zBottom},
                                           {{200, 158}, true, TResultsBox::zNone}})
        EXPECT_EQ(TResultsBox::ZoneAt(size, z.at, z.hovering), z.zone) << z.at.x() << "," << z.at.y();
    const QSize area(1000, 600);
    // The left edge is kept at 1 or more and the top at 0 or more. On the far side the whole box
    // has to fit: 1000 - 418 = 582 and 600 - 167 = 433.
    EXPECT_EQ(TResultsBox::ClampedPlace({0, -5}, size, area), QPoint(1, 0));
    EXPECT_EQ(TResultsBox::ClampedPlace({-40, 10}, size, area), QPoint(1, 10));
    EXPECT_EQ(TResultsBox::ClampedPlace({900, 590}, size, area), QPoint(582, 433));
    EXPECT_EQ(TResultsBox::ClampedPlace({300, 200}, size, area), QPoint(300, 200));
    // The limits themselves are refused: the width must exceed 120 and the height 90, so 121 x 91
    // is the smallest size accepted.
    EXPECT_FALSE(TResultsBox::AcceptsSize({120, 200}));
    EXPECT_FALSE(TResultsBox::AcceptsSize({300, 90}));
    EXPECT_TRUE(TResultsBox::AcceptsSize({121, 91}));
}

TEST_F(EightPlotMarkersTest, DraggingAndSizingABoxReachTheEngineAtOnce)
{
    Histogram(2, false);
    form->resize(1280, 770);
    // Set after the form's own size, so that a resize of the form does not override the area in
    // which the box may move.
    form->PAppClient->resize(1200, 600);
    form->ShowPlotStats(2);
    TResultsBox* box = form->ResultsBoxOf(2);
    box->move(100, 100);
    box->BoxMouseDown({50, 50});
    // The pointer travels by (-550, -30) from the press point, which would put the box at (-450,
    // 70). The left edge is held at 1 and the top follows freely to 70.
    box->BoxMouseMove({-500, 20});
    box->BoxMouseUp({-500, 20});
    int32_t shown = 0, left = 0, top = 0, height = 0, width = 0;
    Core().ZarvoAssayEngine_GetStatSettings(engine, 1, &shown, &left, &top, &height, &width);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(top, 70);
    // Sizing from the corner: refused at 120 x 90, taken above.
    box->BoxMouseDown({415, 164});
    // The corner is pulled in by 298 and 77 pixels: 418 - 298 = 120 and 167 - 77 = 90, exactly the
    // refused limits, so the size stays as it was.
    box->BoxMouseMove({415 - 298, 164 - 77});
    EXPECT_EQ(box->size(), QSize(418, 167));
    // The new size is reckoned from the press point and the size at that moment, not from the
    // refused step: 418 - 200 = 218 and 167 - 50 = 117.
    box->BoxMouseMove({415 - 200, 164 - 50});
    box->BoxMouseUp({215, 114});
    EXPECT_EQ(box->size(), QSize(218, 117));
    // The list keeps a margin of 24 pixels in width and 63 in height inside the box, which leaves
    // 194 x 54 here.
    EXPECT_EQ(box->listBox->size(), QSize(218 - 24, 117 - 63));
    Core().ZarvoAssayEngine_GetStatSettings(engine, 1, &shown, &left, &top, &height, &width);
    EXPECT_EQ(height, 117);
    EXPECT_EQ(width, 218);
}

// ---------------------------------------------------------------------------------------------------------
// CSV template panel

namespace
{
// Delivers a key press straight to the widget and returns after it has been handled. It needs
// neither focus nor a running event loop, and no release follows. The event may live on the stack
// because sending, unlike posting, does not take ownership.
void Press(QWidget* widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}
} // namespace

TEST_F(EightPlotMarkersTest, TheTemplateCountsAnEllipsesAndAQuadrantsColumnsAndCommitsOnOK)
{
    DotPlot(1, false);
    // Leaves plot 1 as the only one not minimised, so the column counts and tree positions below
    // concern its markers alone.
    for (int n = 2; n <= kPlotCount; ++n)
        form->Plots[n].Minimised = true;
    ASSERT_TRUE(form->AddEllipseMarker(1, true));
    ASSERT_TRUE(form->AddQuadStatMarker(1, true));
    form->ShowCSVTemplate(1);
    TCSVTemplatePanel* panel = form->CSVTemplatePanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isHidden());
    // The plots are disabled while the panel is open, so markers cannot change under the template
    // being edited; the commit enables them again.
    EXPECT_FALSE(form->PAppClient->isEnabled());
    // Columns that are there without any statistic chosen. The checks below add to this figure
    // instead of fixing the total.
    const int base = panel->lnCSVColumnCount->text().toInt();
    EXPECT_EQ(panel->gridCSVStatsTemplate->columnCount(), 4); // the row names, All Events, M1, M2
    EXPECT_EQ(panel->gridCSVStatsTemplate->item(0, 2)->text(), QStringLiteral("M1"));
    // "All Stats" of the ellipse: 12 statistics, 5 coordinates and the plot's entry.
    panel->ToggleCSVTemplateCell(2, 1);
    // 12 statistics and 5 coordinates make 17; the plot's entry brings the other 3. It is counted
    // once for the plot, which is why the second marker below adds just 4 x 12 + 4 = 52.
    EXPECT_EQ(panel->lnCSVColumnCount->text().toInt(), base + 20);
    // The quadrant's: four groups of 12 and 4 coordinates.
    panel->ToggleCSVTemplateCell(3, 1);
    EXPECT_EQ(panel->lnCSVColumnCount->text().toInt(), base + 20 + 52);
    EXPECT_EQ(panel->csvTreeView->topLevelItem(7)->text(0), QStringLiteral("Plot 1"));
    EXPECT_EQ(panel->csvTreeView->topLevelItem(10)->text(0), QStringLiteral("P1.M2 - LL (Plot 1)"));
    // Nothing reaches the engine before "OK".
    uint16_t flags = 0;
    // Reads the settings directly from the engine, since the panel's own display already shows the
    // choice.
    Core().ZarvoAssayEngine_GetCSVSettingsForMarker(engine, 0, 0, &flags);
    EXPECT_EQ(flags, 0);
    Press(panel, Qt::Key_Return);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(form->PAppClient->isEnabled());
    Core().ZarvoAssayEngine_GetCSVSettingsForMarker(engine, 0, 0, &flags);
    // All nine bits are set. Of these 0x40 stands for the coordinates, the one a plot's own entry
    // cannot have.
    EXPECT_EQ(flags, 0x1FF);
    Core().ZarvoAssayEngine_GetCSVSettingsForMarker(engine, 0, 1, &flags);
    EXPECT_EQ(flags, 0x1FF);
    Core().ZarvoAssayEngine_GetCSVSettingsForPlot(engine, 0, &flags);
    // Only the two marker columns were toggled; the column for all events belongs to the plot
    // itself and stays at 0.
    EXPECT_EQ(flags, 0);
}

// The tree a run of toggles leaves is the tree built afresh from what they committed, and the node last
// changed is the one selected.
TEST_F(EightPlotMarkersTest, TheTreeAfterTogglesIsTheTreeOfTheirTemplate)
{
    DotPlot(1, false);
    DotPlot(2, false);
    for (int n = 3; n <= kPlotCount; ++n)
        form->Plots[n].Minimised = true;
    ASSERT_TRUE(form->AddRectMarker(1, true));
    ASSERT_TRUE(form->AddQuadStatMarker(1, true));
    ASSERT_TRUE(form->AddEllipseMarker(2, true));
    // Flattens the tree, parents before children, and indents each text by its depth. Two trees
    // with the same texts but a different nesting therefore compare as different.
    const auto texts = [](QTreeWidget* tree) {
        QStringList out;
        // A std::function, because the lambda calls itself and a variable declared with auto could
        // not be named inside its own initialiser.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            out << QString(depth, QLatin1Char(' ')) + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
        return out;
    };
    form->ShowCSVTemplate(1);
    TCSVTemplatePanel* panel = form->CSVTemplatePanel;
    // On and off, single statistics and whole columns, on both plots.
    const std::pair<int, int> toggles[] = {{2, 1}, {3, 2}, {1, 6}, {3, 1}, {2, 4}, {1, 1}, {2, 1}, {3, 10}};
    // Each pair is a column and a row: column 1 is all events, columns 2 and 3 are the markers;
    // row 1 is the whole column and row 10 the coordinates.
    for (const auto& [column, row] : toggles)
        panel->ToggleCSVTemplateCell(column, row);
    // The quadrant's coordinates were the last change: their entry is new.
    EXPECT_EQ(panel->csvTreeView->currentItem()->text(0), QStringLiteral("P1.M2 Position (Plot 1)"));
    // Switching plots in the open panel must keep the uncommitted choices of plot 1, since the
    // tree compared below covers both plots.
    panel->OnBtnPlotCSVStatsClicked(2);
    panel->ToggleCSVTemplateCell(2, 3);
    panel->ToggleCSVTemplateCell(1, 1);
    // Taken before the commit, while the tree is still the one that the single toggles built up
    // step by step.
    const QStringList kept = texts(panel->csvTreeView);
    const int count = panel->lnCSVColumnCount->text().toInt();
    Press(panel, Qt::Key_Return);
    ASSERT_TRUE(panel->isHidden());
    // Opening the panel again builds the tree from the settings the commit stored. A difference
    // would mean that stepwise updating and building do not agree.
    form->ShowCSVTemplate(1);
    EXPECT_EQ(texts(panel->csvTreeView), kept);
    EXPECT_EQ(panel->lnCSVColumnCount->text().toInt(), count);
    EXPECT_EQ(panel->csvTreeView->currentItem(), panel->csvTreeView->topLevelItem(0)) << "a new tree shows its first node";
}

TEST_F(EightPlotMarkersTest, OverTheLimitTheTemplateCannotBeCommitted)
{
    for (int n = 1; n <= kPlotCount; ++n)
        DotPlot(n, false);
    // Three ellipses on each of seven plots give enough columns to pass the limit of 256; plot 8
    // is kept for the stored value below.
    for (int n = 1; n <= 7; ++n)
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(form->AddEllipseMarker(n, true));
    // A stored plot value with the coordinates bit reads without it.
    Core().ZarvoAssayEngine_SetCSVSettingsForPlot(engine, 7, 0x1FF);
    form->ShowCSVTemplate(8);
    TCSVTemplatePanel* panel = form->CSVTemplatePanel;
    // 0x1FF without 0x40 is 0x1BF. All events have no position, so the coordinates bit makes no
    // sense for a plot.
    EXPECT_EQ(form->Plots[8].CSVFlags, 0x1BF);
    EXPECT_EQ(panel->gridCSVStatsTemplate->item(1, 1)->text(), QStringLiteral("Y"));
    EXPECT_EQ(panel->gridCSVStatsTemplate->item(10, 1)->text(), QStringLiteral("-"));
    const int base = panel->lnCSVColumnCount->text().toInt();
    int count = base;
    // Goes plot by plot and column by column, and stops at the first count over 256. The four
    // columns are all events and the three ellipses. The assertion after the loops makes sure the
    // limit was really passed.
    for (int n = 1; n <= 7 && count <= 256; ++n)
    {
        panel->OnBtnPlotCSVStatsClicked(n);
        for (int c = 1; c <= 4 && count <= 256; ++c)
        {
            panel->ToggleCSVTemplateCell(c, 1);
            count = panel->lnCSVColumnCount->text().toInt();
        }
    }
    ASSERT_GT(count, 256);
    EXPECT_FALSE(panel->BtnOK->isEnabled());
    // Asks whether the label would show if the panel did, so the result does not depend on the
    // panel's window being visible on a screen.
    EXPECT_TRUE(panel->lbCSVTemplateWarning->isVisibleTo(panel));
    EXPECT_FALSE(panel->lbNote->isVisibleTo(panel));
    // The key must obey the same condition as the disabled button; the panel stays open and the
    // engine keeps its old settings.
    Press(panel, Qt::Key_Enter);
    EXPECT_FALSE(panel->isHidden());
    uint16_t flags = 0;
    Core().ZarvoAssayEngine_GetCSVSettingsForMarker(engine, 0, 0, &flags);
    EXPECT_EQ(flags, 0);
    panel->Cancel();
    EXPECT_TRUE(panel->isHidden());
    // The cancelled panel is hidden but still exists and can receive a key. It must not commit the
    // choices that were just given up.
    Press(panel, Qt::Key_Enter);
    Core().ZarvoAssayEngine_GetCSVSettingsForMarker(engine, 0, 0, &flags);
    EXPECT_EQ(flags, 0);
    // The setting was written to the shared engine, and SetUp clears gates and markers but not
    // this value, so it is put back by hand.
    Core().ZarvoAssayEngine_SetCSVSettingsForPlot(engine, 7, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Gate list

namespace
{
// A rectangle of the plot promoted to the global region list; its region number from 1.
void GlobalRegion(ZarvoHandle engine, int plot, const char* name)
{
    // Regions are numbered in the order they are promoted, so the first call in a test makes R1
    // and the second R2. A failing ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(Core().ZarvoAssayEngine_AddRectMarkerToPlot(engine, plot - 1, name, 100, 100, 900, 900, 255), 0);
    ASSERT_EQ(Core().ZarvoAssayEngine_AddPlotMarkerToRegionList(engine, plot - 1, name), 0);
}

// Setting an item's text raises the same change signal as typing into the cell, so the panel's
// tidying and checks run as they would for a user.
void Edit(TGateListPanel* panel, int row, int column, const QString& text)
{
    panel->gridGateList->item(row, column)->setText(text);
}
} // namespace

TEST_F(EightPlotMarkersTest, WithoutGatesTheListOffersGateOneAndNeedsADefinition)
{
    // With no gate in the engine the list opens with one prepared row. The star marks a row that
    // the engine does not have yet.
    form->ShowGateList(0);
    TGateListPanel* panel = form->GateListPanel;
    EXPECT_EQ(panel->Cell(1, 0), QStringLiteral("*"));
    EXPECT_EQ(panel->Cell(1, 1), QStringLiteral("Gate 1"));
    EXPECT_EQ(panel->Cell(1, 3), QStringLiteral("clRed"));
    // A new row without a definition is dropped without a message, so opening the list and
    // confirming it changes nothing.
    panel->Commit();
    EXPECT_EQ(Core().ZarvoAssayEngine_GetGateCount(engine), 0);
    EXPECT_TRUE(seen.messages.empty());
}

TEST_F(EightPlotMarkersTest, NewGatesAreNamedByRowAndStoredUpperCase)
{
    DotPlot(1, false);
    GlobalRegion(engine, 1, "A");
    // This gate fills row 1 under the name that row 3 would get, which forces the letter checked
    // below.
    ASSERT_EQ(Core().ZarvoAssayEngine_AddGate(engine, "Gate 3", "R1"), 0);
    form->ShowGateList(0);
    TGateListPanel* panel = form->GateListPanel;
    EXPECT_EQ(panel->regionListBox->topLevelItem(0)->text(2), QStringLiteral("A"));
    EXPECT_EQ(panel->regionListBox->topLevelItem(0)->text(1), QStringLiteral("1"));
    // Two new rows, 2 and 3. A row's number supplies both the name and the colour, which is why
    // row 3 gets colour index 2 even though its name needed a letter.
    panel->OnBtnAddGateClicked();
    panel->OnBtnAddGateClicked();
    EXPECT_EQ(panel->Cell(2, 1), QStringLiteral("Gate 2"));
    EXPECT_EQ(panel->Cell(3, 1), QStringLiteral("Gate 3a"));
    EXPECT_EQ(panel->Cell(3, 3), Vcl::ColorToString(GateColours()[2]));
    // Definitions lose their outer blanks and become upper case. Names, as the next edit shows,
    // lose the blanks but keep their case.
    Edit(panel, 2, 2, QStringLiteral("  not r1 "));
    EXPECT_EQ(panel->Cell(2, 2), QStringLiteral("NOT R1"));
    Edit(panel, 2, 1, QStringLiteral(" low Cells "));
    EXPECT_EQ(panel->Cell(2, 1), QStringLiteral("low Cells"));
    // Gate 3a is deleted before it was ever saved.
    panel->gridGateList->selectRow(3);
    panel->OnBtnDeleteGateclicked();
    // The star stays beside the deletion mark. It tells the commit that there is no gate in the
    // engine to remove.
    EXPECT_EQ(panel->Cell(3, 0), QStringLiteral("*Del"));
    // The row gets a valid definition, so its absence after the commit is due to the mark and not
    // to an empty definition.
    Edit(panel, 3, 2, QStringLiteral("R1"));
    panel->Commit();
    ASSERT_EQ(Core().ZarvoAssayEngine_GetGateCount(engine), 2);
    char name[256] = {}, definition[256] = {};
    Core().ZarvoAssayEngine_GetGateNameAndDef(engine, 1, name, 255, definition, 255);
    EXPECT_STREQ(name, "low Cells");
    EXPECT_STREQ(definition, "NOT R1");
    EXPECT_EQ(Core().ZarvoAssayEngine_GetGateColor(engine, "low Cells"), GateColours()[1]);
    // The plot menu offers the gates now.
    ASSERT_NE(form->ApplyGatesMenu, nullptr);
    // Two gates and one entry ahead of them, so the gate with index g stands at position g + 1.
    EXPECT_EQ(form->ApplyGatesMenu->actions().size(), 3);
    EXPECT_EQ(form->ApplyGatesMenu->actions()[2]->text(), QStringLiteral("low Cells"));
}

TEST_F(EightPlotMarkersTest, ADefinitionChangeRedrawsThePlotsGatedAndBackGatedByItsGate)
{
    for (int n = 1; n <= 5; ++n)
        DotPlot(n, false);
    // The order of these two calls fixes the numbers: A becomes R1 and B becomes R2, and the gates
    // below refer to them by number.
    GlobalRegion(engine, 1, "A");
    GlobalRegion(engine, 1, "B");
    ASSERT_EQ(Core().ZarvoAssayEngine_AddGate(engine, "G1", "R1"), 0);
    ASSERT_EQ(Core().ZarvoAssayEngine_AddGate(engine, "G2", "R2"), 0);
    form->ApplyPlotGate(3, QStringLiteral("G1"));
    form->ApplyPlotBackGate(5, QStringLiteral("G1"));
    form->ApplyPlotGate(4, QStringLiteral("G2"));
    EXPECT_EQ(form->Plots[3].GatedByLabel->toolTip(), QStringLiteral("Gated by: G1"));
    uint16_t mask = 0;
    EXPECT_EQ(form->SetGateDefinition(QStringLiteral("G1"), QStringLiteral("R1 AND R2"), mask), 0);
    // 0x14 has bits 2 and 4 set. Plot 3 is gated by G1 and plot 5 shows it as back gate; plot 4
    // uses G2 and stays out although G2's region now appears in the new definition.
    EXPECT_EQ(mask, 0x14); // plots 3 and 5
    // The definition breaks off after the operator, so the engine refuses it and G1 keeps the one
    // set before.
    EXPECT_NE(form->SetGateDefinition(QStringLiteral("G1"), QStringLiteral("R1 AND"), mask), 0);
    // Through the list: only plots 3 and 5 are drawn again.
    form->ShowGateList(0);
    TGateListPanel* panel = form->GateListPanel;
    Edit(panel, 1, 2, QStringLiteral("r2"));
    // Cleared after the list was opened and edited, so that only the drawings of the commit are
    // compared.
    seen.drawn.clear();
    panel->Commit();
    EXPECT_EQ(seen.drawn, (std::vector<int>{3, 5}));
    // A colour alone redraws only the plot that shows the gate as back gate.
    form->ShowGateList(0);
    Edit(panel, 1, 3, QStringLiteral("clBlue"));
    seen.drawn.clear();
    panel->Commit();
    EXPECT_EQ(seen.drawn, std::vector<int>{5});
    EXPECT_EQ(form->Plots[5].BackGateColor, Vcl::clBlue);
    // A refused definition goes through the dialog; "Cancel" keeps the engine's.
    handler.reset();
    // The earlier handler was released before this one is built. A plain assignment would
    // construct the new one first and destroy the old one afterwards. This one answers 2 to
    // everything, so the corrected entry is not offered again.
    handler = std::make_unique<TScopedDialogHandler>([](TDialogRunner::Request& r) {
        seen.messages.push_back(r.text);
        return 2;
    });
    form->ShowGateList(0);
    Edit(panel, 1, 2, QStringLiteral("R1 OR"));
    panel->Commit();
    ASSERT_FALSE(seen.messages.empty());
    EXPECT_EQ(seen.messages.back(), QStringLiteral("Invalid gate definition - Please correct the definition for the gate:"));
    char name[256] = {}, definition[256] = {};
    Core().ZarvoAssayEngine_GetGateNameAndDef(engine, 0, name, 255, definition, 255);
    // R2 came from the commit through the list further up; the refused text did not replace it.
    EXPECT_STREQ(definition, "R2");
    // Deleting G1 leaves plot 3 ungated.
    form->ShowGateList(0);
    panel->gridGateList->selectRow(1);
    panel->OnBtnDeleteGateclicked();
    // No star this time: the gate exists in the engine, so the commit has to remove it there.
    EXPECT_EQ(panel->Cell(1, 0), QStringLiteral("Del"));
    panel->Commit();
    EXPECT_EQ(Core().ZarvoAssayEngine_GetGateCount(engine), 1);
    EXPECT_EQ(form->Plots[3].GateIndex, -1);
    EXPECT_EQ(form->Plots[3].GatedByLabel->text(), QStringLiteral("Not Gated"));
    // G2 moved from index 1 to 0 when G1 went. Plots store the index, so the remaining ones have
    // to be renumbered or plot 4 would point past the end of the gates.
    EXPECT_EQ(form->Plots[4].GateIndex, 0);
}

TEST_F(EightPlotMarkersTest, ARenamedCountGateLeavesTheCountOnAllEvents)
{
    DotPlot(1, false);
    GlobalRegion(engine, 1, "A");
    ASSERT_EQ(Core().ZarvoAssayEngine_AddGate(engine, "G1", "R1"), 0);
    ASSERT_EQ(Core().ZarvoAssayEngine_AddGate(engine, "G2", "R1"), 0);
    // The gates were added directly to the engine, so the form has to refill its gate lists before
    // the selection below can find G1 at index 1, after the entry for all events.
    form->UpdateGateDisplays();
    form->CbCountGate->setCurrentIndex(1);
    form->CountGateName = QStringLiteral("G1");
    form->ShowGateList(0);
    // A rename of another gate must leave the selection alone, even though the list of names is
    // filled anew.
    Edit(form->GateListPanel, 2, 1, QStringLiteral("G2b"));
    form->GateListPanel->Commit();
    EXPECT_EQ(form->CountGateName, QStringLiteral("G1"));
    EXPECT_EQ(form->CbCountGate->currentText(), QStringLiteral("G1"));
    form->ShowGateList(0);
    Edit(form->GateListPanel, 1, 1, QStringLiteral("G1 renamed"));
    form->GateListPanel->Commit();
    // The count refers to its gate by name. Once that name is gone the empty name stands for all
    // events, and the combo box follows.
    EXPECT_TRUE(form->CountGateName.isEmpty());
    EXPECT_EQ(form->CbCountGate->currentText(), QStringLiteral("All Events"));
    EXPECT_EQ(form->CbCountGate->count(), 3);
}

TEST_F(EightPlotMarkersTest, ThirtyTwoGatesAreTheLimit)
{
    DotPlot(1, false);
    GlobalRegion(engine, 1, "A");
    // 31 gates, one below the limit, so that exactly one more can be added through the panel.
    for (int g = 1; g <= 31; ++g)
        ASSERT_EQ(Core().ZarvoAssayEngine_AddGate(engine, QStringLiteral("G%1").arg(g).toLatin1().constData(), "R1"), 0);
    form->ShowGateList(0);
    TGateListPanel* panel = form->GateListPanel;
    EXPECT_TRUE(panel->BtnAddGate->isEnabled());
    panel->OnBtnAddGateClicked();
    // The 32nd row is still added; the button goes off and the message appears at that moment, not
    // at a further attempt.
    EXPECT_FALSE(panel->BtnAddGate->isEnabled());
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0], QStringLiteral("The Maximum allowable number of gates has been reached."));
    // The 32nd is taken; a new row named like an existing gate, met past the limit, is dropped.
    Edit(panel, 32, 2, QStringLiteral("R1"));
    panel->Commit();
    EXPECT_EQ(Core().ZarvoAssayEngine_GetGateCount(engine), 32);
    form->ShowGateList(0);
    EXPECT_FALSE(panel->BtnAddGate->isEnabled());
    const int rows = panel->gridGateList->rowCount();
    // The button is disabled by now, so the row past the limit is written into the grid directly,
    // with the star that marks it as new.
    panel->gridGateList->setRowCount(rows + 1);
    panel->SetCell(rows, 0, QStringLiteral("*"));
    panel->SetCell(rows, 1, QStringLiteral("G5"));
    panel->SetCell(rows, 2, QStringLiteral("R1"));
    panel->SetCell(rows, 3, QStringLiteral("clRed"));
    panel->Commit();
    EXPECT_EQ(seen.messages.back(), QStringLiteral("More than 32 gates are not allowed. Additional new gates would be ignored."));
    EXPECT_EQ(Core().ZarvoAssayEngine_GetGateCount(engine), 32);
    // G5 is still the fifth gate. The surplus row of the same name neither replaced it nor changed
    // its place.
    EXPECT_EQ(Core().Zarvo13_FindGateNumber(engine, "G5"), 4);
}

TEST_F(EightPlotMarkersTest, TabWalksTheGateGridPastRowsMarkedForDeletion)
{
    DotPlot(1, false);
    GlobalRegion(engine, 1, "A");
    for (const char* g : {"G1", "G2", "G3"})
        ASSERT_EQ(Core().ZarvoAssayEngine_AddGate(engine, g, "R1"), 0);
    form->ShowGateList(0);
    TGateListPanel* panel = form->GateListPanel;
    // Row 2 is marked and not removed, so the grid keeps three gate rows and the tab order has to
    // step over the middle one.
    panel->gridGateList->selectRow(2);
    panel->OnBtnDeleteGateclicked();
    panel->gridGateList->setCurrentCell(1, 2);
    std::vector<std::pair<int, int>> visited;
    for (int i = 0; i < 4; ++i)
    {
        // The key goes to the grid itself, which handles the tab, and not to the panel around it.
        Press(panel->gridGateList, Qt::Key_Tab);
        visited.emplace_back(panel->gridGateList->currentRow(), panel->gridGateList->currentColumn());
    }
    // From row 1, column 2 the walk goes to column 3, then over the marked row to row 3. Column 0
    // holds the status and is not a stop.
    EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{1, 3}, {3, 1}, {3, 2}, {3, 3}}));
    // Marked rows take no edits.
    EXPECT_FALSE(panel->gridGateList->item(2, 1)->flags() & Qt::ItemIsEditable);
    // Cancelling drops the mark; all three gates are still in the engine.
    panel->Cancel();
    EXPECT_EQ(Core().ZarvoAssayEngine_GetGateCount(engine), 3);
}

// ---------------------------------------------------------------------------------------------------------
// Marker list

TEST_F(EightPlotMarkersTest, MarkerListCommandsAreStatusesUntilOK)
{
    // Grid rows are slot numbers from 1, while the engine calls below count slots from 0: row 2 is
    // slot 1.
    DotPlot(1, false);
    ASSERT_TRUE(form->AddRectMarker(1, true));
    ASSERT_TRUE(form->AddEllipseMarker(1, true));
    ASSERT_TRUE(form->AddQuadStatMarker(1, true));
    // Only the rectangle is made global, so that one selection can cover a global and a local
    // marker and show how each command treats the two.
    ASSERT_EQ(Core().ZarvoAssayEngine_AddPlotMarkerToRegionList(engine, 0, "P1.M1"), 0);
    form->ShowMarkerList(1);
    TMarkerListPanel* panel = form->MarkerListPanel;
    EXPECT_EQ(panel->Header->text(), QStringLiteral("Plot 1 - DotPlot: Marker List"));
    EXPECT_EQ(panel->Cell(1, 0), QStringLiteral("Global"));
    EXPECT_EQ(panel->Cell(2, 3), QStringLiteral("Elliptical"));
    EXPECT_EQ(panel->Cell(3, 3), QStringLiteral("QuadStat"));
    EXPECT_EQ(panel->Cell(2, 1), QStringLiteral("  M2"));
    // "Remove" then "Demote": the global marker is to be demoted, the local one stays removed.
    panel->gridMarkerList->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 8), true);
    // Commands act on every selected row and just write a status; the engine hears nothing before
    // the commit.
    panel->OnBtnRemoveMarkerClicked();
    EXPECT_EQ(panel->Cell(1, 0), QStringLiteral("Remove"));
    panel->OnBtnDemoteToLocalMarkerClicked();
    EXPECT_EQ(panel->Cell(1, 0), QStringLiteral("Demote"));
    EXPECT_EQ(panel->Cell(2, 0), QStringLiteral("Remove"));
    // A quadrant marker is never global.
    panel->gridMarkerList->clearSelection();
    panel->gridMarkerList->setRangeSelected(QTableWidgetSelectionRange(3, 0, 3, 8), true);
    panel->OnBtnAddToGlobalListClicked();
    EXPECT_TRUE(panel->Cell(3, 0).isEmpty());
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0], QStringLiteral("QuadStat marker cannot be added to global region list"));
    // "Reset" gives back the engine's statuses and names.
    panel->gridMarkerList->item(3, 2)->setText(QStringLiteral("other"));
    // Goes back to what the engine holds, which is why the changed name disappears as well as the
    // pending statuses.
    panel->Reset();
    EXPECT_EQ(panel->Cell(1, 0), QStringLiteral("Global"));
    EXPECT_TRUE(panel->Cell(2, 0).isEmpty());
    EXPECT_EQ(panel->Cell(3, 2), QStringLiteral("P1.M3"));
    // Nothing was sent meanwhile.
    EXPECT_TRUE(Core().ZarvoAssayEngine_IsMarkerGlobal(engine, 0, "P1.M1"));
    for (int slot = 0; slot < 3; ++slot)
    {
        char kept[256] = {};
        EXPECT_EQ(Core().ZarvoAssayEngine_GetMarkerName(engine, 0, slot, kept, 255), 0) << slot;
    }
    // Removed on OK: the slot is empty, the others keep their numbers.
    panel->gridMarkerList->clearSelection();
    panel->gridMarkerList->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 8), true);
    panel->OnBtnRemoveMarkerClicked();
    // Carries out the one status left after the reset: the removal of row 2. Names, cursors and
    // the engine are compared after it.
    panel->Commit();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(form->Plots[1].Markers[1].isEmpty());
    EXPECT_EQ(form->MarkerCursor(1, 1), nullptr);
    char name[256] = {};
    EXPECT_NE(Core().ZarvoAssayEngine_GetMarkerName(engine, 0, 1, name, 255), 0);
    form->ShowMarkerList(1);
    // The empty slot keeps its row and is shown as deleted, so the markers behind it stay on the
    // rows that match their numbers.
    EXPECT_EQ(panel->Cell(2, 0), QStringLiteral("Deleted"));
    EXPECT_EQ(panel->Cell(3, 1), QStringLiteral("  M3"));
    panel->Cancel();
}

TEST_F(EightPlotMarkersTest, ADuplicateMarkerNameIsOfferedForCorrectionAndCancelKeepsTheOldOne)
{
    Histogram(2, false);
    ASSERT_TRUE(form->AddHistogramMarker(2, true));
    ASSERT_TRUE(form->AddHistogramMarker(2, true));
    form->ShowMarkerList(2);
    TMarkerListPanel* panel = form->MarkerListPanel;
    EXPECT_EQ(panel->Header->text(), QStringLiteral("Plot 2 - Histogram: Marker List"));
    EXPECT_EQ(panel->Cell(2, 3), QStringLiteral("36"));
    // Without its outer blanks this is the first marker's name. The check therefore has to come
    // after trimming, or the duplicate would slip through as a different text.
    panel->gridMarkerList->item(2, 2)->setText(QStringLiteral(" P2.M1 "));
    // Height and colour are edited in the same commit to show that a rejected name does not hold
    // back the rest, neither in its own row nor in another.
    panel->gridMarkerList->item(2, 3)->setText(QStringLiteral("55"));
    panel->gridMarkerList->item(1, 4)->setText(QStringLiteral("clBlue"));
    panel->Commit();
    ASSERT_FALSE(seen.messages.empty());
    EXPECT_EQ(seen.messages[0], QStringLiteral("Duplicate marker name - Please use a unique name for the marker:"));
    EXPECT_EQ(form->Plots[2].Markers[1], QStringLiteral("P2.M2"));
    char name[256] = {};
    Core().ZarvoAssayEngine_GetMarkerName(engine, 1, 1, name, 255);
    EXPECT_STREQ(name, "P2.M2");
    // The other edits still went through.
    int32_t height = 0;
    // Asked for under the old name, which the marker still has, so this also confirms that the
    // height was sent under a name the engine knows.
    Core().ZarvoAssayEngine_GetHistogramMarkerYPos(engine, 1, "P2.M2", &height);
    EXPECT_EQ(height, 55);
    int32_t colour = 0;
    Core().ZarvoAssayEngine_GetMarkerColor(engine, 1, "P2.M1", &colour);
    EXPECT_EQ(colour, Vcl::clBlue);
    EXPECT_EQ(Line(2, 0)->Color, Vcl::clBlue);
}

TEST_F(EightPlotMarkersTest, RemovingAGlobalMarkerAGateUsesAsksToReviewTheGates)
{
    DotPlot(1, false);
    ASSERT_TRUE(form->AddRectMarker(1, true));
    ASSERT_TRUE(form->AddRectMarker(1, true));
    ASSERT_EQ(Core().ZarvoAssayEngine_AddPlotMarkerToRegionList(engine, 0, "P1.M1"), 0);
    ASSERT_EQ(Core().ZarvoAssayEngine_AddPlotMarkerToRegionList(engine, 0, "P1.M2"), 0);
    // G1 uses R2 alone and G2 uses both regions. Removing the first marker takes R1 away and so
    // has to alter G2's definition.
    ASSERT_EQ(Core().ZarvoAssayEngine_AddGate(engine, "G1", "R2"), 0);
    ASSERT_EQ(Core().ZarvoAssayEngine_AddGate(engine, "G2", "R1 AND R2"), 0);
    form->ShowMarkerList(1);
    TMarkerListPanel* panel = form->MarkerListPanel;
    panel->gridMarkerList->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 8), true);
    panel->OnBtnRemoveMarkerClicked();
    panel->Commit();
    // The question comes first and the hint second. The handler answers both with 1, which accepts
    // the review and opens the gate list.
    ASSERT_GE(seen.messages.size(), 2u);
    EXPECT_EQ(seen.messages[0], QStringLiteral("Some gate definitions have been altered due to deletion/demotion of "
                                               "global marker(s).\r\nDo you want to review the modified gate definitions?"));
    EXPECT_EQ(seen.messages[1], QStringLiteral("Modified gate definitions have been marked in Red."));
    ASSERT_NE(form->GateListPanel, nullptr);
    EXPECT_FALSE(form->GateListPanel->isHidden());
    // One bit for each gate, counted from 0, so 0x2 is the second gate.
    EXPECT_NE(form->GateListPanel->ModifiedGates & 0x2u, 0u); // G2 used R1
    form->GateListPanel->Cancel();
    // The marks apply to this one review; closing the list clears them, so the next opening shows
    // no gate as modified.
    EXPECT_EQ(form->GateListPanel->ModifiedGates, 0u);
}

TEST_F(EightPlotMarkersTest, SixteenGlobalRegionsAreTheLimit)
{
    for (int n = 1; n <= 2; ++n)
        DotPlot(n, false);
    for (int n = 1; n <= 2; ++n)
        for (int k = 0; k < 9; ++k)
            ASSERT_TRUE(form->AddRectMarker(n, true));
    // Plot 1 promotes all nine of its markers, which leaves 16 - 9 = 7 places for plot 2.
    for (int k = 0; k < 9; ++k)
        ASSERT_EQ(Core().ZarvoAssayEngine_AddPlotMarkerToRegionList(engine, 0, form->Plots[1].Markers[size_t(k)].toLatin1().constData()), 0);
    form->ShowMarkerList(2);
    TMarkerListPanel* panel = form->MarkerListPanel;
    panel->gridMarkerList->setRangeSelected(QTableWidgetSelectionRange(1, 0, 9, 8), true);
    panel->OnBtnAddToGlobalListClicked();
    panel->Commit();
    // Nine more were asked for. They are taken in row order until the list is full, so M1 to M7
    // get in and M8 and M9 stay local, with a single message for both.
    EXPECT_EQ(Core().ZarvoAssayEngine_GetGlobalRegionCount(engine), 16);
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0], QStringLiteral("More than 16 global regions are not allowed. Request to add more than 16 "
                                               "markers to the global list will be ignored."));
    EXPECT_TRUE(Core().ZarvoAssayEngine_IsMarkerGlobal(engine, 1, "P2.M7"));
    EXPECT_FALSE(Core().ZarvoAssayEngine_IsMarkerGlobal(engine, 1, "P2.M8"));
}

// ---------------------------------------------------------------------------------------------------------
// Overlays (the engine's overlay rows and samples replaced)

namespace
{
// State behind the replaced overlay functions: the stored rows, the switch and which sample's
// events are loaded at the moment. There is one set of rows for all plots, so a test works with
// one plot at a time.
struct OverlayFake
{
    struct Row
    {
        // The sample is an index from 0; grids and messages show it plus one.
        int32_t sample, line, fill;
    };
    std::vector<Row> rows;
    bool enabled = false;
    // Samples that lack the plot's parameters. They are refused when the settings are committed,
    // in contrast to the next set, whose samples fail only when drawn.
    std::set<int> unsupported;
    std::set<int> unloadable;
    // Index of the overlay sample whose events are being read; -1 means the current sample's own
    // events. After drawing it has to be -1 again, or everything later would read the wrong
    // sample.
    int loaded = -1;
    // Counts the returns to the current sample's events, so a test can tell one return per drawing
    // from one per overlay.
    int restores = 0;
    std::vector<std::pair<int32_t, std::string>> log;
};
OverlayFake overlay;

// Replaces the overlay, event and parameter functions in both tables. TearDown restores both, so
// nothing has to be undone here. It runs after SetUp and so overrides the empty events and the
// switched-off overlays set there.
void FakeOverlays()
{
    overlay = OverlayFake();
    auto& t = Core();
    t.ZarvoAssayEngine_GetNumOverlayDatasets = [](ZarvoHandle, int32_t) { return int32_t(overlay.rows.size()); };
    // An index past the last row answers 6 and leaves the outputs untouched, as a caller reading
    // too far should notice.
    t.ZarvoAssayEngine_GetHistogramOverlaySettings = [](ZarvoHandle, int32_t, int32_t i, int32_t* s, int32_t* l, int32_t* f) {
        if (i < 0 || i >= int(overlay.rows.size()))
            return int32_t(6);
        *s = overlay.rows[size_t(i)].sample;
        *l = overlay.rows[size_t(i)].line;
        *f = overlay.rows[size_t(i)].fill;
        return int32_t(0);
    };
    t.ZarvoAssayEngine_GetDotplotOverlaySettings = [](ZarvoHandle, int32_t, int32_t i, int32_t* s, int32_t* l) {
        if (i < 0 || i >= int(overlay.rows.size()))
            return int32_t(6);
        *s = overlay.rows[size_t(i)].sample;
        *l = overlay.rows[size_t(i)].line;
        return int32_t(0);
    };
    t.ZarvoAssayEngine_ClearOverlaySettings = [](ZarvoHandle, int32_t) {
        overlay.rows.clear();
        return int32_t(0);
    };
    // Adds a row at the end and replaces none. The caller has to clear the old rows first and then
    // send the new ones in their display order.
    t.ZarvoAssayEngine_SetHistogramOverlaySettings = [](ZarvoHandle, int32_t, int32_t s, int32_t l, int32_t f) {
        overlay.rows.push_back({s, l, f});
        return int32_t(0);
    };
    t.ZarvoAssayEngine_SetDotplotOverlaySettings = [](ZarvoHandle, int32_t, int32_t s, int32_t l) {
        // A dot plot's overlay has no fill, so a 0 is stored in its place.
        overlay.rows.push_back({s, l, 0});
        return int32_t(0);
    };
    t.ZarvoAssayEngine_HistogramParameterSupported = [](ZarvoHandle, int32_t s, const char*) {
        return !overlay.unsupported.count(s);
    };
    t.ZarvoAssayEngine_DotplotParametersSupported = [](ZarvoHandle, int32_t s, const char*, const char*) {
        return !overlay.unsupported.count(s);
    };
    t.ZarvoAssayEngine_ShowOverlay = [](ZarvoHandle, int32_t, bool on) {
        overlay.enabled = on;
        return int32_t(0);
    };
    t.ZarvoAssayEngine_IsOverlayEnabled = [](ZarvoHandle, int32_t) { return overlay.enabled; };
    t.ZarvoAssayEngine_GetSampleIDForDataset = [](ZarvoHandle, int32_t s, char* b, int32_t n) {
        // Copies at most the given size and always terminates, even when the text is cut.
        qstrncpy(b, QStringLiteral("id%1").arg(s + 1).toLatin1().constData(), size_t(n));
        return int32_t(0);
    };
    t.ZarvoAssayEngine_LoadOverlayDataset = [](ZarvoHandle, int32_t, int32_t s) {
        // A failed load leaves the loaded index as it was. Code that ignored the status would draw
        // the events of the sample loaded before, or of the current one.
        if (overlay.unloadable.count(s))
            return int32_t(-1);
        overlay.loaded = s;
        return int32_t(0);
    };
    t.ZarvoAssayEngine_SwitchToDefaultEventRepository = [](ZarvoHandle) {
        overlay.loaded = -1;
        ++overlay.restores;
        return int32_t(0);
    };
    // Sample s has s + 1 events, at 100 x (s + 1); the current sample has none.
    t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return int32_t(overlay.loaded + 1); };
    // One value for each sample whatever the parameter or event, so all its events fall into one
    // histogram bin and its curve is easy to predict.
    t.Zarvo13_GetParamValue = [](ZarvoHandle, int32_t, int32_t) { return float(100 * (overlay.loaded + 1)); };
    TZarvoCore::BlocksThroughSingleRows(t);
    t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text) {
        overlay.log.emplace_back(type, text);
        return int32_t(0);
    };
    // Four linear parameters.
    t.ZarvoAssayEngine_GetNumParameters = [](ZarvoHandle) { return int32_t(4); };
    // Parameter 0 lies on x and 1 on y; a histogram, below, uses parameter 0.
    t.ZarvoAssayEngine_GetDotplotParams = [](ZarvoHandle, int32_t, int32_t* x, int32_t* y) {
        *x = 0;
        *y = 1;
        return int32_t(0);
    };
    t.ZarvoAssayEngine_GetHistoParam = [](ZarvoHandle, int32_t, int32_t* x) {
        *x = 0;
        return int32_t(0);
    };
    EightPlot2011().GetParameterName = [](ZarvoHandle, int32_t p, char* l, int32_t ls, char* s, int32_t ss) {
        qstrncpy(l, QStringLiteral("Param %1").arg(p).toLatin1().constData(), size_t(ls));
        qstrncpy(s, QStringLiteral("P%1").arg(p).toLatin1().constData(), size_t(ss));
        return int32_t(0);
    };
    // Reports each parameter as linear, so positions in the overlay tests are plain data values.
    EightPlot2011().GetParamType = [](ZarvoHandle, int32_t, int32_t* linear, int32_t* kind) {
        *linear = 1;
        *kind = 0;
        return int32_t(0);
    };
}
} // namespace

TEST_F(EightPlotMarkersTest, TheHistogramOverlayGridKeepsRowOneForTheCurrentSample)
{
    FakeOverlays();
    // Reads names and types through the functions replaced just before, so it has to come after
    // them and before the plot is shown.
    ASSERT_TRUE(form->LoadParameterInfo());
    Histogram(2, false);
    // An index from 0: the current sample is the second line of the list, whose entry must then be
    // missing from the choices.
    form->CurrentDataset = 1;
    for (int i = 1; i <= 12; ++i)
        form->SampleListBox->addItem(QStringLiteral("%1 sample %2").arg(i, 4, 10, QLatin1Char('0')).arg(i));
    // A line whose own number says otherwise: its entry stands for its place in the list.
    form->SampleListBox->addItem(QStringLiteral("10000 the ten thousandth"));
    // One stored overlay, the sample with index 4 in red and without fill. The panel has to show
    // it in row 2, below the current sample.
    overlay.rows = {{4, 0xFF, Vcl::clNone}};
    form->ShowOverlaySettings(2);
    TOverlayPanel* panel = form->OverlayPanel;
    EXPECT_EQ(panel->Header->text(), QStringLiteral("Plot 2 - Overlay Settings"));
    // One row more than a dot plot's grid has, for the current sample in row 1.
    EXPECT_EQ(panel->gridOverlaySamplesList->rowCount(), 8);
    EXPECT_EQ(panel->Cell(1, 2), QStringLiteral("Current Sample"));
    EXPECT_EQ(panel->Cell(1, 3), QStringLiteral("clRed"));
    EXPECT_EQ(panel->SampleOf(1), 1);
    EXPECT_EQ(panel->SampleOf(2), 4);
    EXPECT_EQ(panel->Cell(2, 1), QStringLiteral("5"));
    EXPECT_FALSE(panel->FillOn(2));
    // The list leaves the current sample out and keeps each entry's index.
    ASSERT_EQ(panel->cbOverlaySampleList->count(), 1 + 12);
    // The first position of the list is not a sample. With index 1 left out, position 1 is index
    // 0, position 2 is index 2, and from there on position and index agree. The index travels as
    // item data because the position cannot serve for it.
    EXPECT_EQ(panel->cbOverlaySampleList->itemText(1), QStringLiteral("     1  - sample 1"));
    EXPECT_EQ(panel->cbOverlaySampleList->itemData(2).toInt(), 2);
    EXPECT_EQ(panel->cbOverlaySampleList->itemText(12), QStringLiteral("    13  - the ten thousandth"));
    EXPECT_EQ(panel->cbOverlaySampleList->itemData(12).toInt(), 12);
    // Sample 5 again selects its row; sample 10000 is added with the palette's colour of its row.
    panel->ChooseSample(3, 4);
    // -1 marks a row without a sample. The choice was refused because that sample already stands
    // in row 2, which is selected instead.
    EXPECT_EQ(panel->SampleOf(3), -1);
    EXPECT_EQ(panel->gridOverlaySamplesList->currentRow(), 2);
    panel->ChooseSample(3, 12);
    EXPECT_EQ(panel->SampleOf(3), 12);
    EXPECT_EQ(panel->Cell(3, 3), Vcl::ColorToString(MarkerPalette()[3]));
    // Row 1 takes no other sample and never moves.
    panel->ChooseSample(1, 3);
    EXPECT_EQ(panel->SampleOf(1), 1);
    // Up from row 2 would displace the current sample, so nothing moves. The same row may go down,
    // and then changes places with row 3.
    panel->MoveRow(2, true);
    EXPECT_EQ(panel->SampleOf(2), 4);
    panel->MoveRow(2, false);
    EXPECT_EQ(panel->SampleOf(2), 12);
    EXPECT_EQ(panel->SampleOf(3), 4);
    // Row 3 now holds sample index 4 after the exchange. Its fill takes the line's colour, red,
    // while the other row keeps none.
    panel->ToggleFill(3);
    panel->cbShowOverlay->setChecked(true);
    panel->Commit();
    // Empty rows are not stored: the current sample and the two chosen ones make three, in the
    // order of the grid.
    ASSERT_EQ(overlay.rows.size(), 3u);
    EXPECT_EQ(overlay.rows[0].sample, 1);
    EXPECT_EQ(overlay.rows[1].sample, 12);
    EXPECT_EQ(overlay.rows[1].fill, Vcl::clNone);
    EXPECT_EQ(overlay.rows[2].sample, 4);
    EXPECT_EQ(overlay.rows[2].fill, 0xFF);
    EXPECT_TRUE(overlay.enabled);
    // Drawn: the current sample's row colours the plot itself; two curves over it.
    ASSERT_EQ(form->Plots[2].OverlaySamples, (std::vector<int>{12, 4}));
    // Sample index 12 has 13 events at 1300: bin trunc(1300 / (10000 / 256)) = 33.
    const TDataXY& bars = form->Plots[2].OverlayCurves[0]->Data();
    ASSERT_EQ(bars.Count(), 256);
    EXPECT_EQ(int(bars.GetY(33)), 13);
    // The neighbouring bins are empty, so all 13 events went into one bin and none was split or
    // shifted by rounding.
    EXPECT_EQ(int(bars.GetY(32)) + int(bars.GetY(34)), 0);
    // The last overlay's events were put away after drawing.
    EXPECT_EQ(overlay.loaded, -1);
    EXPECT_TRUE(form->ResultsBoxOf(2)->LbBaseHistoStats->isVisibleTo(form->ResultsBoxOf(2)));
}

TEST_F(EightPlotMarkersTest, OverlaysWithoutTheParametersOrTheirEventsAreLeftOut)
{
    FakeOverlays();
    ASSERT_TRUE(form->LoadParameterInfo());
    DotPlot(1, false);
    // A dot plot has no row for the current sample, so row 1 is free for the first overlay, unlike
    // in the histogram's grid.
    form->CurrentDataset = 0;
    for (int i = 1; i <= 4; ++i)
        form->SampleListBox->addItem(QStringLiteral("%1 s%2").arg(i, 4, 10, QLatin1Char('0')).arg(i));
    form->ShowOverlaySettings(1);
    TOverlayPanel* panel = form->OverlayPanel;
    EXPECT_EQ(panel->gridOverlaySamplesList->rowCount(), 7);
    panel->ChooseSample(1, 1);
    panel->ChooseSample(2, 2);
    EXPECT_EQ(panel->SampleOf(1), 1);
    // Set after the samples were chosen, so the check has to happen at the commit.
    overlay.unsupported = {1, 2};
    panel->cbShowOverlay->setChecked(true);
    panel->Commit();
    EXPECT_TRUE(overlay.rows.empty());
    EXPECT_FALSE(overlay.enabled); // no valid row left: the switch goes off
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0],
              QStringLiteral("Following sample(s) do not have the required parameters to overlay on the selected plot:\r\n"
                             "     2  - s2\r\n     3  - s3"));
    // A sample that cannot be loaded is skipped with a warning, never drawn as the current one.
    overlay.unsupported.clear();
    // The rows are written past the panel here, because this part is about drawing alone.
    overlay.rows = {{1, 0xFF, 0}, {2, 0xFF00, 0}, {3, 0xFF0000, 0}};
    overlay.enabled = true;
    overlay.unloadable = {2};
    const int restores = overlay.restores;
    form->DrawEvents(1, 1);
    // The failing sample in the middle is left out, and the one after it is still drawn.
    EXPECT_EQ(form->Plots[1].OverlaySamples, (std::vector<int>{1, 3}));
    // Sample index 3 has 3 + 1 events. A count of 2 would mean that the previous sample's events
    // had been drawn again.
    EXPECT_EQ(form->Plots[1].OverlayCurves[1]->Data().Count(), 4);
    // One return to the current sample for the whole drawing, although three loads were tried and
    // one of them failed.
    EXPECT_EQ(overlay.restores, restores + 1);
    EXPECT_EQ(overlay.loaded, -1);
    ASSERT_EQ(overlay.log.size(), 1u);
    EXPECT_EQ(overlay.log[0].first, 4);
    EXPECT_EQ(overlay.log[0].second, "Overlay of sample 3 on plot 1 could not be loaded.");
    // Switched off: no overlay drawn, none loaded.
    overlay.enabled = false;
    // Also drops the curves of the previous drawing; leaving them would show overlays after the
    // switch went off.
    form->DrawEvents(1, 1);
    EXPECT_TRUE(form->Plots[1].OverlayCurves.empty());
}
