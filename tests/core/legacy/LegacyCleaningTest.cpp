// The cleaning engines, their step machines and the early plate's clean and shutdown sequencer, on the
// manual clock: the tables, what Create binds, the plate forms' failure hand-shake, the engines' protocol
// lists, and whole sequencer runs on a loader whose motions finish at once.
#include "RecordingPlateDrivers.h"
#include "Zarvo30.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engines/cleaning/CZarvoCleanAssayEngine.h"
#include "legacy/engines/cleaning/CZarvoCleanShutdownSequencerProtocolKemwa.h"
#include "legacy/exports/Zarvo30Engines.h"
#include "legacy/protocols/CZarvoCleaningProtocols.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include "base/ZarvoLibrary.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ZarvoLegacy;
using namespace ZarvoLegacyTest;

namespace
{
// What the host was told, in order.
struct Host
{
    // Each callback below appends its name and arguments here, so one list shows both what the
    // host heard and the order across different callbacks.
    std::vector<std::string> calls;
    // What the load prompt answers; false plays a user who cancels it.
    bool loadAnswer = true;
    size_t Count(const std::string& call) const { return size_t(std::count(calls.begin(), calls.end(), call)); }
};
// The callbacks are plain functions with no way to carry a test's own object, so the record is
// global. SetUp replaces it, and nothing is carried from one test to the next.
Host g_host;

bool LoadSample(intptr_t)
{
    g_host.calls.push_back("LoadSampleMsg");
    return g_host.loadAnswer;
}
void ShowWell(intptr_t, int row, int column)
{
    g_host.calls.push_back("ShowSlectedWell " + std::to_string(row) + " " + std::to_string(column));
}
void StartQuickClean(intptr_t, void*)
{
    g_host.calls.push_back("StartQuickClean");
}
void QuickCleanComplete(intptr_t)
{
    g_host.calls.push_back("QuickCleanComplete");
}
void AbortProtocol(intptr_t)
{
    g_host.calls.push_back("AbortProtocol");
}
void SequencerComplete(intptr_t, bool value)
{
    g_host.calls.push_back(std::string("SequencerProtocolComplete ") + (value ? "true" : "false"));
}
void StatusMessage(intptr_t, const char* text, int value, int seconds)
{
    g_host.calls.push_back(std::string("status ") + text + " " + std::to_string(value) + " " + std::to_string(seconds));
}

// Passing false for loadSample leaves the prompt without a callback, which the PromptNotRegistered
// case needs. The casts drop the signatures, so each function above must match the arguments the
// engine calls it with.
void Register(ZarvoLegacy::CZarvoAssayEngine& engine, bool loadSample = true)
{
    if (loadSample)
        engine.RegisterLoadSampleMsgCallback(reinterpret_cast<ZarvoEngineCallback>(&LoadSample));
    engine.RegisterShowSlectedWellCallback(reinterpret_cast<ZarvoEngineCallback>(&ShowWell));
    engine.RegisterStartQuickCleanCallback(reinterpret_cast<ZarvoEngineCallback>(&StartQuickClean));
    engine.RegisterQuickCleanCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&QuickCleanComplete));
    engine.RegisterAbortProtocolCallback(reinterpret_cast<ZarvoEngineCallback>(&AbortProtocol));
    engine.RegisterSequencerProtocolCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&SequencerComplete));
    // This callback belongs to the library and not to the engine, so it outlives the engine;
    // TearDown takes it back.
    ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(&StatusMessage);
}

// A run driver whose named calls can fail; moves keep no bit, so every wait runs on time alone.
class CFailingRun : public CRecordingRun
{
public:
    // Maps the text of a call, with its argument, to the result it shall give, such as "rate 20"
    // to 7. Calls not listed succeed with 0.
    std::map<std::string, int> fail;
    int SetFlowRate(int rate) override { return Note(CRecordingRun::SetFlowRate(rate), "rate " + std::to_string(rate)); }
    int StartWaste() override { return Note(CRecordingRun::StartWaste(), "waste"); }
    int StartCapillaryRun() override { return Note(CRecordingRun::StartCapillaryRun(), "capillary"); }
    int StartBackFlush() override { return Note(CRecordingRun::StartBackFlush(), "backflush"); }

private:
    // The base class call is evaluated as the first argument, before this body runs, so a call
    // that fails here is still in the trace. Its own result is ignored in favour of the map.
    int Note(int, const std::string& call)
    {
        const auto it = fail.find(call);
        return it == fail.end() ? 0 : it->second;
    }
};

class CFailingInstrument : public CZarvoInstrumentDriverDetached
{
public:
    // Public, so that a test can set failures and read the trace directly. The instrument has no
    // load driver at all.
    CFailingRun run;
    CZarvoRunDriver* GetRunDriver() override { return &run; }
    CZarvoLoadDriver* GetLoadDriver() override { return nullptr; }
};

// An engine bound to an instrument without Initialize: no protocol engine, no event detection.
class CBareEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    // The driver pointer is set without any further setup, and a null pointer makes an engine with
    // no driver.
    explicit CBareEngine(ZarvoLegacy::CZarvoInstrumentDriver* driver) { m_pInstrumentDriver = driver; }
    int GetName(std::string& name) const override
    {
        name = "Bare";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name.clear();
        return 0;
    }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    int AddLogEntry(int type, const std::string& text) override
    {
        // Entries are kept as the type number, a blank and the text, so a test can check the type
        // by its prefix.
        log.push_back(std::to_string(type) + " " + text);
        return 0;
    }
    std::vector<std::string> log;
};

class LegacyCleaningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        // The manual clock goes in before the timer service is asked for the time, so the tests'
        // time moves only when they advance it.
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
        g_host = Host{};
    }
    void TearDown() override
    {
        // The status callback and the clock source are both global. The clock is a member of this
        // fixture, and the pointer to it must be withdrawn before the fixture is destroyed.
        ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(nullptr);
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(nullptr);
    }
    // Ticks of 100 ms on the protocol itself while it runs; the first non-zero result, else 0.
    int Tick(CZarvoProtocol& protocol, int limit = 5000)
    {
        // Each round moves the clock first and then services the protocol. The default limit of
        // 5000 rounds is 500 seconds of manual time. Running into the limit also returns 0, so a
        // caller that needs the end must look at the status too.
        for (int i = 0; i < limit && protocol.GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            m_clock.Advance(100);
            if (const int r = protocol.OnService())
                return r;
        }
        return 0;
    }

    CZarvoManualClock m_clock;
};
} // namespace

// ---- the step tables ----

struct TableCase
{
    const char* name;
    std::function<CZarvoCleanAndShutdownProtocol*()> make; // the plate forms, which Create on a bare engine
    const char* protocolName;
    const char* version;
    // The table's size against the records that hold a step. The rinse has 18 records but fills
    // 10; numbers 11 to 18 keep an empty description and no time.
    int records;
    int used;
    // Pairs of record number, counted from 1, and text.
    std::vector<std::pair<int, const char*>> texts; // some records' descriptions
};

class LegacyCleaningTables : public LegacyCleaningTest, public ::testing::WithParamInterface<TableCase>
{
};

TEST_P(LegacyCleaningTables, HoldTheirRecordsWithForcedStepsAllowedWhereUsed)
{
    const TableCase& c = GetParam();
    CFailingInstrument instrument;
    CBareEngine engine(&instrument);
    // Declared after the engine and the instrument, so the protocol is destroyed before the two
    // objects it was bound to.
    std::unique_ptr<CZarvoCleanAndShutdownProtocol> protocol(c.make());
    ASSERT_EQ(protocol->Create(&engine), 0);
    std::string name, version;
    protocol->GetProtocolName(name);
    protocol->GetProtocolVersion(version);
    EXPECT_EQ(name, c.protocolName);
    EXPECT_EQ(version, c.version);
    ASSERT_EQ(protocol->GetStepCount(), c.records);
    for (int n = 1; n <= c.records; ++n)
    {
        const ZarvoProtocolStep* step = protocol->Record(n);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->number, n);
        // A forced next step is allowed on filled records alone, so on the rinse it holds for 10
        // and not for 11.
        EXPECT_EQ(step->allowForcedNextStep, n <= c.used) << n;
        if (n > c.used)
        {
            EXPECT_TRUE(step->description.empty()) << n;
            EXPECT_EQ(step->timeAllocated, 0) << n;
        }
    }
    for (const auto& [n, text] : c.texts)
        EXPECT_EQ(protocol->Record(n)->description, text) << n;
}

// Both tables have 18 records and the same version, so the used count and the texts are what tell
// them apart. Record 1 has an empty description although it counts as used.
INSTANTIATE_TEST_SUITE_P(
    Tables, LegacyCleaningTables,
    ::testing::Values(
        TableCase{"PlateClean", [] { return new CZarvoCleanProtocolTivan96; }, "Clean Protocol", "2.5", 18, 18,
                  {{1, ""}, {4, "First Cleaning..."}, {13, "Next Cleaning Step..."}, {18, "Cleaning Complete"}}},
        TableCase{"Rinse", [] { return new CZarvoRinseProtocolTivan96; }, "Rinse Protocol", "2.5", 18, 10,
                  {{1, ""}, {2, "First Rinse..."}, {9, "Waste Cycle Complete"}, {10, "Cleaning Complete"}}}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST_F(LegacyCleaningTest, CleanAndShutdownHoldsItsTwentyEightStepsAndItsTwoPrompts)
{
    CZarvoCleanAssayEngine engine;
    CFailingInstrument instrument;
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    CZarvoProtocol* found = nullptr;
    engine.FindProtocol("Clean and Shutdown Protocol", found);
    // The cast gives null for a protocol of another class and also when the search left the
    // pointer null, so the one check below covers both.
    auto* protocol = dynamic_cast<CZarvoCleanAndShutdownProtocol*>(found);
    ASSERT_NE(protocol, nullptr);
    ASSERT_EQ(protocol->GetStepCount(), 28);
    for (int n = 1; n <= 28; ++n)
        EXPECT_TRUE(protocol->Record(n)->allowForcedNextStep) << n;
    // The two descriptions that begin with "MSG::" are prompts to the user: cleaning solution
    // before step 1's run and DI water at step 20.
    EXPECT_EQ(protocol->Record(1)->description, "MSG::Load Sample Tube Containing Cleaning Solution##TITLE::");
    EXPECT_EQ(protocol->Record(20)->description, "MSG::Load Sample Tube Containing DI Water. ");
    // Times are in milliseconds; the first and the last step have none.
    const std::vector<std::pair<int, int>> times = {{1, 0},     {2, 10000}, {6, 120000}, {10, 20000},
                                                    {16, 5000}, {21, 120000}, {27, 10000}, {28, 0}};
    for (const auto& [n, ms] : times)
        EXPECT_EQ(protocol->Record(n)->timeAllocated, ms) << n;
    // The instrument is declared after the engine and is therefore destroyed first. Shutting down
    // here happens while the engine's driver still exists.
    engine.Shutdown();
}

// ---- Create ----

TEST_F(LegacyCleaningTest, OnlyTheSingleTubeFormNeedsAProtocolEngine)
{
    CFailingInstrument instrument;
    CBareEngine bare(&instrument);
    CBareEngine noDriver(nullptr);
    struct Case
    {
        const char* name;
        std::function<CZarvoProtocol*()> make;
        // The result of Create on an engine that has a driver but neither a protocol engine nor a
        // loader. The plate clean and the rinse accept it with 0; the clean and shutdown protocol
        // and the sequencer answer 1.
        int bare;
    };
    const Case cases[] = {
        {"clean and shutdown", [] { return new CZarvoCleanAndShutdownProtocol; }, 1},
        {"plate clean", [] { return new CZarvoCleanProtocolTivan96; }, 0},
        {"rinse", [] { return new CZarvoRinseProtocolTivan96; }, 0},
        {"sequencer", [] { return new CZarvoCleanShutdownSequencerProtocolKemwa; }, 1},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CZarvoProtocol> protocol(c.make());
        // Neither a null engine nor an engine without a driver is accepted by any of the four.
        EXPECT_EQ(protocol->Create(nullptr), 1) << c.name;
        EXPECT_EQ(protocol->Create(&noDriver), 1) << c.name;
        EXPECT_EQ(protocol->Create(&bare), c.bare) << c.name;
    }
}

// ---- the plate forms' failure hand-shake ----

struct FailureCase
{
    const char* name;
    bool rinse;
    const char* call;
    // The code the driver call gives. It has to come out of the protocol's service unchanged.
    int code;
    // The step during which the call is made; the log entry must name it.
    int step;
};

class LegacyCleaningFailures : public LegacyCleaningTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(LegacyCleaningFailures, StopThePumpAndTellTheHostOnce)
{
    const FailureCase& c = GetParam();
    CFailingInstrument instrument;
    CBareEngine engine(&instrument);
    Register(engine);
    std::unique_ptr<CZarvoCleanAndShutdownProtocol> protocol;
    if (c.rinse)
        protocol = std::make_unique<CZarvoRinseProtocolTivan96>();
    else
        protocol = std::make_unique<CZarvoCleanProtocolTivan96>();
    ASSERT_EQ(protocol->Create(&engine), 0);
    // Set after Create, so the failure can strike only once the protocol runs. It goes by the
    // call's text, and the first matching call fails: the rinse sets rate 20 twice, and the first
    // time is step 2.
    instrument.run.fail[c.call] = c.code;
    protocol->OnStart();
    // The failing tick returns the driver's code, and by then the protocol has already cleaned up:
    // it is idle and its step number is back at 0.
    EXPECT_EQ(Tick(*protocol), c.code);
    EXPECT_EQ(protocol->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(protocol->GetStepNumber(), 0);
    // The failing call, then the pump stopped.
    const std::vector<std::string>& trace = instrument.run.trace;
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.back(), "abort");
    // After a failure the host hears the abort first and then a completion, each once. Comparing
    // the whole list catches a repeated or reordered call.
    EXPECT_EQ(g_host.calls, (std::vector<std::string>{"StartQuickClean", "AbortProtocol", "QuickCleanComplete"}));
    ASSERT_EQ(engine.log.size(), 1u);
    // The search from position 0 makes this a test for the prefix, the entry type 8.
    EXPECT_EQ(engine.log[0].rfind("8 ", 0), 0u) << engine.log[0];
    EXPECT_NE(engine.log[0].find("step " + std::to_string(c.step)), std::string::npos) << engine.log[0];
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LegacyCleaningFailures,
    ::testing::Values(FailureCase{"RinseWaste", true, "waste", 5, 4},
                      FailureCase{"RinseFirstRate", true, "rate 20", 7, 2},
                      FailureCase{"CleanBackflush", false, "backflush", 3, 6},
                      FailureCase{"CleanWasteRate", false, "rate 500", 2, 2}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A full rinse and then an aborted one on the same object. Create is not repeated, so OnStart
// alone has to set up the second run.
TEST_F(LegacyCleaningTest, PlateFormsCompleteOnceAndAnAbortTellsNoCompletion)
{
    CFailingInstrument instrument;
    CBareEngine engine(&instrument);
    Register(engine);
    CZarvoRinseProtocolTivan96 rinse;
    ASSERT_EQ(rinse.Create(&engine), 0);
    rinse.OnStart();
    EXPECT_EQ(Tick(rinse), 0);
    EXPECT_EQ(g_host.calls, (std::vector<std::string>{"StartQuickClean", "QuickCleanComplete"}));
    EXPECT_TRUE(engine.log.empty());
    // Four blocks of rate, prepare, start and stop: capillary at rate 20 and waste at rate 500,
    // gone through twice. The extra abort at the end comes with the completion.
    const std::vector<std::string> fluidics{"rate 20",  "prepare capillary", "capillary", "abort",
                                            "rate 500", "prepare waste",     "waste",     "abort",
                                            "rate 20",  "prepare capillary", "capillary", "abort",
                                            "rate 500", "prepare waste",     "waste",     "abort", "abort"};
    EXPECT_EQ(instrument.run.trace, fluidics);

    // A second run starts again at step 1; an abort in it tells the host nothing more.
    g_host.calls.clear();
    instrument.run.trace.clear();
    rinse.OnStart();
    // Half a second of manual time brings the second run to step 3, early enough that the abort
    // hits it in the middle.
    for (int i = 0; i < 5; ++i)
    {
        m_clock.Advance(100);
        rinse.OnService();
    }
    EXPECT_EQ(rinse.GetStepNumber(), 3);
    EXPECT_EQ(rinse.OnAbort(), 0);
    EXPECT_EQ(rinse.GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(g_host.calls, (std::vector<std::string>{"StartQuickClean"}));
    EXPECT_EQ(instrument.run.trace.back(), "abort");
}

// The pump reset runs as a child protocol, on the first run only. The flag for it may fall once
// the child is started and not earlier, or a run aborted at the prompt would lose the reset for
// good.
TEST_F(LegacyCleaningTest, TheFirstRunFlagOutlivesAnAbortBeforeThePromptIsConfirmed)
{
    CZarvoCleanAssayEngine engine;
    CFailingInstrument instrument;
    ASSERT_EQ(engine.Initialize(&instrument), 0);
    CZarvoProtocol* found = nullptr;
    engine.FindProtocol("Clean and Shutdown Protocol", found);
    auto* protocol = dynamic_cast<CZarvoCleanAndShutdownProtocol*>(found);
    ASSERT_NE(protocol, nullptr);
    // Started through the protocol engine, so this thread's timer service drives it, and the tests
    // below advance the clock and call that service instead of OnService.
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(protocol, 0), 0);
    for (int i = 0; i < 5; ++i)
    {
        m_clock.Advance(100);
        CZarvoTimerService::ForThisThread().Service();
    }
    // With the prompt open, the step that waits is the child step. The flag is still set after the
    // abort, since that step was never entered.
    EXPECT_EQ(protocol->PendingStep(), CZarvoProtocol::kChildStep);
    EXPECT_EQ(engine.GetProtocolEngine()->AbortProtocol(protocol), 0);
    EXPECT_TRUE(protocol->FirstRun());
    // The next run still resets the pump once its prompt is answered; the one after does not.
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(protocol, 0), 0);
    m_clock.Advance(100);
    CZarvoTimerService::ForThisThread().Service();
    EXPECT_EQ(protocol->PendingStep(), CZarvoProtocol::kChildStep);
    // Answering the prompt does not start the child by itself; the next tick does, and clears the
    // flag.
    protocol->NextStep();
    m_clock.Advance(100);
    CZarvoTimerService::ForThisThread().Service();
    EXPECT_FALSE(protocol->FirstRun());
    EXPECT_NE(protocol->GetChildProtocol(), nullptr);
    // Aborting the parent also drops the child it had started.
    EXPECT_EQ(engine.GetProtocolEngine()->AbortProtocol(protocol), 0);
    EXPECT_EQ(protocol->GetChildProtocol(), nullptr);
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(protocol, 0), 0);
    m_clock.Advance(100);
    CZarvoTimerService::ForThisThread().Service();
    // With the flag cleared, the step pending after the prompt is 2 instead of the child step.
    EXPECT_EQ(protocol->PendingStep(), 2);
    engine.Shutdown();
}

// ---- the engines ----

TEST_F(LegacyCleaningTest, EnginesListTheirProtocolsInOrderAndHaveNoDataCode)
{
    struct Case
    {
        const char* name;
        std::function<CZarvoCleanAssayEngine*()> make;
        std::vector<std::string> protocols;
    };
    const Case cases[] = {
        {"single tube", [] { return new CZarvoCleanAssayEngine; },
         {"Pump Reset Protocol", "Clean and Shutdown Protocol"}},
        {"early plate", [] { return new CZarvoCleanAssayEngineKemwa; },
         {"Zarvo Sequencer", "Clean Protocol", "Rinse Protocol"}},
    };
    for (const Case& c : cases)
    {
        CRecordingPlateInstrument instrument;
        std::unique_ptr<CZarvoCleanAssayEngine> engine(c.make());
        ASSERT_EQ(engine->Initialize(&instrument), 0) << c.name;
        // The names are collected in the order the engine holds them and compared as a list, so a
        // changed order fails as well as a missing protocol.
        std::vector<std::string> names;
        for (CZarvoProtocol* protocol : engine->Protocols())
        {
            std::string name;
            protocol->GetProtocolName(name);
            names.push_back(name);
        }
        EXPECT_EQ(names, c.protocols) << c.name;
        // Both engines give the same name, and the code must be emptied; the start value "x" shows
        // that it is really written.
        std::string name = "x", code = "x";
        engine->GetName(name);
        engine->GetExtName(code);
        EXPECT_EQ(name, "Clean and Shutdown");
        EXPECT_EQ(code, "");
        // The library's parameters are defined on this engine's repository until it goes.
        EXPECT_NE(CZarvoLegacyEngineList::Instance().parameterRepository, nullptr) << c.name;
        EXPECT_EQ(CZarvoLegacyEngineList::Instance().parameterRepository, engine->GetActiveEventRepository());
        // The library's list holds a plain pointer to the engine's repository. Shutdown must clear
        // it, or it would point to freed memory once the engine is gone.
        engine->Shutdown();
        EXPECT_EQ(CZarvoLegacyEngineList::Instance().parameterRepository, nullptr) << c.name;
    }
}

// ---- the early plate's sequencer ----

namespace
{
// A loader whose motions end quickly: the tray out after an eject, in and ready after a home; a load, a mix or an unload shows its busy bit to the next two status reads and
// refuses another motion until then (5, as the loader does while it is not ready).
class CQuickLoader : public CRecordingLoader
{
public:
    // The result of the position read. The tests use 5 for a request still under way, which the
    // sequencer repeats, and 3 for a failure.
    int positionResult = 0;
    // Row and column 0 is a tray that is in; -1 for both is one that stands out.
    int positionRow = 0, positionColumn = 0;
    // Compared as a prefix: "mix tube 11" hits "mix tube 11 0 8", while "load tube 15" does not
    // hit "select load tube 15".
    std::string failCommand;
    int failCode = 0;

    int homeReads = 0; // status reads a home takes
    int GetStatus(int& w) override
    {
        // The read that brings the count to zero already reports ready. With homeReads 3, the
        // first two reads show 0 and the third 0x01.
        if (m_homeLeft > 0 && --m_homeLeft == 0)
            word = 0x01;
        // The busy bit is added before the count goes down, so two reads show it and the third is
        // clear. From then on a new motion is accepted.
        w = word | (m_busyReads > 0 ? m_busyBit : 0);
        if (m_busyReads > 0)
            --m_busyReads;
        return statusResult;
    }
    int GetTrayPosition(int& row, int& column, char& height) override
    {
        row = positionRow;
        column = positionColumn;
        height = 'U';
        return positionResult;
    }
    int EjectTray() override
    {
        // The status changes even when the command is set to fail. The row and column are left
        // alone, so after an eject only the status word tells that the tray is out.
        word = 0x08 | 0x01;
        return Command("eject");
    }
    int HomeTray() override
    {
        // With homeReads 0 the tray is in and ready at once; otherwise the word stays 0 until
        // enough status reads have passed.
        m_homeLeft = homeReads;
        word = homeReads > 0 ? 0 : 0x01;
        positionRow = positionColumn = 0;
        return Command("home");
    }
    int StopTrayPolling() override { return Command("stop polling"); }
    // A restart empties the queue: during a home it would drop the home.
    int RestartTrayLink() override { return Command(m_homeLeft > 0 ? "restart link while homing" : "restart link"); }
    int SelectLoadTube(int tube) override { return Command("select load tube " + std::to_string(tube)); }
    int LoadTube(int tube) override { return Motion("load tube " + std::to_string(tube), 0x02); }
    int SelectMixTube(int tube) override { return Command("select mix tube " + std::to_string(tube)); }
    int MixTube(int tube, int speed, int time) override
    {
        // Each motion has its own busy bit: 0x02 for a load, 0x04 for a mix, 0x100 for an unload.
        return Motion("mix tube " + std::to_string(tube) + " " + std::to_string(speed) + " " + std::to_string(time),
                      0x04);
    }
    int UnloadTray() override { return Motion("unload", 0x100); }

private:
    int Command(const std::string& command)
    {
        trace.push_back(command);
        // An empty failCommand would match each command as a prefix, so it is ruled out first.
        return !failCommand.empty() && command.rfind(failCommand, 0) == 0 ? failCode : 0;
    }
    int Motion(const std::string& command, int bit)
    {
        if (m_busyReads > 0)
        {
            // Refusals go into the trace under their own wording. A sequencer that sent a motion
            // too early would thus fail the comparison of commands, even if it tried again
            // afterwards.
            trace.push_back("refused " + command);
            return 5;
        }
        m_busyReads = 2;
        m_busyBit = bit;
        return Command(command);
    }
    int m_busyReads = 0;
    int m_busyBit = 0;
    int m_homeLeft = 0;
};

class CSequencerInstrument : public CZarvoInstrumentDriverDetached
{
public:
    CRecordingRun run;
    CQuickLoader loader;
    CZarvoRunDriver* GetRunDriver() override { return &run; }
    CZarvoLoadDriver* GetLoadDriver() override { return &loader; }
};

class LegacyCleaningSequencer : public LegacyCleaningTest
{
protected:
    void SetUp() override
    {
        // The base part comes first: the engine must be initialized with the manual clock and a
        // fresh library context in place.
        LegacyCleaningTest::SetUp();
        ASSERT_EQ(m_engine.Initialize(&m_instrument), 0);
        CZarvoProtocol* found = nullptr;
        m_engine.FindProtocol("Zarvo Sequencer", found);
        m_sequencer = dynamic_cast<CZarvoCleanShutdownSequencerProtocolKemwa*>(found);
        ASSERT_NE(m_sequencer, nullptr);
        m_engine.FindProtocol("Clean Protocol", m_clean);
        m_engine.FindProtocol("Rinse Protocol", m_rinse);
        // The tray stands in and ready.
        m_instrument.loader.word = 0x01;
    }
    void TearDown() override
    {
        // The reverse of SetUp: the engine ends while the clock and the library context are still
        // there.
        m_engine.Shutdown();
        LegacyCleaningTest::TearDown();
    }
    // The sequencer and its children on the timers of this thread, 100 ms a tick; each tick's sequencer
    // result is the service's, read here through its own OnService when asked.
    void Run(int limit = 20000, const std::function<void()>& each = {})
    {
        // The limit of 20000 ticks is 2000 seconds of manual time. The function reports nothing
        // when it runs out, so tests check the status afterwards. The callback runs after the
        // service, outside any protocol's own code.
        for (int i = 0; i < limit && m_sequencer->GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            m_clock.Advance(100);
            CZarvoTimerService::ForThisThread().Service();
            if (each)
                each();
        }
    }
    std::vector<std::string> TrayCommands() const
    {
        std::vector<std::string> commands;
        // Selecting a tube is left out, so the lists in the tests hold motions and link commands
        // only.
        for (const std::string& c : m_instrument.loader.trace)
            if (c.rfind("select", 0) != 0)
                commands.push_back(c);
        return commands;
    }

    CSequencerInstrument m_instrument;
    CZarvoCleanAssayEngineKemwa m_engine;
    CZarvoCleanShutdownSequencerProtocolKemwa* m_sequencer = nullptr;
    CZarvoProtocol* m_clean = nullptr;
    CZarvoProtocol* m_rinse = nullptr;
};
} // namespace

// A whole run in four rounds of load, child protocol and mix. The mixing tube is the loaded tube
// less 3: 14 gives 11, 15 gives 12, 16 gives 13. Tube 15 is used in two rounds.
TEST_F(LegacyCleaningSequencer, CleansAndRinsesTwiceOnTubesFourteenToSixteenAndCompletesOnce)
{
    Register(m_engine);
    EXPECT_TRUE(m_sequencer->EngineIsClean());
    EXPECT_FALSE(m_sequencer->EngineIsCheck());
    ASSERT_EQ(m_engine.GetProtocolEngine()->StartProtocol(m_sequencer, 0), 0);
    Run();
    EXPECT_EQ(m_sequencer->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(TrayCommands(),
              (std::vector<std::string>{"eject", "home", "stop polling", "restart link", "load tube 14",
                                        "mix tube 11 0 8", "load tube 15", "mix tube 12 0 8", "load tube 15",
                                        "mix tube 12 0 8", "load tube 16", "mix tube 13 0 8", "unload"}));
    // The prompt opens the list and one completion closes it. Between them each round adds the
    // same four calls: the well shown, the child's start, its completion and the mixer status.
    const std::vector<std::string> expected{
        "LoadSampleMsg",      "ShowSlectedWell 0 14", "StartQuickClean",         "QuickCleanComplete",
        "status Cleaning Mixer... 0 0", "ShowSlectedWell 0 15", "StartQuickClean", "QuickCleanComplete",
        "status Cleaning Mixer... 0 0", "ShowSlectedWell 0 15", "StartQuickClean", "QuickCleanComplete",
        "status Cleaning Mixer... 0 0", "ShowSlectedWell 0 16", "StartQuickClean", "QuickCleanComplete",
        "status Cleaning Mixer... 0 0", "SequencerProtocolComplete false"};
    EXPECT_EQ(g_host.calls, expected);
    EXPECT_EQ(m_sequencer->CurrentTube(), 16);
    // The sequencer shows no step of its own.
    EXPECT_EQ(m_sequencer->GetStepNumber(), 0);
}

struct SequencerCase
{
    const char* name;
    // Changes the loader before the run; empty where the case is about the host's answer.
    std::function<void(CQuickLoader&)> arrange;
    bool registerLoadSample;
    bool answer;
    int code; // the failing tick's result, 0: none fails
    // The leading tray commands. What follows them is not compared, so a full run can be checked
    // on its opening alone.
    std::vector<std::string> commands;
    size_t aborts;
    size_t completions;
};

class LegacyCleaningSequencerCases : public LegacyCleaningSequencer,
                                     public ::testing::WithParamInterface<SequencerCase>
{
};

// A failure tells the host one abort and no completion; a run that gets through tells the reverse.
// In both cases the sequencer ends idle.
TEST_P(LegacyCleaningSequencerCases, TakeTheFailurePathOnceOrNotAtAll)
{
    const SequencerCase& c = GetParam();
    if (c.arrange)
        c.arrange(m_instrument.loader);
    Register(m_engine, c.registerLoadSample);
    g_host.loadAnswer = c.answer;
    // Ticked by hand, so that each tick's result is seen.
    ASSERT_EQ(m_sequencer->OnStart(), 0);
    int code = 0;
    for (int i = 0; i < 20000 && m_sequencer->GetStatus() == CZarvoProtocol::kRunning && code == 0; ++i)
    {
        m_clock.Advance(100);
        CZarvoTimerService::ForThisThread().Service();
        code = m_sequencer->OnService();
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(m_sequencer->GetStatus(), CZarvoProtocol::kIdle);
    std::vector<std::string> commands = TrayCommands();
    // Trimmed to the length of the expected list; a shorter actual list stays short and fails.
    if (commands.size() > c.commands.size())
        commands.resize(c.commands.size());
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(g_host.Count("AbortProtocol"), c.aborts);
    EXPECT_EQ(g_host.Count("SequencerProtocolComplete false"), c.completions);
}

// Eject, mix and unload failures come out with the loader's own code. A refused load does not: the
// loader says 5 and the tick gives 1. A cancelled prompt and an unregistered one end alike, with
// kPromptCancelled.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyCleaningSequencerCases,
    ::testing::Values(
        SequencerCase{"TrayAlreadyOut",
                      [](CQuickLoader& l)
                      {
                          // The tray stands out at the start, so no eject is sent and the first
                          // command is the home.
                          l.positionRow = l.positionColumn = -1;
                          l.word = 0x08 | 0x01;
                      },
                      true, true, 0, {"home", "stop polling", "restart link", "load tube 14"}, 0, 1},
        // Found out by the position read alone, without the loader's "tray out" bit.
        SequencerCase{"TrayFoundOutByItsPosition",
                      [](CQuickLoader& l)
                      {
                          l.positionRow = l.positionColumn = -1;
                          l.word = 0x01;
                      },
                      true, true, 0, {"home", "stop polling", "restart link", "load tube 14"}, 0, 1},
        SequencerCase{"TrayFoundOutHomesBeforeTheRestart",
                      [](CQuickLoader& l)
                      {
                          l.positionRow = l.positionColumn = -1;
                          l.word = 0x01;
                          // The home now needs three status reads. Restarting the link before that
                          // would appear as "restart link while homing" and not as the plain
                          // "restart link" expected.
                          l.homeReads = 3;
                      },
                      true, true, 0, {"home", "stop polling", "restart link", "load tube 14"}, 0, 1},
        // The tray goes home all the same; the host hears of the cancel once.
        SequencerCase{"PromptCancelled", {}, true, false,
                      CZarvoCleanShutdownSequencerProtocolKemwa::kPromptCancelled, {"eject", "home"}, 1, 0},
        SequencerCase{"PromptNotRegistered", {}, false, true,
                      CZarvoCleanShutdownSequencerProtocolKemwa::kPromptCancelled, {"eject", "home"}, 1, 0},
        SequencerCase{"EjectRefused",
                      [](CQuickLoader& l)
                      {
                          l.failCommand = "eject";
                          l.failCode = 7;
                      },
                      true, true, 7, {"eject"}, 1, 0},
        SequencerCase{"PositionUnknown", [](CQuickLoader& l) { l.positionResult = 3; }, true, true, 3, {}, 1, 0},
        SequencerCase{"SecondLoadRefused",
                      [](CQuickLoader& l)
                      {
                          // The prefix names tube 15, so the load of tube 14 and the first round
                          // go through before the failure.
                          l.failCommand = "load tube 15";
                          l.failCode = 5;
                      },
                      true, true, 1,
                      {"eject", "home", "stop polling", "restart link", "load tube 14", "mix tube 11 0 8",
                       "load tube 15"},
                      1, 0},
        SequencerCase{"MixRefused",
                      [](CQuickLoader& l)
                      {
                          l.failCommand = "mix tube 11";
                          l.failCode = 6;
                      },
                      true, true, 6,
                      {"eject", "home", "stop polling", "restart link", "load tube 14", "mix tube 11 0 8"}, 1, 0},
        SequencerCase{"UnloadRefused",
                      [](CQuickLoader& l)
                      {
                          l.failCommand = "unload";
                          l.failCode = 4;
                      },
                      true, true, 4,
                      {"eject", "home", "stop polling", "restart link", "load tube 14", "mix tube 11 0 8",
                       "load tube 15", "mix tube 12 0 8", "load tube 15", "mix tube 12 0 8", "load tube 16",
                       "mix tube 13 0 8", "unload"},
                      1, 0}),
    [](const ::testing::TestParamInfo<SequencerCase>& info) { return std::string(info.param.name); });

// Result 5 is no failure: the sequencer stays in state 1 and asks again on the next tick, without
// a command to the loader. The clock need not move for this.
TEST_F(LegacyCleaningSequencer, APositionRequestUnderWayRepeatsTheFirstState)
{
    Register(m_engine);
    m_instrument.loader.positionResult = 5;
    ASSERT_EQ(m_sequencer->OnStart(), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_sequencer->OnService(), 0);
    EXPECT_EQ(m_sequencer->PendingStep(), 1);
    EXPECT_TRUE(m_instrument.loader.trace.empty());
    m_instrument.loader.positionResult = 0;
    EXPECT_EQ(m_sequencer->OnService(), 0);
    EXPECT_EQ(m_sequencer->PendingStep(), 2);
    // No sample has been taken up at this point, hence the index -1.
    EXPECT_EQ(m_sequencer->SampleIndex(), -1);
    // Ends the run by hand, so that the fixture shuts down an engine whose sequencer is idle.
    m_sequencer->OnAbort();
}

// A stop ends the work early but in good order: the current child is aborted, its mix and the
// remaining tubes are skipped, the tray is unloaded and the host gets the normal completion, not
// an abort.
TEST_F(LegacyCleaningSequencer, AStopDuringTheRinseAbortsItAndStillUnloadsAndCompletes)
{
    Register(m_engine);
    ASSERT_EQ(m_engine.GetProtocolEngine()->StartProtocol(m_sequencer, 0), 0);
    bool stopped = false;
    Run(20000,
        [&]
        {
            // The flag keeps the stop to a single call, as the condition could hold for several
            // ticks.
            if (!stopped && m_rinse->GetStatus() == CZarvoProtocol::kRunning && m_rinse->GetStepNumber() == 3)
            {
                stopped = true;
                m_sequencer->StopWorklist();
            }
        });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(m_rinse->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(TrayCommands(), (std::vector<std::string>{"eject", "home", "stop polling", "restart link",
                                                        "load tube 14", "mix tube 11 0 8", "load tube 15",
                                                        "unload"}));
    EXPECT_EQ(g_host.Count("SequencerProtocolComplete false"), 1u);
    EXPECT_EQ(g_host.Count("AbortProtocol"), 0u);
    // The aborted rinse tells no completion.
    EXPECT_EQ(g_host.Count("QuickCleanComplete"), 1u);
}

TEST_F(LegacyCleaningSequencer, APauseIsRefusedAndTheRunGoesOn)
{
    Register(m_engine);
    ASSERT_EQ(m_engine.GetProtocolEngine()->StartProtocol(m_sequencer, 0), 0);
    Run(20000, [&] {
        // State 8 is where the sequencer waits for its child. The request is repeated on each tick
        // of that wait, and no refusal may disturb the run.
        if (m_clean->GetStatus() == CZarvoProtocol::kRunning && m_sequencer->PendingStep() == 8) {
            EXPECT_EQ(m_engine.GetProtocolEngine()->SuspendProtocol(m_sequencer),
                      CZarvoCleanShutdownSequencerProtocolKemwa::kPauseRefused);
        }
    });
    EXPECT_EQ(g_host.Count("SequencerProtocolComplete false"), 1u);
}

TEST_F(LegacyCleaningSequencer, ASuspendedChildHoldsTheSequencerUntilItResumes)
{
    Register(m_engine);
    ASSERT_EQ(m_engine.GetProtocolEngine()->StartProtocol(m_sequencer, 0), 0);
    Run(20000, [&] {
        // Once suspended, the child no longer counts as running, so the condition turns false and
        // the call is not repeated.
        if (m_clean->GetStatus() == CZarvoProtocol::kRunning && m_clean->GetStepNumber() == 2)
            m_engine.GetProtocolEngine()->SuspendProtocol(m_clean);
    });
    // Stopped by the suspended child, not ended: the loop gave up with the sequencer still at its wait.
    ASSERT_EQ(m_sequencer->GetStatus(), CZarvoProtocol::kRunning);
    EXPECT_EQ(m_sequencer->PendingStep(), 8);
    EXPECT_EQ(m_clean->GetStatus(), CZarvoProtocol::kSuspended);
    ASSERT_EQ(m_engine.GetProtocolEngine()->ResumeProtocol(m_clean), 0);
    // Run without the callback this time, or the child, still at step 2, would be suspended again.
    Run();
    EXPECT_EQ(m_sequencer->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(g_host.Count("SequencerProtocolComplete false"), 1u);
}

// The abort is passed down to the child and the link to it is dropped. The host asked for it and
// is told neither an abort nor a completion.
TEST_F(LegacyCleaningSequencer, AnAbortAbortsTheRunningChildAndLeavesTheRunDriverToIt)
{
    Register(m_engine);
    ASSERT_EQ(m_engine.GetProtocolEngine()->StartProtocol(m_sequencer, 0), 0);
    Run(20000,
        [&]
        {
            if (m_clean->GetStatus() == CZarvoProtocol::kRunning && m_clean->GetStepNumber() == 4)
                m_engine.GetProtocolEngine()->AbortProtocol(m_sequencer);
        });
    EXPECT_EQ(m_sequencer->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(m_clean->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(m_sequencer->GetChildProtocol(), nullptr);
    EXPECT_EQ(g_host.Count("SequencerProtocolComplete false"), 0u);
    EXPECT_EQ(g_host.Count("AbortProtocol"), 0u);
    // The child's abort stopped the fluidics; nothing after it.
    EXPECT_EQ(m_instrument.run.trace.back(), "abort");
}

// ---- the exported factories and the sequencer's control ----

TEST_F(LegacyCleaningTest, FactoriesMakeTheirClassesAndTheSequencerControlsFindOnlyASequencer)
{
    const ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    ASSERT_NE(driver, 0);
    // The driver is initialized before engines are made from its handle.
    ZarvoInstrumentDriverTivan_Initialize(driver);
    const ZarvoHandle tube = CreateZarvoCleanShutdownAssayEngineTivan(driver);
    const ZarvoHandle plate = CreateZarvoCleanShutdownAssayEngineTivan96(driver);
    auto* tubeEngine = dynamic_cast<CZarvoCleanAssayEngine*>(ZarvoLegacy::FindEngine(tube));
    auto* plateEngine = dynamic_cast<CZarvoCleanAssayEngineKemwa*>(ZarvoLegacy::FindEngine(plate));
    ASSERT_NE(tubeEngine, nullptr);
    ASSERT_NE(plateEngine, nullptr);
    // The plate engine's class derives from the tube engine's, so the first cast alone would
    // accept either. This one makes sure that the tube factory did not make a plate engine.
    EXPECT_EQ(dynamic_cast<CZarvoCleanAssayEngineKemwa*>(tubeEngine), nullptr);
    EXPECT_EQ(tubeEngine->Protocols().size(), 2u);
    EXPECT_EQ(plateEngine->Protocols().size(), 3u);
    // A handle that names no driver gives 0 and no engine.
    EXPECT_EQ(CreateZarvoCleanShutdownAssayEngineTivan96(driver + 7777), 0);

    // Without a sequencer every control answers -1, as does a handle that names no engine.
    EXPECT_EQ(ZarvoAssayEngine_StopSequencerProtocol(tube), -1);
    EXPECT_EQ(ZarvoAssayEngine_PauseSequencerProtocol(tube), -1);
    EXPECT_EQ(ZarvoAssayEngine_AbortSequencerProtocol(tube), -1);
    EXPECT_EQ(ZarvoAssayEngine_PauseSequencerProtocol(plate + 7777), -1);

    ZarvoHandle sequencer = 0;
    // The handle found here is the one that starts the run and reads its status; the control
    // functions take the engine's handle and find the sequencer themselves.
    ASSERT_EQ(ZarvoAssayEngine_FindProtocol(plate, "Zarvo Sequencer", &sequencer), 0);
    // Not running: nothing to pause.
    EXPECT_EQ(ZarvoAssayEngine_PauseSequencerProtocol(plate), 3);
    ASSERT_EQ(ZarvoProtocolEngine_StartProtocol(plate, sequencer, 0), 0);
    m_clock.Advance(100);
    CZarvoTimerService::ForThisThread().Service();
    // The pause is refused and the run goes on; the refusal reaches the host.
    EXPECT_EQ(ZarvoAssayEngine_PauseSequencerProtocol(plate),
              CZarvoCleanShutdownSequencerProtocolKemwa::kPauseRefused);
    EXPECT_EQ(ZarvoProtocol_GetStatus(sequencer), CZarvoProtocol::kRunning);
    EXPECT_EQ(ZarvoAssayEngine_StopSequencerProtocol(plate), 0);
    // The stop has been accepted, and an abort afterwards is still answered with 0 and leaves the
    // sequencer idle.
    EXPECT_EQ(ZarvoAssayEngine_AbortSequencerProtocol(plate), 0);
    EXPECT_EQ(ZarvoProtocol_GetStatus(sequencer), CZarvoProtocol::kIdle);
    // The engines go before the driver they were made with.
    ShutdownZarvoAssayEngine(tube);
    ShutdownZarvoAssayEngine(plate);
    DestroyZarvoInstrumentDriverTivan(driver);
}
