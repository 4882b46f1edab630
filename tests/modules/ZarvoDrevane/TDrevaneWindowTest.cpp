// The apoptosis-enzyme window over the program's build: the standard plot set and its five gates, the gate
// of plot 1 and its kinds, the combined gates of mode 2, the modes' axes, events, tabs and CSV flags, the
// axis menu's rules, the quadrant marker's position edits, and a stored mode the option has no item for.
#include "TDrevaneCore.h"
#include "UDrevane.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "app/TZarvoCore.h"
#include "kit/TDialogRunner.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TTrackBar.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Makes a fresh engine for each test on the one driver that all of them share. A missing factory
// gives the handle 0, which the fixture's SetUp turns into a failure.
ZarvoHandle NewEngine()
{
    using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
    // The static initialiser runs once per process, because the Qt application may exist only
    // once. The core has to be resolved first: the calls that follow go through the function
    // table.
    static const bool ready = [] {
        TZarvoCore& core = TZarvoCore::Instance();
        EXPECT_TRUE(core.Resolve());
        core.Table().CreateQtApplication("test_drevane_window");
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        return true;
    }();
    (void)ready;
    // The factory is looked up by name at run time, so the test still links when the symbol is
    // absent.
    auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvoDrevaneAssayEngine"));
    int status = 0;
    return factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
}

// Log lines as "type text", for example "4 " and the message for a warning. It is a global because
// the replacement log function is a plain function pointer, whose lambda cannot capture anything.
std::vector<std::string> gLog;

// Holds a form on its own engine without going through the form's show. Tests count plots from 1
// as the form does, while the engine counts them from 0; the helpers below do the conversion.
struct DrevaneWindow : ::testing::Test
{
    // A copy of the whole function table, taken before any entry is replaced. TearDown puts it
    // back, so a stub set by one test cannot reach the next.
    TZarvoCore::Functions saved;
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TADrevane> form;
    ZarvoHandle engine = 0;

    void SetUp() override
    {
        engine = NewEngine();
        ASSERT_NE(engine, 0);
        ASSERT_TRUE(ResolveDrevaneCore());
        saved = TZarvoCore::Instance().Table();
        gLog.clear();
        // Only the log entry is replaced; the other engine calls stay real.
        TZarvoCore::Instance().Table().ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t type, const char* text) {
            gLog.push_back(std::to_string(type) + " " + text);
            return int32_t(0);
        };
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo Drevane");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        // Answers every dialog with 1 at once, so that no test waits for an operator. Tests that
        // need another answer or the dialog's text put their own handler on top.
        handler = std::make_unique<TScopedDialogHandler>([](TDialogRunner::Request&) { return 1; });
        form = std::make_unique<TADrevane>(*common);
        form->EngineHandle = engine;
        // The show's steps that need no instrument: channels, the standard plot set, mode 0.
        form->SetupChannels(Core().ZarvoAssayEngine_GetInstrumentType(engine));
        // The plot set comes before the mode, since the mode changes what the set wrote: plot 3's
        // CSV flags go from 455 to 0 in mode 0. The null sender marks the change as the window's
        // own.
        form->ApplyPlotParams();
        form->OnDrevaneOptionChanged(nullptr, 0);
        // Plot 1's gate may be edited while settings are adjusted.
        form->Adjusting = true;
    }
    void TearDown() override
    {
        // The form goes first, while its engine is still alive and the table it calls through is
        // still filled. The table is then restored before the engine is shut down, so the shutdown
        // runs with the real entries.
        form.reset();
        TZarvoCore::Instance().Table() = saved;
        Core().ShutdownZarvoAssayEngine(engine);
    }
    static ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }
    // Finds a menu item by its object name and returns null for an unknown one; the tests use the
    // result unchecked, so a renamed item stops them here.
    QAction* Item(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    QString Definition(const char* gate)
    {
        // The buffer is zeroed and one byte larger than the length passed, so the text ends
        // properly even when the engine fills all 255.
        char buffer[256] = {};
        Core().ZarvoAssayEngine_GetGateDefinition(engine, gate, buffer, 255);
        return QString::fromLatin1(buffer);
    }
    bool Active(const char* gate) { return Core().Zarvo13_GetGateState(engine, gate); }
    // Type of the plot's first marker. The tests meet 1 for a rectangle, 2 for a quadrant marker,
    // 3 for an ellipse and 4 for the kind that menu action 6 adds.
    int Type(int plot) { return Core().ZarvoAssayEngine_GetDotplotMarkerType(engine, plot - 1, 0); }
    // Name of the plot's first marker as gate definitions write it. The number is asked of the
    // engine, since it depends on the regions made before; the engine counts from 0 and the name
    // from 1.
    QString Region(int plot)
    {
        const int r = Core().ZarvoAssayEngine_FindRegionNumber(engine, form->Plots[plot].Markers[0].toLatin1().constData());
        return QStringLiteral("R%1").arg(r + 1);
    }
    // Negative when the instrument configuration has no such parameter.
    int Parameter(const char* name) { return Core().Zarvo13_FindParameterNum(engine, name); }
};
} // namespace

TEST_F(DrevaneWindow, StartStateOfTheStandardPlotSet)
{
    EXPECT_EQ(form->Plots[2].Markers[0], QStringLiteral("P2.M1"));
    EXPECT_EQ(form->Plots[3].Markers[0], QStringLiteral("P3.M1"));
    EXPECT_EQ(form->Plots[1].MarkerCount, 0);
    for (int plot : {2, 3})
    {
        // The flags start at 0 for each plot, so a value left from plot 2 cannot pass for plot
        // 3's.
        uint16_t flags = 0;
        Core().ZarvoAssayEngine_GetCSVSettingsForMarker(engine, plot - 1, 0, &flags);
        // Plot 3 is off in mode 0 with no flags; the standard set gave it 455 before the mode.
        EXPECT_EQ(flags, plot == 2 ? 455 : 0) << plot;
    }
    EXPECT_FALSE(form->cbEnableGating->isChecked());
    // All five gates exist from the start, before any region does. Their definition is then the
    // placeholder "1" and none is active; making a marker fills in a gate and does not create one.
    ASSERT_EQ(Core().ZarvoAssayEngine_GetGateCount(engine), 5);
    const char* names[] = {"Plot 1", "Plot 2", "Plot 3", "Plot 1 And Plot 2", "Plot 1 And Plot 3"};
    for (int g = 0; g < 5; ++g)
    {
        char name[256] = {}, definition[256] = {};
        Core().ZarvoAssayEngine_GetGateNameAndDef(engine, g, name, 255, definition, 255);
        EXPECT_STREQ(name, names[g]);
        EXPECT_STREQ(definition, "1");
        EXPECT_FALSE(Active(names[g])) << names[g];
    }
    // Mode 0: plot 1 FSC-HLog x YLW-HLog captioned "Gating Dot Plot", plot 2 YLW x RED, plot 3 off, 2000 events.
    EXPECT_EQ(form->Plots[1].BasePlot->Caption(), QStringLiteral("Gating Dot Plot"));
    EXPECT_EQ(form->Plots[1].XParam, Parameter("FSC-HLog"));
    EXPECT_EQ(form->Plots[1].YParam, Parameter("YLW-HLog"));
    EXPECT_EQ(form->Plots[2].XParam, Parameter("YLW-HLog"));
    EXPECT_EQ(form->Plots[2].YParam, Parameter("RED-HLog"));
    // isHidden() reads the box's own state. isVisible() would be false for every child here,
    // because the fixture does not show the form.
    EXPECT_TRUE(form->Plots[3].GroupBox->isHidden());
    EXPECT_TRUE(form->Plot1YAxisItems[0]->isChecked());
    EXPECT_EQ(form->Plot1YAxisItems[0]->text(), QStringLiteral("SR-Peptide Fluor (YLW-HLog)"));
    EXPECT_EQ(form->Results[0].rowLabels[0]->text(), QStringLiteral("Live (LL)"));
    EXPECT_EQ(form->Results[0].rowLabels[5]->text(), QStringLiteral("7-AAD +"));
    form->ResetSampleFields();
    EXPECT_EQ(form->LPeakNb->value(), 2000);
    form->OnDrevaneOptionChanged(nullptr, 2);
    // The event number is read from the mode when the sample fields are reset, hence a second
    // reset after the change of mode.
    form->ResetSampleFields();
    EXPECT_EQ(form->LPeakNb->value(), 3000);
}

TEST_F(DrevaneWindow, GateOfPlotOneNamedFromItsCaptionAndItsKinds)
{
    // Without a marker "Remove Gate" is offered but disabled.
    form->OnPlotMenuPopup(1);
    EXPECT_EQ(Item("EditMarkerList")->text(), QStringLiteral("Remove Gate"));
    EXPECT_FALSE(Item("EditMarkerList")->isEnabled());

    // click() takes the operator's path: it toggles the box and runs its handler, which makes the
    // default rectangle.
    form->cbEnableGating->click();
    ASSERT_EQ(form->Plots[1].MarkerCount, 1);
    // The marker's name is built from P, the plot's caption and M1. A changed caption therefore
    // gives new markers another name, which is why the tests read names from the form.
    EXPECT_EQ(form->Plots[1].Markers[0], QStringLiteral("PGating Dot Plot.M1"));
    EXPECT_EQ(Type(1), 1);
    EXPECT_EQ(Definition("Plot 1"), Region(1));
    EXPECT_TRUE(Active("Plot 1"));
    EXPECT_EQ(form->Plots[2].GatedByLabel->toolTip(), QStringLiteral("Gated by: Plot 1"));
    form->OnPlotMenuPopup(1);
    EXPECT_TRUE(Item("EditMarkerList")->isEnabled());

    // The copy names its plot; the panel then shows its caption again.
    form->OnPlotActionMenuClicked(1, 15, 0);
    EXPECT_EQ(form->Plots[1].BasePlot->Caption(), QStringLiteral("Gating Dot Plot"));

    // An ellipse replaces the rectangle, and "Enable Gating" then repeats the ellipse.
    form->OnPlotActionMenuClicked(1, 7, 0);
    EXPECT_EQ(form->Plots[1].MarkerCount, 1);
    EXPECT_EQ(Type(1), 3);
    EXPECT_EQ(Definition("Plot 1"), Region(1));
    form->cbEnableGating->click(); // unticked: the gate goes
    EXPECT_EQ(form->Plots[1].MarkerCount, 0);
    // The removed cursor is kept, and its kind is what the next tick uses. Without it the box
    // would bring back the default rectangle, type 1.
    EXPECT_NE(form->RemovedGatingCursors[0], nullptr);
    form->cbEnableGating->click();
    EXPECT_EQ(Type(1), 3);
}

TEST_F(DrevaneWindow, ModeTwoCombinesPlotOneWithTheRegionsOfPlotsTwoAndThree)
{
    form->OnDrevaneOptionChanged(nullptr, 2);
    EXPECT_EQ(form->Plots[1].BasePlot->Caption(), QStringLiteral("1"));
    EXPECT_FALSE(form->Plots[3].GroupBox->isHidden());
    // 517 is the third left edge in the mode table's row for mode 2.
    EXPECT_EQ(form->Plots[3].GroupBox->x(), 517);
    uint16_t flags = 0;
    Core().ZarvoAssayEngine_GetCSVSettingsForMarker(engine, 2, 0, &flags);
    EXPECT_EQ(flags, 455);
    // Action 4 adds a rectangle. The combined gate needs a region on both plots, so it is filled
    // in only after the second call, on plot 3.
    form->OnPlotActionMenuClicked(1, 4, 0);
    const QString r1 = Region(1);
    form->OnPlotActionMenuClicked(3, 4, 0);
    const QString r3 = Region(3);
    EXPECT_EQ(Definition("Plot 3"), r3);
    EXPECT_EQ(Definition("Plot 1 And Plot 3"), QStringLiteral("(") + r1 + QStringLiteral(") AND (") + r3 + QStringLiteral(")"));
    EXPECT_TRUE(Active("Plot 3"));
    EXPECT_TRUE(Active("Plot 1 And Plot 3"));
    // Plot 2 still holds its quadrant marker, which is no gate region, so its combination with
    // plot 1 stays off.
    EXPECT_FALSE(Active("Plot 1 And Plot 2"));
    // Plot 3's region shows one row; plot 2's menu now offers "Plot 3".
    EXPECT_EQ(form->Results[1].rowLabels[0]->text(), QStringLiteral("Plot 3 - M1"));
    EXPECT_FALSE(form->GBHideP3Stats->isHidden());
    form->OnPlotMenuPopup(2);
    EXPECT_TRUE(Item("ApplyGatePlot3")->isVisible());
    EXPECT_TRUE(Item("ApplyGatePlot1AndPlot3")->isVisible());
    // A plot is not offered the gate made from its own region.
    EXPECT_FALSE(Item("ApplyGatePlot2")->isVisible());
    // A quadrant marker again on plot 3: plot 2's menu no longer offers its gates.
    form->OnPlotActionMenuClicked(3, 5, 0);
    EXPECT_EQ(Type(3), 2);
    form->OnPlotMenuPopup(2);
    EXPECT_FALSE(Item("ApplyGatePlot3")->isVisible());
}

TEST_F(DrevaneWindow, ALongDefinitionOfALoadedDataSetIsCombinedWhole)
{
    form->OnDrevaneOptionChanged(nullptr, 2);
    form->OnPlotActionMenuClicked(2, 4, 0);
    const QString r2 = Region(2);
    // Longer than the 16 characters the definition was once read into.
    const QString longer = QStringLiteral("(") + r2 + QStringLiteral(") OR (") + r2 + QStringLiteral(") OR (") + r2 +
                           QStringLiteral(")");
    // Guards the test itself: with a one-digit region number the text has 20 characters, for
    // example (R1) OR (R1) OR (R1). A definition of 16 or fewer would pass without testing
    // anything.
    ASSERT_GT(longer.size(), 16);
    uint16_t mask = 0;
    ASSERT_EQ(form->SetGateDefinition(QStringLiteral("Plot 2"), longer, mask), 0);
    // Plot 1's region is made last, because making it is what rebuilds the combined gate from plot
    // 2's current definition.
    form->OnPlotActionMenuClicked(1, 4, 0);
    // The long definition is wrapped as a whole. Without the outer brackets the AND could bind to
    // its first term only, and events outside plot 1's region would be let through.
    EXPECT_EQ(Definition("Plot 1 And Plot 2"), QStringLiteral("(") + Region(1) + QStringLiteral(") AND (") + longer + QStringLiteral(")"));
}

TEST_F(DrevaneWindow, BackToModeZeroARegionOnPlotTwoBecomesAQuadrantMarker)
{
    form->OnDrevaneOptionChanged(nullptr, 2);
    form->OnPlotActionMenuClicked(1, 4, 0);
    form->OnPlotActionMenuClicked(2, 6, 0);
    EXPECT_EQ(Type(2), 4);
    EXPECT_EQ(form->Results[0].rowLabels[0]->text(), QStringLiteral("Plot 2 - M1"));
    form->OnDrevaneOptionChanged(nullptr, 0);
    // Mode 0 needs the quadrant marker on plot 2 for its results rows, so the region of type 4 is
    // replaced, its gate is switched off and the row labels change back. Plot 1's gate survives
    // the change.
    EXPECT_EQ(Type(2), 2);
    EXPECT_EQ(form->Plots[2].GateIndex, 0);
    EXPECT_TRUE(form->Plots[3].GroupBox->isHidden());
    EXPECT_FALSE(Active("Plot 2"));
    EXPECT_TRUE(Active("Plot 1"));
    EXPECT_EQ(form->Results[0].rowLabels[0]->text(), QStringLiteral("Live (LL)"));
    EXPECT_EQ(form->Results[0].percentHeader->text(), QStringLiteral("% Gated"));
}

TEST_F(DrevaneWindow, PlotOnesGateFollowsItsAxesFromDecadesToLinearAndBack)
{
    // Mode 0 keeps the rectangle in decades of FSC-HLog x YLW-HLog; the user's mode 2 puts plot 1 on
    // FSC-HLin x SSC-HLin, whose ends stand for the same top decade: the corners go along, so the
    // gate holds the same share of the plot instead of a sliver near the origin.
    form->cbEnableGating->click();
    ASSERT_EQ(Type(1), 1);
    // Kept in a variable because the pointer from constData() is used in several calls; a
    // temporary would be gone after the first.
    const QByteArray name = form->Plots[1].Markers[0].toLatin1();
    float d[4] = {};
    Core().ZarvoAssayEngine_GetRectMarkerPos(engine, 0, name.constData(), &d[0], &d[1], &d[2], &d[3]);
    ASSERT_LT(d[0], d[2]);
    ASSERT_GT(d[2], 1.0f); // decades, not yet linear values
    const double linear = Core().ZarvoAssayEngine_GetLinearScale(engine);
    ASSERT_GT(linear, 0);
    // Read before the mode changes, while the axis still has its logarithmic range; afterwards the
    // same axis gives the end of the linear one.
    const double top = double(form->Plots[1].AxeX->GetMaxValue());

    // Clicks the option item, as the operator would, instead of calling the handler with a null
    // sender.
    form->DrevaneOptionItems[2]->click();
    ASSERT_EQ(form->Plots[1].XParam, Parameter("FSC-HLin"));
    ASSERT_FALSE(form->Plots[1].AxeY->Logarithmic());
    float l[4] = {};
    Core().ZarvoAssayEngine_GetRectMarkerPos(engine, 0, name.constData(), &l[0], &l[1], &l[2], &l[3]);
    // A corner at d decades stands for the value 10^d, and the top of the logarithmic axis
    // corresponds to the linear full scale. With a top of 10000 and a scale of 1000, a corner at 2
    // decades lands at 100 x 1000 / 10000 = 10. The tolerance is a thousandth of the full scale.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(l[i], std::pow(10.0, double(d[i])) * linear / top, 1e-3 * linear) << i;
    EXPECT_TRUE(Active("Plot 1"));
    EXPECT_EQ(Definition("Plot 1"), Region(1));

    // Back to mode 0: the same decades again.
    form->DrevaneOptionItems[0]->click();
    ASSERT_EQ(form->Plots[1].XParam, Parameter("FSC-HLog"));
    float b[4] = {};
    Core().ZarvoAssayEngine_GetRectMarkerPos(engine, 0, name.constData(), &b[0], &b[1], &b[2], &b[3]);
    // This tolerance is in decades, since the corners are logarithmic again. It catches a
    // conversion that drifts with each change of mode.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(b[i], d[i], 1e-3) << i;
}

// The window as shown, with its own engine on the same detached driver.
class TShownDrevane : public TADrevane
{
public:
    using TADrevane::TADrevane;
    // The test body can run the show and hide steps only through these two.
    void Show() { FormShow(); }
    void Hide() { FormHide(); }
};

TEST_F(DrevaneWindow, NoPointLimitBeforeTheFirstAdjust)
{
    TShownDrevane shown(*common);
    shown.Show();
    ASSERT_NE(shown.EngineHandle, 0);
    // Collects the point limits of the three plots' curves, read afresh at each call. A limit of 0
    // means that every event is kept.
    const auto limits = [&shown] {
        std::vector<int> l;
        for (int n = 1; n <= 3; ++n)
            l.push_back(shown.Plots[n].Curve->MaxDatas);
        return l;
    };
    // "1000 events" is shown, yet every event is kept until settings are first adjusted.
    EXPECT_EQ(shown.CBAcqMode->currentText(), QStringLiteral("1000 events"));
    EXPECT_EQ(shown.RefreshEventCount, 0);
    EXPECT_EQ(limits(), std::vector<int>(3, 0));
    // The flag is set before the call in both directions, so that SetAdjustMode finds the state it
    // is switching to.
    shown.Adjusting = true;
    shown.SetAdjustMode(true);
    EXPECT_EQ(shown.RefreshEventCount, 1000);
    EXPECT_EQ(limits(), std::vector<int>(3, 1000));
    shown.Adjusting = false;
    shown.SetAdjustMode(false);
    EXPECT_EQ(limits(), std::vector<int>(3, 0));
    // Hidden before it goes out of scope, to pair with the show above.
    shown.Hide();
}

TEST_F(DrevaneWindow, PlotOnesYAxisAcrossModes)
{
    // On RED the axis stays there in mode 1; on the enzyme it follows the mode's enzyme.
    form->SetPlotAxisParameter(1, Parameter("RED-HLog"), false, 1);
    EXPECT_TRUE(form->Plot1YAxisItems[1]->isChecked());
    form->OnDrevaneOptionChanged(nullptr, 1);
    EXPECT_EQ(form->Plots[1].YParam, Parameter("RED-HLog"));
    EXPECT_TRUE(form->Plot1YAxisItems[1]->isChecked());
    // The enzyme item is renamed for the new mode even though the RED item is the one checked.
    EXPECT_EQ(form->Plot1YAxisItems[0]->text(), QStringLiteral("FAM-Peptide Fluor (GRN-HLog)"));
    form->OnRGPlot1YAxisOptionChanged(0);
    EXPECT_EQ(form->Plots[1].YParam, Parameter("GRN-HLog"));
    form->OnDrevaneOptionChanged(nullptr, 0);
    EXPECT_EQ(form->Plots[1].YParam, Parameter("YLW-HLog"));
    EXPECT_EQ(form->Plots[2].XParam, Parameter("YLW-HLog"));
    EXPECT_EQ(form->Results[0].xHeader->text(), QStringLiteral("YLW MFI"));
}

TEST_F(DrevaneWindow, AxisMenuByModeAndAxis)
{
    // A case without a menu has empty lists, since there are no items to look at.
    struct Case
    {
        int mode, plot, axis;
        bool menu;
        std::vector<const char*> shown, hidden;
    };
    const std::vector<Case> cases = {
        {0, 1, 0, false, {}, {}},
        {0, 2, 1, false, {}, {}},
        {0, 1, 1, true, {"RED-HLog", "YLW-HLog"}, {"GRN-HLog", "FSC-HLog", "SSC-HLin"}},
        {2, 1, 0, true, {"FSC-HLog", "FSC-HLin"}, {"RED-HLog", "YLW-HLog", "GRN-HLog", "SSC-HLog"}},
        {2, 1, 1, true, {"SSC-HLog", "SSC-HLin", "RED-HLog", "YLW-HLog", "GRN-HLog"}, {"FSC-HLog"}},
        {2, 3, 0, true, {"RED-HLog", "YLW-HLog", "GRN-HLog"}, {"FSC-HLog", "SSC-HLin"}},
    };
    // Finds an item by the parameter number stored in it, not by its text. Items called "blank"
    // are skipped, so they cannot be taken for a channel.
    auto item = [this](const char* name) -> QAction* {
        for (QAction* a : form->ChannelMenuItems)
            if (a->data().toInt() == Parameter(name) && a->text() != QLatin1String("blank"))
                return a;
        return nullptr;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.plot << " " << c.axis);
        form->OnDrevaneOptionChanged(nullptr, c.mode);
        // Closed before each click, so a menu seen afterwards was opened by that click and not
        // left over from the case before.
        form->pmChannelSelector->hide();
        form->OnAxisClicked(c.plot, c.axis);
        EXPECT_EQ(form->pmChannelSelector->isVisible(), c.menu);
        for (const char* name : c.shown)
        {
            if (Parameter(name) < 0)
                continue; // not a parameter of this configuration
            ASSERT_NE(item(name), nullptr) << name;
            EXPECT_TRUE(item(name)->isVisible()) << name;
        }
        for (const char* name : c.hidden)
            if (QAction* a = item(name)) {
                EXPECT_FALSE(a->isVisible()) << name;
            }
        form->pmChannelSelector->hide();
    }
    // NIR-HLog is never offered.
    EXPECT_EQ(item("NIR-HLog"), nullptr);
}

TEST_F(DrevaneWindow, QuadrantMarkerPositionEdits)
{
    // Cleared by hand, so that the check after the next line proves the text change set it.
    form->QuadPositionEdited = false;
    form->LCursX->setText(QStringLiteral("100"));
    EXPECT_TRUE(form->QuadPositionEdited);
    form->LCursY->setText(QStringLiteral("100"));
    form->LCurAngle1->setText(QStringLiteral("10"));
    form->LCurAngle2->setText(QStringLiteral("0"));
    form->BtChangeXCurs->click();
    float x = 0, y = 0, a1 = 0, a2 = 0;
    // Engine index 1 is plot 2. The four values arrive together, so one click has applied all four
    // edits.
    ASSERT_EQ(Core().ZarvoAssayEngine_GetQuadstatMarkerPos(engine, 1, "P2.M1", &x, &y, &a1, &a2), 0);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 100);
    EXPECT_FLOAT_EQ(a1, 10);
    EXPECT_FLOAT_EQ(a2, 0);
    EXPECT_EQ(form->LCursX->text(), QStringLiteral("     100"));
    // The marker set: written from code, and no longer edited.
    EXPECT_FALSE(form->QuadPositionEdited);
    // "Set" without an edit does nothing.
    Core().ZarvoAssayEngine_SetQuadstatMarkerPos(engine, 1, "P2.M1", 50, 50, 0, 0);
    // The marker was just moved to 50 past the form, whose edits still say 100. If "Set" wrote
    // them without an edit, the marker would jump back to 100.
    form->BtChangeXCurs->click();
    Core().ZarvoAssayEngine_GetQuadstatMarkerPos(engine, 1, "P2.M1", &x, &y, &a1, &a2);
    EXPECT_FLOAT_EQ(x, 50);
    // An emptied edit takes the marker's value again when left; a typed one stays as typed.
    auto* cursor = dynamic_cast<TKrelObliqueCrossCursor*>(form->Plot2Quadrant());
    ASSERT_NE(cursor, nullptr);
    form->LCurAngle2->clear();
    // The index picks the edit: 2 is the first angle, 3 the second.
    form->OnQuadStatEditExit(3);
    EXPECT_EQ(form->LCurAngle2->text(), QStringLiteral("%1").arg(cursor->angle2(), 8, 'f', 0));
    form->LCurAngle1->setText(QStringLiteral("20"));
    form->OnQuadStatEditExit(2);
    // The text is not even reformatted: a value written by the form would be padded to eight
    // characters.
    EXPECT_EQ(form->LCurAngle1->text(), QStringLiteral("20"));
}

TEST_F(DrevaneWindow, StoredModeOutsideTheOptionIsModeZeroWithAWarning)
{
    // Written straight to the engine, past the option, as a stored value would be.
    DrevaneCore().ZarvoDrevaneAssayEngine_SetDrevaneMode(engine, 5);
    form->UpdateAnalysisControls();
    EXPECT_TRUE(form->DrevaneOptionItems[0]->isChecked());
    // The engine is corrected along with the option, so the two agree from here on.
    EXPECT_EQ(DrevaneCore().ZarvoDrevaneAssayEngine_GetDrevaneMode(engine), 0);
    bool warned = false;
    for (const std::string& line : gLog)
        warned = warned || line.rfind("4 ", 0) == 0;
    EXPECT_TRUE(warned);
    // A stored mode 2 is taken as it is.
    DrevaneCore().ZarvoDrevaneAssayEngine_SetDrevaneMode(engine, 2);
    form->UpdateAnalysisControls();
    EXPECT_TRUE(form->DrevaneOptionItems[2]->isChecked());
}

TEST_F(DrevaneWindow, CompensationTabsByChannelsAndModeAndBaselines)
{
    struct Case
    {
        int channels, mode, tabs;
    };
    // The second tab needs more than three channels and mode 2 together, so each condition is also
    // tried alone. The mode handler rebuilds the tabs, which is why the channel count is set
    // before it is called.
    for (const Case& c : {Case{3, 2, 1}, Case{4, 0, 1}, Case{4, 2, 2}, Case{6, 1, 1}, Case{6, 2, 2}})
    {
        form->ChannelCount = c.channels;
        form->OnDrevaneOptionChanged(nullptr, c.mode);
        EXPECT_EQ(form->AdjustSettingsTabControl->count(), c.tabs) << c.channels << " " << c.mode;
        // Tab texts use && for one visible ampersand; a single one would mark a shortcut key.
        EXPECT_EQ(form->AdjustSettingsTabControl->tabText(0), QStringLiteral("Gain && PMT Voltages"));
    }
    form->ChannelCount = 4;
    form->OnDrevaneOptionChanged(nullptr, 2);
    // The bars count from 1 here. Places 1 to 6 take the six pairs of the four-channel table, from
    // {0, 2} to {1, 0}, and an unused place holds -1 twice.
    EXPECT_EQ(form->TwelveBarPairs[1], (std::array<int, 2>{0, 2}));
    EXPECT_EQ(form->TwelveBarPairs[6], (std::array<int, 2>{1, 0}));
    EXPECT_EQ(form->TwelveBarPairs[7], (std::array<int, 2>{-1, -1}));
    form->UpdateChannelBaseline();
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(form->txtBaselineCh[size_t(c)]->text(), QStringLiteral("0")) << c;
}

TEST(DrevaneConfiguration, EveryInstrumentTypeIsAccepted)
{
    TVersionInfo info;
    // Declared before the form that is built on it, so it is destroyed after the form.
    TACommonZarvo common(info, TUserName(QStringLiteral("bench\\technician")));
    TADrevane form(common);
    struct Case
    {
        int type, channels, ssc;
        bool grn, sscControls, nir;
    };
    // Types 0, 6 and 7 give the same configuration. The SSC index is -1 for every type with fewer
    // than six channels.
    const Case cases[] = {{1, 3, -1, false, false, false}, {2, 4, -1, true, false, false}, {3, 4, -1, false, true, false},
                          {4, 5, -1, true, true, false},  {5, 6, 1, true, true, true},     {6, 6, 0, true, false, true},
                          {7, 6, 0, true, false, true},    {0, 6, 0, true, false, true}};
    for (const Case& c : cases)
    {
        const EightPlot::TInstrumentConfig config = form.InstrumentConfig(c.type);
        EXPECT_EQ(config.channelCount, c.channels) << c.type;
        EXPECT_EQ(config.ssc, c.ssc) << c.type;
        EXPECT_EQ(config.grn, c.grn) << c.type;
        EXPECT_EQ(config.sscControls, c.sscControls) << c.type;
        EXPECT_EQ(config.nir, c.nir) << c.type;
        EXPECT_FALSE(config.gainPanel) << c.type;
        EXPECT_FALSE(config.red2Nir2) << c.type;
    }
}

// The plot menus of plots 1 and 2 and the six compensation bars, as the operator sees them; the pictures go
// to the build's screenshots folder.
TEST_F(DrevaneWindow, PlotMenusAndSixBarsAsShown)
{
    const QString folder = QStringLiteral(DREVANE_SCREENS);
    // Creates missing parent folders too and does no harm when the folder exists.
    QDir().mkpath(folder);
    form->OnPlotMenuPopup(1);
    EXPECT_FALSE(Item("AddMarkersQuadStatMarker")->isVisible());
    // A submenu is shown or hidden through the action that stands for it in its parent menu.
    EXPECT_FALSE(form->ApplyGatesMenu->menuAction()->isVisible());
    EXPECT_TRUE(Item("EditMarkerList")->isVisible());
    EXPECT_TRUE(Item("CopyPlottoClipboard")->isVisible());
    EXPECT_FALSE(Item("Zoom")->isVisible());
    // The menu is drawn without being opened, so its size has to be computed anew after items were
    // shown or hidden; otherwise the picture could have the earlier size.
    form->pmPlotActionMenu->adjustSize();
    EXPECT_TRUE(form->pmPlotActionMenu->grab().save(folder + QStringLiteral("/plot-menu-1.png")));
    form->OnPlotMenuPopup(2);
    // Mode 0: plot 2 takes no gate kind and no other gate.
    EXPECT_FALSE(Item("EditMarkerList")->isVisible());
    // The cast is tested first, so menuAction() is called only when the item's parent really is a
    // menu.
    EXPECT_FALSE(qobject_cast<QMenu*>(Item("AddMarkersRectangularMarker")->parent()) &&
                 qobject_cast<QMenu*>(Item("AddMarkersRectangularMarker")->parent())->menuAction()->isVisible());
    form->pmPlotActionMenu->adjustSize();
    EXPECT_TRUE(form->pmPlotActionMenu->grab().save(folder + QStringLiteral("/plot-menu-2.png")));

    // Six channels and mode 2 give the second tab, which the adjust picture below selects.
    form->ChannelCount = 6;
    form->OnDrevaneOptionChanged(nullptr, 2);
    form->OnPlotMenuPopup(2);
    EXPECT_TRUE(Item("AddMarkersQuadStatMarker")->isVisible());
    EXPECT_FALSE(Item("AddMarkersQuadStatMarker")->isEnabled()); // plot 2 holds its quadrant marker
    EXPECT_TRUE(Item("CSVStatsTemplate")->isVisible());
    form->pmPlotActionMenu->adjustSize();
    EXPECT_TRUE(form->pmPlotActionMenu->grab().save(folder + QStringLiteral("/plot-menu-2-mode2.png")));
    form->SetAdjustMode(true);
    form->AdjustSettingsTabControl->setCurrentIndex(1);
    form->GBAdjust->show();
    EXPECT_EQ(form->AdjustSettingsTabControl->count(), 2);
    // The bars count from 1. Six are used in this assay and the seventh stays hidden.
    for (int k = 1; k <= 6; ++k)
        EXPECT_FALSE(form->PMCompTrackBar[size_t(k)]->isHidden()) << k;
    EXPECT_TRUE(form->PMCompTrackBar[7]->isHidden());
    EXPECT_TRUE(form->GBAdjust->grab().save(folder + QStringLiteral("/adjust-six-bars.png")));
}

// A user's change of the mode while an acquisition data set is open asks first; "No" leaves mode and window
// as they were. The window's own changes (no sender) never ask.
TEST_F(DrevaneWindow, AModeChangeDuringAcquisitionAsksFirst)
{
    form->SessionOpen = true;
    // The fixture leaves this true, and the question belongs to an open session that is not being
    // adjusted.
    form->Adjusting = false;
    QStringList asked;
    TScopedDialogHandler no([&asked](TDialogRunner::Request& request) {
        asked << request.text;
        return 2; // "No"
    });
    // The option group as sender marks the change as the user's.
    form->OnDrevaneOptionChanged(form->RGDrevaneOption, 2);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Changing this option will require Adjust Settings to be repeated.")));
    // The item is checked back by the refusal, so the option again shows the mode the engine still
    // has.
    EXPECT_TRUE(form->DrevaneOptionItems[0]->isChecked());
    EXPECT_EQ(DrevaneCore().ZarvoDrevaneAssayEngine_GetDrevaneMode(engine), 0);
    EXPECT_TRUE(form->Plots[3].GroupBox->isHidden());
    form->OnDrevaneOptionChanged(nullptr, 1);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(DrevaneCore().ZarvoDrevaneAssayEngine_GetDrevaneMode(engine), 1);
}

// A statistics call that fails shows "---", not zeros; a refused region or gate definition is told and
// logged as a warning, and the gate keeps its old definition.
TEST_F(DrevaneWindow, FailuresOfTheEngineAreShown)
{
    // A reference to the shared table, so an entry replaced here is the one the form calls.
    auto& t = Core();
    const auto stats = t.ZarvoAssayEngine_ComputeStatsForMarker;
    // Fails with a nonzero status and leaves the statistics untouched; the form has to go by the
    // status, not by the numbers.
    t.ZarvoAssayEngine_ComputeStatsForMarker = [](ZarvoHandle, int32_t, const char*, RegionStatistics*, int32_t,
                                                  int32_t) { return int32_t(6); };
    form->FillApoptosisResults();
    // All six rows are checked, the two derived ones included, since they cannot be built from
    // quadrants that failed.
    for (int row = 0; row < 6; ++row)
        for (QLabel* value : form->Results[0].values[size_t(row)])
            EXPECT_EQ(value->text(), QStringLiteral("---")) << row;
    t.ZarvoAssayEngine_ComputeStatsForMarker = stats;
    form->FillApoptosisResults();
    // With the real call back, an empty plot shows a padded 0, which tells "no events" apart from
    // "no result".
    EXPECT_EQ(form->Results[0].values[0][0]->text(), QStringLiteral("     0"));

    QStringList told;
    TScopedDialogHandler tell([&told](TDialogRunner::Request& request) {
        told << request.text;
        return 1;
    });
    t.ZarvoAssayEngine_AddPlotMarkerToRegionList = [](ZarvoHandle, int32_t, const char*) { return int32_t(1); };
    form->OnPlotActionMenuClicked(1, 4, 0);
    // Only this entry is put back from the copy. The log replacement has to stay, because the log
    // is read below.
    t.ZarvoAssayEngine_AddPlotMarkerToRegionList = saved.ZarvoAssayEngine_AddPlotMarkerToRegionList;
    const QString e1 = QStringLiteral("Error occurred while trying to add marker - PGating Dot Plot.M1 to Global Region list.");
    EXPECT_TRUE(told.contains(e1)) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "4 " + e1.toStdString()), gLog.end());
    // The region was refused, so the gate keeps its placeholder and does not point to a region
    // that does not exist.
    EXPECT_EQ(Definition("Plot 1"), QStringLiteral("1"));
    EXPECT_EQ(form->Plots[1].MarkerCount, 1); // the marker stays
}
