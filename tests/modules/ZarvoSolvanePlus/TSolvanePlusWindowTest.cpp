// The five-parameter window over the program's build: the marker components sent to the engine's named
// regions (decades on logarithmic axes, the whole plot for "None", the quadrant lines' intercepts), the
// stored regions read back into the components, an axis whose parameter does not resolve, the gating
// choices a plot without a region refuses, the results of a gate the engine does not know, and the plots
// on the older build of the plot package.
#include "TSolvanePlusCore.h"
#include "U5ParamSolvanePlus.h"
#include "U5ParamSolvanePlusPrint.h"
#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "plot/KrelAxes32.h"
#include "report/TQRControls.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelLineCursor.h"
#include "plot/KrelSysteme32.h"
#include "plot/ZRVEllipseCursor.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclSets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "EngineSampleFile.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

using namespace SolvanePlus;

namespace
{
// Makes one engine for one test. The first call also prepares the process: it resolves the
// library's function table, creates the Qt application through it and stores the shared instrument
// driver. Later calls skip that and only ask the factory for another engine on the same driver. A
// factory symbol that cannot be found gives 0, which SetUp turns into a failed test.
ZarvoHandle NewEngine()
{
    using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
    // A function-local static runs its initialiser once per process, which matters because Qt
    // allows a single application object. The check inside is an EXPECT since an ASSERT returns
    // void and could not stand in a lambda that returns bool.
    static const bool ready = [] {
        TZarvoCore& core = TZarvoCore::Instance();
        EXPECT_TRUE(core.Resolve());
        core.Table().CreateQtApplication("test_solvaneplus_window");
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        return true;
    }();
    (void)ready;
    // RTLD_DEFAULT searches the symbols already loaded into the process, so the lookup stands
    // after the block that resolves the library. The cast trusts the Factory alias: a changed
    // signature in the library would compile here and go wrong only at the call.
    auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvo5ParamSolvanePlusAssayEngine"));
    int status = 0;
    return factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
}

// Gives each test its own engine and its own window, while the function table and the instrument
// driver are shared by the whole process. The window is built on *common, so common must outlive
// form; TearDown destroys the form by hand, before the members go.
struct SolvanePlusWindow : ::testing::Test
{
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TA5ParamSolvanePlus> form;
    ZarvoHandle engine = 0;
    // Texts of the dialogs the window raised, in order. Tests compare the list as a whole, so a
    // dialog too many fails as surely as a missing one; tests that reuse the window for several
    // cases clear it between them.
    QStringList messages;
    // Button numbers for the coming dialogs, used up from the front. With {1, 2} the first
    // question gets its first button, the second question its second button, and a third would get
    // the default 1.
    std::vector<int> replies;

    void SetUp() override
    {
        // The engine comes first because it also brings the Qt application into being, and no
        // widget can be created before that. A failed ASSERT in SetUp skips the test body, but
        // gtest still runs TearDown.
        engine = NewEngine();
        ASSERT_NE(engine, 0);
        ASSERT_TRUE(ResolveSolvanePlusCore());
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo SolvanePlus");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        // Installed before the window is constructed, so a dialog raised during construction or
        // setup is answered and recorded as well, instead of waiting for a user. The lambda works
        // on the fixture's own lists through this.
        handler = std::make_unique<TScopedDialogHandler>([this](TDialogRunner::Request& r) {
            messages << r.text;
            // The buttons chosen in turn (from 1); the first one once none are left.
            if (replies.empty())
                return 1;
            const int reply = replies.front();
            replies.erase(replies.begin());
            return reply;
        });
        form = std::make_unique<TA5ParamSolvanePlus>(*common);
        // The window is wired to the test's engine by hand: handle first, then the highest
        // parameter index, then the channel layout for the instrument type this engine reports.
        // Parameters count from 0, so LastParameter is the number of parameters less one.
        form->EngineHandle = engine;
        form->LastParameter = Core().ZarvoAssayEngine_GetNumParameters(engine) - 1;
        form->SetupChannels(Core().ZarvoAssayEngine_GetInstrumentType(engine));
    }
    void TearDown() override
    {
        // The window goes before the engine because it holds the engine's handle; shutting the
        // engine down first would leave the window's destruction working with a dead handle.
        form.reset();
        Core().ShutdownZarvoAssayEngine(engine);
    }
    // Returns the live table by reference. Assigning to an entry replaces that library function
    // for the window and for the whole process, which is how the tests put in their fakes. The
    // table outlives the fixture, so a test that changes it copies it first and assigns the copy
    // back.
    static ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }
    // Picks a region option as a user would. The handler is called explicitly, so it also runs
    // when the wanted item is already the current one and the combo box has no change to report.
    // The plot is part of the item lookup, so tests name the option and not its position in the
    // box.
    void Choose(int plot, TRegionOption option)
    {
        form->Plot(plot).RegionOption->setCurrentIndex(RegionOptionItem(plot, option));
        form->OnRegionOptionChanged(plot);
    }
    // Reads the plot's rectangle back from the engine as {x1, x2, y1, y2}. Mind the order:
    // SetMarkerGeometry takes corner by corner, its last two values being the second corner,
    // whereas here both X ends come before both Y ends.
    std::array<float, 4> Rect(int plot)
    {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        EXPECT_EQ(Core().ZarvoRegion_GetRect(engine, PlotNames(plot).Rectangle.toLatin1().constData(), &x1, &x2, &y1, &y2), 0);
        return {x1, x2, y1, y2};
    }
    // Reads a quadrant line as {intercept, angle}; tests use first for the intercept and second
    // for the angle. On a logarithmic axis the intercept is in decades.
    std::pair<float, float> Line(const QString& name)
    {
        float intercept = 0, angle = 0;
        Core().ZarvoRegion_GetDotPlotParam(engine, name.toLatin1().constData(), &intercept, &angle);
        return {intercept, angle};
    }
};
} // namespace

TEST_F(SolvanePlusWindow, RectangleGoesToTheEngineInDecadesAndNoneSendsTheWholePlot)
{
    TA5ParamSolvanePlus::TPlot& p = form->Plot(3);
    // The expected numbers below hold only for logarithmic axes: corners at 10 and 1000 must
    // arrive as log10(10) = 1 and log10(1000) = 3. A linear default axis would fail here with a
    // clear cause instead of in the comparisons.
    ASSERT_TRUE(p.Dot.AxeX->Logarithmic());
    ASSERT_TRUE(p.Dot.AxeY->Logarithmic());
    Choose(3, TRegionOption::Rectangle);
    ASSERT_TRUE(form->SetMarkerGeometry(3, QStringLiteral("rectangle"), {10, 10, 1000, 1000}));
    const auto r = Rect(3);
    EXPECT_NEAR(r[0], 1.0, 1e-5);
    EXPECT_NEAR(r[1], 3.0, 1e-5);
    EXPECT_NEAR(r[2], 1.0, 1e-5);
    EXPECT_NEAR(r[3], 3.0, 1e-5);
    EXPECT_TRUE(Core().ZarvoAssayEngine_GetRegionState(engine, PlotNames(3).Rectangle.toLatin1().constData()));

    // Without a region the rectangle is still sent, stretched over the plot, while its region
    // state is switched off. Both halves are checked, since a state left on would show a region
    // the user has removed.
    Choose(3, TRegionOption::None);
    const auto whole = Rect(3);
    EXPECT_NEAR(whole[0], SafeLog10(double(p.Dot.AxeX->LinMin)), 1e-5);
    // log10(4095) is about 3.61225 and log10(4096) about 3.61236. The gap of 0.000106 is just
    // wider than the tolerance, so the check still tells an upper end of 4095 from one of 4096.
    EXPECT_NEAR(whole[1], std::log10(4095.0), 1e-4);
    EXPECT_NEAR(whole[3], std::log10(4095.0), 1e-4);
    EXPECT_FALSE(Core().ZarvoAssayEngine_GetRegionState(engine, PlotNames(3).Rectangle.toLatin1().constData()));
}

TEST_F(SolvanePlusWindow, QuadrantLinesOnLogAxesCrossAtTheCentreInDecadesAndReadBack)
{
    Choose(2, TRegionOption::Quadrant);
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("quadrant"), {100, 100, 0, 0}));
    // The marker stands on a pixel: the engine gets the decade of the centre it shows, within a pixel
    // (under 0.015 decade on this panel) of log10(100).
    TKrelObliqueCrossCursor& marker = *form->Plot(2).Quadrant;
    // The exact comparison uses the position the marker reports, not the 100 that was asked for.
    // Against 100 itself only the loose 0.015 decade holds, which near 100 means roughly 96.6 to
    // 103.5.
    const double shownX = marker.Posx(), shownY = marker.Posy();
    EXPECT_NEAR(Line(PlotNames(2).QuadrantX).first, std::log10(shownX), 1e-5);
    EXPECT_NEAR(Line(PlotNames(2).QuadrantY).first, std::log10(shownY), 1e-5);
    EXPECT_NEAR(Line(PlotNames(2).QuadrantX).first, 2.0, 0.015);
    EXPECT_NEAR(Line(PlotNames(2).QuadrantY).first, 2.0, 0.015);
    for (const QString& q : PlotNames(2).Quadrants)
        EXPECT_TRUE(Core().Zarvo13_GetGateState(engine, q.toLatin1().constData())) << q.toStdString();

    // Read back from the engine: the marker crosses where the lines do.
    form->Plot(2).Quadrant->SetPosx(1000);
    // Moving the cursor component directly leaves the engine's lines where they were, so marker
    // and engine now disagree. ReadPlotSettings has to bring the marker back from 1000 to about
    // 100; the final check on the distance proves that it really moved.
    form->Plot(2).Quadrant->SetPosy(1000);
    form->ReadPlotSettings(2, false);
    EXPECT_EQ(form->Plot(2).Option(), TRegionOption::Quadrant);
    EXPECT_NEAR(std::log10(marker.Posx()), std::log10(shownX), 0.015);
    EXPECT_NEAR(std::log10(marker.Posy()), std::log10(shownY), 0.015);
    EXPECT_GT(std::abs(marker.Posx() - 1000), 500);
}

TEST_F(SolvanePlusWindow, AnAxisWhoseParameterDoesNotResolveKeepsItsParameter)
{
    TA5ParamSolvanePlus::TPlot& p = form->Plot(2);
    // Copies, not references: p refers to the live plot, so comparing p.XParam with itself after
    // the call would prove nothing.
    const int x = p.XParam;
    const QString title = p.Dot.XLabel->text();
    // One index below the range, the first one past its end, and one far beyond. For each of them
    // the index and the axis title must both stay, so that the label keeps naming the parameter
    // that is plotted.
    for (int bad : {-1, form->LastParameter + 1, 1000})
    {
        form->SetAxisParameter(2, 0, bad);
        EXPECT_EQ(p.XParam, x) << bad;
        EXPECT_EQ(p.Dot.XLabel->text(), title) << bad;
    }
}

TEST_F(SolvanePlusWindow, GatingOnAPlotWithoutARegionIsRefused)
{
    Choose(1, TRegionOption::None);
    // The button is checked by hand because a user's click does that before the handler runs. The
    // refusal therefore has to do two things: leave Gating.Plot2 at 0 and move the check mark back
    // to button 0.
    form->RadGrp2->button(1)->setChecked(true);
    form->OnGatedOnChanged(2, 1);
    EXPECT_EQ(form->Gating.Plot2, 0);
    EXPECT_TRUE(form->RadGrp2->button(0)->isChecked());

    Choose(1, TRegionOption::Rectangle);
    // The same choice is accepted now that plot 1 has a region, which shows that the refusal above
    // came from the missing region and not from the choice itself.
    form->OnGatedOnChanged(2, 1);
    EXPECT_EQ(form->Gating.Plot2, 1);
    // Plot 1's region removed: plot 2 falls back to all events.
    Choose(1, TRegionOption::None);
    EXPECT_EQ(form->Gating.Plot2, 0);
    // Neither the refusal nor the later fallback may raise a dialog; the window corrects the
    // choice silently.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(SolvanePlusWindow, ResultsOfAnEmptyRepositoryAreZeroGuarded)
{
    Choose(2, TRegionOption::Quadrant);
    form->UpdateDisplays();
    const QStringList lines = form->ResultsText(2).split(QLatin1Char('\n'));
    // Six pieces: the heading, one row for each of the four quadrants, and what follows the last
    // line break. The loop reads rows 1 to 4 only.
    ASSERT_EQ(lines.size(), 6);
    for (int k = 1; k <= 4; ++k)
    {
        const QStringList cells = lines[k].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 6) << lines[k].toStdString();
        EXPECT_EQ(cells[1].trimmed(), QStringLiteral("0"));
        // The mean, spread and share of no events would involve dividing by zero; the table must
        // show plain zeros and no "nan". The exponent is written with two digits and no sign,
        // unlike printf's "0.00e+00". This cell is compared untrimmed, whereas the count and the
        // percentage may carry padding.
        EXPECT_EQ(cells[4], QStringLiteral("0.00e00")) << lines[k].toStdString();
        EXPECT_EQ(cells[5].trimmed(), QStringLiteral("0.00%"));
    }
}

namespace
{
// The fakes are plain function pointers, so their lambdas cannot capture anything. What they
// answer and what they record has to live at namespace scope, and each case sets it afresh.
int gFcsResult = 0, gCsvResult = 0;
std::vector<std::string> gCalls;
} // namespace

TEST_F(SolvanePlusWindow, ASampleGoesToTheDataFileFirstAndAFailedAppendSaysWhereItIs)
{
    struct Case
    {
        // fcs and csv are the statuses the two fake append functions return, 0 meaning success.
        // calls is the exact order in which they must be reached, saved the result of
        // SaveCurrentSample, and says a part of the one message expected, null when no message may
        // appear.
        int fcs, csv;
        std::vector<std::string> calls;
        bool saved;
        const char* says;
    };
    // The middle row is the reason for the order: when the data file refuses the sample, the CSV
    // file must not be touched. In the last row the data file already holds the sample, so the
    // message has to say so although the save as a whole counts as failed.
    const Case cases[] = {
        {0, 0, {"fcs", "csv"}, true, nullptr},
        {5, 0, {"fcs"}, false, "could not be written to the data file"},
        {0, 5, {"fcs", "csv"}, false, "is saved in the data file"},
    };
    const ZarvoCoreTable::Functions saved = Core();
    for (const Case& c : cases)
    {
        gFcsResult = c.fcs;
        gCsvResult = c.csv;
        gCalls.clear();
        messages.clear();
        Core().ZarvoAssayEngine_AppendFCSDataset = [](ZarvoHandle, ZarvoHandle) {
            gCalls.push_back("fcs");
            return int32_t(gFcsResult);
        };
        Core().ZarvoAssayEngine_AppendCSVDataset = [](ZarvoHandle, ZarvoHandle) {
            gCalls.push_back("csv");
            return int32_t(gCsvResult);
        };
        // The close functions are faked too, because the handles 7 and 8 below are invented. A
        // failed append makes the window close both files, and the real engine would be given
        // handles it never issued.
        Core().ZarvoAssayEngine_CloseFCSSession = [](ZarvoHandle, ZarvoHandle, const char*) { return int32_t(0); };
        Core().ZarvoAssayEngine_CloseCSVFile = [](ZarvoHandle, ZarvoHandle) { return int32_t(0); };
        form->SessionHandle = 7;
        form->CSVHandle = 8;
        // A sample must be pending for there to be anything to save. The flag has to be down
        // afterwards in all three cases, failure included, so that the same sample is not appended
        // a second time.
        form->SamplePending = true;
        form->Aborted = false;
        // Stored without a suffix; the window adds one when it names the file to the user, hence
        // "/data/run1.FCS" in the expected message.
        form->DataFileName = QStringLiteral("/data/run1");
        EXPECT_EQ(form->SaveCurrentSample(), c.saved) << c.fcs << " " << c.csv;
        EXPECT_EQ(gCalls, c.calls) << c.fcs << " " << c.csv;
        EXPECT_FALSE(form->SamplePending);
        if (c.says)
        {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QLatin1String(c.says))) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(QLatin1String("/data/run1.FCS"))) << messages[0].toStdString();
            // The files are closed: nothing more goes to them.
            EXPECT_EQ(form->SessionHandle, 0);
            EXPECT_EQ(form->CSVHandle, 0);
        }
        else
            EXPECT_TRUE(messages.isEmpty());
        // The real functions come back at the end of each round, so the next case starts from the
        // untouched table and replaces its entries anew.
        Core() = saved;
    }
    // No invented handle may remain when the fixture destroys the window, since by then the real
    // engine functions are in the table again.
    form->SessionHandle = form->CSVHandle = 0;
}

TEST_F(SolvanePlusWindow, AnExaminedSampleThatCannotBeStoredKeepsAnalysisMode)
{
    const ZarvoCoreTable::Functions saved = Core();
    // The pair of fakes sets up the conflict: the engine reports unsaved changes in the examined
    // data set, and then refuses to store them with status 4. Leaving analysis mode at that point
    // would lose the changes.
    Core().ZarvoAssayEngine_IsDataModified = [](ZarvoHandle, ZarvoHandle) { return true; };
    Core().ZarvoAssayEngine_UpdateFCSDataset = [](ZarvoHandle, ZarvoHandle) { return int32_t(4); };
    form->InstrumentAvailable = true;
    form->SetAnalysisMode(true);
    form->SessionOpen = true;
    form->SessionHandle = 7;
    form->AnalysisFileOpen = true;
    // Data sets count from 0 inside the window and from 1 for the user, so index 0 appears as "no.
    // 1" in the expected message.
    form->CurrentDataset = 0;
    messages.clear();
    form->BtnAcqAnalysisClick();
    EXPECT_TRUE(form->AnalysisMode);
    EXPECT_TRUE(form->AnalysisFileOpen);
    EXPECT_EQ(form->SessionHandle, 7); // the acquisition file is not closed
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error occurred while trying to update dataset no. 1. The window stays "
                                                   "in analysis mode so that the changes are not lost.")});
    Core() = saved;
    // The session and the analysis file were only pretended. The flags are cleared along with
    // handle 7 so that the window's destruction finds nothing open.
    form->SessionOpen = form->AnalysisFileOpen = false;
    form->SessionHandle = 0;
}

TEST_F(SolvanePlusWindow, HistogramBarsAreDrawnInTheirBinsColours)
{
    // Switches the plot from dot plot to histogram; the assertion below confirms it, since the
    // bars are drawn on the histogram's own panel.
    form->ShowClick(1);
    TA5ParamSolvanePlus::TPlot& p = form->Plot(1);
    ASSERT_TRUE(p.HistogramShown());
    // The window needs a real size, and its layout must have been carried out, before the panel is
    // grabbed. Bars on an unlaid panel would be too small for the pixel count below.
    form->resize(1280, 800);
    form->show();
    QApplication::processEvents();
    TDataXY& data = p.Histo.Curve->Data();
    ASSERT_EQ(data.Count(), kBins);
    // Twenty neighbouring bins get height 20 and the tag blue. The tag of a point is its colour,
    // so heights and colours are written straight into the curve without any events in the engine.
    for (int i = 120; i < 140; ++i)
    {
        data.SetY(i, 20);
        data.SetTag(i, int32_t(Colours::Blue));
    }
    p.Histo.Panel->RedrawAll();
    const QImage image = p.Histo.Panel->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += image.pixelColor(x, y) == QColor(0, 0, 255);
    // The twenty bars have to cover more than 400 pixels of pure blue, that is an average of more
    // than 20 pixels for each bar. A stray line or a few coloured pixels would not reach that.
    EXPECT_GT(blue, 20 * 20);
}


TEST_F(SolvanePlusWindow, RegionGatesNameTheirPlotsRegionsThroughTheInterface)
{
    // The library's gate functions count regions from 1: each plot's region gate reads as its region's number
    // in the engine plus one, for the rectangle and for the ellipse.
    for (TRegionOption option : {TRegionOption::Rectangle, TRegionOption::Ellipse})
        for (int plot = 1; plot <= 3; ++plot)
        {
            // Choosing the option is what makes the window rewrite the plot's region gate; the
            // definition read below is the result of this call.
            Choose(plot, option);
            const TPlotNames& names = PlotNames(plot);
            const QString region = option == TRegionOption::Rectangle ? names.Rectangle : names.Ellipse;
            char text[256] = {};
            // The gate is looked up under the rectangle's name for both options: a plot has one
            // region gate with a fixed name, and only its definition moves to the ellipse. The
            // length 255 leaves the last byte of the zeroed buffer as terminator.
            Core().ZarvoAssayEngine_GetGateDefinition(engine, names.Rectangle.toLatin1().constData(), text, 255);
            const int number = Core().ZarvoAssayEngine_FindRegionNumber(engine, region.toLatin1().constData());
            // FindRegionNumber counts from 0 and gate definitions from 1, so a region with number
            // 2 must read as "R3".
            EXPECT_EQ(QString::fromLatin1(text), QStringLiteral("R%1").arg(number + 1)) << region.toStdString();
        }
}

namespace
{
// The engine's events as the drawing reads them: every parameter of event i has the value gValues[i], gate
// number g holds for the events of gMembers[g]; gates by name, -1 for one the engine does not know.
std::vector<float> gValues;
// Read with operator[], so a gate number without an entry simply holds for no event instead of
// failing.
std::map<int, std::set<int>> gMembers;
std::map<std::string, int> gGateNumbers;

// Replaces the four functions through which the drawing reads events and gates; the caller must
// have saved the table before. The parameter number is ignored, so X and Y of an event are equal.
// That is enough here, because the tests look at colours, counts and bins and not at the shape of
// the cloud.
void StubEvents(ZarvoCoreTable::Functions& t)
{
    t.Zarvo13_GetNumEvents = [](ZarvoHandle) { return int32_t(gValues.size()); };
    t.Zarvo13_GetParamValues = [](ZarvoHandle, int32_t first, int32_t count, int32_t, float* values) {
        for (int32_t i = 0; i < count; ++i)
            values[i] = gValues[std::size_t(first + i)];
        return count;
    };
    t.Zarvo13_FindGateNumber = [](ZarvoHandle, const char* gate) {
        const auto it = gGateNumbers.find(gate);
        return it == gGateNumbers.end() ? int32_t(-1) : int32_t(it->second);
    };
    t.Zarvo13_GetGateConditions = [](ZarvoHandle, int32_t first, int32_t count, int32_t gate, uint8_t* passes) {
        for (int32_t i = 0; i < count; ++i)
            passes[i] = gMembers[gate].count(first + i) ? 1 : 0;
        return count;
    };
}
} // namespace

TEST_F(SolvanePlusWindow, PlotsAreDrawnInTheirRegionsColours)
{
    using O = TRegionOption;
    const uint32_t G = Colours::Green, R = Colours::Red;
    struct Case
    {
        const char* what;
        int plot;
        O option;
        // Gate names the fake engine knows, with the numbers it gives them. A name left out is
        // answered with -1, which is how a case leaves out a gating condition or the region gate
        // itself.
        std::map<std::string, int> gates;
        std::map<int, std::set<int>> members;
        // One entry for each drawn event, so the length matters as well: a gated plot must leave
        // events out and not merely colour them differently.
        std::vector<uint32_t> dots; // the colours of the drawn events in order
    } cases[] = {
        {"plot 1's rectangle: red inside, green outside", 1, O::Rectangle,
         {{"Plot 1: Rectangular Region", 3}}, {{3, {1, 2}}}, {G, R, R, G, G}},
        {"plot 1's rectangle gate missing: every dot red", 1, O::Rectangle, {}, {}, {R, R, R, R, R}},
        {"plot 1 without a region: every dot red", 1, O::None, {{"Plot 1: Rectangular Region", 3}}, {{3, {}}},
         {R, R, R, R, R}},
        {"plot 2's quadrants, the first that holds wins", 2, O::Quadrant,
         {{"Plot 2: Quad Lower Left", 4}, {"Plot 2: Quad Lower Right", 5}, {"Plot 2: Quad Upper Left", 6},
          {"Plot 2: Quad Upper Right", 7}},
         {{4, {0}}, {5, {1, 0}}, {6, {2}}, {7, {3, 2}}},
         {Colours::Teal, Colours::Blue, Colours::Purple, Colours::Fuchsia, G}},
        {"plot 3's ellipse, gated: only the events of its condition", 3, O::Ellipse,
         {{"Plot 3: Rectangular Region", 2}, {"Plot 3: Gating Condition", 9}}, {{2, {0, 4}}, {9, {0, 1, 4}}},
         {R, G, R}},
    };
    // Five events shared by all the cases. In the quadrant case event 0 passes gates 4 and 5 and
    // is teal by the first; event 1 passes only 5 and is blue; event 2 passes 6 and 7 and is
    // purple; event 3 passes only 7 and is fuchsia; event 4 passes none and is green. In the gated
    // ellipse case events 0, 1 and 4 are drawn, as red, green and red.
    gValues = {10, 20, 30, 40, 50};
    const ZarvoCoreTable::Functions saved = Core();
    for (const Case& c : cases)
    {
        // The option is chosen while the real engine functions are in place, because it writes
        // regions and gates. The fakes for events and gates go in only afterwards, for the
        // drawing.
        Choose(c.plot, c.option);
        gGateNumbers = c.gates;
        gMembers = c.members;
        StubEvents(Core());
        TA5ParamSolvanePlus::TPlot& p = form->Plot(c.plot);
        form->DrawPlot(c.plot, true);
        // Collects the tag of each point in drawing order. It reads through the live plot, so it
        // can be called again after the second drawing.
        auto colours = [&] {
            std::vector<uint32_t> drawn;
            for (int i = 0; i < p.Dot.Curve->Data().Count(); ++i)
                drawn.push_back(uint32_t(p.Dot.Curve->Data().GetTag(i)));
            return drawn;
        };
        EXPECT_EQ(colours(), c.dots) << c.what;
        // Drawing on without new events changes nothing.
        form->DrawPlot(c.plot, false);
        EXPECT_EQ(colours(), c.dots) << c.what;
        Core() = saved;
    }
}

TEST_F(SolvanePlusWindow, HistogramsBinByTheirWidthAndMarkersColours)
{
    form->ShowClick(2);
    TA5ParamSolvanePlus::TPlot& p = form->Plot(2);
    ASSERT_TRUE(p.HistogramShown());
    const double w = BinWidth(p.Histo.AxeX->Logarithmic());
    // Bin 0, bin 1 twice, the last bin, and two at or beyond its end (as the engine's floats hold them) that
    // are not binned.
    float end = float(256 * w);
    // Converting 256 * w to float may round it down to a value just inside the last bin, which
    // would then rightly be counted. One step upwards makes sure the value lies at or beyond the
    // end.
    if (double(end) < 256 * w)
        end = std::nextafter(end, 1e9f);
    // By index: event 0 falls in bin 0, events 1 and 2 in bin 1 (1.5 and 1.25 widths), event 3 in
    // bin 255, while events 4 and 5 are out of range. The values are multiples of w, so the test
    // holds for whichever axis type the plot starts with.
    gValues = {float(w / 2), float(w * 1.5), float(w * 1.25), float(w * 255.5), end, 9999};
    gGateNumbers = {{"Plot 2: Histogram Marker 1", 3}, {"Plot 2: Histogram Marker 2", 4}, {"Plot 2: Histogram Marker 3", 5}};
    // Event 1 lies in markers 1 and 2, event 2 only in marker 2, event 3 in marker 3. Event 0 is
    // in none of them, so its bin keeps the default green.
    gMembers = {{3, {1}}, {4, {1, 2}}, {5, {3}}};
    const ZarvoCoreTable::Functions saved = Core();
    StubEvents(Core());
    form->DrawPlot(2, true);
    // A copy taken by value. The second DrawPlot works on p.Bins itself, and a reference would
    // compare the bins with themselves.
    const auto bins = p.Bins;
    // Only bins that hold something are collected, so the comparison also fails when an event
    // lands in a bin where none is expected, such as the two values beyond the end.
    std::map<int, std::pair<int, uint32_t>> filled;
    for (int b = 0; b < kBins; ++b)
        if (bins.Count[std::size_t(b)] > 0)
            filled[b] = {bins.Count[std::size_t(b)], bins.Colour[std::size_t(b)]};
    // A bin takes the colour of its newest event: marker 2 (lime) over marker 1 (fuchsia) in bin 1.
    const std::map<int, std::pair<int, uint32_t>> expected = {
        {0, {1, Colours::Green}}, {1, {2, Colours::Lime}}, {255, {1, Colours::Blue}}};
    EXPECT_EQ(filled, expected);
    // The bars show the bins.
    EXPECT_EQ(double(p.Histo.Curve->Data().GetY(1)), 2.0);
    EXPECT_EQ(uint32_t(p.Histo.Curve->Data().GetTag(255)), Colours::Blue);
    // Drawing on with no new events must not count the same six events again; bin 1 would
    // otherwise grow from 2 to 4.
    form->DrawPlot(2, false);
    EXPECT_EQ(p.Bins.Count, bins.Count);
    Core() = saved;
}

TEST_F(SolvanePlusWindow, CountScalesSetTheMarkersBars)
{
    struct Case
    {
        int plot;
        const char* text;
        const char* shown;
        // Expected heights of the plot's markers. Plot 1's marker stands at half the scale, the
        // three markers of plots 2 and 3 at 0.375, 0.575 and 0.75 of it: a scale of 25 gives
        // 9.375, 14.375 and 18.75.
        std::vector<double> bars;
    } cases[] = {
        {1, "10000", "10000", {5000}},
        {2, "25", "25", {9.375, 14.375, 18.75}},
        {3, "-40", "10", {3.75, 5.75, 7.5}},
        {1, "99999", "10000", {5000}},
        // Not a number: nothing changes.
        {2, "abc", "abc", {9.375, 14.375, 18.75}},
    };
    // The cases build on each other. Entries outside 10 to 10000 are replaced by the nearer limit,
    // so "-40" becomes 10 and "99999" becomes 10000. The last case leaves "abc" in the box, and
    // its bars are those the earlier "25" gave plot 2.
    for (const Case& c : cases)
    {
        TA5ParamSolvanePlus::TPlot& p = form->Plot(c.plot);
        p.CountScale->setText(QLatin1String(c.text));
        form->OnCountScaleChanged(c.plot);
        EXPECT_EQ(p.CountScale->text(), QLatin1String(c.shown)) << c.text;
        std::vector<double> bars;
        for (const auto& m : p.Markers)
            bars.push_back(double(m->PosY()));
        EXPECT_EQ(bars, c.bars) << c.text;
    }
}

TEST_F(SolvanePlusWindow, AStoredHistogramOpensWithItsMarkersChainedOrNot)
{
    struct Case
    {
        // In the first case each upper bound equals the next lower bound (100 and 1000), which the
        // window must recognise as chained markers. In the second, marker 2 starts at 25 and
        // marker 3 at 300, inside their neighbours, so overlap must be allowed.
        std::array<std::pair<double, double>, 3> bounds; // lower, upper in display units
        bool overlap;
    } cases[] = {
        {{{{2, 100}, {100, 1000}, {1000, 4000}}}, false},
        {{{{2, 100}, {25, 1000}, {300, 4000}}}, true},
    };
    const TPlotNames& names = PlotNames(2);
    for (const Case& c : cases)
    {
        const QByteArray first = names.HistogramMarkers[0].toLatin1();
        // The state of the first marker's region tells ReadPlotSettings that the plot was stored
        // as a histogram. Without it there would be no reason to leave the dot plot, and the
        // button text checked below would not change.
        Core().ZarvoAssayEngine_SetRegionState(engine, first.constData(), true);
        // The bounds go to the engine in decades, and the upper bound is passed before the lower
        // one, the reverse of the order in the case table.
        for (int k = 0; k < 3; ++k)
            Core().ChangeRegion_SetUpperLowerBound(engine, names.HistogramMarkers[k].toLatin1().constData(),
                                                   float(std::log10(c.bounds[std::size_t(k)].second)),
                                                   float(std::log10(c.bounds[std::size_t(k)].first)));
        // Set to the opposite of what is expected, so the check passes only if reading the stored
        // bounds really decides the box.
        form->Plot(2).AllowOverlap->setChecked(!c.overlap);
        form->ReadPlotSettings(2, false);
        TA5ParamSolvanePlus::TPlot& p = form->Plot(2);
        EXPECT_TRUE(p.HistogramShown());
        EXPECT_EQ(p.Show->text(), QStringLiteral("Show DotPlot"));
        EXPECT_EQ(p.AllowOverlap->isChecked(), c.overlap);
        for (int k = 0; k < 3; ++k)
        {
            // The bounds come back from float decades. Near 3.6 a float moves in steps of about
            // 2.4e-7, which near 4000 amounts to about 0.002 units; that is why the upper bounds
            // get the wider tolerance.
            EXPECT_NEAR(double(p.Markers[std::size_t(k)]->PosMin()), c.bounds[std::size_t(k)].first, 1e-3) << k;
            EXPECT_NEAR(double(p.Markers[std::size_t(k)]->PosMax()), c.bounds[std::size_t(k)].second, 1e-2) << k;
        }
    }
}

TEST_F(SolvanePlusWindow, StoredRegionsTheMarkersCannotShowLeaveThemAsTheyWere)
{
    TA5ParamSolvanePlus::TPlot& p = form->Plot(2);
    const TPlotNames& names = PlotNames(2);
    // Named arrays keep the bytes alive for the calls that follow; a pointer taken from a
    // temporary toLatin1() is valid only until the end of its own statement.
    const QByteArray qx = names.QuadrantX.toLatin1(), qy = names.QuadrantY.toLatin1();
    Choose(2, TRegionOption::Quadrant);
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("quadrant"), {300, 300, 0, 0}));
    // Taken after the marker has settled on its pixel. The later comparison is exact: a marker
    // that is left alone cannot have shifted even by rounding.
    const double x = p.Quadrant->Posx(), y = p.Quadrant->Posy();
    // Parallel stored lines (tan a1 tan a2 = 1) never cross: the marker keeps its centre.
    Core().ChangeRegion_Rotation(engine, qx.constData(), 45);
    Core().ChangeRegion_Rotation(engine, qy.constData(), 45);
    form->ReadPlotSettings(2, false);
    EXPECT_EQ(p.Option(), TRegionOption::Quadrant);
    EXPECT_EQ(p.Quadrant->Posx(), x);
    EXPECT_EQ(p.Quadrant->Posy(), y);

    // Region parameters the engine does not resolve: the axes keep theirs.
    const int xParam = p.XParam, yParam = p.YParam, hParam = p.HistoParam;
    const ZarvoCoreTable::Functions saved = Core();
    // First an answer below the range and then one above it. A check for -1 alone would let 1000
    // through, and the axes would point past the channel table.
    Core().Zarvo13_FindParameterNum = [](ZarvoHandle, const char*) { return int32_t(-1); };
    form->ReadPlotSettings(2, false);
    EXPECT_EQ(p.XParam, xParam);
    EXPECT_EQ(p.YParam, yParam);
    EXPECT_EQ(p.HistoParam, hParam);
    Core().Zarvo13_FindParameterNum = [](ZarvoHandle, const char*) { return int32_t(1000); };
    form->ReadPlotSettings(2, false);
    EXPECT_EQ(p.XParam, xParam);
    EXPECT_EQ(p.HistoParam, hParam);
    Core() = saved;
}

TEST_F(SolvanePlusWindow, ResultsOfGatesTheEngineDoesNotKnowShowDashes)
{
    const ZarvoCoreTable::Functions saved = Core();
    // For a gate it does not know the engine answers -1, both for counts and for statistics. Shown
    // as they are, these would look like measured values, so the table must print dashes instead.
    Core().GetEventCountForGate = [](ZarvoHandle, const char*) { return int32_t(-1); };
    Core().ComputeMeanOfParamForGate = [](ZarvoHandle, const char*, const char*) { return -1.0f; };
    Core().ComputeStdevOfParamForGate = [](ZarvoHandle, const char*, const char*) { return -1.0f; };
    Choose(2, TRegionOption::Rectangle);
    // Plot 2 shows a dot plot with a rectangle and plot 3 a histogram, so both kinds of results
    // table are built from the same failing answers.
    form->ShowClick(3);
    for (int plot : {2, 3})
    {
        const QStringList lines = form->ResultsText(plot).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3) << plot;
        for (int k = 1; k + 1 < lines.size(); ++k)
        {
            const QStringList cells = lines[k].split(QLatin1Char('\t'));
            ASSERT_EQ(cells.size(), 6) << lines[k].toStdString();
            // Column 0 is the row's label and stays readable; the five value columns must all be
            // dashes, including those worked out from others, such as the percentage.
            for (int column = 1; column < 6; ++column)
                EXPECT_EQ(cells[column], QStringLiteral("---")) << plot << " " << lines[k].toStdString();
        }
    }
    Core() = saved;
}

TEST_F(SolvanePlusWindow, TheSequencersDilutionAndVolumeGoToTheEngine)
{
    // What the sequencer gives for the well it takes next is what the sample's data set keeps.
    struct Case
    {
        float dilution, volume;
    } cases[] = {{2.5f, 10.0f}, {4.0f, 0.25f}, {1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        // The values must arrive exactly as given. A volume of 0 lies below the 0.1 that the
        // volume edit enforces on typed input, yet from the sequencer it has to reach the engine
        // unchanged.
        form->SetSampleInfo(1, QStringLiteral("A01"), c.dilution, c.volume, false, 2000);
        EXPECT_EQ(Core().ZarvoAssayEngine_GetDilutionFactor(engine), c.dilution);
        EXPECT_EQ(Core().ZarvoAssayEngine_GetOriginalVolume(engine), c.volume);
    }
}

TEST_F(SolvanePlusWindow, QuadrantLinesOfLogAndLinearXAxesCarryTheCentreShown)
{
    // Angles 0: on a logarithmic X axis the X line's intercept is the centre's decade; on a linear one the
    // centre itself (the 4/4095 scaling of the mixed axes cancels). The Y axis stays logarithmic.
    TA5ParamSolvanePlus::TPlot& p = form->Plot(2);
    // The test needs the linear and the logarithmic parameter of one and the same channel, so that
    // only the scaling of the X axis differs between the two rounds.
    const int channel = form->ChannelTable[std::size_t(p.XParam)].Channel;
    int linear = -1, logarithmic = -1;
    // The conditional picks which of the two variables is assigned. Both start at -1, so the
    // assertions after the loop fail if the channel lacks one of the two kinds.
    for (int k = 0; k < int(form->ChannelTable.size()); ++k)
        if (form->ChannelTable[std::size_t(k)].Channel == channel)
            (form->ChannelTable[std::size_t(k)].IsLog ? logarithmic : linear) = k;
    ASSERT_GE(linear, 0);
    ASSERT_GE(logarithmic, 0);
    for (const int parameter : {logarithmic, linear})
    {
        form->SetAxisParameter(2, 0, parameter);
        ASSERT_EQ(p.Dot.AxeX->Logarithmic(), parameter == logarithmic);
        Choose(2, TRegionOption::Quadrant);
        ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("quadrant"), {100, 1000, 0, 0}));
        const double x = p.Quadrant->Posx(), y = p.Quadrant->Posy();
        // With the marker near 100 the intercept must be about 2 on the logarithmic axis and about
        // 100 on the linear one. The shown position is used because the marker sits on a whole
        // pixel.
        const double wanted = parameter == logarithmic ? std::log10(x) : x;
        // The tolerance grows with the value: about 2e-4 for an intercept near 2, about 0.01 for
        // one near 100, in keeping with a float's relative precision.
        EXPECT_NEAR(Line(PlotNames(2).QuadrantX).first, wanted, 1e-4 * std::max(1.0, wanted)) << parameter;
        EXPECT_NEAR(Line(PlotNames(2).QuadrantY).first, std::log10(y), 1e-5) << parameter;
        EXPECT_EQ(Line(PlotNames(2).QuadrantX).second, 0.0f);
    }
}

TEST_F(SolvanePlusWindow, AdjustingWithALimitedDisplayKeepsTheNewestEvents)
{
    // "100 events" while adjusting: after 250 events, arriving over two ticks, each dot plot holds the newest
    // 100 points and each histogram 100 counts.
    form->ShowClick(3);
    form->Adjusting = true;
    form->CBAcqMode->setCurrentIndex(1);
    ASSERT_EQ(form->KeptEvents, 100);
    const double w = BinWidth(form->Plot(3).Histo.AxeX->Logarithmic());
    gValues.clear();
    // Event e falls in bin e % 200: events 0 to 199 fill bins 0 to 199, and events 200 to 249
    // start again in bins 0 to 49. Adding half a bin keeps each value clear of the bin edges.
    for (int e = 0; e < 250; ++e)
        gValues.push_back(float((e % 200 + 0.5) * w));
    gGateNumbers.clear();
    gMembers.clear();
    const ZarvoCoreTable::Functions saved = Core();
    StubEvents(Core());
    const std::vector<float> all = gValues;
    // The first tick sees 150 events and keeps 50 to 149; the second sees 250 and must keep 150 to
    // 249. Splitting the arrival makes the window discard events it has already drawn, not merely
    // skip old ones on a first drawing.
    gValues.resize(150);
    form->RedrawPlots(false);
    gValues = all;
    form->RedrawPlots(false);
    for (int plot = 1; plot <= 3; ++plot)
    {
        const TA5ParamSolvanePlus::TPlot& p = form->Plot(plot);
        if (p.HistogramShown())
        {
            int counted = 0;
            for (int c : p.Bins.Count)
                counted += c;
            EXPECT_EQ(counted, 100) << plot;
            // The newest 100 events are 150..249, in bins 150..199 and 0..49.
            EXPECT_EQ(p.Bins.Count[100], 0);
            EXPECT_EQ(p.Bins.Count[150], 1);
        }
        else
        {
            EXPECT_EQ(p.Dot.Curve->Data().Count(), 100) << plot;
        }
    }
    Core() = saved;
    form->Adjusting = false;
}


namespace
{
// What the fakes below answer and what the window logged through the engine.
struct TInstrumentAnswers
{
    int32_t setStatus = 0;
    int32_t held = 0;
    float element = 0;
    int32_t readStatus = 0;
    int16_t type = 4;
    std::vector<std::pair<int, std::string>> log;
} gAnswers;

// Takes the place of the engine's log function and keeps type and text. A null text is stored as
// an empty string, because constructing a std::string from null is undefined.
int32_t RecordLog(ZarvoHandle, int32_t type, const char* text)
{
    gAnswers.log.emplace_back(type, text ? text : "");
    return 0;
}

// True when a warning, type 4, contains the given words. Only a part of the text is compared, so
// the rest of the message may change, but the part must name the value that was refused.
bool Warned(const char* words)
{
    for (const auto& [type, text] : gAnswers.log)
        if (type == 4 && text.find(words) != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST_F(SolvanePlusWindow, ChoosingAMasterChannelAppliesItAndItsThreshold)
{
    struct Case
    {
        const char* item;
        // The threshold follows from the channel: choosing forward scatter applies 100, choosing
        // one of the other three applies 10. Box order and channel number differ, hence the
        // explicit numbers.
        int channel, threshold;
    } cases[] = {{"FSC", 4, 100}, {"RED", 1, 10}, {"YLW", 2, 10}, {"SSC", 3, 10}};
    ASSERT_EQ(form->ChannelCount, 5);
    form->Adjusting = true;
    for (const Case& c : cases)
    {
        form->CbMasterCh->setCurrentText(QLatin1String(c.item));
        // Besides the engine's channel and threshold, the handler has to update the window's own
        // MasterChannel, the threshold box and the label. All of them are compared, since a
        // partial update would show one channel and use another.
        form->OnCbMasterChChange();
        EXPECT_EQ(Core().ZarvoAssayEngine_GetMasterChannel(engine), c.channel) << c.item;
        EXPECT_EQ(Core().ZarvoAssayEngine_GetMasterThreashold(engine), c.threshold) << c.item;
        EXPECT_EQ(form->MasterChannel, c.channel) << c.item;
        EXPECT_EQ(form->LbMasterThVal->value(), c.threshold) << c.item;
        EXPECT_EQ(form->LThFSC->text(), QLatin1String(c.item));
    }
    // Outside adjust mode the box changes nothing.
    form->Adjusting = false;
    form->CbMasterCh->setCurrentText(QStringLiteral("RED"));
    form->OnCbMasterChChange();
    EXPECT_EQ(Core().ZarvoAssayEngine_GetMasterChannel(engine), 3);
}

TEST_F(SolvanePlusWindow, ADataSetsInstrumentSetsTheBoxAndItsMasterChannel)
{
    struct Case
    {
        // The same channel number means different things by instrument type: 3 is forward scatter
        // on type 1 and side scatter on type 4, and 0 is green on type 2 but side scatter on type
        // 3. A fixed table of names would therefore be wrong for some data sets.
        int16_t type;
        int master;
        QStringList items;
        const char* selected;
    } cases[] = {
        {1, 3, {"RED", "YLW", "FSC"}, "FSC"},
        {1, 1, {"RED", "YLW", "FSC"}, "RED"},
        {2, 0, {"GRN", "RED", "YLW", "FSC"}, "GRN"},
        {3, 0, {"SSC", "RED", "YLW", "FSC"}, "SSC"},
        {4, 3, {"GRN", "RED", "YLW", "SSC", "FSC"}, "SSC"},
    };
    const ZarvoCoreTable::Functions saved = Core();
    Core().ZarvoAssayEngine_GetInstrumentType = [](ZarvoHandle) { return gAnswers.type; };
    for (const Case& c : cases)
    {
        gAnswers.type = c.type;
        // The real engine stores the channel while only its instrument type is faked, so
        // ShowSampleChannels sees a data set from another kind of instrument.
        ASSERT_EQ(saved.ZarvoEventDetection_SetMasterChannel(engine, c.master), 0);
        form->ShowSampleChannels();
        QStringList items;
        for (int i = 0; i < form->CbMasterCh->count(); ++i)
            items << form->CbMasterCh->itemText(i);
        EXPECT_EQ(items, c.items) << c.type;
        EXPECT_EQ(form->CbMasterCh->currentText(), QLatin1String(c.selected)) << c.type << " " << c.master;
        EXPECT_EQ(form->LThFSC->text(), QLatin1String(c.selected)) << c.type;
        // The way back, from the selected item to a channel number, must give the number that was
        // put in. Otherwise applying the box unchanged would alter the master channel.
        EXPECT_EQ(form->MasterChannelFromBox(), c.master) << c.type;
    }
    Core() = saved;
}

TEST_F(SolvanePlusWindow, CompensationBarsWriteTheirElementsAndReadThemBack)
{
    struct Case
    {
        // A bar counts hundredths of a percent, the label shows tenths, and the matrix element is
        // the negative fraction of the label. Position 155 is 15.5 tenths, which rounds to the
        // even 16, so the label is "1.6" and the element -0.016. Position 125 is 12.5 tenths and
        // rounds to the even 12, giving "1.2" and -0.012.
        int bar, position;
        const char* label;
        int row, column;
        float element;
    } cases[] = {
        {0, 155, "1.6", 2, 1, -0.016f}, {0, 10000, "100.0", 2, 1, -1.0f}, {3, 125, "1.2", 1, 2, -0.012f},
        {5, 0, "0.0", 0, 1, 0.0f},      {1, 2000, "20.0", 2, 0, -0.2f},
    };
    for (const Case& c : cases)
    {
        form->CompTrack[std::size_t(c.bar)]->SetPosition(c.position);
        EXPECT_EQ(form->CompValue[std::size_t(c.bar)]->text(), QLatin1String(c.label)) << c.position;
        EXPECT_FLOAT_EQ(Core().ZarvoAssayEngine_GetColorCorrectionMatrixElement(engine, c.row, c.column), c.element)
            << c.bar << " " << c.position;
    }
    // A data set's -0.0125 reads as 12 tenths (halves to even) and stays as it is.
    ASSERT_EQ(Core().ZarvoAssayEngine_SetColorCorrectionMatrixElement(engine, 2, 1, -0.0125f), 0);
    // Showing a stored element must not write the rounded value back: the label says 1.2 and the
    // bar stands at 120, but the engine still holds -0.0125. Merely looking at a data set would
    // otherwise change it.
    form->ReadCompensation();
    EXPECT_EQ(form->CompValue[0]->text(), QStringLiteral("1.2"));
    EXPECT_EQ(form->CompTrack[0]->Position(), 120);
    EXPECT_FLOAT_EQ(Core().ZarvoAssayEngine_GetColorCorrectionMatrixElement(engine, 2, 1), -0.0125f);
    // Bar 3 still shows the -0.012 written by the case above, so reading the matrix refreshes the
    // bars from their own elements and does not mix them up.
    EXPECT_EQ(form->CompValue[3]->text(), QStringLiteral("1.2"));
}

TEST_F(SolvanePlusWindow, ChannelCountsShowTheirVoltageAndCompensationControls)
{
    struct Case
    {
        int type;
        // Whether each compensation bar is shown, in bar order. With type 1 only bars 0 and 3
        // remain, the red and yellow pair in its two directions; the others need a channel that
        // this type does not have.
        std::vector<bool> bars;
        bool green, side;
    } cases[] = {
        {1, {true, false, false, true, false, false}, false, false},
        {2, {true, true, true, true, true, true}, true, false},
        {3, {true, true, true, true, true, true}, true, false},
        {4, {true, true, true, true, true, true}, true, true},
    };
    for (const Case& c : cases)
    {
        form->SetupChannels(c.type);
        std::vector<bool> bars;
        for (int k = 0; k < kCompensationBars; ++k)
        {
            // isHidden tells whether a widget was explicitly hidden. isVisible would be false for
            // each of them here, because the window itself is not shown in this test. The value
            // and the caption must follow their bar.
            const bool shown = !form->CompTrack[std::size_t(k)]->isHidden();
            EXPECT_EQ(!form->CompValue[std::size_t(k)]->isHidden(), shown);
            EXPECT_EQ(!form->CompCaption[std::size_t(k)]->isHidden(), shown);
            bars.push_back(shown);
        }
        EXPECT_EQ(bars, c.bars) << c.type;
        EXPECT_EQ(!form->PMTrack[2]->isHidden(), c.green) << c.type;
        EXPECT_EQ(!form->LbPM3->isHidden(), c.green) << c.type;
        EXPECT_EQ(!form->PMTrack[3]->isHidden(), c.side) << c.type;
        EXPECT_EQ(!form->LSSCGain->isHidden(), c.side) << c.type;
        // Side scatter is never set by a gain.
        EXPECT_TRUE(form->CbSSCGain->isHidden());
    }
}

TEST_F(SolvanePlusWindow, BaselinesReadZeroBeforeAdjustingAndDashForAMissingSideScatter)
{
    const ZarvoCoreTable::Functions saved = Core();
    // Analysis mode without an open file and without any adjusting: there is nothing to read a
    // baseline from, so the labels must show 0 and no leftover text.
    form->AnalysisMode = true;
    form->AnalysisFileOpen = false;
    form->SettingsAdjusted = false;
    form->UpdateChannelBaseline();
    for (QLabel* shown : form->Baselines)
        EXPECT_EQ(shown->text(), QStringLiteral("0")) << shown->objectName().toStdString();

    // A type 2 instrument has no side scatter, so baseline 1 becomes a dash. The other four must
    // still be numbers; their values depend on the engine, so only the conversion is checked.
    form->SetupChannels(2);
    form->SettingsAdjusted = true;
    form->UpdateChannelBaseline();
    EXPECT_EQ(form->Baselines[1]->text(), QStringLiteral("-"));
    for (std::size_t k : {0u, 2u, 3u, 4u})
    {
        bool number = false;
        form->Baselines[k]->text().toInt(&number);
        EXPECT_TRUE(number) << form->Baselines[k]->text().toStdString();
    }
    Core() = saved;
}

TEST_F(SolvanePlusWindow, RefusedSettingsShowWhatTheInstrumentHoldsAndWarn)
{
    const ZarvoCoreTable::Functions saved = Core();
    // Each case has three steps: fake puts in an engine that refuses the setting, act makes the
    // change as a user would, and check looks at the controls. The common rule is that after a
    // refusal the window reads the value back and shows that one, together with a warning that
    // names the refused value.
    struct Case
    {
        const char* what;
        std::function<void()> fake;
        std::function<void()> act;
        std::function<void()> check;
        const char* warning;
    };
    const Case cases[] = {
        {"threshold",
         [] {
             TZarvoCore::Instance().Table().ZarvoEventDetection_SetMasterThreshold = [](ZarvoHandle, int16_t) {
                 return gAnswers.setStatus;
             };
             TZarvoCore::Instance().Table().ZarvoAssayEngine_GetMasterThreashold = [](ZarvoHandle) { return gAnswers.held; };
         },
         [this] {
             // The user asks for 80, the engine refuses and reports 420 when read. The box must
             // jump to 420 and not keep 80, while the warning still mentions the 80 that did not
             // go through.
             form->LbMasterThVal->setValue(80);
             form->BtnSetMasterThClick();
         },
         [this] {
             EXPECT_EQ(form->LbMasterThVal->value(), 420);
             EXPECT_EQ(form->MasterThreshold, 420);
         },
         "Threshold 80"},
        {"master channel",
         [] {
             TZarvoCore::Instance().Table().ZarvoEventDetection_SetMasterChannel = [](ZarvoHandle, int32_t) {
                 return gAnswers.setStatus;
             };
             // The read-back answers channel 2, which the box has to translate to "YLW" although
             // channel 4 was requested.
             TZarvoCore::Instance().Table().ZarvoAssayEngine_GetMasterChannel = [](ZarvoHandle) { return int32_t(2); };
         },
         [this] { form->ApplyMasterChannel(4); },
         [this] {
             EXPECT_EQ(form->CbMasterCh->currentText(), QStringLiteral("YLW"));
             EXPECT_EQ(form->MasterChannel, 2);
         },
         "Threshold channel 4"},
        {"compensation",
         [] {
             TZarvoCore::Instance().Table().ZarvoAssayEngine_SetColorCorrectionMatrixElement =
                 [](ZarvoHandle, int32_t, int32_t, float) { return gAnswers.setStatus; };
             TZarvoCore::Instance().Table().ZarvoAssayEngine_GetColorCorrectionMatrixElement =
                 [](ZarvoHandle, int32_t, int32_t) { return gAnswers.element; };
         },
         [this] { form->CompTrack[0]->SetPosition(155); },
         [this] {
             // The instrument holds -0.05, that is 5.0 percent, so the bar must return from 155 to
             // 500. The warning speaks of 1.6, the rounded value that had been sent.
             EXPECT_EQ(form->CompValue[0]->text(), QStringLiteral("5.0"));
             EXPECT_EQ(form->CompTrack[0]->Position(), 500);
         },
         "Compensation YLW - %RED of 1.6"},
        {"voltage",
         [] {
             TZarvoCore::Instance().Table().ZarvoRunDriverDriverTivan_SetPMHighVoltage = [](ZarvoHandle, int32_t, int32_t) {
                 return gAnswers.setStatus;
             };
             TZarvoCore::Instance().Table().ZarvoRunDriverDriverTivan_GetPMHighVoltage =
                 [](ZarvoHandle, int32_t, int32_t* value) {
                     *value = gAnswers.held;
                     return gAnswers.readStatus;
                 };
         },
         [this] { form->LbPM1->setValue(600); },
         [this] {
             // The spin box, the track bar and the label beside it show the same voltage; a
             // refused change has to bring back all three.
             EXPECT_EQ(form->LbPM1->value(), 420);
             EXPECT_EQ(form->PMTrack[0]->Position(), 420);
             EXPECT_EQ(form->LbPMAd[0]->text(), QStringLiteral("420"));
         },
         "PM1 voltage 600 V"},
    };
    for (const Case& c : cases)
    {
        gAnswers = {};
        // Status 5 makes the setters fail, while 420 and -0.05 are what the instrument is said to
        // hold. These go in before act, since the fakes read them at the moment of the call.
        gAnswers.setStatus = 5;
        gAnswers.held = 420;
        gAnswers.element = -0.05f;
        Core().ZarvoAssayEngine_AddLogEntry = &RecordLog;
        c.fake();
        c.act();
        c.check();
        EXPECT_TRUE(Warned(c.warning)) << c.what;
        Core() = saved;
    }
}

TEST_F(SolvanePlusWindow, AFailedPM3ReadLeavesTheGreenVoltageControls)
{
    const ZarvoCoreTable::Functions saved = Core();
    // Type 4 has both the green and the side scatter tube, so the controls of PM3 and PM4 are both
    // in use for the reads below.
    form->SetupChannels(4);
    Vcl::SetValueQuietly(*form->LbPM3, 512);
    form->PMTrack[2]->SetPositionQuietly(512);
    form->LbPMAd[2]->setText(QStringLiteral("512"));
    gAnswers = {};
    gAnswers.readStatus = 1;
    gAnswers.held = 0;
    // The fake writes 0 into the output even when it reports failure. The window therefore has to
    // go by the returned status; trusting the value would show 0 volts in place of the 512.
    Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t, int32_t* value) {
        *value = gAnswers.held;
        return gAnswers.readStatus;
    };
    form->ShowPM3PM4Voltages();
    EXPECT_EQ(form->LbPM3->value(), 512);
    EXPECT_EQ(form->PMTrack[2]->Position(), 512);
    EXPECT_EQ(form->LbPMAd[2]->text(), QStringLiteral("512"));
    // Read, the instrument's voltages are shown.
    gAnswers.readStatus = 0;
    // The fake answers the same for any tube, so one successful read must bring 640 to the
    // controls of PM3 and PM4 alike, including the side scatter label.
    gAnswers.held = 640;
    form->ShowPM3PM4Voltages();
    EXPECT_EQ(form->LbPM3->value(), 640);
    EXPECT_EQ(form->PMTrack[3]->Position(), 640);
    EXPECT_EQ(form->LSSCGain->text(), QStringLiteral("SSC : 640 V"));
    Core() = saved;
}

namespace
{
const char* gStep = "";
} // namespace

TEST_F(SolvanePlusWindow, TwoAdjustStepsLockMicrosteppingAndTheStepTime)
{
    const ZarvoCoreTable::Functions saved = Core();
    // The status 1 and the handle 99 below stand for a running protocol, so the window goes on to
    // ask for the step's description, which is all this test varies.
    Core().ZarvoProtocol_GetStatus = [](ZarvoHandle) { return int32_t(1); };
    Core().ZarvoProtocol_GetStepDescription = [](ZarvoHandle, char* buffer, int32_t size) {
        // qstrncpy terminates the buffer even when the text is longer than it, so the fake keeps
        // to the size the window passes.
        qstrncpy(buffer, gStep, uint(size));
        return int32_t(0);
    };
    // Whether the step locks the two controls. The third step shows that an ordinary step leaves
    // them usable, so the lock depends on the step and not merely on a protocol running.
    const std::map<std::string, bool> cases = {
        {"Setting Thresholds...", true}, {"Establishing Steady Flow", true}, {"Rinsing the capillary", false}};
    for (const auto& [step, locks] : cases)
    {
        // The pointer stays valid for the round because it refers to the key stored in the map.
        // Both controls are enabled again below, so a lock from the round before cannot pass for a
        // new one.
        gStep = step.c_str();
        form->Adjusting = true;
        form->CurrentProtocol = 99;
        form->CbMicroSteppingMotor->setEnabled(true);
        form->ESFStepTime->setEnabled(true);
        form->UpdateProtocolStatus(nullptr);
        EXPECT_EQ(form->CbMicroSteppingMotor->isEnabled(), !locks) << step;
        EXPECT_EQ(form->ESFStepTime->isEnabled(), !locks) << step;
    }
    form->CurrentProtocol = 0;
    form->Adjusting = false;
    Core() = saved;
}

namespace
{
// Plays the instrument's memory: the fake setter stores a tube's voltage here and the fake getter
// reads it back, so the window sees its own changes as real hardware would show them.
std::array<int32_t, 4> gVoltages{};
} // namespace

TEST_F(SolvanePlusWindow, VoltageBarsApplyTheirPMTAtTheEndOfADrag)
{
    const ZarvoCoreTable::Functions saved = Core();
    gVoltages = {300, 300, 300, 300};
    Core().ZarvoRunDriverDriverTivan_SetPMHighVoltage = [](ZarvoHandle, int32_t pmt, int32_t volts) {
        gVoltages[std::size_t(pmt)] = volts;
        return int32_t(0);
    };
    Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t pmt, int32_t* volts) {
        *volts = gVoltages[std::size_t(pmt)];
        return int32_t(0);
    };
    form->SetupChannels(4);
    struct Case
    {
        // code is the scroll event that ends or accompanies the movement. The end of a drag and
        // the jumps to either end apply the voltage; scTrack and scLineUp do not. So tube 3 stays
        // at 999 when dragged to 400, and tube 0 at 650 when moved to 260.
        int pmt, position, code;
        int32_t applied;
    } cases[] = {
        {0, 650, TTrackBar::scEndScroll, 650}, {1, 720, TTrackBar::scTop, 720}, {2, 480, TTrackBar::scBottom, 480},
        {3, 999, TTrackBar::scEndScroll, 999}, {3, 400, TTrackBar::scTrack, 999}, {0, 260, TTrackBar::scLineUp, 650},
    };
    for (const Case& c : cases)
    {
        form->PMTrack[std::size_t(c.pmt)]->SetPosition(c.position);
        // The label follows the bar at once, before anything is applied, so the user sees the
        // voltage while dragging.
        EXPECT_EQ(form->LbPMAd[std::size_t(c.pmt)]->text(), QString::number(c.position));
        form->PMTrackTrack(c.pmt, c.code);
        EXPECT_EQ(gVoltages[std::size_t(c.pmt)], c.applied) << c.pmt << " " << c.code;
    }
    // The bar of tube 0 was last moved to 260, but the spin box must show 650, the voltage
    // actually applied.
    EXPECT_EQ(form->LbPM1->value(), 650);
    EXPECT_EQ(form->LbPM3->value(), 480);
    EXPECT_EQ(form->LSSCGain->text(), QStringLiteral("SSC : 999 V"));
    Core() = saved;
}

namespace
{
int32_t gFineGain = 100;
// Records which channel the window asked about. It starts at -1, which is no channel, so a test in
// which the getter is not reached would be noticed.
int32_t gFineChannel = -1;
} // namespace

TEST_F(SolvanePlusWindow, InstrumentSettingsShowTheForwardScatterFineGain)
{
    const ZarvoCoreTable::Functions saved = Core();
    Core().ZarvoAssayEngine_GetSoftwareFineGain = [](ZarvoHandle, int32_t channel) {
        gFineChannel = channel;
        return gFineGain;
    };
    struct Case
    {
        // Forward scatter is channel 4 on type 4 and channel 3 on types 1 and 2, so the channel
        // asked for depends on the type. Gains of 100 to 200 are shown as they are; anything
        // outside goes back to 100 and not to the nearer limit: 250 gives 100, not 200.
        int type;
        int32_t gain;
        int channel, position;
        const char* label;
    } cases[] = {{4, 150, 4, 150, "(150%)"}, {4, 250, 4, 100, "(100%)"}, {2, 200, 3, 200, "(200%)"}, {1, 99, 3, 100, "(100%)"}};
    for (const Case& c : cases)
    {
        form->SetupChannels(c.type);
        gFineGain = c.gain;
        form->ShowInstrumentSettings();
        EXPECT_EQ(gFineChannel, c.channel) << c.type;
        EXPECT_EQ(form->FSCFineCtrlTrack->Position(), c.position) << c.gain;
        EXPECT_EQ(form->LbFSCFineGainVal->text(), QLatin1String(c.label)) << c.gain;
    }
    Core() = saved;
}

TEST_F(SolvanePlusWindow, AdjustModeReadsTheCompensationAndOpensTheThresholdControls)
{
    // Written to the engine before adjust mode opens, so bar 3 can only show 20.0, position 2000,
    // if entering the mode reads the matrix.
    ASSERT_EQ(Core().ZarvoAssayEngine_SetColorCorrectionMatrixElement(engine, 1, 2, -0.2f), 0);
    const std::vector<QWidget*> controls{form->CbMasterCh, form->LbMasterThVal, form->BtnSetMasterTh,
                                         form->CbMicroSteppingMotor, form->ESFStepTime};
    form->Adjusting = true;
    form->SetAdjustMode(true);
    EXPECT_EQ(form->CompValue[3]->text(), QStringLiteral("20.0"));
    EXPECT_EQ(form->CompTrack[3]->Position(), 2000);
    for (QWidget* w : controls)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Leaving is the mirror image: the same five controls must be disabled again and the adjust
    // group hidden. Adjusting is set before SetAdjustMode both times.
    form->Adjusting = false;
    form->SetAdjustMode(false);
    for (QWidget* w : controls)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(form->GBAdjust->isHidden());
}

TEST_F(SolvanePlusWindow, ReadInstrumentSettingsNameTheThresholdChannelAndKeepAnUnreadPM3)
{
    const ZarvoCoreTable::Functions saved = Core();
    Core().ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t pmt, int32_t* volts) {
        *volts = 0;
        // Only tube 2, PM3, fails to be read; the others succeed with 0. One unreadable tube must
        // not stop the rest of the settings from loading.
        return int32_t(pmt == 2 ? 1 : 0);
    };
    struct Case
    {
        int type, channel;
        const char* label;
    } cases[] = {{4, 3, "SSC"}, {4, 4, "FSC"}, {2, 3, "FSC"}, {2, 0, "GRN"}, {1, 1, "RED"}};
    for (const Case& c : cases)
    {
        form->SetupChannels(c.type);
        // 555 marks the value that has to survive. Only the spin box is given it, so the track bar
        // reaches 555 only if loading brings it into line with the box.
        Vcl::SetValueQuietly(*form->LbPM3, 555);
        ASSERT_EQ(saved.ZarvoEventDetection_SetMasterChannel(engine, c.channel), 0);
        form->LoadInstrumentSettings();
        EXPECT_EQ(form->LThFSC->text(), QLatin1String(c.label)) << c.type << " " << c.channel;
        EXPECT_EQ(form->MasterChannel, c.channel);
        EXPECT_EQ(form->LbPM3->value(), 555) << c.type;
        EXPECT_EQ(form->PMTrack[2]->Position(), 555) << c.type;
    }
    Core() = saved;
}

namespace
{
// Reads a gate's definition in the numbering the engine's regions use. The library counts from 1
// in definitions, so "R1 AND R3" comes back as "R0 AND R2".
QString GateDefinition(ZarvoHandle engine, const QString& gate)
{
    char text[256] = {};
    TZarvoCore::Instance().Table().ZarvoAssayEngine_GetGateDefinition(engine, gate.toLatin1().constData(), text, 255);
    return ShiftRegionNumbers(QString::fromLatin1(text), -1);
}
} // namespace

TEST_F(SolvanePlusWindow, GatingChoicesGoToTheEngineAndTheOtherGroupFollows)
{
    Choose(1, TRegionOption::Rectangle);
    Choose(2, TRegionOption::Rectangle);
    Choose(3, TRegionOption::Rectangle);
    // For plot 3 choice 1 is plot 1, choice 2 is plot 2 and choice 3 both together. Plots 2 and 3
    // must not end up depending on each other, and the steps below approach that from both sides.
    form->OnGatedOnChanged(3, 2);
    ASSERT_EQ(form->Gating.Plot3, 2);
    // Plot 2 cannot gate on plot 3 while plot 3 is gated on it; "Plot 1" moves plot 3 to "Plots 1 && 2 ".
    form->OnGatedOnChanged(2, 2);
    EXPECT_EQ(form->Gating.Plot2, 0);
    EXPECT_TRUE(form->RadGrp2->button(0)->isChecked());
    form->OnGatedOnChanged(2, 1);
    EXPECT_EQ(form->Gating.Plot2, 1);
    EXPECT_EQ(form->Gating.Plot3, 3);
    EXPECT_TRUE(form->RadGrp3->button(3)->isChecked());
    // R0 is plot 1's rectangle and R2 plot 2's. Reading the definitions back shows that the engine
    // was told, and not only the window's own Gating structure changed.
    EXPECT_EQ(GateDefinition(engine, PlotNames(2).GatingCondition), QStringLiteral("R0"));
    EXPECT_EQ(GateDefinition(engine, PlotNames(3).GatingCondition), QStringLiteral("R0 AND R2"));
    EXPECT_EQ(form->GatedLabels[0]->text(), QStringLiteral("Gated on Plot 1"));
    EXPECT_EQ(form->GatedLabels[1]->text(), QStringLiteral("Gated on Plots 1 & 2"));
    // Qt turns "&&" in a button text into one visible ampersand, while a single one would mark a
    // shortcut. The label above shows the text with one.
    EXPECT_EQ(form->RadGrp3->button(3)->text(), QStringLiteral("Plots 1 && 2 "));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    // The counting gate of plot 2's rectangle is its first statistics gate; of quadrants gated on plot 1, the
    // gating condition.
    form->CbCountGate->setCurrentIndex(2);
    form->ApplyAcquisitionSettings();
    char name[256] = {};
    Core().ZarvoAssayEngine_GetCountingGateName(engine, name, 255);
    // "Plot2:" without a space and "Plot 2:" with one are both names the engine knows gates by.
    // They must match to the character, so the difference in spelling is not to be tidied up.
    EXPECT_STREQ(name, "Plot2: Gated Stat Computation 1");
    Choose(2, TRegionOption::Quadrant);
    form->ApplyAcquisitionSettings();
    Core().ZarvoAssayEngine_GetCountingGateName(engine, name, 255);
    EXPECT_STREQ(name, "Plot 2: Gating Condition");
}

TEST_F(SolvanePlusWindow, ChainedHistogramMarkersFollowTheDraggedOne)
{
    form->ShowClick(2);
    TA5ParamSolvanePlus::TPlot& p = form->Plot(2);
    ASSERT_TRUE(p.HistogramShown());
    // Overlapping markers move alone.
    ASSERT_TRUE(p.AllowOverlap->isChecked());
    // The list holds the marker's number from 1, then its lower and upper bound. Marker 1 now
    // reaches to 3000, across its neighbours, and marker 2 must keep its lower bound of 25.
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("histogram"), {1, 15, 3000}));
    EXPECT_EQ(double(p.Markers[1]->PosMin()), 25);
    // Unticked: re-spaced from M1's lower bound.
    p.AllowOverlap->setChecked(false);
    form->OnAllowOverlapClicked(2);
    // The span from marker 1's lower bound 15 to 4095 is cut into three equal parts: (4095 - 15) /
    // 3 = 1360, hence 1375, 2735 and 4095.
    const std::pair<double, double> spaced[] = {{15, 1375}, {1375, 2735}, {2735, 4095}};
    for (std::size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(double(p.Markers[k]->PosMin()), spaced[k].first) << k;
        EXPECT_EQ(double(p.Markers[k]->PosMax()), spaced[k].second) << k;
    }
    // Bounds are rounded to whole units, so 500.4 becomes 500 and 799.5 becomes 800. In a chain
    // the neighbours take over the dragged ends: marker 1 ends at 500 and marker 3 begins at 800.
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("histogram"), {2, 500.4, 799.5}));
    EXPECT_EQ(double(p.Markers[0]->PosMax()), 500);
    EXPECT_EQ(double(p.Markers[1]->PosMin()), 500);
    EXPECT_EQ(double(p.Markers[1]->PosMax()), 800);
    EXPECT_EQ(double(p.Markers[2]->PosMin()), 800);
    // The engine has what the markers show, in decades.
    float upper = 0, lower = 0;
    // Marker 3 was not dragged itself; its region must still have been sent, because its lower
    // bound moved along with marker 2. Note that the call returns the upper bound first.
    Core().ZarvoRegion_GetUpperLowerBound(engine, PlotNames(2).HistogramMarkers[2].toLatin1().constData(), &upper, &lower);
    EXPECT_NEAR(lower, std::log10(800.0), 1e-5);
    // Beyond the top: back to 4096, the lower bound below it.
    ASSERT_TRUE(form->SetMarkerGeometry(2, QStringLiteral("histogram"), {3, 4100, 9000}));
    // The lower bound of 4100 cannot stay above an upper bound cut back to 4096, so it is put at
    // 2500, and marker 2 follows to keep the chain closed.
    EXPECT_EQ(double(p.Markers[2]->PosMin()), 2500);
    EXPECT_EQ(double(p.Markers[2]->PosMax()), 4096);
    EXPECT_EQ(double(p.Markers[1]->PosMax()), 2500);
    // Corner cursors stop at 4096.
    Choose(3, TRegionOption::Rectangle);
    ASSERT_TRUE(form->SetMarkerGeometry(3, QStringLiteral("rectangle"), {10, 10, 5000, 4500}));
    EXPECT_EQ(double(form->Plot(3).Corner2->posX()), 4096);
    EXPECT_EQ(double(form->Plot(3).Corner2->posY()), 4096);
}

TEST_F(SolvanePlusWindow, ADataSetGatingPlots2And3OnEachOtherOpensWithPlot3OnAllEvents)
{
    Choose(2, TRegionOption::Rectangle);
    Choose(3, TRegionOption::Rectangle);
    // What no choice of the window writes: each gating condition on the other plot's rectangle.
    for (const auto& [gate, definition] : {std::pair{PlotNames(2).GatingCondition, QStringLiteral("R8")},
                                           std::pair{PlotNames(3).GatingCondition, QStringLiteral("R2")}})
        ASSERT_GE(Core().ZarvoAssayEngine_SetGateDefinition(engine, gate.toLatin1().constData(),
                                                            ShiftRegionNumbers(definition, 1).toLatin1().constData()),
                  0);
    // Static so that the fake, which cannot capture, can reach it. It keeps its content when the
    // test is repeated in the same process and is therefore cleared first.
    static std::vector<std::pair<int, std::string>> logged;
    logged.clear();
    const auto log = Core().ZarvoAssayEngine_AddLogEntry;
    Core().ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text) {
        logged.emplace_back(type, text);
        return int32_t(0);
    };
    // Reads the gating out of the engine. Of the two conditions that contradict each other plot
    // 2's is kept, and plot 3 falls back to all events, both in the window and in the engine,
    // where its condition becomes "TRUE".
    form->UpdateAnalysisControls();
    Core().ZarvoAssayEngine_AddLogEntry = log;
    EXPECT_EQ(form->Gating.Plot2, 2);
    EXPECT_EQ(form->Gating.Plot3, 0);
    EXPECT_TRUE(form->RadGrp3->button(0)->isChecked());
    // One WARNING (4).
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, 4);
    EXPECT_EQ(GateDefinition(engine, PlotNames(3).GatingCondition), QStringLiteral("TRUE"));
    EXPECT_EQ(GateDefinition(engine, PlotNames(2).GatingCondition), QStringLiteral("R8"));

    // Enabling the counting gate's plots with both gated on each other ends, each plot touched.
    form->Gating = {2, 2};
    form->CbCountGate->setCurrentIndex(2);
    form->EnableCountGatePlots(false);
    for (int plot : {2, 3})
    {
        EXPECT_FALSE(form->Plot(plot).Dot.Panel->isEnabled()) << plot;
        EXPECT_FALSE(form->Plot(plot).Show->isEnabled()) << plot;
    }
    // Plot 1 takes no part in the counting gate or in the gating of the other two, so its controls
    // must be left alone.
    EXPECT_TRUE(form->Plot(1).Show->isEnabled());
}

TEST_F(SolvanePlusWindow, TheResultsLineNamesTheRegionOfItsDotPlot)
{
    const std::pair<TRegionOption, const char*> cases[] = {
        {TRegionOption::Rectangle, "Rect"},
        {TRegionOption::Ellipse, "Ellipse"},
        {TRegionOption::None, "Total"},
    };
    for (const auto& [option, label] : cases)
    {
        Choose(3, option);
        const QStringList lines = form->ResultsText(3).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[1].section(QLatin1Char('\t'), 0, 0), QLatin1String(label));
    }
}

// Typing outside the limits shows the nearer limit at once; leaving limits the value, fills an empty edit
// with the minimum and sends the value shown when it differs from the engine's by a hundredth or more.
TEST_F(SolvanePlusWindow, DilutionAndVolumeAreCorrectedWhileTypingAndOnLeaving)
{
    struct Case
    {
        bool dilution;
        const char* typed;
        // What the edit shows after a keystroke. An empty text is tolerated at this stage, since
        // the user may be about to type something else; it is filled in only on leaving.
        const char* whileTyping;
        const char* left;
        // The rows show the threshold for sending: 1.004 is rounded to 1 on leaving and equals
        // what the engine has, while 1.006 becomes 1.01, a hundredth away, and is sent.
        float engine; // the engine's value afterwards, from 1 and 10
    } cases[] = {
        {true, "250000", "100000", "100000", 100000},
        {true, "", "", "0.01", 0.01f},
        {true, "1.004", "1.004", "1", 1},
        {true, "1.006", "1.006", "1.01", 1.01f},
        {false, "20000000", "10000000", "10000000", 10000000},
        {false, "", "", "0.1", 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Both values are set back for each case, because the outcome depends on how far the edit
        // is from what the engine already holds.
        Core().ZarvoAssayEngine_SetDilutionFactor(engine, 1);
        Core().ZarvoAssayEngine_SetOriginalVolume(engine, 10);
        QLineEdit* edit = c.dilution ? form->EDilution : form->ETotalVolume;
        edit->setText(QString::fromLatin1(c.typed));
        c.dilution ? form->OnDilutionFactorTextChange() : form->OnTotalVolumeTextChange();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.whileTyping));
        c.dilution ? form->EDilutionChange() : form->ETotalVolumeChange();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.left));
        EXPECT_FLOAT_EQ(c.dilution ? Core().ZarvoAssayEngine_GetDilutionFactor(engine)
                                   : Core().ZarvoAssayEngine_GetOriginalVolume(engine),
                        c.engine);
    }
    EXPECT_TRUE(messages.isEmpty());
}

namespace
{
// Has the Python script write an old-format file at the given path; more is appended to its
// arguments for special variants. True only when the script finishes within 60 seconds with exit
// code 0, so a missing interpreter fails the assertion in the calling test.
bool WriteOldFile(const QString& path, const QStringList& more = {})
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(ZARVO_PLUS10_FILES_SCRIPT), path, QStringLiteral("4"), QStringLiteral("--marker"),
                             QStringLiteral("5PARAM"), QStringLiteral("--plot-regions")} +
                     more);
    return python.waitForFinished(60000) && python.exitCode() == 0;
}

// Fingerprint of a file's content, taken before and after an operation to show that the file was
// not changed. A file that cannot be opened gives an empty array.
QByteArray Sha256(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}
} // namespace

// An old file, told by its name's own suffix in any case, is converted after a "Yes" into a new file
// beside it; the old one never changes, an existing converted file is replaced only after a second "Yes",
// and a file the engine cannot convert says so.
TEST_F(SolvanePlusWindow, OldFilesAreConvertedBesideThemAfterAYes)
{
    QTemporaryDir dir;
    // A folder whose own name contains ".SP5". The decision has to rest on the file's name alone,
    // so a file inside it without an old suffix must not count as an old one.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("run.SP5x")));
    struct Case
    {
        const char* name;
        bool old;       // a version-1.0 file (else a few bytes of no file)
        // Answers to the dialogs in turn: 1 is "Yes", 2 is "No". A "Yes" must lead to a further
        // message, either the question about replacing or the report of the outcome.
        std::vector<int> replies;
        const char* converted; // the name it opens as; none: false
        QStringList asked;
    } cases[] = {
        {"a.ZSP", true, {2}, nullptr, {kOldFileQuestion}},
        {"a.ZSP", true, {1}, "a_SolvanePlus20.SP5.FCS", {kOldFileQuestion, kConversionDone}},
        // Converted before: kept after a "No" to replacing it, replaced after a "Yes".
        {"a.ZSP", true, {1, 2}, nullptr, {kOldFileQuestion, ReplaceConvertedQuestion("a_SolvanePlus20.SP5.FCS")}},
        {"a.ZSP", true, {1, 1}, "a_SolvanePlus20.SP5.FCS",
         {kOldFileQuestion, ReplaceConvertedQuestion("a_SolvanePlus20.SP5.FCS"), kConversionDone}},
        {"old.sp5", true, {1}, "old_SolvanePlus20.SP5.FCS", {kOldFileQuestion, kConversionDone}},
        {"run.SP5x/b.ZSP", true, {1}, "run.SP5x/b_SolvanePlus20.SP5.FCS", {kOldFileQuestion, kConversionDone}},
        {"run.SP5x/c.FCS", true, {}, nullptr, {}},
        {"junk.SP5", false, {1}, nullptr, {kOldFileQuestion, kConversionFailed}},
    };
    // The order of the rows matters, since they share one folder. The second row creates the
    // converted file that the third row declines to replace and the fourth one replaces.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.old)
            ASSERT_TRUE(WriteOldFile(path));
        else
        {
            QFile junk(path);
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("not a data file");
        }
        const QByteArray before = Sha256(path);
        messages.clear();
        replies = c.replies;
        // Passed by reference and changed on success only: it then names the converted file. After
        // a "No" or a failure it must still be the path that went in, so the caller can go on with
        // it.
        QString name = path;
        const bool converted = form->ConvertOldDataFile(name);
        EXPECT_EQ(converted, c.converted != nullptr);
        EXPECT_EQ(name, c.converted ? dir.filePath(QString::fromLatin1(c.converted)) : path);
        if (c.converted)
        {
            EXPECT_TRUE(QFile::exists(name));
        }
        EXPECT_EQ(messages, c.asked);
        EXPECT_EQ(Sha256(path), before);
    }
    // The failed conversion of the junk file must not leave a partly written file behind under the
    // converted name.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("junk_SolvanePlus20.SP5.FCS"))));
}

// Opening an old file the engine refuses asks, converts it after a "Yes" and opens the converted file.
TEST_F(SolvanePlusWindow, AnOldFileOpensAsItsConvertedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.ZSP"));
    ASSERT_TRUE(WriteOldFile(path));
    // The window as the last data set left it: plot 2's quadrants, plot 3's rectangle; the converted data set
    // keeps the regions and gates they work on.
    Choose(2, TRegionOption::Quadrant);
    Choose(3, TRegionOption::Rectangle);
    EXPECT_TRUE(form->OpenAnalysisFile(path)) << messages.join(QLatin1Char('|')).toStdString();
    // From here on the window works with the converted file, so later changes are stored there and
    // not in the old file.
    EXPECT_EQ(form->DataFileName, dir.filePath(QStringLiteral("old_SolvanePlus20.SP5.FCS")));
    EXPECT_EQ(messages, (QStringList{kOldFileQuestion, kConversionDone}));
    EXPECT_EQ(form->SampleListBox->count(), 2);
}

// An old file whose conversion fails ends as any incompatible file, and nothing is left beside it.
TEST_F(SolvanePlusWindow, AFailedConversionEndsAsAnIncompatibleFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.SP5"));
    // Its second data set holds a parameter the configuration does not have.
    ASSERT_TRUE(WriteOldFile(path, {QStringLiteral("--bad-dataset"), QStringLiteral("2")}));
    const QByteArray before = Sha256(path);
    EXPECT_FALSE(form->OpenAnalysisFile(path));
    // Three messages in this order: the question, the failed conversion, and then the same refusal
    // that any incompatible file gets.
    EXPECT_EQ(messages, (QStringList{kOldFileQuestion, kConversionFailed,
                                     QStringLiteral("This FCS file is incompatible with the current assay.")}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bad_SolvanePlus20.SP5.FCS"))));
    EXPECT_EQ(Sha256(path), before);
}

// The open operation asks nothing about an incompatible file whose name is no old file's: it tells it is
// incompatible.
TEST_F(SolvanePlusWindow, AnIncompatibleFcsFileAsksNoConversion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.FCS"));
    // The content is that of an old file; only the name differs. The suffix alone decides whether
    // a conversion is offered.
    ASSERT_TRUE(WriteOldFile(path));
    EXPECT_FALSE(form->OpenAnalysisFile(path));
    EXPECT_EQ(messages, QStringList{QStringLiteral("This FCS file is incompatible with the current assay.")});
}

TEST_F(SolvanePlusWindow, ParameterNamesStayDisabledInAnalysisWhileAnAcquisitionFileIsOpen)
{
    form->AnalysisMode = true;
    form->SessionOpen = true;
    // Analysis mode alone does not block the two buttons; the acquisition file still open behind
    // it does. Closing that session must free them again without leaving analysis mode.
    form->UpdateControlStates();
    EXPECT_FALSE(form->BtnParamName->isEnabled());
    EXPECT_FALSE(form->BtSettingsOption->isEnabled());
    form->SessionOpen = false;
    form->UpdateControlStates();
    EXPECT_TRUE(form->BtnParamName->isEnabled());
    form->AnalysisMode = false;
    form->UpdateLoaderButtons();
    EXPECT_TRUE(form->BtnParamName->isEnabled());
    EXPECT_TRUE(form->BtSettingsOption->isEnabled());
}

// The report copies what the window shows: plot 2's gating with one ampersand and its table as a dot plot
// without a region, plot 3's as a histogram with its three markers; the acquisition time while acquiring,
// the reviewer's line only with its right; one page.
TEST_F(SolvanePlusWindow, TheReportCopiesTheWindowAsShown)
{
    Choose(1, TRegionOption::Rectangle);
    form->ShowClick(3);
    // Choice 3 for plot 2 means plots 1 and 3. Plot 1 gives a rectangle and plot 3, as a
    // histogram, its marker, so both have a region to gate on and the choice is accepted.
    form->RadGrp2->button(3)->setChecked(true);
    form->OnGatedOnChanged(2, 3);
    ASSERT_EQ(form->Gating.Plot2, 3);
    form->EDilution->setText(QStringLiteral("2.5"));
    form->EDilutionChange();
    TForm5ParamSolvanePlusPrint& report = *form->FormPrint;
    auto& t = Core();
    // Only two entries are replaced, so the two pointers are kept instead of a copy of the whole
    // table. They are put back after the loop.
    const auto rights = t.GetAccessRights;
    const auto permission = t.GetUserAttributePermission;
    // Static so that the captureless fake can return it. The permission fake tests the role's bits
    // against the mask asked for, so role 0 has no right at all and role 64 has exactly one.
    static int role = 0;
    t.GetAccessRights = [] { return role; };
    t.GetUserAttributePermission = [](int r, unsigned mask) { return (unsigned(r) & mask) != 0; };
    struct Case
    {
        bool acquiring;
        int role;
    } cases[] = {{false, 0}, {true, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.acquiring);
        form->SessionOpen = c.acquiring;
        role = c.role;
        report.BuildReport();
        EXPECT_EQ(report.Caption("SolvanePlus_Gating1"), QString());
        EXPECT_EQ(report.Caption("SolvanePlus_Gating2"), QStringLiteral("Gated on Plots 1 & 3 "));
        EXPECT_EQ(report.Caption("SolvanePlus_Gating3"), QStringLiteral("All Events"));
        // Each gating caption stands clear of every plot picture, above its plot and below its title.
        for (const char* name : {"SolvanePlus_Gating2", "SolvanePlus_Gating3"})
        {
            TQRLabel* label = report.Item(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr);
            // The label is fitted before it is measured, because the rectangle below is built from
            // the size of its text and not from the room reserved for it.
            label->Fit();
            const QRectF caption(label->Left, label->Top, label->TextSize().width(), label->TextSize().height());
            for (const auto& control : report.PageHeader->Controls())
            {
                // The header holds labels as well as pictures; the cast picks out the pictures,
                // since those are what would cover the caption.
                if (dynamic_cast<const TQRImage*>(control.get()))
                {
                    EXPECT_FALSE(caption.intersects(control->Geometry())) << name;
                }
            }
        }
        EXPECT_EQ(report.Caption("LbP2perTotalHeading"), QStringLiteral("% of Gated"));
        EXPECT_EQ(report.Caption("LbP2yMeanHeading"), QStringLiteral("y-Mean"));
        EXPECT_EQ(report.Caption("LbP2Heading1"), QStringLiteral("Total"));
        EXPECT_EQ(report.Caption("LbP3perTotalHeading"), QStringLiteral("% of Total"));
        EXPECT_EQ(report.Caption("LbP3yMeanHeading"), QStringLiteral("% CV"));
        // Plot 2 is a dot plot without a region and has the single row "Total". The headings that
        // quadrants would use must be empty, or the report would show rows without values.
        for (int r = 2; r <= 4; ++r)
            EXPECT_EQ(report.Caption(QStringLiteral("LbP2Heading%1").arg(r)), QString()) << r;
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(report.Caption(QStringLiteral("LbP3Heading%1").arg(r)), QStringLiteral("Marker %1").arg(r));
        EXPECT_EQ(report.Caption("LbP3Heading4"), QString());
        EXPECT_EQ(report.Caption("LbP3ResultsHeading"), form->ResultsCaption[1]->text());
        EXPECT_EQ(report.Caption("SolvanePlus_3_1"), QStringLiteral("Total Particles Count :"));
        EXPECT_EQ(report.Caption("SolvanePlus_3_3"), form->LTFSC->text());
        EXPECT_EQ(report.Caption("SolvanePlus_3_6"), QStringLiteral("2.5"));
        // Exactly one of the two date items exists: the current one while acquiring, the file's
        // otherwise. Item returns null for one that was not built.
        EXPECT_EQ(report.Item("Current_Acq_Date_Time") != nullptr, c.acquiring);
        EXPECT_EQ(report.Item("File_Acq_Date_Time") != nullptr, !c.acquiring);
        // The serial number, at most 36 characters of it, belongs to the connected instrument. A
        // report on a stored file must leave it blank, because the data may come from another
        // instrument.
        EXPECT_EQ(report.Caption("Instrument_ID"),
                  QStringLiteral("Instrument Serial Number: ") +
                      (c.acquiring && THard::Instance() ? THard::Instance()->SerialNumber.left(36) : QString()));
        EXPECT_EQ(report.Item("lbReviewBy") != nullptr, c.role == 64);
        EXPECT_EQ(report.Report.PageCount(), 1);
    }
    t.GetAccessRights = rights;
    t.GetUserAttributePermission = permission;
    form->SessionOpen = false;
}

TEST_F(SolvanePlusWindow, PlotsAreOfTheOlderBuildAndTheirMarkersStandInThePlotAndCaptionTheirBounds)
{
    struct Case
    {
        int plot;
        std::size_t marker;
        const char* id; // empty: the older build's own marker, without a label
        const char* caption;
        // The same fractions of the count scale as elsewhere: half of 40 is 20 for plot 1's
        // marker, and 0.375, 0.575 and 0.75 of it give 15, 23 and 30 for the three markers of the
        // other plots.
        double height; // on the count scale of 40 the window starts with
    };
    const Case cases[] = {
        {1, 0, "", "Min=10.00, Max=4096.00", 20},
        {2, 0, "M1", "Min=2.00, Max=100.00", 15},
        {2, 1, "M2", "Min=25.00, Max=1000.00", 23},
        {3, 2, "M3", "Min=300.00, Max=4096.00", 30},
    };
    for (const Case& c : cases)
    {
        TA5ParamSolvanePlus::TPlot& p = form->Plot(c.plot);
        EXPECT_TRUE(p.Dot.Graph->Older());
        EXPECT_TRUE(p.Histo.Graph->Older());
        form->ReadPlotSettings(c.plot, true);
        TKrelLineCursorEx& marker = *p.Markers.at(c.marker);
        // The class tells the two kinds of marker apart: plot 1's is the older build's own and has
        // no label, while those of plots 2 and 3 show "M1" to "M3". An empty id in the case table
        // stands for the first kind.
        const bool own = dynamic_cast<TKrelLineCursor*>(&marker) != nullptr;
        EXPECT_EQ(own, !*c.id) << c.caption;
        EXPECT_EQ(marker.Id, QString::fromLatin1(c.id));
        EXPECT_EQ(marker.ShowId, !own);
        EXPECT_EQ(marker.CaptionText(), QString::fromLatin1(c.caption));
        EXPECT_EQ(double(marker.PosY()), c.height) << c.caption;
    }
}

TEST_F(SolvanePlusWindow, DotPlotPointsGoInAsDecadesAndShowTheirLinearValuesOnALinearAxis)
{
    // Five events: yellow 100 to 500, every other value 50 (decades on the logarithmic parameters).
    QTemporaryDir folder;
    std::string error;
    const ZarvoHandle session = ReadEngineSample(
        Core(), engine, folder, QStringLiteral("SP5.FCS"), 5,
        [](int e, const std::vector<QByteArray>& names, float* row) {
            for (std::size_t k = 0; k < names.size(); ++k)
            {
                // Event e gets yellow 100 * (e + 1), so the five events run from 100 to 500. Names
                // that end in "Log" receive the logarithm, because the engine keeps those
                // parameters in decades.
                const float v = names[k].startsWith("YLW") ? 100.0f * float(e + 1) : 50.0f;
                row[k] = names[k].endsWith("Log") ? std::log10(v) : v;
            }
        },
        error);
    ASSERT_NE(session, 0) << error;
    // Yellow's two parameters: the first linear, the second logarithmic.
    int parameters[2] = {-1, -1};
    for (std::size_t k = 0; k < form->ChannelTable.size(); ++k)
        if (form->ChannelTable[k].ShortName.startsWith(QStringLiteral("YLW")))
            parameters[form->ChannelTable[k].IsLog] = int(k);
    ASSERT_GE(parameters[0], 0);
    ASSERT_GE(parameters[1], 0);
    for (const bool log : {false, true})
    {
        form->SetAxisParameter(1, 0, parameters[log]);
        TA5ParamSolvanePlus::TPlot& p = form->Plot(1);
        ASSERT_EQ(p.Dot.AxeX->Logarithmic(), log);
        const TDataXY& data = p.Dot.Curve->Data();
        ASSERT_EQ(data.Count(), 5);
        for (int e = 0; e < 5; ++e)
        {
            // The curve keeps the point in decades for both kinds of axis, for example log10(500)
            // = 2.699 for the last event, while GetX turns it back into 500 for display. Storing
            // the linear value on a linear axis would break the raw check in the first round.
            EXPECT_NEAR(double(data.GetRawX(e)), std::log10(100.0 * (e + 1)), 1e-5) << e << " " << log;
            EXPECT_NEAR(double(data.GetX(e)), 100.0 * (e + 1), 0.01) << e << " " << log;
            EXPECT_NEAR(double(data.GetY(e)), 50.0, 0.01) << e << " " << log;
        }
    }
    // The session was opened by the test and not by the window, so the test has to close it,
    // before TearDown shuts the engine down.
    Core().ZarvoAssayEngine_CloseFCSSession(engine, session, nullptr);
}

TEST_F(SolvanePlusWindow, HistogramMarkerDraggedOntoItsOtherEndStaysTenPixelsWideInTheEngineToo)
{
    // The drag is simulated with real pixel positions, so the window must have its size and its
    // layout before any value is converted to a pixel.
    form->resize(1280, 800);
    form->show();
    QApplication::processEvents();
    // Shown without an instrument the window starts no engine of its own: it goes on with the test's.
    form->EngineHandle = engine;
    form->ShowClick(1);
    TA5ParamSolvanePlus::TPlot& p = form->Plot(1);
    ASSERT_TRUE(p.HistogramShown());
    TKrelLineCursorEx& marker = *p.Markers.at(0);
    TKrelSystemeAxe32& panel = *p.Histo.Panel;
    // The markers are draggable as the window's controls are enabled (by the user's access).
    form->EnablePlotControls(true);
    ASSERT_TRUE(marker.Active());
    for (const bool leftEnd : {true, false})
    {
        ASSERT_TRUE(form->SetMarkerGeometry(1, QStringLiteral("histogram"), {1, 500, 2000}));
        // Grabbing paints the panel, so the plot area read on the next line belongs to the present
        // size and marker position.
        panel.grab();
        const Vcl::TRect area = p.Histo.Graph->Area();
        auto pixel = [&](long double v) { return p.Histo.AxeX->ValueToPixel(area, v); };
        // The drag has to begin on the marker itself: at its height on the count axis and at the
        // pixel of the end to be moved.
        const int row = p.Histo.AxeY->ValueToPixel(area, marker.PosY());
        const int a = pixel(marker.PosMin()), b = pixel(marker.PosMax());
        const QPoint from(leftEnd ? a : b, row), to(leftEnd ? b : a, row);
        QTest::mouseMove(&panel, from);
        QTest::mousePress(&panel, Qt::LeftButton, {}, from);
        // Sent as an event straight to the panel, going in one step from one end of the marker to
        // the other, where its width would shrink to nothing without a minimum.
        QTest::mouseEvent(QTest::MouseMove, &panel, Qt::NoButton, {}, to);
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, to);
        EXPECT_EQ(pixel(marker.PosMax()) - pixel(marker.PosMin()), 10) << leftEnd;
        // The end that was not dragged must stay on its pixel; the ten pixels of width are kept by
        // stopping the moving end and not by pushing the other one away.
        EXPECT_EQ(leftEnd ? pixel(marker.PosMax()) : pixel(marker.PosMin()), leftEnd ? b : a) << leftEnd;
        // The release sent the marker: the region holds its bounds in decades.
        float upper = 0, lower = 0;
        ASSERT_EQ(Core().ZarvoRegion_GetUpperLowerBound(
                      engine, PlotNames(1).HistogramMarkers.first().toLatin1().constData(), &upper, &lower),
                  0);
        EXPECT_NEAR(upper, std::log10(double(marker.PosMax())), 1e-4) << leftEnd;
        EXPECT_NEAR(lower, std::log10(double(marker.PosMin())), 1e-4) << leftEnd;
    }
}
