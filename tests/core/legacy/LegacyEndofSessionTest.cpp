// The end-of-session cleaning walk on stand-in drivers and the manual clock: the whole walk's tray and
// fluidics commands as the procedure describes them, the waits, the prompts, the stop and every failure.
#include "RecordingPlateDrivers.h"

#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engines/cleaning/CZarvoEndofSessionAssayEngine.h"
#include "legacy/engines/cleaning/CZarvoEndofSessionCleaningProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ZarvoLegacy;
using namespace ZarvoLegacyTest;

namespace
{
using P = CZarvoEndofSessionCleaningProtocol;

// A tray whose commands finish at once unless the test holds its status word.
class CStandInTray : public CRecordingLoader
{
public:
    int positionResult = 0;
    int row = 0, column = 0;
    // Set: the status word the test chose, whatever the commands did.
    bool hold = false;
    int held = 0;
    std::map<std::string, int> failures; // command word -> result
    int ejected = 0;

    int GetStatus(int& w) override
    {
        if (int r = Fail("status"))
            return r;
        w = hold ? held : (0x01 | ejected);
        return 0;
    }
    int GetTrayPosition(int& r, int& c, char& height) override
    {
        trace.push_back("position");
        r = row;
        c = column;
        height = 'X';
        return positionResult;
    }
    int EjectTray() override
    {
        trace.push_back("eject");
        ejected = 0x08;
        return Fail("eject");
    }
    int HomeTray() override
    {
        trace.push_back("home");
        ejected = 0;
        return Fail("home");
    }
    int UnloadTray() override
    {
        trace.push_back("unload");
        return Fail("unload");
    }
    int SelectLoadTube(int tube) override
    {
        trace.push_back("select load " + std::to_string(tube));
        return Fail("select load");
    }
    int LoadTube(int tube) override
    {
        trace.push_back("load " + std::to_string(tube));
        return Fail("load");
    }
    int SelectMixTube(int tube) override
    {
        trace.push_back("select mix " + std::to_string(tube));
        return Fail("select mix");
    }
    int MixTube(int tube, int speed, int time) override
    {
        trace.push_back("mix " + std::to_string(tube) + " " + std::to_string(speed) + " " + std::to_string(time));
        return Fail("mix");
    }

private:
    int Fail(const std::string& word)
    {
        auto it = failures.find(word);
        return it == failures.end() ? 0 : it->second;
    }
};

// Moves finish at once (the idle word) unless the test sets the word; each call recorded with its argument.
class CStandInFluidics : public CRecordingRun
{
public:
    int statusResult = 0;
    std::map<std::string, int> failures;
    std::vector<std::string> calls;

    int GetStatus(int& w) override
    {
        w = word;
        return statusResult;
    }
    int SetFlowRate(int rate) override { return Note("rate " + std::to_string(rate), "rate"); }
    int SetValveStatus(bool open) override { return Note(open ? "valve open" : "valve closed", "valve"); }
    int PrepareForWaste() override { return Note("prepare waste", "prepare waste"); }
    int PrepareForReset() override { return Note("prepare reset", "prepare reset"); }
    int PrepareForBackFlush() override { return Note("prepare backflush", "prepare backflush"); }
    int PrepareForCapillaryRun() override { return Note("prepare capillary", "prepare capillary"); }
    int StartWaste() override { return Note("waste", "waste"); }
    int StartReset() override { return Note("reset", "reset"); }
    int StartBackFlush() override { return Note("backflush", "backflush"); }
    int StartCapillaryRun() override { return Note("capillary", "capillary"); }
    int Abort() override { return Note("abort", "abort"); }

private:
    int Note(const std::string& call, const std::string& word)
    {
        calls.push_back(call);
        auto it = failures.find(word);
        return it == failures.end() ? 0 : it->second;
    }
};

class CStandInInstrument : public CZarvoInstrumentDriverDetached
{
public:
    CStandInFluidics run;
    CStandInTray tray;
    bool hasRun = true;
    CZarvoRunDriver* GetRunDriver() override { return hasRun ? &run : nullptr; }
    CZarvoLoadDriver* GetLoadDriver() override { return &tray; }
};

struct Host
{
    std::vector<int> answers; // the dialog's answers, call by call (then 1)
    std::vector<std::string> prompts;
    int aborts = 0;
    int completions = 0;
    std::vector<int> wells;
    std::vector<int> buttons;
    std::function<void()> insideDialog;
};
Host g_host;

int Dialog(intptr_t, const char* text)
{
    g_host.prompts.emplace_back(text);
    if (g_host.insideDialog)
        g_host.insideDialog();
    const size_t n = g_host.prompts.size() - 1;
    return n < g_host.answers.size() ? g_host.answers[n] : 1;
}
void Aborted(intptr_t)
{
    ++g_host.aborts;
}
void Completed(intptr_t)
{
    ++g_host.completions;
}
void Well(intptr_t, int zero, int position)
{
    EXPECT_EQ(zero, 0);
    g_host.wells.push_back(position);
}
void Button(intptr_t, int text)
{
    g_host.buttons.push_back(text);
}

class CTestEngine : public CZarvoEndofSessionAssayEngine
{
public:
    int AddLogEntry(int type, const std::string& text) override
    {
        log.push_back(std::to_string(type) + " " + text);
        return 0;
    }
    std::vector<std::string> log;
};

class LegacyEndofSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
        g_host = Host{};
        ASSERT_EQ(m_engine.Initialize(&m_instrument), 0);
        CZarvoProtocol* found = nullptr;
        m_engine.FindProtocol("Zarvo Sequencer", found);
        m_walk = dynamic_cast<P*>(found);
        ASSERT_NE(m_walk, nullptr);
        Register(true);
    }
    void TearDown() override
    {
        m_engine.Shutdown();
        CZarvoLibraryContext::Instance().Reset();
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    void Register(bool on)
    {
        const auto cb = [on](auto* f) { return on ? reinterpret_cast<ZarvoEngineCallback>(f) : nullptr; };
        m_engine.RegisterEoSCleaningDlgCallback(cb(&Dialog));
        m_engine.RegisterAbortProtocolCallback(cb(&Aborted));
        m_engine.RegisterCheckSequencerProtocolCompleteCallback(cb(&Completed));
        m_engine.RegisterShowSlectedWellCallback(cb(&Well));
        m_engine.RegisterSetPauseResumeBtnTextCallback(cb(&Button));
    }
    void Start() { ASSERT_EQ(m_walk->OnStart(), 0); }
    // One 100 ms tick; its result.
    int Tick()
    {
        m_clock.Advance(100);
        ++m_ticks;
        return m_last = m_walk->OnService();
    }
    // Ticks until the walk stands at state (or ends); false when it never got there.
    bool RunTo(int state, int limit = 100000)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (m_walk->GetServiceState() == state)
                return true;
            if (m_walk->GetStatus() != CZarvoProtocol::kRunning)
                return false;
            Tick();
        }
        return false;
    }
    // Ticks while the walk runs; the ticks each state acted on, by state.
    std::map<int, int> RunToEnd(int limit = 100000)
    {
        std::map<int, int> entered;
        for (int i = 0; i < limit && m_walk->GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            const int before = m_walk->GetServiceState();
            Tick();
            if (m_walk->GetServiceState() != before)
                ++entered[before];
        }
        return entered;
    }
    int Count(const std::vector<std::string>& calls, const std::string& call) const
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    CZarvoManualClock m_clock;
    CStandInInstrument m_instrument;
    CTestEngine m_engine;
    P* m_walk = nullptr;
    int m_ticks = 0;
    int m_last = 0;
};
} // namespace

TEST_F(LegacyEndofSessionTest, TheEngineOffersOneWalkNamedAsTheSequencer)
{
    std::string text;
    m_engine.GetName(text);
    EXPECT_EQ(text, "End of Session Cleaning");
    m_engine.GetExtName(text);
    EXPECT_EQ(text, "");
    m_walk->GetProtocolVersion(text);
    EXPECT_EQ(text, "2.5");
    EXPECT_EQ(m_walk->GetStepCount(), 78);
    // No session opens a log for this engine: it keeps its own, so that its entries reach the host.
    EXPECT_FALSE(m_engine.GetLogFileName().empty());
    // Fresh: step 1 is shown before the start.
    EXPECT_EQ(m_walk->GetStepNumber(), 1);
    m_walk->GetStepDescription(text);
    EXPECT_EQ(text, "Ready to Start End of Session Cleaning");
}

TEST_F(LegacyEndofSessionTest, TheStepTableKeepsItsOddTextsAndTimes)
{
    struct Row
    {
        int step;
        const char* text;
        int ms;
    };
    // The irregular rows: two blanks in three backflushes, a lower-case mixer, the 0/1000 of 49 and 50.
    const Row rows[] = {{8, "Drying mixer", 15000},      {9, "Drying mixer", 15000},
                        {25, "1st Backflush", 5000},     {29, "2nd  Backflush", 5000},
                        {33, "3rd  Backflush", 5000},    {55, "1st  Backflush", 5000},
                        {59, "2nd  Backflush", 5000},    {63, "3rd  Backflush", 5000},
                        {37, "Cleaning Capillary", 120000}, {49, "End of Waste", 0},
                        {50, "End of Waste", 1000},      {20, "End of Waste", 0},
                        {69, "Rinsing Capillary", 120000}, {77, "End of Session Completed", 0}};
    // Read through the step queries while the walk shows each step in turn; every step may be forced.
    std::map<int, std::pair<std::string, int>> seen;
    Start();
    m_instrument.run.word = CZarvoRunDriver::kIdle;
    for (int i = 0; i < 100000 && m_walk->GetStatus() == CZarvoProtocol::kRunning; ++i)
    {
        Tick();
        const int shown = m_walk->GetStepNumber();
        std::string text;
        m_walk->GetStepDescription(text);
        EXPECT_TRUE(shown == 0 || m_walk->AllowForcedNextStep()) << shown;
        if (shown > 0)
            seen[shown] = {text, m_walk->GetStepTimeAllocated()};
    }
    for (const Row& r : rows)
    {
        ASSERT_TRUE(seen.count(r.step)) << r.step;
        EXPECT_EQ(seen[r.step].first, r.text) << r.step;
        EXPECT_EQ(seen[r.step].second, r.ms) << r.step;
    }
}

TEST_F(LegacyEndofSessionTest, AWholeWalkMakesTheCommandsOfTheProcedure)
{
    Start();
    const std::map<int, int> entered = RunToEnd();
    EXPECT_EQ(m_last, 0);
    EXPECT_EQ(m_walk->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(m_walk->GetStepNumber(), 0);
    EXPECT_EQ(g_host.completions, 1);
    EXPECT_EQ(g_host.aborts, 0);
    // Written from the procedure: rack set-up, mixer in w1-w3 from w4-w6, the pump from w4, flushes from w6,
    // slow cleaning from w4, the water from w5, rinses from w3, w5 and T10, home and unload.
    std::vector<std::string> tray{"position", "eject", "home"};
    for (int load : {14, 15, 16})
    {
        tray.push_back("select load " + std::to_string(load));
        tray.push_back("load " + std::to_string(load));
        tray.push_back("select mix " + std::to_string(load - 3));
        tray.push_back("mix " + std::to_string(load - 3) + " 5 9");
    }
    for (int load : {14, 16, 14, 15, 13, 15, 10})
    {
        tray.push_back("select load " + std::to_string(load));
        tray.push_back("load " + std::to_string(load));
    }
    tray.push_back("home");
    tray.push_back("unload");
    EXPECT_EQ(m_instrument.tray.trace, tray);
    EXPECT_EQ(g_host.wells, (std::vector<int>{14, 15, 16, 14, 16, 14, 15, 13, 15, 10}));
    const std::vector<std::string>& calls = m_instrument.run.calls;
    EXPECT_EQ(Count(calls, "reset"), 1);
    EXPECT_EQ(Count(calls, "capillary"), 35);
    EXPECT_EQ(Count(calls, "backflush"), 7);
    EXPECT_EQ(Count(calls, "waste"), 30);
    // Each move with its rate and valve: capillary runs at 500 open, three slow ones, the last two closed.
    std::vector<std::string> runs, backflushes, wastes;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        if (calls[i] == "capillary")
            runs.push_back(calls[i - 3] + " " + calls[i - 2]);
        if (calls[i] == "backflush")
            backflushes.push_back(calls[i - 2]);
        if (calls[i] == "waste")
            wastes.push_back(calls[i - 2]);
    }
    // 13 pump passes and 3 flushes; the slow cleaning; 13 pump rinses and 3 rinses; the two slow rinses.
    std::vector<std::string> expectedRuns(16, "rate 500 valve open");
    expectedRuns.push_back("rate 25 valve open");
    expectedRuns.insert(expectedRuns.end(), 16, "rate 500 valve open");
    expectedRuns.insert(expectedRuns.end(), 2, "rate 25 valve closed");
    EXPECT_EQ(runs, expectedRuns);
    EXPECT_EQ(backflushes, std::vector<std::string>(7, "rate 200"));
    EXPECT_EQ(wastes, std::vector<std::string>(30, "rate 500"));
    // Only the pump reset's end and the first waste write to the log.
    EXPECT_EQ(m_engine.log, (std::vector<std::string>{"2 Pump Reset", "2 Waste Cycle"}));
    // Thirteen passes of each cycle, and the counter back at 0 after each.
    EXPECT_EQ(entered.at(16), 13);
    EXPECT_EQ(entered.at(20), 13);
    EXPECT_EQ(entered.at(46), 13);
    EXPECT_EQ(entered.at(50), 13);
    EXPECT_EQ(m_walk->GetCycleCounter(), 0);
    ASSERT_EQ(g_host.prompts.size(), 2u);
    EXPECT_EQ(g_host.prompts[0], P::kPrompt1);
    EXPECT_EQ(g_host.prompts[1].substr(0, 36), " Remove the vial of cleaning solutio");
    EXPECT_NE(g_host.prompts[1].find("Fill the vial with dH20 and"), std::string::npos);
}

TEST_F(LegacyEndofSessionTest, AfterCompletionOrAbortStepZeroAndARestartBeginsAtStateOne)
{
    Start();
    RunToEnd();
    EXPECT_EQ(m_walk->GetStepNumber(), 0);
    Start();
    ASSERT_TRUE(RunTo(5));
    m_instrument.run.calls.clear();
    EXPECT_EQ(m_walk->OnAbort(), 0);
    EXPECT_EQ(m_walk->GetStepNumber(), 0);
    EXPECT_EQ(m_walk->GetStatus(), CZarvoProtocol::kIdle);
    // The protocol engine's abort stops the fluidics; the host learns it from its own call.
    EXPECT_EQ(m_instrument.run.calls, std::vector<std::string>{"abort"});
    EXPECT_EQ(g_host.aborts, 0);
    m_instrument.tray.trace.clear();
    Start();
    Tick();
    EXPECT_EQ(m_walk->GetServiceState(), 2);
    EXPECT_EQ(m_instrument.tray.trace, (std::vector<std::string>{"position", "eject"}));
}

TEST_F(LegacyEndofSessionTest, APendingPositionReportRepeatsStateOne)
{
    m_instrument.tray.positionResult = 5;
    Start();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(m_walk->GetServiceState(), 1);
    EXPECT_EQ(m_walk->GetStatus(), CZarvoProtocol::kRunning);
    EXPECT_EQ(Count(m_instrument.tray.trace, "position"), 3);
    EXPECT_EQ(Count(m_instrument.tray.trace, "eject"), 0);
    m_instrument.tray.positionResult = 0;
    Tick();
    EXPECT_EQ(m_walk->GetServiceState(), 2);
}

TEST_F(LegacyEndofSessionTest, ATrayAlreadyOutIsNotEjectedAndThePromptComesAtOnce)
{
    m_instrument.tray.row = -1;
    m_instrument.tray.column = -1;
    Start();
    Tick();
    Tick();
    EXPECT_EQ(Count(m_instrument.tray.trace, "eject"), 0);
    // The loader never reports an eject it did not make: the position said the tray is out.
    EXPECT_EQ(g_host.prompts.size(), 1u);
    EXPECT_EQ(m_walk->GetServiceState(), 3);
}

TEST_F(LegacyEndofSessionTest, TheShownStepStaysInTheQuietStatesAndMovesInTheShowingOnes)
{
    Start();
    std::map<int, std::pair<int, int>> acted; // state -> shown before and after the tick it acted on
    for (int i = 0; i < 100000 && m_walk->GetStatus() == CZarvoProtocol::kRunning; ++i)
    {
        const int state = m_walk->GetServiceState();
        const int before = m_walk->GetStepNumber();
        Tick();
        if (m_walk->GetServiceState() != state && !acted.count(state))
            acted[state] = {before, m_walk->GetStepNumber()};
    }
    for (int quiet : {2, 3, 15, 22, 36, 44})
    {
        SCOPED_TRACE(quiet);
        EXPECT_EQ(acted.at(quiet).second, acted.at(quiet).first);
        EXPECT_NE(acted.at(quiet).second, quiet);
    }
    for (int showing : {52, 66, 68, 4, 17, 45})
        EXPECT_EQ(acted.at(showing).second, showing) << showing;
}

struct WaitCase
{
    const char* name;
    int state;          // where the walk waits
    int bit;            // the run driver's flag held set (0: none)
    int trayWord;       // the loader's word held (-1: not held)
    bool forcingEnds;   // NextStep ends the wait on the next tick
    int actsAfterMs;    // without forcing, the wait ends after this long (-1: never)
};

class LegacyEndofSessionWaits : public LegacyEndofSessionTest, public ::testing::WithParamInterface<WaitCase>
{
};

// Timed waits end at the previous step's time or on a forced step; tray waits only on the tray.
TEST_P(LegacyEndofSessionWaits, EndsAsItsKindSays)
{
    const WaitCase& c = GetParam();
    const auto arrive = [&]
    {
        Start();
        ASSERT_TRUE(RunTo(c.state));
        m_instrument.run.word = c.bit ? c.bit : CZarvoRunDriver::kIdle;
        if (c.trayWord >= 0)
        {
            m_instrument.tray.hold = true;
            m_instrument.tray.held = c.trayWord;
        }
    };
    arrive();
    // Left alone: the previous step's time ends a timed wait; a tray wait goes on.
    int waited = 0;
    while (m_walk->GetServiceState() == c.state && waited < 300000)
    {
        Tick();
        waited += 100;
    }
    if (c.actsAfterMs < 0)
        EXPECT_EQ(m_walk->GetServiceState(), c.state);
    else
        EXPECT_EQ(waited, c.actsAfterMs);
    m_walk->OnAbort();
    m_instrument.tray.hold = false;
    arrive();
    Tick();
    ASSERT_EQ(m_walk->GetServiceState(), c.state);
    m_walk->NextStep();
    Tick();
    EXPECT_EQ(m_walk->GetServiceState() != c.state, c.forcingEnds);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LegacyEndofSessionWaits,
    ::testing::Values(WaitCase{"RunEnd", 17, CZarvoRunDriver::kCapillaryRun, -1, true, 10000},
                      WaitCase{"SlowRunEnd", 38, CZarvoRunDriver::kCapillaryRun, -1, true, 120000},
                      WaitCase{"FlushEnd", 26, CZarvoRunDriver::kBackFlush, -1, true, 5000},
                      WaitCase{"WasteEnd", 19, CZarvoRunDriver::kWaste, -1, true, 10000},
                      WaitCase{"ResetEnd", 11, CZarvoRunDriver::kReset, -1, true, 10000},
                      WaitCase{"LoadDone", 15, 0, 0x02, false, -1},
                      WaitCase{"LoadNotReady", 21, 0, 0x00, false, -1},
                      WaitCase{"MixNotReady", 5, 0, 0x00, false, -1},
                      WaitCase{"EjectAwaited", 2, 0, 0x01, false, -1},
                      WaitCase{"HomeNotReady", 78, 0, 0x00, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegacyEndofSessionTest, PauseBeforeLoadRestartsOnEveryNotReadyTickOnlyAtState51)
{
    struct Case
    {
        int state;
        bool restarts;
    };
    for (const Case& c : {Case{43, false}, Case{51, true}})
    {
        SCOPED_TRACE(c.state);
        Start();
        ASSERT_TRUE(RunTo(c.state));
        m_instrument.tray.hold = true;
        m_instrument.tray.held = 0;
        for (int i = 0; i < 30; ++i)
            Tick();
        m_instrument.tray.hold = false;
        const size_t loads = m_instrument.tray.trace.size();
        Tick();
        // A pause that started again on the last not-ready tick still has most of its 1000 ms to go.
        EXPECT_EQ(m_instrument.tray.trace.size() == loads, c.restarts);
        for (int i = 0; i < 10; ++i)
            Tick();
        EXPECT_GT(m_instrument.tray.trace.size(), loads);
        m_walk->OnAbort();
    }
}

TEST_F(LegacyEndofSessionTest, AStopEndsThePumpingAtOnceThenHomesUnloadsAndCompletes)
{
    Start();
    ASSERT_TRUE(RunTo(17));
    // The capillary run is under way and would go on for its ten seconds.
    m_instrument.run.word = CZarvoRunDriver::kCapillaryRun;
    Tick();
    m_instrument.run.calls.clear();
    m_instrument.tray.trace.clear();
    m_walk->StopWorklist();
    EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(m_instrument.run.calls, (std::vector<std::string>{"abort", "valve closed"}));
    EXPECT_EQ(m_engine.log.back(), std::string("2 ") + P::kStoppedText);
    EXPECT_EQ(m_walk->GetServiceState(), 77);
    RunToEnd();
    EXPECT_EQ(m_instrument.run.calls, (std::vector<std::string>{"abort", "valve closed"}));
    EXPECT_EQ(m_instrument.tray.trace, (std::vector<std::string>{"home", "unload"}));
    EXPECT_EQ(g_host.completions, 1);
    EXPECT_EQ(g_host.aborts, 0);
    EXPECT_EQ(m_walk->GetStatus(), CZarvoProtocol::kIdle);
}

TEST_F(LegacyEndofSessionTest, AStopAtTheClosingStatesChangesNothing)
{
    Start();
    ASSERT_TRUE(RunTo(78));
    m_instrument.run.calls.clear();
    m_walk->StopWorklist();
    RunToEnd();
    EXPECT_TRUE(m_instrument.run.calls.empty());
    EXPECT_EQ(g_host.completions, 1);
}

TEST_F(LegacyEndofSessionTest, WithoutAnyCallbackTheWalkCancelsAtThePromptSafely)
{
    Register(false);
    Start();
    EXPECT_EQ(Tick(), 0);
    EXPECT_EQ(Tick(), 0);
    // Nobody can confirm: cancelled, the fluidics stopped, nothing homed.
    EXPECT_EQ(m_walk->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(Count(m_instrument.tray.trace, "home"), 0);
    EXPECT_EQ(m_instrument.run.calls, std::vector<std::string>{"abort"});
    // Only the dialog registered: a whole walk without the other call-backs.
    m_engine.RegisterEoSCleaningDlgCallback(reinterpret_cast<ZarvoEngineCallback>(&Dialog));
    Start();
    RunToEnd();
    EXPECT_EQ(m_last, 0);
    EXPECT_EQ(Count(m_instrument.tray.trace, "unload"), 1);
    EXPECT_EQ(g_host.prompts.size(), 2u);
}

TEST_F(LegacyEndofSessionTest, CancellingAPromptTellsTheHostOnceAndLeavesNothingRunning)
{
    struct Case
    {
        std::vector<int> answers;
        int homes; // the tray stays out after a first-prompt cancel
        size_t prompts;
    };
    for (const Case& c : {Case{{0}, 0, 1}, Case{{1, 0}, 1, 2}})
    {
        g_host = Host{};
        g_host.answers = c.answers;
        m_instrument.tray.trace.clear();
        Start();
        RunToEnd();
        EXPECT_EQ(m_last, 0);
        EXPECT_EQ(g_host.aborts, 1);
        EXPECT_EQ(g_host.completions, 0);
        EXPECT_EQ(g_host.prompts.size(), c.prompts);
        EXPECT_EQ(Count(m_instrument.tray.trace, "home"), c.homes);
        EXPECT_EQ(m_instrument.run.calls.back(), "abort");
        EXPECT_EQ(m_walk->GetStatus(), CZarvoProtocol::kIdle);
    }
}

TEST_F(LegacyEndofSessionTest, ATickInsideTheDialogChangesNothing)
{
    int nested = -1;
    size_t trayBefore = 0;
    g_host.insideDialog = [&]
    {
        trayBefore = m_instrument.tray.trace.size();
        m_clock.Advance(100);
        nested = m_walk->OnService();
        EXPECT_EQ(m_walk->GetServiceState(), 2);
        EXPECT_EQ(m_instrument.tray.trace.size(), trayBefore);
    };
    Start();
    Tick();
    Tick();
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(g_host.prompts.size(), 1u);
    EXPECT_EQ(m_walk->GetServiceState(), 3);
    EXPECT_FALSE(m_walk->IsBusy());
}

TEST_F(LegacyEndofSessionTest, SuspendIsRefusedAndTheWalkGoesOnResumeTellsTheHost)
{
    Start();
    ASSERT_TRUE(RunTo(10));
    EXPECT_EQ(m_walk->OnSuspend(), 1);
    EXPECT_EQ(m_walk->GetStatus(), CZarvoProtocol::kRunning);
    Tick();
    EXPECT_GT(m_walk->GetServiceState(), 10);
    EXPECT_EQ(m_walk->OnResume(), 0);
    EXPECT_EQ(g_host.buttons, std::vector<int>{1});
}

TEST_F(LegacyEndofSessionTest, WithoutFluidicsCreateRefusesAndEveryTickAnswersOne)
{
    CStandInInstrument bare;
    bare.hasRun = false;
    CTestEngine engine;
    ASSERT_EQ(engine.Initialize(&bare), 0);
    CZarvoProtocol* found = nullptr;
    engine.FindProtocol("Zarvo Sequencer", found);
    auto* walk = dynamic_cast<P*>(found);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->Create(&engine), 1);
    walk->OnStart();
    EXPECT_EQ(walk->OnService(), 1);
    EXPECT_EQ(walk->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_TRUE(bare.tray.trace.empty());
    engine.Shutdown();
}

struct FailureCase
{
    const char* name;
    int state;            // reached before the failure is armed (0: before the first tick)
    bool tray;            // the loader's command, else the run driver's
    const char* command;  // the stand-in's failing word
    int code;             // what it answers
    int result;           // what the tick answers
    const char* call;     // as the ERROR entry names it
    int failingState;
};

class LegacyEndofSessionFailures : public LegacyEndofSessionTest, public ::testing::WithParamInterface<FailureCase>
{
};

// Every failure: the fluidics stopped, the host told once, an ERROR with state and code, the walk idle.
TEST_P(LegacyEndofSessionFailures, StopsTheFluidicsTellsTheHostAndLogs)
{
    const FailureCase& c = GetParam();
    Start();
    ASSERT_TRUE(RunTo(c.state));
    if (c.tray && std::string(c.command) == "position")
        m_instrument.tray.positionResult = c.code;
    else if (c.tray)
        m_instrument.tray.failures[c.command] = c.code;
    else
        m_instrument.run.failures[c.command] = c.code;
    // The moves of the wait run on: only a failure ends it early.
    m_instrument.run.word = CZarvoRunDriver::kIdle;
    int result = 0;
    for (int i = 0; i < 100000 && m_walk->GetStatus() == CZarvoProtocol::kRunning; ++i)
        result = Tick();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(m_walk->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(g_host.aborts, 1);
    EXPECT_EQ(g_host.completions, 0);
    ASSERT_FALSE(m_instrument.run.calls.empty());
    EXPECT_EQ(m_instrument.run.calls.back(), "abort");
    EXPECT_EQ(m_engine.log.back(), "8 End of Session Cleaning: state " + std::to_string(c.failingState) + ": " +
                                       c.call + " returned " + std::to_string(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LegacyEndofSessionFailures,
    ::testing::Values(FailureCase{"Position", 0, true, "position", 3, 3, "GetTrayPosition", 1},
                      FailureCase{"Eject", 0, true, "eject", 7, 7, "EjectTray", 1},
                      FailureCase{"Home", 2, true, "home", 7, 7, "HomeTray", 2},
                      FailureCase{"TrayStatus", 3, true, "status", 9, 9, "GetStatus", 3},
                      FailureCase{"SelectLoad", 4, true, "select load", 5, 1, "SelectLoadTube", 4},
                      FailureCase{"Load", 14, true, "load", 6, 1, "LoadTube", 14},
                      FailureCase{"SelectMix", 5, true, "select mix", 5, 5, "SelectMixTube", 5},
                      FailureCase{"Mix", 9, true, "mix", 6, 6, "MixTube", 9},
                      FailureCase{"Unload", 77, true, "unload", 2, 2, "UnloadTray", 77},
                      FailureCase{"Rate", 16, false, "rate", 4, 4, "SetFlowRate", 16},
                      FailureCase{"Valve", 10, false, "valve", 4, 4, "SetIntakeValveStatus", 10},
                      FailureCase{"PrepareReset", 10, false, "prepare reset", 3, 3, "PrepareForReset", 10},
                      FailureCase{"Capillary", 23, false, "capillary", 3, 3, "StartCapillaryRun", 23},
                      FailureCase{"Backflush", 29, false, "backflush", 3, 3, "StartBackFlush", 29},
                      FailureCase{"Waste", 12, false, "waste", 3, 3, "StartWaste", 12},
                      FailureCase{"Abort", 24, false, "abort", 2, 2, "Abort", 24}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegacyEndofSessionTest, AnUnreadableRunDriverIsStillRunningUntilItsTimeThenAFailure)
{
    struct Case
    {
        int state;
        int failsAfterMs; // 0: at once
    };
    for (const Case& c : {Case{17, 10000}, Case{26, 5000}, Case{13, 10000}, Case{11, 0}})
    {
        SCOPED_TRACE(c.state);
        g_host = Host{};
        m_instrument.run.statusResult = 0;
        Start();
        ASSERT_TRUE(RunTo(c.state));
        m_instrument.run.statusResult = 1;
        m_instrument.run.calls.clear();
        int waited = 0, result = 0;
        while (m_walk->GetStatus() == CZarvoProtocol::kRunning && waited < 300000)
        {
            result = Tick();
            waited += 100;
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(waited, c.failsAfterMs ? c.failsAfterMs : 100);
        // Nothing after the wait's own end: no abort of the move, no next move, only the failure's stop.
        EXPECT_EQ(m_instrument.run.calls, std::vector<std::string>{"abort"});
        EXPECT_EQ(g_host.aborts, 1);
    }
}

// The factory hands the engine out bound to the driver behind the handle (none here), the dialog registered
// through its export is the one the walk calls, and a stop reaches the walk by the sequencer's name.
TEST_F(LegacyEndofSessionTest, TheExportsMakeTheEngineRegisterItsDialogAndStopItsWalk)
{
    const ZarvoHandle handle = CreateZarvoEndofSessionCleaningAssayEngine(0);
    ASSERT_NE(handle, 0);
    ZarvoAssayEngine_RegisterEoSCleaningDlgCallback(handle, reinterpret_cast<ZarvoLegacyEngineCallback>(&Dialog));
    ZarvoLegacy::CZarvoAssayEngine* engine = ZarvoLegacy::FindEngine(handle);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->CallEoSCleaningDlg(), reinterpret_cast<ZarvoEngineCallback>(&Dialog));
    ZarvoHandle protocol = 0;
    ASSERT_EQ(ZarvoAssayEngine_FindProtocol(handle, "Zarvo Sequencer", &protocol), 0);
    CZarvoProtocol* found = nullptr;
    engine->FindProtocol("Zarvo Sequencer", found);
    auto* walk = dynamic_cast<P*>(found);
    ASSERT_NE(walk, nullptr);
    ZarvoAssayEngine_StopSequencerProtocol(handle);
    EXPECT_TRUE(walk->IsStopRequested());
    // Without an instrument the walk refuses its ticks.
    walk->OnStart();
    EXPECT_EQ(walk->OnService(), 1);
    ZarvoAssayEngine_StopSequencerProtocol(handle + 977);
    ShutdownZarvoAssayEngine(handle);
    // A driver handle that names no driver makes no engine.
    EXPECT_EQ(CreateZarvoEndofSessionCleaningAssayEngine(handle + 977), 0);
}
