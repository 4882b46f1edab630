// The legacy worklist sequencer on the manual clock, through the protocol engine's timers: the run of a
// worklist against a loader that records its commands (tray out and in, mixing, forward mixing, loading,
// replicates, the quick clean, unloading), its mixing and washing rules and texts, pause, stop and abort,
// and the ways a run ends early.
#include "SequencerRunKit.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"
#include "protocols/ZarvoWorklistLog.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ZarvoLegacy;
using ZarvoLegacyTest::CRecordingPlateInstrument;

namespace
{
// SetUp puts this value in the loader's word so that runs may move the tray at once. With the word
// at 0 the automation run issues no command at all.
constexpr int kReady = 0x01;

// The tray loader whose restarts are recorded, with a wash that can find no tube.
class CTrayLoader : public ZarvoLegacyTest::CTrayLoader
{
public:
    int washResult = 0;
    int Initialize() override
    {
        trace.push_back("initialize");
        return 0;
    }
    // The command is recorded before the result is returned, so a wash the loader refuses still
    // shows in the trace. The washing cases with result 7 rely on that.
    int WashCapillary(int tube) override
    {
        trace.push_back("wash capillary " + std::to_string(tube));
        return washResult;
    }
};

using CInstrument = ZarvoLegacyTest::CTrayInstrument<CTrayLoader>;

// A child that ends after a few ticks and notes which container the sequencer was running.
class CStubProtocol : public ZarvoLegacyTest::CStubChild
{
public:
    // The name is the key under which FindProtocol hands the child to the sequencer, so it must
    // match the sequencer's wording to the letter. The sequencer pointer is borrowed and has to
    // outlive the child.
    CStubProtocol(std::string n, CZarvoSequencerProtocol* s) : CStubChild(std::move(n)), sequencer(s) {}
    CZarvoSequencerProtocol* sequencer;
    std::vector<std::string> ran;
    // Reads the sample ID at the moment the child starts, so the list shows the order of the runs
    // and a replicate appears again: a well with two replicates gives A02 twice. With no running
    // container the entry is "-". The base's OnStart must still run, as it starts the child's own
    // countdown.
    int OnStart() override
    {
        std::string id = "-";
        if (CZarvoSampleContainer* container = sequencer->GetRunningContainer())
            container->GetSampleID(id);
        ran.push_back(id);
        return CStubChild::OnStart();
    }
};

// The sequencer given a container beyond the worklist's sample tubes, as a form may run one.
class CDirectSequencer : public CZarvoSequencerProtocol
{
public:
    // Appends straight to the run list, past ConstructRunList and the acquisition marks, so an
    // unmarked tube can be run. The container stays the tray's, and the tray must not be created
    // anew while the run uses it.
    void Give(CZarvoSampleContainer* container) { m_runList.push_back(container); }
};

// Global because the callback is a plain function that is passed no context. The test that uses it
// clears it before registering and takes the callback out again afterwards.
std::vector<std::string> g_worklistLog;
void LogWorklist(int, const char* text)
{
    g_worklistLog.push_back(text);
}

// An assay engine reduced to what the sequencer asks of it: a real protocol engine, a list of
// findable protocols and a log kept as text. The instrument and the protocol engine can be
// withheld to provoke the refusals of Create.
class CSequencerEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    std::string name = "Test";
    ZarvoLegacy::CZarvoProtocolEngine protocols;
    ZarvoLegacy::CZarvoInstrumentDriver* instrument = nullptr;
    bool withProtocolEngine = true;
    std::vector<ZarvoLegacy::CZarvoProtocol*> list;
    std::vector<std::string> log;

    int GetName(std::string& out) const override
    {
        out = name;
        return 0;
    }
    int GetExtName(std::string& out) const override
    {
        out = "TST";
        return 0;
    }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    ZarvoLegacy::CZarvoInstrumentDriver* GetInstrumentDriver() const override { return instrument; }
    // The const signature has to hand out a changeable engine that is held by value, hence the
    // cast. With the flag off it answers null, which makes the sequencer's Create return 1.
    ZarvoLegacy::CZarvoProtocolEngine* GetProtocolEngine() const override
    {
        return withProtocolEngine ? const_cast<ZarvoLegacy::CZarvoProtocolEngine*>(&protocols) : nullptr;
    }
    // Answers 0 even when nothing matches, so the caller has to look at the pointer, which is
    // cleared first. The loop does not stop at a match: of two protocols with the same name the
    // later one in the list wins.
    int FindProtocol(const std::string& wanted, ZarvoLegacy::CZarvoProtocol*& protocol) const override
    {
        protocol = nullptr;
        for (ZarvoLegacy::CZarvoProtocol* p : list)
        {
            std::string n;
            p->GetProtocolName(n);
            if (n == wanted)
                protocol = p;
        }
        return 0;
    }
    // Turns the entry type into a prefix, 8 into "ERROR " and 2 into "STATUS ", so that a test
    // checks type and text with one comparison.
    int AddLogEntry(int type, const std::string& text) override
    {
        log.push_back((type == 8 ? "ERROR " : type == 2 ? "STATUS " : "OTHER ") + text);
        return 0;
    }
    // Compares whole lines, so leading line feeds and trailing blanks count: "STATUS Loading Tube
    // T02 " ends in a blank and would not be found without it.
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

struct Host
{
    bool loadAnswer = true;
    int aborted = 0;
    int completed = 0;
    std::vector<std::string> samples;
};
// The callbacks below ignore their context argument and write here instead. SetUp replaces the
// whole object, so no count or answer carries over from one test to the next.
Host g_host;

bool LoadSample(intptr_t)
{
    return g_host.loadAnswer;
}
void AbortProtocol(intptr_t)
{
    ++g_host.aborted;
}
void Completed(intptr_t, bool)
{
    ++g_host.completed;
}
void SampleInfo(intptr_t, int number, const char* id, int, bool, float, float)
{
    g_host.samples.push_back(std::to_string(number) + " " + id);
}

class LegacySequencerTest : public ::testing::Test
{
protected:
    // The manual clock is put in place before the timer service is touched and before any protocol
    // is bound, so that all times in a test come from it. The instrument and the list must be set
    // before Create, which refuses an engine without a driver.
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
        // A mix start time of 0 means never mixed in the mixing cases. The clock must therefore
        // stand further from zero than the longest mixedAgo of 11 s, or now - mixedAgo could come
        // out as 0 or negative.
        m_clock.Advance(1000000); // a clock well past its start
        g_host = Host{};
        m_loader.word = kReady;
        m_engine.instrument = &m_instrument;
        // The adjustment protocol is left out on purpose of the default list: with it present, a
        // run outside automation suspends before the first sample. The two tests about it add
        // their own.
        m_engine.list = {&m_sequencer, &m_sampling, &m_quickClean};
        // The callbacks all pass through one function pointer type, so the compiler does not check
        // their signatures. Each function above must keep the parameters and the return type with
        // which the engine calls it.
        m_engine.RegisterLoadSampleMsgCallback(reinterpret_cast<ZarvoEngineCallback>(&LoadSample));
        m_engine.RegisterAbortProtocolCallback(reinterpret_cast<ZarvoEngineCallback>(&AbortProtocol));
        m_engine.RegisterSequencerProtocolCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&Completed));
        m_engine.RegisterSetSampleInfoCallback(reinterpret_cast<ZarvoEngineCallback>(&SampleInfo));
        m_worklist.Create(CZarvoTray::ZarvoPlate96, 10);
        m_worklist.SetMixerState(true);
        m_worklist.SetMixSpeed(2);
        // The loader is given this figure as it stands, while the log names one second more: 4
        // here is "mix tube 2 2 4" in the trace and "Time: 5" in the text.
        m_worklist.SetMixTime(4);
        // The engine works on this very worklist, not on a copy: tests go on marking wells and
        // changing settings after this call and the run follows them.
        m_engine.SetWorklist(&m_worklist);
        ASSERT_EQ(m_sequencer.Create(&m_engine), 0);
    }
    // The clock is a member of the fixture and is destroyed with it, so the global source must be
    // cleared here or later time readings would go through a dangling pointer.
    void TearDown() override
    {
        CZarvoLibraryContext::Instance().Reset();
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    // Row and column count from 1, whereas the loader's commands carry one index from 0 along the
    // rows: Mark(2, 3) is B03 and appears as 1 * 12 + 2 = 14. A failed ASSERT leaves this helper
    // but not the calling test.
    void Mark(int row, int column, int replicates = 1)
    {
        CZarvoTray* tray = nullptr;
        m_worklist.GetTray(tray);
        CZarvoWell* well = nullptr;
        ASSERT_EQ(tray->GetWell(row, column, well), 0);
        well->SetAcquisitionState(true);
        well->SetNumReplicates(replicates);
    }
    void MarkTube(int number)
    {
        CZarvoTray* tray = nullptr;
        m_worklist.GetTray(tray);
        CZarvoTube* tube = nullptr;
        ASSERT_EQ(tray->GetTube(number, tube), 0);
        tube->SetAcquisitionState(true);
    }
    // Ticks the timers until the sequencer is no longer serviced (at most limit ticks); the ticks taken.
    int Run(int limit = 2000)
    {
        int ticks = 0;
        // Reaching the limit is no failure here: a run that hangs ends the loop quietly, and the
        // expectations after the call have to expose it.
        for (; ticks < limit && m_engine.protocols.IsServiced(&m_sequencer); ++ticks)
        {
            // The manual clock moves only when told, so it is advanced before the timers are
            // serviced; otherwise no timer would come due.
            m_clock.Advance(100);
            CZarvoTimerService::ForThisThread().Service();
        }
        return ticks;
    }
    // Ticks until the sequencer reaches state (at most limit ticks).
    void RunTo(int state, int limit = 500)
    {
        // The state is looked at between ticks, so a state entered and left within one tick is
        // missed and the limit runs out. If the sequencer already stands in the state, no time
        // passes.
        for (int ticks = 0; ticks < limit && m_sequencer.GetState() != state; ++ticks)
        {
            m_clock.Advance(100);
            CZarvoTimerService::ForThisThread().Service();
        }
        ASSERT_EQ(m_sequencer.GetState(), state);
    }
    const std::vector<std::string>& Trace() const { return m_instrument.trayLoader.trace; }

    CZarvoManualClock m_clock;
    CInstrument m_instrument;
    // A shorthand for the instrument's own loader, bound when the fixture is built. It must be
    // declared after m_instrument, just as the two stub protocols follow the sequencer whose
    // address they take.
    CTrayLoader& m_loader = m_instrument.trayLoader;
    CSequencerEngine m_engine;
    CZarvoWorklist m_worklist;
    CDirectSequencer m_sequencer;
    CStubProtocol m_sampling{"Sampling Protocol", &m_sequencer};
    CStubProtocol m_quickClean{"Quick Clean Protocol", &m_sequencer};
};
} // namespace

TEST_F(LegacySequencerTest, RunsTubesThenWellsWithMixingForwardMixAndReplicates)
{
    MarkTube(2);
    Mark(1, 1);
    Mark(1, 2, 2);
    Mark(1, 3);
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    Run();

    // Written from the state table: tray out and in for the samples, the loader started afresh, then per
    // container its mix when due, its load and, for a first replicate of a well, the forward mix two
    // columns on (A03 while A01 runs; its own turn finds it freshly mixed); the quick clean; unloading.
    const std::vector<std::string> expected = {
        "eject", "home", "initialize",
        "select mix tube 2", "mix tube 2 2 4", "select load tube 2", "load tube 2",
        "select mix well 0 0", "mix well 0 0 2 4", "select load well 0 0", "load well 0 0",
        "select mix well 0 2", "mix well 0 2 2 4",
        "select mix well 0 1", "mix well 0 1 2 4", "select load well 0 1", "load well 0 1",
        "select load well 0 1", "load well 0 1",
        "select load well 0 2", "load well 0 2",
        "unload"};
    // A02 is mixed at its own turn because the forward mix of A01 jumps over it to A03. Its second
    // replicate is loaded again without a mix, and A02 itself mixes nothing ahead since A04 is not
    // marked.
    EXPECT_EQ(Trace(), expected);
    EXPECT_EQ(m_sampling.ran, (std::vector<std::string>{"T02", "A01", "A02", "A02", "A03"}));
    // The replicate suffix appears for A02 with its two replicates, while the containers with a
    // single one keep the bare ID.
    EXPECT_EQ(g_host.samples,
              (std::vector<std::string>{"1 T02", "1 A01", "1 A02-Rep 001", "1 A02-Rep 002", "1 A03"}));
    EXPECT_EQ(m_quickClean.ran.size(), 1u);
    // The tube text and the well text are worded differently: the blank before the comma and the
    // closing "rpm" belong to the well's line.
    EXPECT_TRUE(m_engine.Logged("STATUS Mixing Tube T02, Time: 5, Speed: high"));
    EXPECT_TRUE(m_engine.Logged("STATUS Mixing Well A01 ,for 5 sec, Speed: high rpm"));
    EXPECT_TRUE(m_engine.Logged("STATUS Mixing Well A03 ,for 5 sec, Speed: high rpm"));
    EXPECT_TRUE(m_engine.Logged("STATUS Loading Tube T02 "));
    EXPECT_TRUE(m_engine.Logged("STATUS Loading Well A02"));
    EXPECT_EQ(g_host.completed, 1);
    EXPECT_EQ(g_host.aborted, 0);
    EXPECT_EQ(m_sequencer.GetStatus(), ZarvoLegacy::CZarvoProtocol::kIdle);
    EXPECT_EQ(m_sequencer.GetCurrentIndex(), -1);
    EXPECT_EQ(m_sequencer.GetRunningContainer(), nullptr);
}

// The wells are marked out of order, so the result comes from the run list and not from the
// marking. By row the order would be A01, A02, B01; by column B01 precedes A02, and the tube comes
// before both. The list built by hand for the size check does not make the run longer: four
// containers, four samples.
TEST_F(LegacySequencerTest, ColumnOrderRunsDownEachColumn)
{
    m_worklist.SetAcquisitionOrder(CZarvoWorklist::ZarvoByColumn);
    m_worklist.SetMixerState(false);
    Mark(1, 2);
    Mark(2, 1);
    Mark(1, 1);
    MarkTube(5);
    m_sequencer.ConstructRunList();
    ASSERT_EQ(m_sequencer.GetRunListSize(), 4);
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    Run();
    EXPECT_EQ(m_sampling.ran, (std::vector<std::string>{"T05", "A01", "B01", "A02"}));
}

// One container with its mix history and the outcome expected. The engine name matters because it
// changes both the wording and the rule for when a mix is due.
struct MixCase
{
    const char* engine;
    int format;
    int row;
    int column; // a tube when row is 0
    int mixedAgo; // s; -1: never mixed
    int interval;
    bool mixes;
    const char* line;
    const char* command;
};

class LegacySequencerMixing : public LegacySequencerTest, public ::testing::WithParamInterface<MixCase>
{
};

TEST_P(LegacySequencerMixing, MixesWhenDueAndLogsThePosition)
{
    const MixCase& c = GetParam();
    m_engine.name = c.engine;
    // SetUp bound the sequencer while the engine was still called "Test"; it is bound again so
    // that the case's name is in place at Create.
    ASSERT_EQ(m_sequencer.Create(&m_engine), 0);
    m_worklist.Create(c.format, 16); // wash tubes too
    m_worklist.SetMixSpeed(1);
    m_worklist.SetMixTime(10);
    m_worklist.SetMaxAllowedTimeAfterMix(c.interval);
    // The loader's width must agree with the plate, as the well index is built from it: P24 is 15
    // * 24 + 23 = 383.
    m_loader.columns = c.format == CZarvoTray::ZarvoPlate384 ? 24 : 12;
    CZarvoTray* tray = nullptr;
    m_worklist.GetTray(tray);
    CZarvoSampleContainer* container = nullptr;
    if (c.row > 0)
    {
        CZarvoWell* well = nullptr;
        tray->GetWell(c.row, c.column, well);
        container = well;
    }
    else
    {
        CZarvoTube* tube = nullptr;
        tray->GetTube(c.column, tube);
        container = tube;
    }
    ASSERT_NE(container, nullptr);
    // Taken in whole seconds from the clock the sequencer reads, which stands still until the
    // check, so the age is exact. With an interval of 10, an age of 10 is not yet due and an age
    // of 11 is.
    const int now = static_cast<int>(ZarvoLegacy::CZarvoProtocol::TickCount() / 1000);
    container->SetMixStartTime(c.mixedAgo < 0 ? 0 : now - c.mixedAgo);
    EXPECT_EQ(m_sequencer.CheckMixTime(container), c.mixes);
    EXPECT_EQ(m_sequencer.IsTrayMoveStarted(), c.mixes);
    if (c.mixes)
    {
        ASSERT_EQ(m_engine.log.size(), 1u);
        EXPECT_EQ(m_engine.log[0], std::string("STATUS ") + c.line);
        ASSERT_FALSE(Trace().empty());
        // The last entry is compared because the mix command follows a select command for the same
        // position.
        EXPECT_EQ(Trace().back(), c.command);
    }
    else
    {
        EXPECT_TRUE(m_engine.log.empty());
        EXPECT_TRUE(Trace().empty());
    }
}

// The blanks around the commas are part of the expectation: "Test" writes "B02 ,for" and "Time:
// 11, Speed", "Check" writes "B02, for" and "Time: 11 , Speed". "Check" also mixes a well mixed 5
// s ago although the interval is 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegacySequencerMixing,
    ::testing::Values(
        // Index 13 is the second row's second well.
        MixCase{"Test", 0, 2, 2, -1, 120, true, "Mixing Well B02 ,for 11 sec, Speed: medium rpm", "mix well 0 13 1 10"},
        MixCase{"Check", 0, 2, 2, -1, 120, true, "Mixing Well B02, for 11 sec, Speed: medium rpm", "mix well 0 13 1 10"},
        MixCase{"Test", 0, 1, 1, 5, 10, false, "", ""},
        MixCase{"Check", 0, 1, 1, 5, 10, true, "Mixing Well A01, for 11 sec, Speed: medium rpm", "mix well 0 0 1 10"},
        MixCase{"Test", 0, 1, 1, 11, 10, true, "Mixing Well A01 ,for 11 sec, Speed: medium rpm", "mix well 0 0 1 10"},
        MixCase{"Test", 0, 1, 1, 10, 10, false, "", ""},
        MixCase{"Test", 0, 0, 12, -1, 120, true, "Mixing Tube w2, Time: 11, Speed: medium", "mix tube 12 1 10"},
        MixCase{"Check", 0, 0, 12, -1, 120, true, "Mixing Tube w2, Time: 11 , Speed: medium", "mix tube 12 1 10"},
        MixCase{"Test", 0, 0, 4, -1, 120, true, "Mixing Tube T04, Time: 11, Speed: medium", "mix tube 4 1 10"},
        // A 16 x 24 plate counts 24 wells a row.
        MixCase{"Test", 1, 2, 3, -1, 120, true, "Mixing Well B03 ,for 11 sec, Speed: medium rpm", "mix well 0 26 1 10"},
        MixCase{"Test", 1, 16, 24, -1, 120, true, "Mixing Well P24 ,for 11 sec, Speed: medium rpm", "mix well 0 383 1 10"}));

// The forward mix looks two columns ahead in the same row. From A11 that would be column 13, so
// nothing is sent even though A12 is marked. From B01 it is B03, and the mark of B03 decides,
// since B01 itself carries none.
TEST_F(LegacySequencerTest, ForwardMixSkipsTheLastColumnsAndUnmarkedWells)
{
    Mark(1, 11);
    Mark(1, 12);
    Mark(2, 3);
    CZarvoTray* tray = nullptr;
    m_worklist.GetTray(tray);
    CZarvoWell* a11 = nullptr;
    CZarvoWell* b01 = nullptr;
    tray->GetWell(1, 11, a11);
    tray->GetWell(2, 1, b01);
    EXPECT_FALSE(m_sequencer.DoForwardMix(a11)); // no thirteenth column
    EXPECT_TRUE(Trace().empty());
    EXPECT_TRUE(m_sequencer.DoForwardMix(b01));
    EXPECT_EQ(Trace(), (std::vector<std::string>{"select mix well 0 14", "mix well 0 14 2 4"}));
    EXPECT_EQ(m_engine.log, (std::vector<std::string>{"STATUS Mixing Well B03 ,for 5 sec, Speed: high rpm"}));
    CZarvoWell* b03 = nullptr;
    tray->GetWell(2, 3, b03);
    // The start time is noted on the well that was mixed ahead, not on the one passed in. That is
    // what lets its own turn skip the mix.
    EXPECT_EQ(b03->GetMixStartTime(), static_cast<int>(ZarvoLegacy::CZarvoProtocol::TickCount() / 1000));
}

// loaderResult is what the loader answers, result what the sequencer makes of it. The two differ
// outside automation, where a 7 from the loader is turned into 0 and the run may go on unwashed.
struct WashCase
{
    bool capillary;
    bool mixer;
    bool automation;
    int loaderResult;
    int result;
    const char* command;
    const char* line;
};

class LegacySequencerWashing : public LegacySequencerTest, public ::testing::WithParamInterface<WashCase>
{
};

TEST_P(LegacySequencerWashing, WashesAsTheWorklistAsks)
{
    const WashCase& c = GetParam();
    m_worklist.SetCapillaryWashState(c.capillary);
    m_worklist.SetMixerWashState(c.mixer);
    m_worklist.SetCapillaryWashTime(3);
    m_engine.SetAutomationMode(c.automation);
    m_loader.washResult = c.loaderResult;
    EXPECT_EQ(m_sequencer.CheckAndDoWashing(), c.result);
    // A refused wash must not count as a tray movement, whichever way the refusal is then treated.
    EXPECT_EQ(m_sequencer.IsTrayMoveStarted(), c.loaderResult == 0 && (c.capillary || c.mixer));
    EXPECT_EQ(Trace(), c.command[0] ? std::vector<std::string>{c.command} : std::vector<std::string>{});
    EXPECT_EQ(m_engine.log, c.line[0] ? std::vector<std::string>{c.line} : std::vector<std::string>{});
}

// The figures in "wash both 3 2 4" are the capillary wash time set in the test, then the mixer
// speed 2 and time 4 from SetUp. An empty command or line means that nothing may be recorded.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegacySequencerWashing,
    ::testing::Values(
        WashCase{false, false, false, 0, 0, "", ""},
        WashCase{true, false, false, 0, 0, "wash capillary 3", "STATUS Washing capillary."},
        WashCase{true, true, false, 0, 0, "wash both 3 2 4", "STATUS Washing capillary and mixer."},
        WashCase{true, false, false, 7, 0, "wash capillary 3", ""},
        WashCase{true, false, true, 7, 7, "wash capillary 3",
                 "ERROR All the wash tubes have been used up, aborting sequencer protocol."}));

TEST_F(LegacySequencerTest, NoWashTubeLeftEndsTheRunWithSeven)
{
    m_engine.SetAutomationMode(true);
    m_worklist.SetCapillaryWashState(true);
    m_loader.washResult = 7;
    Mark(1, 1);
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    RunTo(10);
    // The tick is made by hand because the timer service would not show its result. State 10 is
    // where the next container is begun, with the wash before its load, so no sample has run yet.
    EXPECT_EQ(m_sequencer.OnService(), 7);
    EXPECT_EQ(m_sequencer.GetStatus(), ZarvoLegacy::CZarvoProtocol::kIdle);
    EXPECT_EQ(g_host.aborted, 1);
    EXPECT_TRUE(m_sampling.ran.empty());
    EXPECT_TRUE(m_engine.Logged("ERROR All the wash tubes have been used up, aborting sequencer protocol."));
}

TEST_F(LegacySequencerTest, PauseWaitsForTheNextContainerAndResumeGoesOn)
{
    Mark(1, 1);
    Mark(1, 2);
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    RunTo(20);
    // The request is accepted at once but takes effect later: the status stays running until A01
    // is finished, and the sequencer then suspends in state 10, before A02 is touched.
    EXPECT_EQ(m_engine.protocols.SuspendProtocol(&m_sequencer), 0);
    EXPECT_EQ(m_sequencer.GetStatus(), ZarvoLegacy::CZarvoProtocol::kRunning);
    EXPECT_TRUE(m_sequencer.IsPauseRequested());
    for (int i = 0; i < 50; ++i)
    {
        m_clock.Advance(100);
        CZarvoTimerService::ForThisThread().Service();
    }
    EXPECT_EQ(m_sequencer.GetStatus(), ZarvoLegacy::CZarvoProtocol::kSuspended);
    EXPECT_EQ(m_sequencer.GetState(), 10);
    EXPECT_EQ(m_sampling.ran, (std::vector<std::string>{"A01"}));
    EXPECT_EQ(m_engine.protocols.ResumeProtocol(&m_sequencer), 0);
    Run();
    EXPECT_EQ(m_sampling.ran, (std::vector<std::string>{"A01", "A02"}));
    EXPECT_EQ(g_host.completed, 1);
}

// The stop lets the running sample end but drops what is left of its well as well: A01 has two
// replicates and runs once. The run still counts as completed for the host, and the tubes or plate
// are unloaded.
TEST_F(LegacySequencerTest, StopFinishesTheSampleSkipsTheQuickCleanAndUnloads)
{
    Mark(1, 1, 2);
    Mark(1, 2);
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    RunTo(20);
    EXPECT_EQ(m_sequencer.StopWorklist(), 0);
    Run();
    EXPECT_EQ(m_sampling.ran, (std::vector<std::string>{"A01"}));
    EXPECT_TRUE(m_quickClean.ran.empty());
    EXPECT_EQ(Trace().back(), "unload");
    EXPECT_EQ(g_host.completed, 1);
    EXPECT_EQ(m_sequencer.GetCurrentIndex(), -1);
}

TEST_F(LegacySequencerTest, AbortStopsTheChildWithoutDestroyingIt)
{
    Mark(1, 1);
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    RunTo(20);
    // Checked first, as the expectations after the abort would prove nothing if no child had been
    // running.
    ASSERT_EQ(m_sequencer.GetChildProtocol(), &m_sampling);
    ASSERT_EQ(m_sampling.GetStatus(), ZarvoLegacy::CZarvoProtocol::kRunning);
    EXPECT_EQ(m_engine.protocols.AbortProtocol(&m_sequencer), 0);
    EXPECT_EQ(m_sequencer.GetChildProtocol(), nullptr);
    EXPECT_EQ(m_sampling.GetStatus(), ZarvoLegacy::CZarvoProtocol::kIdle);
    EXPECT_FALSE(m_engine.protocols.IsServiced(&m_sampling));
    EXPECT_FALSE(m_engine.protocols.IsServiced(&m_sequencer));
    EXPECT_EQ(m_sequencer.GetCurrentIndex(), -1);
    // Sequencer and child both stop, yet the run driver is told to abort just once.
    EXPECT_EQ(m_instrument.run.trace, (std::vector<std::string>{"abort"}));
    // The child is the engine's: it runs again.
    EXPECT_EQ(m_engine.protocols.StartProtocol(&m_sampling), 0);
}

// The tray is already out when the prompt is answered. A refusal leaves it there: no "home"
// follows, and the host hears of an abort and not of a completion.
TEST_F(LegacySequencerTest, ADeclinedLoadPromptAbortsBeforeAnyLoad)
{
    g_host.loadAnswer = false;
    Mark(1, 1);
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    Run();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"eject"}));
    EXPECT_EQ(g_host.aborted, 1);
    EXPECT_EQ(g_host.completed, 0);
}

TEST_F(LegacySequencerTest, APlateWiderThanTheLoaderIsRefused)
{
    m_worklist.Create(CZarvoTray::ZarvoPlate384, 10);
    Mark(1, 1);
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    Run();
    // The width is checked after the tray has come in and before the loader is started afresh, so
    // neither "initialize" nor any select command may appear.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"eject", "home"}));
    EXPECT_TRUE(m_engine.Logged("ERROR The worklist's plate does not fit the tray loader, aborting sequencer protocol."));
    EXPECT_TRUE(m_sampling.ran.empty());
    EXPECT_EQ(g_host.aborted, 1);
}

TEST_F(LegacySequencerTest, AnEmptyRunListGoesToTheQuickCleanAndCompletes)
{
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    Run();
    EXPECT_TRUE(m_sampling.ran.empty());
    EXPECT_EQ(m_quickClean.ran.size(), 1u);
    EXPECT_EQ(g_host.completed, 1);
}

TEST_F(LegacySequencerTest, CreateNeedsEngineProtocolEngineAndDriver)
{
    CZarvoSequencerProtocol none;
    EXPECT_EQ(none.Create(nullptr), 1);
    // The parts are taken away one at a time and the protocol engine is given back before the
    // driver goes, so that each refusal has a single cause.
    m_engine.withProtocolEngine = false;
    CZarvoSequencerProtocol noProtocols;
    EXPECT_EQ(noProtocols.Create(&m_engine), 1);
    m_engine.withProtocolEngine = true;
    m_engine.instrument = nullptr;
    CZarvoSequencerProtocol noDriver;
    EXPECT_EQ(noDriver.Create(&m_engine), 1);
    // Without its loader the sequencer refuses its tick.
    noDriver.OnStart();
    EXPECT_EQ(noDriver.OnService(), 1);
    std::string name, version;
    noDriver.GetProtocolName(name);
    noDriver.GetProtocolVersion(version);
    EXPECT_EQ(name, "Zarvo Sequencer");
    EXPECT_EQ(version, "1.3");
}

TEST_F(LegacySequencerTest, AfterTheAdjustmentTheOperatorResumesBeforeTheFirstSample)
{
    CStubProtocol adjust{"Adjust Settings Protocol", &m_sequencer};
    m_engine.list.push_back(&adjust);
    Mark(1, 1);
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    // Nobody asks for a pause here, so the loop watches for the status to leave running by itself.
    // The 200 ticks are a bound in case it never does.
    for (int i = 0; i < 200 && m_sequencer.GetStatus() == ZarvoLegacy::CZarvoProtocol::kRunning; ++i)
    {
        m_clock.Advance(100);
        ZarvoLegacy::CZarvoTimerService::ForThisThread().Service();
    }
    EXPECT_EQ(adjust.ran.size(), 1u);
    EXPECT_EQ(m_sequencer.GetStatus(), ZarvoLegacy::CZarvoProtocol::kSuspended);
    EXPECT_EQ(m_sequencer.GetState(), 10);
    EXPECT_TRUE(m_sampling.ran.empty());
    EXPECT_EQ(m_engine.protocols.ResumeProtocol(&m_sequencer), 0);
    Run();
    EXPECT_EQ(m_sampling.ran, (std::vector<std::string>{"A01"}));
    EXPECT_EQ(g_host.completed, 1);
}

TEST_F(LegacySequencerTest, InAutomationTheTrayIsHomedOnceReadyAndNothingPauses)
{
    CStubProtocol adjust{"Adjust Settings Protocol", &m_sequencer};
    m_engine.list.push_back(&adjust);
    m_engine.SetAutomationMode(true);
    // Without the ready value the sequencer has to wait: five ticks pass and the trace stays
    // empty. Once the word is set, a single Run reaches the end although the adjustment protocol
    // is in the list, which shows that no resume was needed.
    m_loader.word = 0; // not ready yet
    Mark(1, 1);
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    for (int i = 0; i < 5; ++i)
    {
        m_clock.Advance(100);
        ZarvoLegacy::CZarvoTimerService::ForThisThread().Service();
    }
    EXPECT_TRUE(Trace().empty());
    m_loader.word = kReady;
    Run();
    // Guards the two index accesses below, which would read past the end of a shorter trace.
    ASSERT_GE(Trace().size(), 2u);
    EXPECT_EQ(Trace()[0], "home");
    EXPECT_EQ(Trace()[1], "initialize");
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "eject"), 0);
    EXPECT_EQ(m_sampling.ran, (std::vector<std::string>{"A01"}));
    EXPECT_EQ(g_host.completed, 1);
}

// A well's begin and loading texts name its column with two digits, its acquisition line with one; a wash
// position is "w" and its number past the sample tubes in both texts.
TEST_F(LegacySequencerTest, WellsAndWashTubesAreNamedInTheirBeginLoadingAndAcquisitionTexts)
{
    g_worklistLog.clear();
    ZarvoTivan96_RegisterLogWorklistMessageCallback(&LogWorklist);
    // Sixteen tubes instead of ten bring in the wash positions, so that tube 12 exists and is
    // named w2, being the second after the ten sample tubes.
    ASSERT_EQ(m_worklist.Create(CZarvoTray::ZarvoPlate96, 16), 0);
    m_worklist.SetMixerState(false);
    Mark(2, 3);
    CZarvoTray* tray = nullptr;
    m_worklist.GetTray(tray);
    CZarvoTube* washTube = nullptr;
    ASSERT_EQ(tray->GetTube(12, washTube), 0);
    ASSERT_EQ(m_engine.protocols.StartProtocol(&m_sequencer), 0);
    // In state 6 the run has not yet worked through its list, so a tube appended now is still
    // reached and the child runs twice.
    RunTo(6);
    m_sequencer.Give(washTube);
    Run();
    ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
    EXPECT_EQ(m_sampling.ran.size(), 2u);
    for (const char* entry : {"STATUS \nBegin Well B03", "STATUS Loading Well B03", "STATUS \nBegin Tube w2",
                              "STATUS Loading Tube w2"})
        EXPECT_TRUE(m_engine.Logged(entry)) << entry;
    // The acquisition line goes by the tube's own number: the position called w2 in the begin and
    // loading texts is T12 here.
    for (const char* line : {"*** STATUS: Acquisition starting for well B3.", "*** STATUS: Acquisition starting for tube T12."})
        EXPECT_NE(std::find(g_worklistLog.begin(), g_worklistLog.end(), line), g_worklistLog.end()) << line;
    EXPECT_EQ(g_host.completed, 1);
}
