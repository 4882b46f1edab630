// The plate adjust-settings base's tray sub-machine against a loader that records its commands and whose
// busy bits the test sets, on the manual clock: the host's choice, washing, mixing and its log lines, the
// tray move, the waits, and the ways the sub-machine ends early.
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "RecordingPlateDrivers.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/protocols/CZarvoAdjustSettingsProtocolTivan96.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZarvoLegacy;
using ZarvoLegacyTest::CRecordingLoader;

namespace
{
class CLogEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    int GetName(std::string& name) const override
    {
        name = "Adjust";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "ADJ";
        return 0;
    }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    int AddLogEntry(int type, const std::string& text) override
    {
        log.push_back((type == 8 ? "ERROR " : type == 2 ? "STATUS " : "OTHER ") + text);
        return 0;
    }
    std::vector<std::string> log;
};

// The smallest subclass: its step 0 is the sub-machine.
class CTestAdjust : public CZarvoAdjustSettingsProtocolTivan96
{
public:
    CZarvoLoadDriver* loader = nullptr;
    int GetProtocolName(std::string& name) const override
    {
        name = "Test Adjust";
        return 0;
    }
    int GetProtocolVersion(std::string& version) const override
    {
        version = "1.0";
        return 0;
    }
    int Create(ZarvoLegacy::CZarvoAssayEngine* engine) override
    {
        m_pAssayEngine = engine;
        m_pLoadDriver = loader;
        return 0;
    }
    int OnService() override
    {
        if (m_nStepIndex == 0)
            ServiceAdjustSteps();
        return 0;
    }
    int StepIndex() const { return m_nStepIndex; }
    // No steps of its own: the test stops at the end of the sub-machine.
    void BuildTable(std::vector<ZarvoStepRow>&) override {}
    // Runs the sub-machine again without a new start (which would forget the last mixing).
    void Again() { m_nStepIndex = 0; }
    void StartSubMachine()
    {
        m_adjustStepBusy = false;
        m_adjustSubStep = 1;
    }
    // The mix check on a position the host chose, as sub-step 5 runs it: the wait flag cleared, the worklist
    // the sub-step would have looked up.
    int MixAt(ZarvoLegacy::CZarvoWorklist* worklist, short row, short column)
    {
        m_trayMoveStarted = false;
        m_pWorklist = worklist;
        m_adjustRow = row;
        m_adjustCol = column;
        m_adjustWellIndex = int16_t((row - 1) * 12 + (column - 1));
        const int result = CheckMixTime();
        m_pWorklist = nullptr;
        return result;
    }
};

struct Selection
{
    bool answer = true;
    short row = 0;
    short column = 0;
    int shown = 0;
    short shownRow = -1;
    short shownColumn = -1;
    int aborted = 0;
    int started = 0;
};
Selection g_selection;

bool SelectTray(intptr_t, short* row, short* column)
{
    *row = g_selection.row;
    *column = g_selection.column;
    return g_selection.answer;
}
void ShowWell(intptr_t, int row, int column)
{
    ++g_selection.shown;
    g_selection.shownRow = short(row);
    g_selection.shownColumn = short(column);
}
void AdjustAborted(intptr_t)
{
    ++g_selection.aborted;
}
void StartAdjust(intptr_t, ZarvoLegacy::CZarvoProtocol*)
{
    ++g_selection.started;
}

class LegacyAdjustSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
        g_selection = Selection{};
        m_engine.RegisterTraySelection(reinterpret_cast<ZarvoEngineCallback>(&SelectTray));
        m_engine.RegisterShowSlectedWellCallback(reinterpret_cast<ZarvoEngineCallback>(&ShowWell));
        m_engine.RegisterAdjustSettingsAbortedCallback(reinterpret_cast<ZarvoEngineCallback>(&AdjustAborted));
        m_engine.RegisterStartAdjustSettingsCallback(reinterpret_cast<ZarvoEngineCallback>(&StartAdjust));
        m_worklist.Create(CZarvoTray::ZarvoPlate96, 10);
        m_worklist.SetMixerState(true);
        m_engine.SetWorklist(&m_worklist);
        m_protocol.loader = &m_loader;
        m_protocol.Create(&m_engine);
        m_protocol.OnStart();
    }
    void TearDown() override
    {
        CZarvoLibraryContext::Instance().Reset();
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    // Ticks until the protocol's own step 1 or its end (at most limit ticks).
    int Run(int limit = 40)
    {
        int ticks = 0;
        for (; ticks < limit && m_protocol.StepIndex() == 0 && m_protocol.GetStatus() == CZarvoProtocol::kRunning;
             ++ticks)
        {
            m_clock.Advance(100);
            m_protocol.OnService();
        }
        return ticks;
    }

    CZarvoManualClock m_clock;
    CRecordingLoader m_loader;
    CLogEngine m_engine;
    CZarvoWorklist m_worklist;
    CTestAdjust m_protocol;
};
} // namespace

struct MoveCase
{
    const char* name;
    short row;
    short column;
    bool mixerOn;
    bool mixerWash;
    bool capillaryWash;
    int speed;
    int mixTime;
    int plateFormat;
    std::vector<std::string> trace;
    std::vector<std::string> log;
};

class LegacyAdjustSettingsMoves : public LegacyAdjustSettingsTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(LegacyAdjustSettingsMoves, WashesMixesAndLoadsTheChosenPosition)
{
    const MoveCase& c = GetParam();
    g_selection.row = c.row;
    g_selection.column = c.column;
    if (c.plateFormat == 1)
    {
        m_worklist.Create(CZarvoTray::ZarvoPlate384, 10);
        m_loader.columns = 24;
    }
    m_worklist.SetMixerState(c.mixerOn);
    m_worklist.SetMixerWashState(c.mixerWash);
    m_worklist.SetCapillaryWashState(c.capillaryWash);
    m_worklist.SetCapillaryWashTime(2);
    m_worklist.SetMixSpeed(c.speed);
    m_worklist.SetMixTime(c.mixTime);
    // Sub-steps 1 to 8, one a tick, then the end of the sub-machine.
    EXPECT_EQ(Run(), 9);
    EXPECT_EQ(m_protocol.StepIndex(), 1);
    EXPECT_EQ(m_protocol.GetAdjustSubStep(), 0);
    EXPECT_EQ(g_selection.started, 1);
    EXPECT_EQ(m_loader.trace, c.trace);
    EXPECT_EQ(m_engine.log, c.log);
    EXPECT_EQ(g_selection.shown, 1);
    EXPECT_EQ(g_selection.shownRow, c.row);
    EXPECT_EQ(g_selection.shownColumn, c.column);
    int16_t row = 0;
    int16_t column = 0;
    m_protocol.GetCurrentRowCol(row, column);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, LegacyAdjustSettingsMoves,
    ::testing::Values(
        MoveCase{"WellB03",
                 2,
                 3,
                 true,
                 false,
                 true,
                 1,
                 10,
                 0,
                 {"wash capillary 2", "select mix well 0 14", "mix well 0 14 1 10", "select load well 0 14",
                  "load well 0 14"},
                 {"STATUS Washing capillary.", "STATUS Mixing Well B03, for 11 sec, Speed: medium rpm"}},
        MoveCase{"WashTube12",
                 0,
                 12,
                 true,
                 true,
                 true,
                 2,
                 3,
                 0,
                 {"wash both 2 2 3", "select mix tube 12", "mix tube 12 2 3", "select load tube 12", "load tube 12"},
                 {"STATUS Washing capillary and mixer.", "STATUS Mixing Tube w2, Time: 4 , Speed: high"}},
        MoveCase{"Tube4",
                 0,
                 4,
                 true,
                 false,
                 false,
                 0,
                 0,
                 0,
                 {"select mix tube 4", "mix tube 4 0 0", "select load tube 4", "load tube 4"},
                 {"STATUS Mixing Tube T04, Time: 1 , Speed: low"}},
        MoveCase{"MixerOff", 8, 12, false, false, false, 0, 0, 0, {"select load well 0 95", "load well 0 95"}, {}},
        MoveCase{"WellC05",
                 3,
                 5,
                 true,
                 false,
                 false,
                 0,
                 2,
                 0,
                 {"select mix well 0 28", "mix well 0 28 0 2", "select load well 0 28", "load well 0 28"},
                 {"STATUS Mixing Well C05, for 3 sec, Speed: low rpm"}},
        MoveCase{"WellH12",
                 8,
                 12,
                 true,
                 false,
                 false,
                 2,
                 9,
                 0,
                 {"select mix well 0 95", "mix well 0 95 2 9", "select load well 0 95", "load well 0 95"},
                 {"STATUS Mixing Well H12, for 10 sec, Speed: high rpm"}},
        MoveCase{"Tube10",
                 0,
                 10,
                 true,
                 false,
                 false,
                 1,
                 1,
                 0,
                 {"select mix tube 10", "mix tube 10 1 1", "select load tube 10", "load tube 10"},
                 {"STATUS Mixing Tube T10, Time: 2 , Speed: medium"}},
        // A 384-well tray counts 24 columns to a row.
        MoveCase{"Plate384",
                 2,
                 3,
                 true,
                 false,
                 false,
                 1,
                 5,
                 1,
                 {"select mix well 0 26", "mix well 0 26 1 5", "select load well 0 26", "load well 0 26"},
                 {"STATUS Mixing Well B03, for 6 sec, Speed: medium rpm"}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// Each busy bit holds its waiting sub-step until it clears; calls in between change nothing.
TEST_F(LegacyAdjustSettingsTest, WaitsForWashMixAndLoad)
{
    g_selection.row = 1;
    g_selection.column = 1;
    m_worklist.SetCapillaryWashState(true);
    struct
    {
        int subStep;
        int bit;
    } waits[] = {{4, 0x40}, {6, 0x04}, {8, 0x02}};
    for (const auto& w : waits)
    {
        while (m_protocol.GetAdjustSubStep() < w.subStep)
        {
            m_clock.Advance(100);
            m_protocol.OnService();
        }
        m_loader.word = w.bit;
        const std::vector<std::string> before = m_loader.trace;
        for (int i = 0; i < 5; ++i)
        {
            m_clock.Advance(100);
            m_protocol.OnService();
        }
        EXPECT_EQ(m_protocol.GetAdjustSubStep(), w.subStep);
        EXPECT_EQ(m_loader.trace, before);
        m_loader.word = 0;
    }
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_protocol.StepIndex(), 1);
}

// A position mixed within the worklist's interval is not mixed again; once it is older, it is.
TEST_F(LegacyAdjustSettingsTest, MixesOnlyWhenTheLastMixIsTooOld)
{
    g_selection.row = 1;
    g_selection.column = 5;
    m_worklist.SetMaxAllowedTimeAfterMix(10);
    Run();
    const auto mixes = [this]()
    {
        int n = 0;
        for (const std::string& command : m_loader.trace)
            n += command.rfind("mix well", 0) == 0 ? 1 : 0;
        return n;
    };
    ASSERT_EQ(mixes(), 1);
    struct
    {
        int waitMs;
        int mixes;
    } runs[] = {{5000, 1}, {10000, 2}, {100, 2}};
    for (const auto& r : runs)
    {
        m_clock.Advance(r.waitMs);
        m_protocol.Again();
        Run();
        EXPECT_EQ(mixes(), r.mixes) << r.waitMs;
    }
}

struct EndCase
{
    const char* name;
    bool noSelection;
    int statusFailsAt; // sub-step whose status query fails, 0 for none
    int loaderColumns;
    const char* failing;
    int result; // what DoAdjustSteps reported at the end
    const char* error;
};

class LegacyAdjustSettingsEnds : public LegacyAdjustSettingsTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(LegacyAdjustSettingsEnds, EndsTheProtocolInsteadOfLoadingNothing)
{
    const EndCase& c = GetParam();
    if (c.noSelection)
        m_engine.RegisterTraySelection(nullptr);
    if (c.loaderColumns == 12 && c.statusFailsAt == 0 && !c.noSelection && !*c.failing)
        m_worklist.Create(CZarvoTray::ZarvoPlate384, 10);
    m_loader.failing = c.failing;
    m_worklist.SetCapillaryWashState(true);
    g_selection.row = 2;
    g_selection.column = 2;
    int last = 0;
    m_protocol.StartSubMachine();
    for (int i = 0; i < 20 && m_protocol.GetStatus() == CZarvoProtocol::kRunning && m_protocol.GetAdjustSubStep() > 0;
         ++i)
    {
        m_loader.statusResult = m_protocol.GetAdjustSubStep() == c.statusFailsAt ? 4 : 0;
        last = m_protocol.DoAdjustSteps();
    }
    EXPECT_NE(m_protocol.GetStatus(), CZarvoProtocol::kRunning);
    EXPECT_EQ(m_protocol.GetAdjustSubStep(), 0);
    EXPECT_EQ(last, c.result);
    EXPECT_EQ(g_selection.shown, 0);
    if (*c.error)
    {
        ASSERT_FALSE(m_engine.log.empty());
        EXPECT_EQ(m_engine.log.back(), std::string("ERROR ") + c.error);
    }
    // Nothing is loaded but what the loader refused.
    for (const std::string& command : m_loader.trace)
    {
        if (command.rfind("load ", 0) == 0)
        {
            EXPECT_EQ(command.rfind(c.failing, 0), 0u) << command;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LegacyAdjustSettingsEnds,
    ::testing::Values(
        EndCase{"NoSelection", true, 0, 12, "", 1, "No tray selection is available, aborting adjust settings."},
        EndCase{"WashStatusFails", false, 4, 12, "", 4, "The tray loader does not answer, aborting adjust settings."},
        EndCase{"MixStatusFails", false, 6, 12, "", 4, "The tray loader does not answer, aborting adjust settings."},
        EndCase{"PlateDoesNotFit", false, 0, 12, "", 1,
                "The worklist's plate does not fit the tray loader, aborting adjust settings."},
        EndCase{"LoadRefused", false, 0, 12, "load well", 5, ""}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// A failing status query while the tray moves to the position ends the protocol too.
TEST_F(LegacyAdjustSettingsTest, LoadStatusFailureEndsTheProtocol)
{
    g_selection.row = 1;
    g_selection.column = 2;
    while (m_protocol.GetAdjustSubStep() < 8)
    {
        m_clock.Advance(100);
        m_protocol.OnService();
    }
    m_loader.statusResult = 9;
    EXPECT_EQ(m_protocol.DoAdjustSteps(), 9);
    EXPECT_NE(m_protocol.GetStatus(), CZarvoProtocol::kRunning);
    EXPECT_EQ(m_engine.log.back(), "ERROR The tray loader does not answer, aborting adjust settings.");
}

// The operator choosing nothing aborts the protocol and tells the host once.
TEST_F(LegacyAdjustSettingsTest, DeclinedChoiceAbortsAndTellsTheHost)
{
    g_selection.answer = false;
    Run();
    EXPECT_NE(m_protocol.GetStatus(), CZarvoProtocol::kRunning);
    EXPECT_EQ(g_selection.aborted, 1);
    EXPECT_TRUE(m_loader.trace.empty());
    EXPECT_EQ(m_protocol.DoAdjustSteps(), 1);
}

TEST_F(LegacyAdjustSettingsTest, NextStepClearsTheCapillaryFlagAndKeepsTheBuffer)
{
    EXPECT_EQ(m_protocol.NextStep(), 0);
    EXPECT_FALSE(m_protocol.IsCapillaryRunEnded());
    EXPECT_EQ(m_protocol.DoAdjustSteps(), 1); // not started
}

// The position is mixed again only when the worklist's interval is below the whole seconds since its last mix.
TEST_F(LegacyAdjustSettingsTest, MixesOnlyWhenTheIntervalIsBelowTheElapsedSeconds)
{
    struct
    {
        int interval;
        int afterMs;
        bool mixes;
    } cases[] = {{10, 10000, false}, {9, 10000, true}, {10, 10999, false}, {10, 11000, true}};
    for (const auto& c : cases)
    {
        m_clock.Advance(1000000);
        m_worklist.SetMaxAllowedTimeAfterMix(c.interval);
        m_protocol.MixAt(&m_worklist, 3, 5);
        m_loader.trace.clear();
        m_engine.log.clear();
        m_clock.Advance(c.afterMs);
        m_protocol.MixAt(&m_worklist, 3, 5);
        EXPECT_EQ(!m_loader.trace.empty(), c.mixes) << c.interval << " after " << c.afterMs;
        EXPECT_EQ(m_protocol.IsTrayMoveStarted(), c.mixes);
        EXPECT_EQ(m_engine.log.size(), c.mixes ? 1u : 0u);
    }
}

// A sub-step that gave up with its busy flag set (the refused load) blocks nothing after an abort or a forced
// step.
TEST_F(LegacyAdjustSettingsTest, AbortAndNextStepClearTheBusyFlagOfAnUnfinishedSubStep)
{
    for (const bool abort : {true, false})
    {
        m_loader.failing = "load well";
        g_selection.row = 1;
        g_selection.column = 1;
        m_protocol.StartSubMachine();
        int result = 0;
        for (int i = 0; i < 20 && m_protocol.GetAdjustSubStep() > 0; ++i)
            result = m_protocol.DoAdjustSteps();
        ASSERT_EQ(result, 5);
        ASSERT_TRUE(m_protocol.IsAdjustStepBusy());
        if (abort)
            m_protocol.OnAbort();
        else
            m_protocol.NextStep();
        EXPECT_FALSE(m_protocol.IsAdjustStepBusy()) << (abort ? "OnAbort" : "NextStep");
    }
}
