// The quantitation window over the program's build: the plate map's assignment reaching the engine with its
// replicate group, the menu shown only with a selection, the tubes hidden and shown, the well list's width,
// the fine gain's range and the forward-scatter gain step sent, shown and read back when refused.
#include "TKelvaraCore.h"
#include "UKelvara.h"
#include "UKelvaraPlateMap.h"
#include "UKelvaraPrint.h"
#include "UStdCurveDlg.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelGraphs32.h"
#include "KrelLabels.h"
#include "plot/KrelSysteme32.h"
#include "UStdSetupDlg.h"
#include "TCSVTemplatePanel.h"

#include "app/TCommonZarvo.h"
#include "app/THard.h"
#include "device/ILoaderPanel.h"
#include "app/TWorklistCorePort.h"
#include "app/TZarvoCore.h"
#include "editor/TPanelTrovlane.h"
#include "kit/TDialogRunner.h"
#include "vcl/TTrackBar.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclSets.h"
#include "worklist/TWorklist.h"
#include "worklist/TWorklistPort.h"

#include <QScrollArea>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QButtonGroup>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Builds the engine on the first call and returns the same handle afterwards. What one test stores
// in the engine is therefore still there for the next, so tests set the values they depend on. A
// factory that is not found gives 0, which SetUp refuses.
ZarvoHandle SharedEngine()
{
    using Factory = ZarvoHandle (*)(ZarvoHandle, int*);
    // A function's static is initialised once, so a failed EXPECT in here is reported under
    // whichever test runs first. The order matters: the table is resolved before its functions
    // create the application and the driver, and the factory needs the driver.
    static ZarvoHandle engine = [] {
        TZarvoCore& core = TZarvoCore::Instance();
        EXPECT_TRUE(core.Resolve());
        core.Table().CreateQtApplication("test_kelvara_window");
        InstrumentDriver() = core.Table().CreateZarvoInstrumentDriverDetached();
        // RTLD_DEFAULT searches the libraries already loaded into the process and yields null for
        // a name none of them has.
        auto factory = reinterpret_cast<Factory>(dlsym(RTLD_DEFAULT, "CreateZarvoKelvaraAssayEngine"));
        int status = 0;
        return factory ? factory(InstrumentDriver(), &status) : ZarvoHandle(0);
    }();
    return engine;
}

// What the replaced engine and driver functions were asked, and what they are to answer. Those
// functions capture nothing, so this state has to be reachable as a global.
struct TCalls
{
    std::vector<int> gainSends;
    // Returned as the status of SetPDGain: 0 accepts the step, anything else refuses it. The other
    // refusal fields work the same way.
    int32_t refuse = 0;
    // The step GetPDGain reports, whatever was sent before; a refused step can so be told from the
    // one read back.
    int32_t instrumentStep = 3;
    std::vector<std::string> log;
    std::vector<int> fineSends;
    int32_t fineRefuse = 0;
    int32_t engineFine = 130;
    bool laserOn = true;
    int32_t laserStatus = 0;
    // Raised by every FindProtocol call, whatever name is looked up.
    int maybeCleanLookups = 0;
    int protocolAborts = 0;
    std::vector<std::pair<int, int>> voltageSends;
    int32_t voltageRefuse = 0;
    int32_t instrumentVoltage = 640;
};
// SetUp replaces this by a fresh TCalls, so counts and refusals do not leak from one test into the
// next.
TCalls calls;

struct KelvaraWindow : ::testing::Test
{
    // The whole function table as it was before this test replaced entries in it.
    TZarvoCore::Functions saved;
    std::unique_ptr<TACommonZarvo> common;
    std::unique_ptr<TScopedDialogHandler> handler;
    std::unique_ptr<TAKelvara> form;

    // The replacements go in before the window is constructed, so calls made while it is being
    // built already reach them and not the driver.
    void SetUp() override
    {
        const ZarvoHandle engine = SharedEngine();
        ASSERT_NE(engine, 0);
        ASSERT_TRUE(ResolveKelvaraCore());
        saved = TZarvoCore::Instance().Table();
        calls = TCalls();
        // A reference, so the assignments below change the table in use; the copy in saved is
        // untouched.
        auto& t = TZarvoCore::Instance().Table();
        t.ZarvoRunDriverDriverTivan_SetPDGain = [](ZarvoHandle, int32_t, int32_t step) {
            calls.gainSends.push_back(step);
            return calls.refuse;
        };
        t.ZarvoRunDriverDriverTivan_GetPDGain = [](ZarvoHandle, int32_t, int32_t* step) {
            *step = calls.instrumentStep;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_SetSoftwareFineGain = [](ZarvoHandle, int32_t, int32_t gain) {
            calls.fineSends.push_back(gain);
            return calls.fineRefuse;
        };
        t.ZarvoAssayEngine_GetSoftwareFineGain = [](ZarvoHandle, int32_t) { return calls.engineFine; };
        t.ZarvoRunDriverDriverTivan_GetLaserLineState = [](ZarvoHandle, int32_t line, bool* on) {
            *on = line == 0 && calls.laserOn;
            return calls.laserStatus;
        };
        t.ZarvoRunDriverDriverTivan_SetPMHighVoltage = [](ZarvoHandle, int32_t pmt, int32_t volts) {
            calls.voltageSends.emplace_back(pmt, volts);
            return calls.voltageRefuse;
        };
        t.ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t, int32_t* volts) {
            *volts = calls.instrumentVoltage;
            return int32_t(0);
        };
        // Succeeds but finds nothing: the status is 0 and so is the protocol handle.
        t.ZarvoAssayEngine_FindProtocol = [](ZarvoHandle, const char*, ZarvoHandle* protocol) {
            ++calls.maybeCleanLookups;
            *protocol = 0;
            return int32_t(0);
        };
        t.ZarvoProtocolEngine_AbortProtocol = [](ZarvoHandle, ZarvoHandle) {
            ++calls.protocolAborts;
            return int32_t(0);
        };
        t.ZarvoAssayEngine_AddLogEntry = [](ZarvoHandle, int32_t, const char* text) {
            calls.log.emplace_back(text);
            return int32_t(0);
        };
        TVersionInfo info;
        info.FileDescription = QStringLiteral("Zarvo Kelvara");
        common = std::make_unique<TACommonZarvo>(info, TUserName(QStringLiteral("bench\\technician")));
        // Answers each dialog with 1 at once, so no test waits for someone to press a button.
        // Tests that need other answers replace it.
        handler = std::make_unique<TScopedDialogHandler>([](TDialogRunner::Request&) { return 1; });
        form = std::make_unique<TAKelvara>(*common);
        form->EngineHandle = engine;
        form->CreatePlateMap();
    }
    void TearDown() override
    {
        // The window goes first, while the replaced functions are still in the table; calls made
        // during its destruction then do not reach the real ones. It also holds a reference to
        // common, which outlives it as a member.
        form.reset();
        TZarvoCore::Instance().Table() = saved;
    }
    // Null when no action has that object name. Menu entries are named by type and quantity, as in
    // "Standard10.000".
    QAction* Item(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    // Reads from the engine through the window's port, not from the plate model, so it shows what
    // was really stored.
    Kelvara::TWellInfo Info(int index) { return Kelvara::ReadWellInfo(form->EnginePort(), index); }
};
} // namespace

TEST_F(KelvaraWindow, OneActionLinksTheSelectionInTheEngine)
{
    form->BuildWellTypesMenu();
    // B01-B03 dragged on the grid, then "Standard" 10.000 from the menu.
    form->Plate().GridMouseDown(2, 1, false, false);
    // The press at row 2, column 1 and the release at row 2, column 3 select the three wells
    // between them.
    form->Plate().GridMouseUp(2, 3);
    form->OnSCWellTypesMenuPopup();
    for (QAction* a : form->pmSCWellTypes->actions())
        EXPECT_TRUE(a->isVisible());
    QAction* ten = Item("Standard10.000");
    ASSERT_NE(ten, nullptr);
    ten->trigger();
    // Positions count from 0 along the rows with twelve to a row, so B01 is 12 and B03 is 14.
    for (int index : {12, 13, 14})
    {
        EXPECT_EQ(Info(index).Type, Kelvara::Standard) << index;
        EXPECT_FLOAT_EQ(Info(index).Quantity, 10.0f) << index;
        // Which group number the engine picked is of no interest, only that the three wells share
        // it.
        EXPECT_EQ(Info(index).Replicate, Info(12).Replicate) << index;
    }
    EXPECT_TRUE(form->WellSettingsChanged);
    EXPECT_EQ(form->Plate().Well(2, 2)->SampleCode, Kelvara::Standard);
    // With Shift each well its own group; Excluded (tag 1) never links.
    form->OnSCWellMenuClicked(5 + int(form->StdQtyList.indexOf(QStringLiteral("20.000"))), true);
    // The tag used above is 5 plus the quantity's place in StdQtyList. A quantity missing from the
    // list would give -1 and so tag 4, another entry.
    EXPECT_NE(Info(12).Replicate, Info(13).Replicate);
    form->OnSCWellMenuClicked(1, false);
    EXPECT_EQ(Info(13).Type, Kelvara::Excluded);
    // Nothing selected: the menu shows no entries.
    form->Plate().ClearWellSelection();
    form->OnSCWellTypesMenuPopup();
    for (QAction* a : form->pmSCWellTypes->actions())
        EXPECT_FALSE(a->isVisible());
}

TEST_F(KelvaraWindow, HideTubesGeometry)
{
    // The window starts with the tubes shown until its show hides them.
    EXPECT_EQ(form->BtnHideTubes->text(), QStringLiteral("Hide Tubes"));
    EXPECT_EQ(form->SCPlateGrid->geometry(), QRect(2, 93, 290, 203));
    form->OnBtnHideTubesClicked();
    EXPECT_EQ(form->BtnHideTubes->text(), QStringLiteral("Show Tubes"));
    // The grid starts at the table's 12 pixels or below the group's title where this font draws it taller,
    // the hint right under it.
    const int titleBottom = form->gbPlateMap->fontMetrics().height() + 2;
    EXPECT_EQ(form->SCPlateGrid->geometry(), QRect(2, std::max(12, titleBottom), 380, 264));
    // Twelve columns and the heading column take 13 x 28 = 364 of the 380 pixels; with the tubes
    // shown the cells are 21 wide and take 273 of 290.
    EXPECT_EQ(form->SCPlateGrid->CellSize, 28);
    EXPECT_TRUE(form->SCTubeView->isHidden());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the next free row
    // is one further down.
    EXPECT_EQ(form->lbWellMapInfo->geometry(), QRect(2, form->SCPlateGrid->geometry().bottom() + 1, 380, 22));
    EXPECT_LE(form->lbWellMapInfo->geometry().bottom(), form->gbPlateMap->height() - 1);
    EXPECT_EQ(form->BtnStdSetup->x(), 384);
}

TEST_F(KelvaraWindow, WellsWithoutAnMFIAreNotListedButTheirTypesAreReadBack)
{
    // Positions 0 to 8 are A01 to A09; A05, looked at below, is index 4.
    for (int w = 0; w < 9; ++w)
        KelvaraCore().ZarvoKelvaraAssayEngine_SetWellInfo(form->EngineHandle, w, 0, 10, 1, 0);
    form->FillWellDetails(true);
    // No data set yet: no MFI, nothing listed.
    EXPECT_EQ(form->listWellDetails->rowCount(), 1);
    // With nothing listed the list keeps its plain width, without the 17 pixels for a scroll bar.
    EXPECT_EQ(form->listWellDetails->width(), 240);
    // The types come back for wells that are not listed, because FillWellDetails(true) reads them
    // into the plate for every position and not just for the rows.
    EXPECT_EQ(form->Plate().Well(1, 5)->SampleCode, Kelvara::Standard);
}

TEST_F(KelvaraWindow, FineGainAndForwardScatterStep)
{
    form->ShowFineGain(250);
    // A value outside 100 to 200 falls back to 100 and is not cut to the nearer end: 250 gives
    // 100, not 200.
    EXPECT_EQ(form->FSCFineCtrlTrack->Position(), 100);
    EXPECT_EQ(form->LbFSCGain->text(), QStringLiteral("(100%)"));
    form->ShowFineGain(150);
    EXPECT_EQ(form->LbFSCGain->text(), QStringLiteral("(150%)"));
    // The eighth item sends step 8; an item outside the list sends 4.
    form->OnCbFSCGainChanged(7);
    form->OnCbFSCGainChanged(12);
    // The step is the item's index plus one, so index 7 sends 8. Index 12 is past the end and
    // sends 4.
    EXPECT_EQ(calls.gainSends, (std::vector<int>{8, 4}));
    // Each step doubles the factor, starting from x 1: step 4 is 2 x 2 x 2 = x 8, and step 8 is x
    // 128.
    EXPECT_EQ(form->LPDGain->text(), QStringLiteral("FSC Gain: x 8"));
    form->OnCbFSCGainChanged(7);
    EXPECT_EQ(form->LPDGain->text(), QStringLiteral("FSC Gain: x 128"));
    // Refused: the instrument's own step is shown and the log says so.
    calls.refuse = 5;
    // Index 0 asks for step 1, which would read x 1. The instrument reports step 3, so the label
    // must say x 4.
    form->OnCbFSCGainChanged(0);
    EXPECT_EQ(form->LPDGain->text(), QStringLiteral("FSC Gain: x 4"));
    ASSERT_FALSE(calls.log.empty());
    EXPECT_NE(calls.log.back().find("FSC gain was refused"), std::string::npos);
}

TEST_F(KelvaraWindow, PlateMapKeepsClearOfTheLoaderFrame)
{
    ASSERT_NE(form->AutoLoader, nullptr);
    QWidget* loader = form->AutoLoader->PanelWidget();
    // Shown off screen, so that the frame's show and hide reach the window as they do in a run.
    form->resize(1024, 768);
    form->show();
    form->OnPAppClientResize();
    loader->show();
    // The frame has to stand well to the right, or there would be no room left of it for the map
    // and the checks below would mean little.
    ASSERT_GT(loader->x(), 300);
    // Brings a widget's rectangle into the client's coordinates. The parts of the map are children
    // of its group, so their own geometry() cannot be compared with the loader's.
    const auto inClient = [&](QWidget* w) { return QRect(w->mapTo(form->PAppClient, QPoint(0, 0)), w->size()); };
    // Each pass starts by switching the tubes, so two passes cover the layout with them and
    // without them, whichever state the window was in after its show.
    for (int pass = 0; pass < 2; ++pass)
    {
        form->OnBtnHideTubesClicked();
        std::vector<std::pair<const char*, QWidget*>> parts = {
            {"grid", form->SCPlateGrid},         {"legend", form->Legend},          {"hide", form->BtnHideTubes},
            {"setup", form->BtnStdSetup},        {"export", form->BtnExportPlate},  {"import", form->BtnImportPlate},
            {"hint", form->lbWellMapInfo}};
        // A hidden tube view keeps its old geometry, which may lie across other parts, so it
        // counts only while it is shown.
        if (!form->TubesHidden())
            parts.emplace_back("tubes", form->SCTubeView);
        const QRect frame = loader->geometry();
        EXPECT_FALSE(inClient(form->gbPlateMap).intersects(frame)) << form->TubesHidden();
        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            EXPECT_FALSE(inClient(parts[i].second).intersects(frame)) << parts[i].first << " " << form->TubesHidden();
            // Here both rectangles are in the group's own coordinates, so no mapping is needed.
            EXPECT_TRUE(form->gbPlateMap->rect().contains(parts[i].second->geometry())) << parts[i].first;
            // Starting at i + 1 compares each pair once and no part with itself.
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i].second->geometry().intersects(parts[j].second->geometry()))
                    << parts[i].first << " and " << parts[j].first << " " << form->TubesHidden();
        }
        // The hint's whole text has room, and the map stays inside the client.
        EXPECT_GE(form->lbWellMapInfo->height(), form->lbWellMapInfo->heightForWidth(form->lbWellMapInfo->width()))
            << form->TubesHidden();
        EXPECT_TRUE(form->PAppClient->rect().contains(form->gbPlateMap->geometry())) << form->TubesHidden();
        // The twelve columns still fit the narrower grid.
        EXPECT_GE(form->SCPlateGrid->width(), (Kelvara::kColumns + 1) * form->SCPlateGrid->CellSize);
    }
    // Out of acquisition the map has its full width again.
    loader->hide();
    EXPECT_EQ(form->gbPlateMap->width(), 470);
    form->hide();
    // The cell size must return to the one for the current tube state: 28 with the tubes hidden,
    // 21 with them shown.
    EXPECT_EQ(form->SCPlateGrid->CellSize, form->TubesHidden() ? 28 : 21);
}

TEST_F(KelvaraWindow, EveryAdjustTabOfSixChannelsIsInReach)
{
    form->resize(1024, 768);
    form->show();
    form->OnPAppClientResize();
    // Six before four, so that the second pass also shows the group going back to its smaller
    // width.
    for (int channels : {6, 4})
    {
        form->LayoutTwelveBarCompensation(channels);
        // Puts the group two pixels from the client's right edge, where a group grown too wide
        // would reach over the plate map.
        form->GBAdjust->move(form->PAppClient->width() - form->GBAdjust->width() - 2, 305);
        form->GBAdjust->show();
        QTabBar* tabs = form->AdjustSettingsTabControl;
        // Two channels share a tab: six need three tabs and four need two.
        ASSERT_EQ(tabs->count(), channels == 6 ? 3 : 2);
        const QRect inGroup = form->GBAdjust->rect();
        // tabRect() is relative to the tab bar, so the bar's position is added to compare it with
        // the group. A tab the bar had scrolled out or cut off would fall outside.
        for (int t = 0; t < tabs->count(); ++t)
            EXPECT_TRUE(inGroup.contains(tabs->tabRect(t).translated(tabs->pos()))) << channels << " tab " << t;
        EXPECT_TRUE(form->PAppClient->rect().contains(form->GBAdjust->geometry())) << channels;
        EXPECT_FALSE(form->gbPlateMap->geometry().intersects(form->GBAdjust->geometry())) << channels;
        form->GBAdjust->hide();
    }
    // Four channels need no wider group.
    EXPECT_EQ(form->GBAdjust->width(), 250);
    form->hide();
}

TEST_F(KelvaraWindow, FineGainGoesToTheEngineAtTheEndOfADragAndIsReadBackWhenRefused)
{
    ASSERT_EQ(form->FSCFineCtrlTrack->minimum(), 100);
    ASSERT_EQ(form->FSCFineCtrlTrack->maximum(), 200);
    // Moving shows the per cent; only the end of a drag sends it.
    form->FSCFineCtrlTrack->SetPosition(160);
    EXPECT_EQ(form->LbFSCGain->text(), QStringLiteral("(160%)"));
    // The fine gain and the gain step are sent by different functions; moving this track must not
    // send a step.
    EXPECT_TRUE(calls.gainSends.empty());
    // scTrack is the code for a drag still going on, so nothing is sent yet.
    form->OnFineGainTrackScroll(TTrackBar::scTrack, 160);
    EXPECT_TRUE(calls.fineSends.empty());
    form->OnFineGainTrackScroll(TTrackBar::scEndScroll, 160);
    EXPECT_EQ(calls.fineSends, (std::vector<int>{160}));
    EXPECT_TRUE(calls.log.empty());
    // Refused: the engine's value is shown and a WARNING names the refused one.
    calls.fineRefuse = 3;
    // Going to an end of the track is sent at once, like the end of a drag. The engine refuses 200
    // and answers 130, so both the track and the label must go back to 130.
    form->OnFineGainTrackScroll(TTrackBar::scBottom, 200);
    EXPECT_EQ(form->FSCFineCtrlTrack->Position(), 130);
    EXPECT_EQ(form->LbFSCGain->text(), QStringLiteral("(130%)"));
    ASSERT_FALSE(calls.log.empty());
    EXPECT_NE(calls.log.back().find("FSC fine gain 200 was refused"), std::string::npos);
}

TEST_F(KelvaraWindow, BothLaserLampsFollowTheLaserLineAndThePower)
{
    calls.laserOn = true;
    form->ShowLaserState();
    EXPECT_TRUE(form->LedLaser->Lit());
    EXPECT_TRUE(form->LedLaser2->Lit());
    EXPECT_EQ(form->StatusBar->PanelText(2), QStringLiteral("Laser Powered On"));
    EXPECT_EQ(form->LedLaser2->Hint(), QStringLiteral("Laser Powered On"));
    // An unreadable line leaves the lamps as they are.
    calls.laserOn = false;
    calls.laserStatus = 3;
    // The replaced function writes "off" along with the error status 3. The lamp stays lit only
    // because the status is looked at before the value.
    form->ShowLaserState();
    EXPECT_TRUE(form->LedLaser->Lit());
    calls.laserStatus = 0;
    // Now the same "off" arrives with status 0 and is taken over.
    form->ShowLaserState();
    EXPECT_FALSE(form->LedLaser->Lit());
    EXPECT_FALSE(form->LedLaser2->Lit());
    EXPECT_EQ(form->StatusBar->PanelText(2), QStringLiteral("Laser Off"));
    // The power going on lights them with its own text; the same state again changes nothing.
    form->LEDNOCARD->SetLit(false);
    form->ShowPowerState(true);
    EXPECT_TRUE(form->LedLaser->Lit());
    EXPECT_TRUE(form->LedLaser2->Lit());
    EXPECT_EQ(form->StatusBar->PanelText(1), QStringLiteral("System Powered On"));
    EXPECT_EQ(form->StatusBar->PanelText(2), QStringLiteral("Laser Powered On"));
    // Put out by hand: if the second ShowPowerState(true) did any work, it would light the lamp
    // again.
    form->LedLaser->SetLit(false);
    form->ShowPowerState(true);
    EXPECT_FALSE(form->LedLaser->Lit());
    form->ShowPowerState(false);
    EXPECT_FALSE(form->LedLaser2->Lit());
    EXPECT_EQ(form->LedLaser2->Hint(), QStringLiteral("Laser Off"));
}

TEST_F(KelvaraWindow, AbortDuringAQuickCleanEndsTheCleanAndRestoresThePhase)
{
    // The state of a running clean is set by hand, so no protocol has to be started. 77 is just a
    // handle that is not 0.
    form->QuickCleanRunning = true;
    form->CurrentProtocol = 77;
    form->PhaseAfterRun = QStringLiteral("Worklist Paused");
    form->LAutoTitle->setText(QStringLiteral("Quick Clean..."));
    form->LCDTime->setText(QStringLiteral("01:12"));
    form->AbortWorklist();
    // One abort for the clean itself; a worklist protocol is not running and must not be aborted
    // as well.
    EXPECT_EQ(calls.protocolAborts, 1);
    // No "MaybeClean Protocol" in this build: none is looked for.
    EXPECT_EQ(calls.maybeCleanLookups, 0);
    EXPECT_FALSE(form->QuickCleanRunning);
    EXPECT_EQ(form->CurrentProtocol, 0);
    // The title takes the text kept in PhaseAfterRun, which is how a worklist paused before the
    // clean shows as paused again.
    EXPECT_EQ(form->LAutoTitle->text(), QStringLiteral("Worklist Paused"));
    EXPECT_EQ(form->LCDTime->text(), QStringLiteral("00:00"));
    EXPECT_EQ(form->LCDTimeOut->text(), QStringLiteral("00:00"));
}

TEST_F(KelvaraWindow, LoaderButtonsFollowTheRunWithoutATrayMovingState)
{
    ASSERT_NE(form->AutoLoader, nullptr);
    form->InstrumentAvailable = true;
    // The tray's movement is not this build's: a report of it changes nothing.
    form->TrayMovingChanged(true);
    EXPECT_FALSE(form->TrayMoving);
    auto button = [&](ELoaderButton b) { return form->AutoLoader->Button(b); };
    // One state of the run and what the frame must show in it. thresholdOn also stands for
    // Backflush and Quick Clean, which share the rule.
    struct Case
    {
        const char* state;
        bool running, paused, quickClean, ejected;
        ZarvoHandle protocol;
        const char* start;
        bool startOn, thresholdOn, pauseOn, nextOn, abortOn, loadOn, editorOn, modeOn;
    };
    // The rows follow a pattern. Next needs a protocol in progress, while tray, editor and
    // analysis need there to be none. Abort needs a worklist or a clean. Threshold and its two
    // companions need no protocol and the tray in. With the tray out, a paused worklist can be
    // neither stopped nor resumed, but it can be aborted.
    const Case cases[] = {
        {"idle", false, false, false, false, 0, "Start Worklist", true, true, false, false, false, true, true, true},
        {"running", true, false, false, false, 5, "Stop Worklist", true, false, true, true, true, false, false, false},
        {"paused", true, true, false, false, 0, "Stop Worklist", true, true, true, false, true, true, true, true},
        {"quick clean", false, false, true, false, 6, "Start Worklist", false, false, false, true, true, false, false, false},
        {"tray out", true, true, false, true, 0, "Stop Worklist", false, false, false, false, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        // Any handle other than 0 means that a worklist is running. Each field is set in every
        // round, so nothing is left over from the row before.
        form->WorklistProtocol = c.running ? 9 : 0;
        form->WorklistPaused = c.paused;
        form->QuickCleanRunning = c.quickClean;
        form->TrayEjected = c.ejected;
        form->CurrentProtocol = c.protocol;
        form->UpdateLoaderButtons();
        EXPECT_EQ(button(ELoaderButton::StartStop)->text(), QString::fromLatin1(c.start)) << c.state;
        EXPECT_EQ(button(ELoaderButton::StartStop)->isEnabled(), c.startOn) << c.state;
        EXPECT_EQ(button(ELoaderButton::Threshold)->isEnabled(), c.thresholdOn) << c.state;
        EXPECT_EQ(button(ELoaderButton::Backflush)->isEnabled(), c.thresholdOn) << c.state;
        EXPECT_EQ(button(ELoaderButton::QuickClean)->isEnabled(), c.thresholdOn) << c.state;
        EXPECT_EQ(button(ELoaderButton::PauseResume)->isEnabled(), c.pauseOn) << c.state;
        EXPECT_EQ(button(ELoaderButton::Next)->isEnabled(), c.nextOn) << c.state;
        EXPECT_EQ(button(ELoaderButton::Abort)->isEnabled(), c.abortOn) << c.state;
        EXPECT_EQ(button(ELoaderButton::LoadEject)->isEnabled(), c.loadOn) << c.state;
        EXPECT_EQ(button(ELoaderButton::Trovlane)->isEnabled(), c.editorOn) << c.state;
        EXPECT_EQ(form->BtnAcqAnalysis->isEnabled(), c.modeOn) << c.state;
        // While a worklist runs this button's caption depends on whether it is paused, so it is
        // checked only for rows without one.
        if (!c.running) {
            EXPECT_EQ(button(ELoaderButton::PauseResume)->text(), QStringLiteral("Pause")) << c.state;
        }
    }
}

namespace
{
// The worklist page of this build on the window, over the build's engine.
struct KelvaraPage : KelvaraWindow
{
    TPanelTrovlane* page = nullptr;
    void SetUp() override
    {
        KelvaraWindow::SetUp();
        // Needs the base SetUp first: the port is filled from the table with its replacements and
        // from the window's engine handle.
        FillWorklistPort(WorklistPort(), TZarvoCore::Instance().Table(), form->EngineHandle);
        page = TrovlaneEditorCreate(*form, Kelvara::WorklistPagePolicy(), form->PAppClient);
    }
};
} // namespace

TEST_F(KelvaraPage, ShowsTheOlderRecordVersionsAsThisBuildKeepsThem)
{
    // This build's controls: no timeouts, cleaning choice or shutdown; all four intervals; its pairs.
    EXPECT_TRUE(page->cbWellTimeout->isHidden());
    EXPECT_TRUE(page->cbTubeTimeout->isHidden());
    EXPECT_TRUE(page->RGClean->isHidden());
    EXPECT_TRUE(page->cbCleanShutDown->isHidden());
    ASSERT_EQ(page->QuickCleanFrequency->count(), 4);
    ASSERT_EQ(page->cbWashTubes->count(), 5);
    EXPECT_EQ(page->cbWashTubes->itemText(4), QStringLiteral(" w2  &  w5"));
    EXPECT_TRUE(page->MixTime->isEnabled());
    EXPECT_TRUE(page->MixSpeed->isEnabled());
    struct Case
    {
        int version;
        bool link, append;
        const char* wash;
    };
    // The link controls come on with record version 5 and appending with version 8, where the
    // stored wash tube is first shown too.
    const Case cases[] = {
        {4, false, false, "Default Tubes"},
        {5, true, false, "Default Tubes"},
        {7, true, false, "Default Tubes"},
        {8, true, true, "T07 & T09"},
    };
    for (const Case& c : cases)
    {
        TWorklist& w = page->Worklist();
        // The fields below are the same for each version, so any difference on the page comes from
        // the version alone. AppendAllowed is true throughout, yet the box is ticked only at
        // version 8.
        w.DocVersion = c.version;
        w.AppendAllowed = true;
        w.CapillaryWashTube = 9;
        w.QuickCleanFrequency = 30;
        w.HighConcLimit = 2500;
        page->ShowWorklistSettings();
        EXPECT_EQ(page->cbZarvoLink->isChecked(), c.link) << c.version;
        EXPECT_EQ(page->cbZarvoLink->isEnabled(), c.link) << c.version;
        EXPECT_EQ(page->CBClog->isEnabled(), c.link) << c.version;
        EXPECT_EQ(page->AutomationMode(), c.link) << c.version;
        EXPECT_EQ(page->cbAllowAppend->isChecked(), c.append) << c.version;
        // The stored 9 appears as "T07 & T09" at version 8; the older versions show the default
        // whatever is stored.
        EXPECT_EQ(page->cbWashTubes->currentText(), QString::fromLatin1(c.wash)) << c.version;
        // The record version stays as it was read.
        EXPECT_EQ(w.DocVersion, c.version);
        // The stored 30 stands for the end of the plate, whereas the 12 set further down is read
        // as a number of samples.
        EXPECT_EQ(page->QuickCleanFrequency->currentText(), QStringLiteral("Once at the end of plate.")) << c.version;
        // The single limit of the record fills all three edits.
        for (QLineEdit* limit : {page->IntEditvlow, page->IntEditlow, page->IntEditHigh})
            EXPECT_EQ(limit->text(), QStringLiteral("2500")) << c.version;
    }
    page->Worklist().QuickCleanFrequency = 12;
    page->ShowWorklistSettings();
    EXPECT_EQ(page->QuickCleanFrequency->currentText(), QStringLiteral("Every 12 samples."));
    // A chosen pair stores this build's code.
    page->cbWashTubesChange(3);
    // The code stored is not the item's index: the fourth item, index 3, stores 10.
    EXPECT_EQ(page->Worklist().CapillaryWashTube, 10);
}

TEST_F(KelvaraPage, TheNarrowPageFitsTheWindowsClient)
{
    // The client of a 1024-pixel window beside the left panel: nothing overlaps, all inside.
    page->setGeometry(0, 0, 776, 700);
    page->show();
    // Runs the layout now. Otherwise it would wait for the event loop, which this test does not
    // enter, and the old geometries would be compared.
    page->layout()->activate();
    // The container of the order group and its neighbours, a sibling of the other parts; comparing
    // GBOrder itself would mix two coordinate systems.
    QWidget* options = page->GBOrder->parentWidget();
    const std::vector<QWidget*> parts = {page->Editor().fPlateGrid, page->Editor().TubeView, page->GBWell, options,
                                         page->GBTrovlaneButton};
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        EXPECT_TRUE(page->rect().contains(parts[i]->geometry())) << i;
        // Being inside the page is not enough: a part squeezed below its minimum hint would cut
        // its contents.
        EXPECT_GE(parts[i]->width(), parts[i]->minimumSizeHint().width()) << i;
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry())) << i << " and " << j;
    }
    // The options stand under the well group, not beside it, which is how the page gets by with
    // 776 pixels.
    EXPECT_GE(options->y(), page->GBWell->geometry().bottom());
    page->hide();
}

TEST_F(KelvaraPage, LinkModeAtShowAndTheTubeLetters)
{
    // Of the versions tried here, 3, 5 and 9 switch link mode on at show and 4 switches it off, so
    // this is not the simple lower bound that ShowWorklistSettings shows.
    for (int version : {3, 5, 9})
    {
        page->Worklist().DocVersion = version;
        page->TrovlaneEditorShow();
        EXPECT_TRUE(page->AutomationMode()) << version;
        // Turning the mode on must not raise the version of a record that was merely looked at.
        EXPECT_EQ(page->Worklist().DocVersion, version);
    }
    page->Worklist().DocVersion = 4;
    page->TrovlaneEditorShow();
    EXPECT_FALSE(page->AutomationMode());
    TPlateEditor& editor = page->Editor();
    // Tube 10 is a sample tube here, without the framework's "C"; 11 to 16 carry their letters.
    EXPECT_TRUE(editor.TubeItems[10].SamplePlace);
    EXPECT_FALSE(editor.TubeItems[11].SamplePlace);
    // Indexed by the tube number, which starts at 1; entry 0 just fills the place.
    const char* letters[] = {"", "", "", "", "", "", "", "", "", "", "", "B", "W", "S", "Q", "W", "S"};
    for (int tube = 1; tube <= 16; ++tube)
        EXPECT_EQ(editor.TubeLetter(tube), QString::fromLatin1(letters[tube])) << tube;
    // In link mode tubes 2, 3 and 5 are quick-clean and 4, 6 to 10 wash places.
    editor.SetAutomationMode(true);
    // The same tubes 1 to 10 that had no letter before link mode; tube 1 stays without one.
    const char* linked[] = {"", "", "Q", "Q", "W", "Q", "W", "W", "W", "W", "W"};
    for (int tube = 1; tube <= 10; ++tube)
        EXPECT_EQ(editor.TubeLetter(tube), QString::fromLatin1(linked[tube])) << tube;
}

namespace
{
int gRegressions = 0;
// Takes the place of the engine's regression and computes nothing. It has to be a plain function
// with a global counter because the table takes a function pointer.
void CountRegression(ZarvoHandle)
{
    ++gRegressions;
}
} // namespace

TEST_F(KelvaraWindow, PlotTwosAxisAndGateDriveTheCurve)
{
    auto& kelvara = KelvaraCore();
    // TearDown of this fixture restores the core table but not the Kelvara table, so the test
    // keeps this row and puts it back at its end.
    const auto savedRegression = kelvara.ZarvoKelvaraAssayEngine_LinearRegression;
    kelvara.ZarvoKelvaraAssayEngine_LinearRegression = &CountRegression;
    gRegressions = 0;
    auto& t = TZarvoCore::Instance().Table();
    ASSERT_TRUE(form->LoadParameterInfo());
    form->ApplyPlotParams();
    const int grn = t.Zarvo13_FindParameterNum(form->EngineHandle, "GRN-HLog");
    const int red = t.Zarvo13_FindParameterNum(form->EngineHandle, "RED-HLog");
    ASSERT_GE(red, 0);
    // With equal numbers the checks below would pass without anything being changed.
    ASSERT_NE(red, grn);
    // Starts the curve on GRN, so that a move to RED can be seen.
    kelvara.ZarvoKelvaraAssayEngine_SetStdCurveParameter(form->EngineHandle, grn, 0);
    // Plot 1's X axis is its own: the curve keeps its parameter.
    form->SetPlotAxisParameter(1, red, true, 0);
    EXPECT_EQ(kelvara.ZarvoKelvaraAssayEngine_GetStdCurveParameter(form->EngineHandle), grn);
    EXPECT_EQ(form->Plots[1].XParam, red);
    // Plot 2's histogram axis is the curve's parameter, and plot 1's Y follows it.
    form->SetPlotAxisParameter(2, red, true, 0);
    // The same call that left the curve alone for plot 1 changes it for plot 2.
    EXPECT_EQ(kelvara.ZarvoKelvaraAssayEngine_GetStdCurveParameter(form->EngineHandle), red);
    EXPECT_EQ(form->Plots[2].XParam, red);
    EXPECT_EQ(form->Plots[1].YParam, red);
    // "Ungated" on plot 2, with a data file open, recalculates the curve.
    form->AnalysisFileOpen = true;
    // The axis changes above may have recalculated the curve, so counting starts afresh here.
    gRegressions = 0;
    // All plots share one menu; this property tells its actions which plot it was opened on.
    form->pmPlotActionMenu->setProperty("plot", 2);
    QAction* ungated = form->findChild<QAction*>(QStringLiteral("ApplyGatesUngated"));
    ASSERT_NE(ungated, nullptr);
    ungated->trigger();
    EXPECT_EQ(gRegressions, 1);
    // The engine counts plots from 0, so 1 is plot 2 here; -1 means no gate.
    EXPECT_EQ(t.ZarvoAssayEngine_GetPlotGateNumber(form->EngineHandle, 1), -1);
    // Plot 1's gate does not touch the curve.
    form->pmPlotActionMenu->setProperty("plot", 1);
    ungated->trigger();
    EXPECT_EQ(gRegressions, 1);
    // A refresh of plot 2 recalculates, one of plot 1 alone does not.
    gRegressions = 0;
    // Bit 0 is plot 1, bit 1 plot 2 and bit 2 plot 3.
    form->RefreshPlotsByMask(0x1);
    EXPECT_EQ(gRegressions, 0);
    form->RefreshPlotsByMask(0x2 | 0x4);
    // Two plots are refreshed but the curve is calculated once, for plot 2.
    EXPECT_EQ(gRegressions, 1);
    form->AnalysisFileOpen = false;
    kelvara.ZarvoKelvaraAssayEngine_LinearRegression = savedRegression;
}

TEST_F(KelvaraWindow, PMTTracksSendTheirVoltageWhenADragEnds)
{
    TTrackBar* pm2 = form->PMTrack[2];
    ASSERT_EQ(pm2->minimum(), 300);
    ASSERT_EQ(pm2->maximum(), 950);
    // Moving shows the voltage; only top, bottom and the end of a drag send it, into the row's edit too.
    pm2->SetPosition(720);
    EXPECT_EQ(form->LbPMAd[2]->text(), QStringLiteral("720"));
    // Neither of these two codes marks the end of a move. Sending on them would put a voltage on
    // the instrument for each step of a drag.
    form->OnPMTrackScroll(2, TTrackBar::scTrack, 720);
    form->OnPMTrackScroll(2, TTrackBar::scPosition, 720);
    EXPECT_TRUE(calls.voltageSends.empty());
    for (int code : {int(TTrackBar::scTop), int(TTrackBar::scBottom), int(TTrackBar::scEndScroll)})
        form->OnPMTrackScroll(2, code, 720);
    // Three codes give three sends. The driver counts from 0, so PM2 goes out as number 1.
    EXPECT_EQ(calls.voltageSends, (std::vector<std::pair<int, int>>(3, {1, 720})));
    EXPECT_EQ(form->PMDisplay[2]->value(), 720);
    EXPECT_TRUE(calls.log.empty());
    // Refused: the instrument's voltage on track, label and edit, and a WARNING names the refused one.
    calls.voltageRefuse = 4;
    form->OnPMTrackScroll(5, TTrackBar::scEndScroll, 900);
    // 640 is what the replaced driver reports; the 900 asked for must not stay anywhere on the
    // row.
    EXPECT_EQ(form->PMTrack[5]->Position(), 640);
    EXPECT_EQ(form->LbPMAd[5]->text(), QStringLiteral("640"));
    EXPECT_EQ(form->PMDisplay[5]->value(), 640);
    ASSERT_FALSE(calls.log.empty());
    EXPECT_NE(calls.log.back().find("PM5 voltage 900 was refused"), std::string::npos);
    // The tracks follow the voltage edits.
    Vcl::SetValueQuietly(*form->PMDisplay[3], 555);
    // Carries the 555 just put into PM3's edit over to its track and label.
    form->TracksFollowVoltages();
    EXPECT_EQ(form->PMTrack[3]->Position(), 555);
    EXPECT_EQ(form->LbPMAd[3]->text(), QStringLiteral("555"));
}

TEST_F(KelvaraWindow, AdjustModeHidesThePlateMapAndKeepsLeftOfTheButtonStrip)
{
    form->resize(1024, 768);
    form->show();
    form->OnPAppClientResize();
    calls.instrumentStep = 9;
    // Hidden beforehand, so that a box brought back on leaving adjust mode would be noticed.
    form->CBAutoLoader->hide();
    form->SetAdjustMode(true);
    EXPECT_TRUE(form->gbPlateMap->isHidden());
    // The instrument's step (9 taken as 4) in the gain box.
    EXPECT_EQ(form->CbFSCGain->currentIndex(), 3);
    const QRect group = form->GBAdjust->geometry();
    // The right 20 pixels belong to the button strip. QRect::right() is the last column inside,
    // hence the further -1.
    EXPECT_LE(group.right(), form->PAppClient->width() - 20 - 1);
    EXPECT_TRUE(form->PAppClient->rect().contains(group));
    form->SetAdjustMode(false);
    // The map has to come back by itself, since entering adjust mode had hidden it.
    EXPECT_FALSE(form->gbPlateMap->isHidden());
    // Leaving adjust mode does not bring back the autostart box.
    EXPECT_TRUE(form->CBAutoLoader->isHidden());
    form->hide();
}

TEST_F(KelvaraWindow, TheRegionBoxAndTheSortBoxKeepClearOfTheirNeighbours)
{
    form->resize(1024, 768);
    form->show();
    form->OnPAppClientResize();
    // The region box, the plot and the plate map are compared in the client's coordinates, as they
    // need not share a parent.
    const auto inClient = [&](QWidget* w) { return QRect(w->mapTo(form->PAppClient, QPoint(0, 0)), w->size()); };
    // Plot 1 (with its axis title) ends above the rectangle's box, which ends above the plate map.
    EXPECT_FALSE(inClient(form->Plots[1].GroupBox).intersects(inClient(form->cbPlot1RectRegion)));
    EXPECT_LT(inClient(form->cbPlot1RectRegion).bottom(), inClient(form->gbPlateMap).top());
    // The sort box lies under the group's title, each choice with room for its text, the Expand button
    // and the list clear of it and inside the group.
    QGroupBox* sort = form->RGWellListSortorder;
    EXPECT_GE(sort->y(), form->gbWellList->fontMetrics().height());
    for (QAbstractButton* radio : form->SortGroup->buttons())
    {
        // A radio button narrower than its size hint would cut its text, even if it lies inside
        // the box.
        EXPECT_GE(radio->width(), radio->sizeHint().width()) << radio->text().toStdString();
        EXPECT_TRUE(sort->rect().contains(radio->geometry())) << radio->text().toStdString();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{form->BtnExpandWellGrid, form->listWellDetails})
    {
        EXPECT_FALSE(w->geometry().intersects(sort->geometry())) << w->objectName().toStdString();
        EXPECT_TRUE(form->gbWellList->rect().contains(w->geometry())) << w->objectName().toStdString();
    }
    form->hide();
}

TEST_F(KelvaraWindow, TheExpandedWellListTakesPlotTwosPlaceAndGivesItBack)
{
    form->resize(1024, 768);
    form->show();
    form->OnPAppClientResize();
    // Taken before the list is expanded, because the second click must restore exactly these
    // rectangles.
    const QRect group = form->gbWellList->geometry();
    const QRect list = form->listWellDetails->geometry();
    const QRect button = form->BtnExpandWellGrid->geometry();
    const QRect plot1 = form->Plots[1].GroupBox->geometry();
    form->BtnExpandWellGrid->click();
    EXPECT_TRUE(form->Plots[2].GroupBox->isHidden());
    EXPECT_GT(form->listWellDetails->width(), list.width());
    // Clear of plot 1 (its right edge and top tick), the longer caption with room on its button.
    EXPECT_FALSE(form->gbWellList->geometry().intersects(plot1));
    EXPECT_EQ(form->BtnExpandWellGrid->text(), QStringLiteral("Show Plot 2"));
    EXPECT_GE(form->BtnExpandWellGrid->width(), form->BtnExpandWellGrid->sizeHint().width());
    EXPECT_TRUE(form->gbWellList->rect().contains(form->BtnExpandWellGrid->geometry()));
    // The same button goes back: it must show plot 2 again and undo each change of place and size.
    form->BtnExpandWellGrid->click();
    EXPECT_FALSE(form->Plots[2].GroupBox->isHidden());
    EXPECT_EQ(form->gbWellList->geometry(), group);
    EXPECT_EQ(form->listWellDetails->geometry(), list);
    EXPECT_EQ(form->BtnExpandWellGrid->geometry(), button);
    form->hide();
}

// ---- the standard set-up, the plate settings file, a well without data, the rectangle's switch ----------

namespace
{
// The build's rows that store into the engine, counted and passed on.
struct TStores
{
    // Calls by kind, so that a test can tell a store that was made from one that was left out. mfi
    // counts the recomputations.
    int qtys = 0, dilutions = 0, unit = 0, parameter = 0, mfi = 0;
    int regionStates = 0, resets = 0, clears = 0;
};
TStores stores;
// The rows as they were before counting; each counting function passes its call on to the one kept
// here.
ZarvoKelvaraTable::Functions keptKelvara;
TZarvoCore::Functions keptCore;

// Puts a counter in front of the functions that store. It must run once per set-up: a second run
// would keep the counting functions themselves, and each would then call itself without end.
void CountStores()
{
    auto& k = KelvaraCore();
    // Copied before any row is replaced, or the calls passed on would come back here.
    keptKelvara = k;
    stores = TStores();
    k.ZarvoKelvaraAssayEngine_SetStdQtys = [](ZarvoHandle e, const char* text) {
        ++stores.qtys;
        keptKelvara.ZarvoKelvaraAssayEngine_SetStdQtys(e, text);
    };
    k.ZarvoKelvaraAssayEngine_SetDilutionFactors = [](ZarvoHandle e, const char* text) {
        ++stores.dilutions;
        keptKelvara.ZarvoKelvaraAssayEngine_SetDilutionFactors(e, text);
    };
    k.ZarvoKelvaraAssayEngine_SetStdCurveUnit = [](ZarvoHandle e, const char* text) {
        ++stores.unit;
        keptKelvara.ZarvoKelvaraAssayEngine_SetStdCurveUnit(e, text);
    };
    k.ZarvoKelvaraAssayEngine_SetStdCurveParameter = [](ZarvoHandle e, int p, int analysis) {
        ++stores.parameter;
        keptKelvara.ZarvoKelvaraAssayEngine_SetStdCurveParameter(e, p, analysis);
    };
    k.ZarvoKelvaraAssayEngine_UpdateMFI = [](ZarvoHandle e) {
        ++stores.mfi;
        return keptKelvara.ZarvoKelvaraAssayEngine_UpdateMFI(e);
    };
    auto& t = TZarvoCore::Instance().Table();
    // Taken after the base SetUp, so it holds that fixture's replacements, and what they record
    // still works.
    keptCore = t;
    t.ZarvoAssayEngine_SetRegionState = [](ZarvoHandle e, const char* region, bool on) {
        ++stores.regionStates;
        return keptCore.ZarvoAssayEngine_SetRegionState(e, region, on);
    };
    t.ZarvoAssayEngine_ResetCurrentDatasetNum = [](ZarvoHandle e) {
        ++stores.resets;
        keptCore.ZarvoAssayEngine_ResetCurrentDatasetNum(e);
    };
    t.ZarvoAssayEngine_ClearEventRepository = [](ZarvoHandle e) {
        ++stores.clears;
        keptCore.ZarvoAssayEngine_ClearEventRepository(e);
    };
}

// Reads one of the engine's comma-separated texts. The buffer starts zeroed and one byte is held
// back from the size passed, so the text ends even if all 511 are filled.
QString EngineList(void (*get)(ZarvoHandle, char*, int), ZarvoHandle engine)
{
    char buffer[512] = {};
    get(engine, buffer, 511);
    return QString::fromLatin1(buffer);
}

// The window with its stores counted. The engine still does the work, so results can be read back
// as well as counted.
struct KelvaraSetup : KelvaraWindow
{
    void SetUp() override
    {
        KelvaraWindow::SetUp();
        CountStores();
    }
    void TearDown() override
    {
        // The base TearDown does not restore this table, so it is done here; the base puts the
        // core table back from its own copy.
        KelvaraCore() = keptKelvara;
        KelvaraWindow::TearDown();
    }
    // The dialogs answered by `answer` from here on.
    void Answer(TDialogRunner::Handler answer)
    {
        // The old handler must be gone before the new one is made. The assignment alone would
        // build the new one first and then destroy the old, whose end could undo it.
        handler.reset();
        handler = std::make_unique<TScopedDialogHandler>(std::move(answer));
    }
};
} // namespace

TEST_F(KelvaraSetup, TheMemosKeepEightCharactersOfDigitsAndOnePoint)
{
    TAStdSetupDlg& dialog = *form->StdSetupDlg();
    // Each change is filtered as it is made.
    const std::pair<const char*, const char*> cases[] = {
        {"12a.5.3", "12.53"}, {"123456789", "12345678"}, {" 7.5 ", "7.5"}, {"1.2.3.4", "1.234"}, {"abc", ""}};
    // Letters and blanks go, the first point stays and later points go while their digits remain:
    // "12a.5.3" becomes "12.53". Nine digits are cut to eight.
    for (const auto& [typed, kept] : cases)
    {
        dialog.dilFactorList->setPlainText(QString::fromLatin1(typed));
        EXPECT_EQ(dialog.dilFactorList->toPlainText(), QString::fromLatin1(kept)) << typed;
        // The second line stays as it is, so the filter works line by line and the eight
        // characters are not counted over the whole text.
        dialog.stdQtyList->setPlainText(QString::fromLatin1(typed) + QStringLiteral("\n40"));
        EXPECT_EQ(dialog.stdQtyList->toPlainText(), QString::fromLatin1(kept) + QStringLiteral("\n40")) << typed;
    }
}

TEST_F(KelvaraSetup, SetupStoresWhatChangedAndAnUnchangedDialogNothing)
{
    auto& k = KelvaraCore();
    const ZarvoHandle engine = form->EngineHandle;
    form->BuildWellTypesMenu();
    Answer([](TDialogRunner::Request& request) {
        // The handler gets every dialog that opens, so the set-up dialog is picked by its type and
        // any other is just confirmed.
        if (auto* dialog = dynamic_cast<TAStdSetupDlg*>(request.dialog))
        {
            // In the dialog's own order (standards largest first, dilutions smallest first); a zero and a lone
            // point are no dilutions.
            dialog->stdQtyList->setPlainText(QStringLiteral("40\n20\n\n10"));
            dialog->dilFactorList->setPlainText(QStringLiteral("1\n2.5\n0\n."));
            dialog->editQtyUnit->setText(QStringLiteral(" ng/mL "));
        }
        return 1;
    });
    form->BtnStdSetupClick();
    // Stored with three decimals and a comma after each entry, the last included. The empty line
    // among the quantities leaves no entry.
    EXPECT_EQ(EngineList(k.ZarvoKelvaraAssayEngine_GetStdQtys, engine), QStringLiteral("40.000,20.000,10.000,"));
    EXPECT_EQ(EngineList(k.ZarvoKelvaraAssayEngine_GetDilutionFactors, engine), QStringLiteral("1.000,2.500,"));
    // The blanks typed around the unit are trimmed.
    EXPECT_EQ(EngineList(k.ZarvoKelvaraAssayEngine_GetStdCurveUnit, engine), QStringLiteral("ng/mL"));
    EXPECT_EQ(form->StdCurveUnit, QStringLiteral("ng/mL"));
    // Compares just the first three entries, as the list may hold more.
    EXPECT_EQ(form->StdQtyList.mid(0, 3), (QStringList{QStringLiteral("40.000"), QStringLiteral("20.000"), QStringLiteral("10.000")}));
    // The menu was rebuilt with the new quantities: this entry is found under its new name.
    EXPECT_NE(Item("Standard40.000"), nullptr);
    // A list is stored as one text, so three quantities make one call.
    EXPECT_EQ(stores.qtys, 1);
    EXPECT_EQ(stores.dilutions, 1);
    EXPECT_EQ(stores.unit, 1);

    // Confirmed as shown: the texts rebuilt equal those stored, the parameter is the one in use.
    stores = TStores();
    Answer([](TDialogRunner::Request&) { return 1; });
    form->BtnStdSetupClick();
    // The counts cannot go below 0, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(stores.qtys + stores.dilutions + stores.unit + stores.parameter + stores.mfi, 0);
    // Cancelled with edits: nothing either.
    Answer([](TDialogRunner::Request& request) {
        if (auto* dialog = dynamic_cast<TAStdSetupDlg*>(request.dialog))
            dialog->stdQtyList->setPlainText(QStringLiteral("5"));
        // An answer other than 1 counts as cancelling, and the edit made before it is dropped.
        return 2;
    });
    form->BtnStdSetupClick();
    EXPECT_EQ(stores.qtys, 0);
}

TEST_F(KelvaraSetup, AParameterChangeDuringASampleWaitsForItToBeStored)
{
    auto& k = KelvaraCore();
    const ZarvoHandle engine = form->EngineHandle;
    ASSERT_TRUE(form->LoadParameterInfo());
    auto& t = TZarvoCore::Instance().Table();
    const int grn = t.Zarvo13_FindParameterNum(engine, "GRN-HLog");
    const int red = t.Zarvo13_FindParameterNum(engine, "RED-HLog");
    ASSERT_NE(grn, red);
    // Goes through the kept row and past the counter, so the next check starts from 0.
    keptKelvara.ZarvoKelvaraAssayEngine_SetStdCurveParameter(engine, grn, 0);
    // The parameter in use: nothing is recomputed.
    form->ChangeStdCurveParameter(grn);
    EXPECT_EQ(stores.parameter + stores.mfi, 0);
    // In acquisition with a sample not yet stored: the note instead of a recomputation.
    form->AnalysisMode = false;
    // With AnalysisMode off and SamplePending on, this makes a sample that is measured but not
    // stored, for which an MFI computed now would not yet include its data.
    form->SessionOpen = true;
    form->SamplePending = true;
    form->ChangeStdCurveParameter(red);
    // The choice itself takes effect at once; only the recomputation is put off.
    EXPECT_EQ(k.ZarvoKelvaraAssayEngine_GetStdCurveParameter(engine), red);
    EXPECT_TRUE(form->MFIPending);
    // isHidden() tells whether the label itself was hidden. isVisible() would be false here in
    // either case, as the window is not shown.
    EXPECT_FALSE(form->lbMFIError->isHidden());
    EXPECT_EQ(stores.mfi, 0);
    // Storing the sample recomputes once and takes the note away.
    EXPECT_TRUE(form->SaveCurrentSample());
    EXPECT_EQ(stores.mfi, 1);
    EXPECT_FALSE(form->MFIPending);
    EXPECT_TRUE(form->lbMFIError->isHidden());
    // Nothing is pending any more, so saving again is accepted but recomputes nothing.
    EXPECT_TRUE(form->SaveCurrentSample());
    EXPECT_EQ(stores.mfi, 1);
    // Without a pending sample the change recomputes at once.
    form->ChangeStdCurveParameter(grn);
    // SamplePending was cleared by the save, so this change goes the direct way.
    EXPECT_EQ(stores.mfi, 2);
    EXPECT_FALSE(form->MFIPending);
    form->SessionOpen = false;
}

TEST_F(KelvaraSetup, PlateSettingsExportNamesTheFileAndAsksBeforeReplacingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct TCase
    {
        QString chosen;   // the dialog's answer
        int replace;      // the answer to "already exists" (0: not asked)
        // Empty when the answer was No and there is no file to look at.
        QString written;  // the file holding the settings afterwards
    };
    const QString base = dir.path() + QStringLiteral("/plate");
    // A file that has an extension of its own and is there before the first export, for the two
    // cases that ask about it.
    QFile other(dir.path() + QStringLiteral("/keep.dat"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("old");
    other.close();
    // The order matters, as each case meets the files left by those before it: the first writes
    // plate.ZKV, which is what makes the second ask although plate.txt does not exist.
    const std::vector<TCase> cases = {
        {base, 0, base + QStringLiteral(".ZKV")},                                      // no extension
        {base + QStringLiteral(".txt"), 2, QString()},                                  // a new name's .ZKV exists
        {dir.path() + QStringLiteral("/keep.dat"), 2, QString()},                      // No: kept as it was
        {dir.path() + QStringLiteral("/keep.dat"), 1, dir.path() + QStringLiteral("/keep.dat")}, // Yes: its name
    };
    for (const TCase& c : cases)
    {
        int asked = 0;
        // The file dialog is known by its title and gets the chosen name. Any other dialog is
        // taken for the question about replacing, and counted.
        Answer([&](TDialogRunner::Request& request) {
            if (request.title == QStringLiteral("Export Plate Map Settings"))
            {
                request.answer = c.chosen;
                return 1;
            }
            ++asked;
            return c.replace;
        });
        // Keeps plate.txt a new name, so that its extension is the one to be exchanged.
        QFile::remove(base + QStringLiteral(".txt"));
        form->OnBtnExportPlateSettingsClicked();
        EXPECT_EQ(asked, c.replace ? 1 : 0) << c.chosen.toStdString();
        // The settings must go to the .ZKV name, not to the name as it was typed.
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".txt")));
        // Answered with No: there is nothing new to read. That Yes replaces keep.dat is checked by
        // the next case and once more after the loop.
        if (c.written.isEmpty())
            continue;
        QFile file(c.written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("ZARVO Kelvara;ver=1.0;START;Length= ")) << bytes.left(40).constData();
        EXPECT_TRUE(bytes.endsWith("END"));
    }
    QFile kept(dir.path() + QStringLiteral("/keep.dat"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("ZARVO Kelvara"));
}

TEST_F(KelvaraSetup, AWellWithoutDataSetClearsTheShownSampleOnce)
{
    form->AnalysisMode = true;
    form->SampleListBox->addItems({QStringLiteral("0001: a"), QStringLiteral("0002: b")});
    form->SampleListBox->item(0)->setSelected(true);
    form->CurrentDataset = 0;
    form->EditSampleID->setText(QStringLiteral("a"));
    form->BtnApplyChanges->setEnabled(true);
    // The test needs a well without a data set; -1 is the engine's answer for none.
    ASSERT_EQ(KelvaraCore().ZarvoKelvaraAssayEngine_GetDatasetForWell(form->EngineHandle, 40), -1);
    form->OpenWellDataset(40);
    EXPECT_EQ(form->CurrentDataset, -1);
    // Clearing the shown sample also takes the selection away, so the list does not point to a
    // sample that is no longer displayed.
    EXPECT_TRUE(form->SampleListBox->selectedItems().isEmpty());
    EXPECT_TRUE(form->EditSampleID->text().isEmpty());
    EXPECT_FALSE(form->BtnApplyChanges->isEnabled());
    EXPECT_EQ(stores.resets, 1);
    // Clearing may happen more than once on the way; the reset above must be single.
    EXPECT_GE(stores.clears, 1);
    // Clicked again: no data set to put away any more.
    form->OpenWellDataset(40);
    EXPECT_EQ(stores.resets, 1);
    // Both samples stay listed; just the display was emptied.
    EXPECT_EQ(form->SampleListBox->count(), 2);
    form->AnalysisMode = false;
}

TEST_F(KelvaraSetup, TheRectangularRegionSwitchActsOnlyOnPlotOnesOneRectangle)
{
    ASSERT_TRUE(form->LoadParameterInfo());
    form->ApplyPlotParams();
    auto& t = TZarvoCore::Instance().Table();
    // The rectangle's region is the marker's own; the window leaves it off at first.
    ASSERT_FALSE(form->Plots[1].Markers.empty());
    // Kept in a variable, because constData() points into this array and would dangle if it came
    // from a temporary.
    const QByteArray region = form->Plots[1].Markers[0].toLatin1();
    EXPECT_FALSE(t.ZarvoAssayEngine_GetRegionState(form->EngineHandle, region.constData()));
    stores = TStores();
    form->cbPlot1RectRegion->setChecked(true);
    // Qt's setChecked() does not emit clicked, so the handler is called directly.
    form->OnCBPlot1RectRegionClicked();
    EXPECT_EQ(stores.regionStates, 1);
    EXPECT_TRUE(t.ZarvoAssayEngine_GetRegionState(form->EngineHandle, region.constData()));
    // Plot 2 gated by the rectangle's gate.
    EXPECT_GE(t.ZarvoAssayEngine_GetPlotGateNumber(form->EngineHandle, 1), 0);
    // The results file's template: the shown rectangle has its entries, plots 3 to 8 no button.
    form->ShowCSVTemplate(1);
    // A reference to the window's own panel, so the second ShowCSVTemplate below shows its effect
    // here too.
    TCSVTemplatePanel& panel = *form->CSVTemplatePanel;
    ASSERT_FALSE(panel.Model().Plots[1].markers.empty());
    EXPECT_TRUE(panel.Model().Plots[1].markers[0].exists);
    EXPECT_EQ(panel.gridCSVStatsTemplate->item(9, 0)->text(), QStringLiteral("Particles/mL"));
    // This build works with plots 1 and 2, so the buttons of 3 to 8 stay hidden.
    for (int p = 1; p <= 8; ++p)
        EXPECT_EQ(panel.BtnPlotCSVStats[size_t(p)]->isHidden(), p > 2) << p;
    form->cbPlot1RectRegion->setChecked(false);
    form->OnCBPlot1RectRegionClicked();
    EXPECT_EQ(stores.regionStates, 2);
    // Its cursor hidden, the rectangle has none.
    form->ShowCSVTemplate(1);
    EXPECT_FALSE(panel.Model().Plots[1].markers[0].exists);
    EXPECT_FALSE(t.ZarvoAssayEngine_GetRegionState(form->EngineHandle, region.constData()));
    // Switching the region off also takes the gate from plot 2, back to -1.
    EXPECT_EQ(t.ZarvoAssayEngine_GetPlotGateNumber(form->EngineHandle, 1), -1);
    // A second marker on plot 1: the box has no say.
    ASSERT_TRUE(form->AddRectMarker(1, true));
    // Ticked again but without effect: with two markers the count stays at 2 and the region stays
    // off.
    form->cbPlot1RectRegion->setChecked(true);
    form->OnCBPlot1RectRegionClicked();
    EXPECT_EQ(stores.regionStates, 2);
    EXPECT_FALSE(t.ZarvoAssayEngine_GetRegionState(form->EngineHandle, region.constData()));
}

// ---- the report ---------------------------------------------------------------------------------------

namespace
{
// Read by the replaced permission function, which cannot capture the loop's variable.
bool gReviewer = false;

// The text of each page of a PDF. Without the pdftotext tool the list is empty and the caller
// leaves the text checks out.
QStringList PdfPages(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, {QStringLiteral("-raw"), path, QStringLiteral("-")});
    process.waitForFinished(30000);
    // pdftotext ends each page with a form feed, so the split leaves an extra piece after the last
    // page. This is why the caller asks for at least two pieces, not exactly two.
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
}
} // namespace

TEST_F(KelvaraSetup, AWholePlateListContinuesOnASecondPageAndTheReviewerLineNeedsItsRight)
{
    // All 96 wells measured unknowns, one group of three after another.
    auto& k = KelvaraCore();
    k.ZarvoKelvaraAssayEngine_GetKVWellInfo = [](ZarvoHandle, int well, int* type, float* mfi, float* quantity,
                                                 float* dilution, int* group, char* label, int size) {
        // Tubes are left unwritten, so they have no MFI and stay out of the list.
        if (well >= 96)
            return;
        *type = Kelvara::Unknown;
        *mfi = 100.0f + float(well);
        *quantity = 2.0f + float(well % 3);
        *dilution = 2.0f;
        *group = well / 3;
        std::snprintf(label, std::size_t(size), "sample %d", well + 1);
    };
    k.ZarvoKelvaraAssayEngine_GetAvgQtyForReplicate = [](ZarvoHandle, int) { return 3.0f; };
    k.ZarvoKelvaraAssayEngine_GetCVQtyForReplicate = [](ZarvoHandle, int) { return 33.3f; };
    auto& t = TZarvoCore::Instance().Table();
    // Grants just the one right with mask 64, and that only in the second round; every other right
    // is refused in both.
    t.GetUserAttributePermission = [](int, unsigned mask) { return mask == 64 && gReviewer; };
    form->FillWellDetails(false);
    // Each well has an MFI, so all 96 are listed, and these are too many for the report's first
    // page.
    ASSERT_EQ(form->WellRows.size(), 96u);
    QTemporaryDir dir;
    for (const bool reviewer : {false, true})
    {
        gReviewer = reviewer;
        TFormKelvaraPrint& print = *form->FormKelvaraPrint();
        print.BuildReport();
        EXPECT_EQ(print.TablePages, 2);
        ASSERT_EQ(print.Report.PageCount(), 2);
        const QString pdf = dir.path() + QStringLiteral("/report%1.pdf").arg(int(reviewer));
        ASSERT_TRUE(print.Report.PrintToPdf(pdf));
        const QStringList pages = PdfPages(pdf);
        // The page counts above hold without the tool; only the look at the text is skipped.
        if (pages.isEmpty())
            continue;
        ASSERT_GE(pages.size(), 2);
        // simplified() turns runs of blanks and line breaks into one blank, so " A01 " is found
        // however the table was laid out.
        const QString first = pages[0].simplified();
        const QString second = pages[1].simplified();
        EXPECT_TRUE(first.contains(QStringLiteral("Sample: #"))) << first.left(200).toStdString();
        EXPECT_TRUE(first.contains(QStringLiteral(" A01 "))) << first.toStdString();
        // Below the page header the continuation header comes first.
        EXPECT_TRUE(second.contains(QRegularExpression(QStringLiteral("^\\S.* Version \\S+ \\d\\d:\\d\\d:\\d\\d "
                                                                      "Sample: #0001 Filename: "))))
            << second.left(200).toStdString();
        EXPECT_TRUE(second.contains(QStringLiteral("Filename: ")));
        // The list runs on to its last well.
        EXPECT_TRUE(second.contains(QStringLiteral(" H12 "))) << second.toStdString();
        // Searched on both pages together, as it does not matter on which of them the line stands.
        EXPECT_EQ((first + second).contains(QStringLiteral("Reviewed by:")), reviewer);
    }
    // The plate map's buttons and hint are back after the picture.
    for (QWidget* w : {static_cast<QWidget*>(form->BtnHideTubes), static_cast<QWidget*>(form->BtnStdSetup),
                       static_cast<QWidget*>(form->BtnExportPlate), static_cast<QWidget*>(form->BtnImportPlate),
                       static_cast<QWidget*>(form->lbWellMapInfo)})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
}

TEST_F(KelvaraSetup, ThePreviewOffersNoPrintOfItsOwn)
{
    QStringList buttons;
    Answer([&](TDialogRunner::Request& request) {
        if (request.title.contains(QStringLiteral("Kelvara")))
            buttons = request.buttons;
        // Closes the preview without confirming it. The buttons were noted before, and the check
        // below wants exactly one.
        return 0;
    });
    form->PrintPreview = true;
    form->PrintResults();
    EXPECT_EQ(buttons, QStringList{QStringLiteral("Close")});
}

// ---- the standard-curve chart ----------------------------------------------------------------------------

namespace
{
// Standards of 5 (three equal MFIs), 10 and 20 (MFIs up to 66), one unknown; the fit -12.5 + 2.5 x.
constexpr float kChartMFI[9] = {20, 20, 20, 30, 32, 34, 60, 62, 66};
// Replaces the rows the chart reads: wells 0 to 8 are standards in groups of three, well 9 is an
// unknown and every other position is empty with an MFI and quantity of -1.
void ServeChartPositions()
{
    auto& k = KelvaraCore();
    k.ZarvoKelvaraAssayEngine_GetKVWellInfo = [](ZarvoHandle, int well, int* type, float* mfi, float* quantity,
                                                 float* dilution, int* group, char*, int) {
        if (well < 9)
        {
            *type = Kelvara::Standard;
            *mfi = kChartMFI[well];
            *quantity = well < 3 ? 5.0f : well < 6 ? 10.0f : 20.0f;
            *group = well / 3;
        }
        else if (well == 9)
        {
            *type = Kelvara::Unknown;
            *mfi = 45;
            *quantity = 23;
            *group = 0;
        }
        else
        {
            *type = Kelvara::Empty;
            *mfi = -1;
            *quantity = -1;
        }
        *dilution = 1;
    };
    k.ZarvoKelvaraAssayEngine_GetAvgMFIForReplicate = [](ZarvoHandle, int well) {
        const int first = well / 3 * 3;
        return (kChartMFI[first] + kChartMFI[first + 1] + kChartMFI[first + 2]) / 3.0f;
    };
    // The fixed line y = 2.5x - 12.5, from which the end points in the test can be worked out by
    // hand.
    k.ZarvoKelvaraAssayEngine_GetStdCurveProperties = [](ZarvoHandle, float* slope, float* intercept, float* third,
                                                         float* r2) {
        *slope = 2.5f;
        *intercept = -12.5f;
        *third = 0;
        *r2 = 0.9876f;
    };
}
} // namespace

TEST_F(KelvaraSetup, TheChartFollowsTheStandardsAndKeepsTheLineInThePositiveQuadrant)
{
    ServeChartPositions();
    TAStdCurveDlg& dialog = *form->StdCurveDlg();
    dialog.SetEngine(form->EngineHandle);
    dialog.DrawStdCurve();
    // The ranges follow the standards: 22 up to 30, 72.6 (73) up to 80; the unknown at 23 lies within.
    EXPECT_DOUBLE_EQ(double(dialog.axisX->GetMaxValue()), 30.0);
    // The largest standard plus a tenth is taken before rounding up: 20 x 1.1 = 22 and 66 x 1.1 =
    // 72.6.
    EXPECT_DOUBLE_EQ(double(dialog.axisY->GetMaxValue()), 80.0);
    EXPECT_DOUBLE_EQ(double(dialog.axisX->GetMinValue()), 0.0);
    // One mean point per group; a single point for each well whose MFI is not its group's mean: none of the
    // three equal MFIs of the 5 group, two of 30, 32, 34, three of 60, 62, 66.
    ASSERT_EQ(dialog.dataStandards->Data().Count(), 3);
    EXPECT_DOUBLE_EQ(double(dialog.dataStandards->Data().GetX(0)), 5.0);
    // The mean of the 5 group, (20 + 20 + 20) / 3.
    EXPECT_DOUBLE_EQ(double(dialog.dataStandards->Data().GetY(0)), 20.0);
    // The 10 group has the mean 32, so its well of 32 gets no point. The 20 group has 188 / 3 =
    // 62.67, which none of its wells equals. That makes 0 + 2 + 3 = 5.
    EXPECT_EQ(dialog.dataRepStandards->Data().Count(), 5);
    EXPECT_EQ(dialog.dataUnknown->Data().Count(), 1);
    // The line starts where it crosses y = 0; the top of the y axis (x = 37) lies beyond the x axis, so it
    // ends at the x axis's end.
    ASSERT_EQ(dialog.dataStdCurve->Data().Count(), 2);
    // 12.5 / 2.5 = 5 is where the line meets y = 0.
    EXPECT_DOUBLE_EQ(double(dialog.dataStdCurve->Data().GetX(0)), 5.0);
    // The line starts a hair above zero, not on it, hence the small value and the tolerance.
    EXPECT_NEAR(double(dialog.dataStdCurve->Data().GetY(0)), 0.00001, 1e-9);
    EXPECT_DOUBLE_EQ(double(dialog.dataStdCurve->Data().GetX(1)), 30.0);
    // 2.5 x 30 - 12.5 = 62.5, below the axis top of 80. Reaching 80 would take x = 92.5 / 2.5 =
    // 37.
    EXPECT_DOUBLE_EQ(double(dialog.dataStdCurve->Data().GetY(1)), 62.5);
    EXPECT_EQ(dialog.txtStdCurveEquation->text(), QStringLiteral(" y = 2.500x - 12.500 "));
    // 0.9876 rounded to three decimals.
    EXPECT_EQ(dialog.txtGoodnessOfFit->text(), QStringLiteral(" R\u00b2 = 0.988 "));
    // The legend lists the four curves; a hidden one leaves it.
    EXPECT_EQ(dialog.StdCurveLegend->EntryCount(), 4);
    dialog.cbShowRepStandards->setChecked(false);
    // Called by hand, since setChecked() does not emit clicked. The same pair of calls below puts
    // the curve back.
    dialog.cbShowRepStandardsClick();
    EXPECT_EQ(dialog.StdCurveLegend->EntryCount(), 3);
    dialog.cbShowRepStandards->setChecked(true);
    dialog.cbShowRepStandardsClick();
}

TEST_F(KelvaraSetup, ARunsDataFileThatCannotBeOpenedIsToldAndLogged)
{
    QStringList told;
    Answer([&](TDialogRunner::Request& request) {
        told << request.text;
        return 1;
    });
    form->AnalysisMode = true;
    form->SampleListBox->addItem(QStringLiteral("0001: old"));
    const QString name = QStringLiteral("/nonexistent/kelvara9.KLV.FCS");
    EXPECT_FALSE(form->OpenRunForAnalysis(name));
    // The entry added above belonged to an earlier run. It must go even though the new file fails,
    // or the list would offer samples of a file that is not open.
    EXPECT_EQ(form->SampleListBox->count(), 0);
    EXPECT_FALSE(form->AnalysisFileOpen);
    // One message, not one for each step that fails after the first.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(name)) << told[0].toStdString();
    // The whole log is searched, as other entries may come before or after this one.
    bool logged = false;
    for (const std::string& line : calls.log)
        logged = logged || QString::fromStdString(line).contains(name);
    EXPECT_TRUE(logged);
    form->AnalysisMode = false;
}

TEST_F(KelvaraWindow, TheMirrorsFollowTheFrameWhoeverChangesIt)
{
    // The worklist's end opens analysis and enables the frame's Worklist Editor; nothing asks for a mirror.
    ASSERT_NE(form->AutoLoader, nullptr);
    QPushButton* frame = form->AutoLoader->Button(ELoaderButton::Trovlane);
    // Ends on true, which the last check relies on: switching Abort off must leave the editor
    // button alone.
    for (bool enabled : {false, true, false, true})
    {
        // MirrorLoaderButtons is not called here; the change of the frame's button has to reach
        // the window by itself.
        frame->setEnabled(enabled);
        EXPECT_EQ(form->BtnShowTrovlane->isEnabled(), enabled);
        EXPECT_EQ(form->BtnKVTrovlane->isEnabled(), enabled);
    }
    form->AutoLoader->Button(ELoaderButton::Abort)->setEnabled(false);
    EXPECT_FALSE(form->BtnKVAbort->isEnabled());
    EXPECT_TRUE(form->BtnShowTrovlane->isEnabled());
}

TEST_F(KelvaraWindow, TheWindowsWorklistButtonsMirrorTheLoaderFrame)
{
    ASSERT_NE(form->AutoLoader, nullptr);
    // The frame's commands are not this test's: only that the counterpart was clicked.
    form->AutoLoader->SetClicks(nullptr);
    // A button of the window and the frame button it copies. caption tells whether it takes over
    // the text as well as the enabled state.
    struct Pair
    {
        QPushButton* window;
        ELoaderButton frame;
        bool caption;
    };
    // The editor has two mirrors in the window, so there are ten pairs for nine frame buttons.
    const Pair pairs[] = {
        {form->BtnKVTrovlane, ELoaderButton::Trovlane, false},
        {form->BtnShowTrovlane, ELoaderButton::Trovlane, false},
        {form->BtnKVStartStop, ELoaderButton::StartStop, true},
        {form->BtnKVThreshold, ELoaderButton::Threshold, false},
        {form->BtnKVPauseResume, ELoaderButton::PauseResume, true},
        {form->BtnKVNext, ELoaderButton::Next, false},
        {form->BtnKVAbort, ELoaderButton::Abort, false},
        {form->BtnKVBackflush, ELoaderButton::Backflush, false},
        {form->BtnKVQuickClean, ELoaderButton::QuickClean, false},
        {form->BtnKVLoadEject, ELoaderButton::LoadEject, true},
    };
    for (const Pair& p : pairs)
    {
        ASSERT_NE(p.window, nullptr);
        QPushButton* frame = form->AutoLoader->Button(p.frame);
        const QString name = p.window->objectName();
        // Buttons without a mirrored caption must still have this text after the frame's text
        // changes.
        const QString before = p.window->text();
        for (bool enabled : {false, true})
        {
            // Every other frame button the opposite way: a mirror taking the wrong one shows.
            for (const Pair& other : pairs)
                form->AutoLoader->Button(other.frame)->setEnabled(!enabled);
            // Has to follow the loop above, which also turned this button the opposite way.
            frame->setEnabled(enabled);
            frame->setText(QStringLiteral("Caption %1").arg(enabled));
            form->MirrorLoaderButtons();
            EXPECT_EQ(p.window->isEnabled(), enabled) << name.toStdString();
            EXPECT_EQ(p.window->text(), p.caption ? frame->text() : before) << name.toStdString();
        }
        // A click is the counterpart's click, and the mirror follows what it changed.
        int clicked = 0;
        // Acts as a command would: it changes two other frame buttons during the click, so the
        // checks see whether the mirror reflects the state after the click.
        const auto connection = QObject::connect(frame, &QPushButton::clicked, [&] {
            ++clicked;
            form->AutoLoader->Button(ELoaderButton::Abort)->setEnabled(false);
            form->AutoLoader->Button(ELoaderButton::StartStop)->setText(QStringLiteral("Stop Worklist"));
        });
        // The last round left this pair enabled; click() does nothing on a disabled button.
        p.window->click();
        // The lambda refers to clicked, which ends with this round, and the editor's frame button
        // comes up in two rounds. Left connected, it would write to a variable that is gone.
        QObject::disconnect(connection);
        EXPECT_EQ(clicked, 1) << name.toStdString();
        EXPECT_FALSE(form->BtnKVAbort->isEnabled()) << name.toStdString();
        EXPECT_EQ(form->BtnKVStartStop->text(), QStringLiteral("Stop Worklist")) << name.toStdString();
    }
    // The framework's tray-state change: the load button's caption and every enabled state follow.
    form->InstrumentAvailable = true;
    form->WorklistProtocol = 0;
    // State 1 offers "Load Tray" and state 0 "Eject Tray".
    form->TrayStateChanged(1);
    EXPECT_EQ(form->BtnKVLoadEject->text(), QStringLiteral("Load Tray"));
    form->TrayStateChanged(0);
    EXPECT_EQ(form->BtnKVLoadEject->text(), QStringLiteral("Eject Tray"));
    for (const Pair& p : pairs)
        EXPECT_EQ(p.window->isEnabled(), form->AutoLoader->Button(p.frame)->isEnabled())
            << p.window->objectName().toStdString();
}

TEST_F(KelvaraWindow, OnlyPlotsOneAndTwoChangeTheirKind)
{
    struct Case
    {
        int plot;
        bool histogram;
        bool changes;
    };
    const Case cases[] = {{1, true, true}, {1, false, true}, {2, true, true},  {2, false, true},
                          {3, true, false}, {3, false, false}, {8, true, false}, {0, true, false}};
    for (const Case& c : cases)
    {
        // Plot 0 does not exist, so that case watches plot 1, which must stay unchanged.
        const int plot = std::clamp(c.plot, 1, 8);
        // Each plot starts as the other kind; the engine holds the kind.
        uint16_t mask = 0;
        TZarvoCore::Instance().Table().ZarvoAssayEngine_SetPlotType(form->EngineHandle, plot - 1,
                                                                     c.histogram ? 1 : 2, &mask);
        // The window's copy is set along with the engine's, so both start as the other kind and a
        // change to just one of them would be noticed.
        form->Plots[plot].IsHistogram = !c.histogram;
        if (c.histogram)
            form->ShowAsHistogram(c.plot, false);
        else
            form->ShowAsDotPlot(c.plot, false);
        const int kind = TZarvoCore::Instance().Table().ZarvoAssayEngine_GetPlotType(form->EngineHandle, plot - 1);
        // Kind 2 is a histogram and 1 a dot plot. For plot 3 asked to be a histogram the engine
        // starts at 1 and must still say 1, so the comparison expects false.
        EXPECT_EQ(kind == 2, c.changes ? c.histogram : !c.histogram) << c.plot << " " << c.histogram;
        EXPECT_EQ(form->Plots[plot].IsHistogram, c.changes ? c.histogram : !c.histogram) << c.plot;
    }
}

TEST_F(KelvaraWindow, TheLeftPanelSlidesTo188EitherWay)
{
    // An empty pause between the steps, so the slide runs through without waiting.
    form->SlidePause = [](int) {};
    form->PApplications->resize(1016, 600);
    // One start wider than 188 and one narrower, so that the panel has to shrink and to grow.
    for (int widthBefore : {200, 150})
    {
        form->PAppLeftPanel->resize(widthBefore, form->PAppLeftPanel->height());
        form->OnShowLeftPanelClicked();
        EXPECT_EQ(form->PAppLeftPanel->width(), 188) << widthBefore;
        EXPECT_EQ(form->SAAppClient->x(), 188) << widthBefore;
        // The client takes what the panel leaves, less one pixel: 1016 - 189 = 827.
        EXPECT_EQ(form->SAAppClient->width(), 1016 - 189) << widthBefore;
    }
}

TEST_F(KelvaraWindow, ApplyingToFewerThanTwoSamplesRecomputesNoMFI)
{
    // A copy of the whole table, since this fixture's TearDown does not put the Kelvara functions
    // back.
    const auto saved = KelvaraCore();
    // Static, so that the replaced function can count without a capture. It keeps its value when
    // the test is repeated in one process, hence the reset on the next line.
    static int updates = 0;
    updates = 0;
    KelvaraCore().ZarvoKelvaraAssayEngine_UpdateMFI = [](ZarvoHandle) {
        ++updates;
        return 0;
    };
    for (int i = 0; i < 3; ++i)
        form->SampleListBox->addItem(QStringLiteral("Sample %1").arg(i));
    struct Case
    {
        bool fileOpen;
        int selected;
    };
    // Two samples without an open file, then an open file with one sample and with none: in each
    // case a condition for recomputing is missing.
    for (const Case c : {Case{false, 2}, Case{true, 1}, Case{true, 0}})
    {
        form->AnalysisFileOpen = c.fileOpen;
        // Without this the two samples selected in the first round would still count in the later
        // ones.
        form->SampleListBox->clearSelection();
        for (int i = 0; i < c.selected; ++i)
            form->SampleListBox->item(i)->setSelected(true);
        form->BtnApplyChangesClick();
        EXPECT_EQ(updates, 0) << c.fileOpen << " " << c.selected;
    }
    form->AnalysisFileOpen = false;
    KelvaraCore() = saved;
}
