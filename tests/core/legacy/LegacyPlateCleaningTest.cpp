// The plate backflush and the plate quick clean: their loading phases (default tube, the host's choice,
// refusals and loader faults), the run driver's commands and the completion handshake, on the manual clock.
#include "RecordingPlateDrivers.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"

#include "base/ZarvoLibrary.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "platform/ZarvoClock.h"
#include "protocols/ZarvoWorklistLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZarvoLegacy;
using namespace ZarvoLegacyTest;

namespace
{
// Holds what the callbacks below saw, together with what SelectWell is to answer. It is a global
// because the callbacks are plain functions that ignore their context argument, so a run must
// begin with a fresh Host or it inherits the counts of the run before.
struct Host
{
    // False makes SelectWell refuse; row and column are written all the same.
    bool answer = true;
    int row = 0;
    int column = 0;
    int completions = 0;
    // Stays -1 until the first completion.
    int64_t completedAt = -1;
    int starts = 0;
    std::vector<std::string> worklistLog;
    std::vector<std::string> statusMessages;
};
Host g_host;

bool SelectWell(intptr_t, int* row, int* column)
{
    *row = g_host.row;
    *column = g_host.column;
    return g_host.answer;
}
void Completed(intptr_t)
{
    ++g_host.completions;
    g_host.completedAt = CZarvoTimerService::InstrumentMs();
}
void Started(intptr_t, void*)
{
    ++g_host.starts;
}
void WorklistLog(int level, const char* text)
{
    // Other levels are dropped, so the first entries of the log can be compared with exact status
    // lines.
    if (level == 4)
        g_host.worklistLog.emplace_back(text);
}
void StatusMessage(intptr_t, const char* text, int, int)
{
    g_host.statusMessages.emplace_back(text);
}

// A bare engine: it takes the recording instrument through the inherited driver pointer, and its
// prepare steps report success without doing anything.
class CPlateEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    explicit CPlateEngine(ZarvoLegacy::CZarvoInstrumentDriver* driver) { m_pInstrumentDriver = driver; }
    int GetName(std::string& name) const override
    {
        name = "Plate";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "PLT";
        return 0;
    }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    int AddLogEntry(int, const std::string& text) override
    {
        log.push_back(text);
        return 0;
    }
    std::vector<std::string> log;
};

class LegacyPlateCleaningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        // The source is a pointer to a fixture member, so TearDown has to set it back to nullptr
        // before the fixture is destroyed; otherwise a later clock reading would use a dead
        // object.
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
        g_host = Host{};
        // The casts hide the signatures, so the compiler cannot check that a function fits its
        // slot. Both protocols share the same three functions, which lets one set of Host counters
        // serve either.
        m_engine.RegisterBackFlushWellSelectionCallback(reinterpret_cast<ZarvoEngineCallback>(&SelectWell));
        m_engine.RegisterBackflushCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&Completed));
        m_engine.RegisterStartBackflushCallback(reinterpret_cast<ZarvoEngineCallback>(&Started));
        m_engine.RegisterQuickCleanWellSelectionCallback(reinterpret_cast<ZarvoEngineCallback>(&SelectWell));
        m_engine.RegisterQuickCleanCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&Completed));
        m_engine.RegisterStartQuickCleanCallback(reinterpret_cast<ZarvoEngineCallback>(&Started));
        ZarvoTivan96_RegisterLogWorklistMessageCallback(&WorklistLog);
        ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(&StatusMessage);
    }
    void TearDown() override
    {
        CZarvoLibraryContext::Instance().Reset();
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    // The protocol under test: the backflush, or the quick clean.
    void Start(bool quickClean = false)
    {
        // The helpers below work through m_active, so Start comes first in a test; before it they
        // would act on the backflush.
        m_active = quickClean ? static_cast<CZarvoProtocol*>(&m_quick) : &m_protocol;
        ASSERT_EQ(m_active->Create(&m_engine), 0);
        m_active->OnStart();
    }
    void UseDefault(bool use)
    {
        if (m_active == &m_quick)
            m_quick.UseDefaultTube(use);
        else
            m_protocol.UseDefaultTube(use);
    }
    int PositionColumn() const
    {
        return m_active == &m_quick ? m_quick.GetCleanColumn() : m_protocol.GetBackflushColumn();
    }
    // The operator answers the prompt of step 1 (a plate engine empties it instead).
    void Answer()
    {
        if (m_active->GetStepNumber() == 1)
            m_active->NextStep();
    }
    // Ticks of 100 ms while the protocol runs (at most limit); the last result.
    int Run(int limit = 2000)
    {
        // Stays 0 if the protocol is not running on entry, so a 0 alone does not tell how the run
        // ended.
        int last = 0;
        for (int i = 0; i < limit && m_active->GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            // Time moves before the service call, so a tick sees 100 ms more than the one before.
            // The default limit of 2000 ticks is 200 s of manual time.
            m_clock.Advance(100);
            last = m_active->OnService();
            Answer();
        }
        return last;
    }

    // The declaration order matters: m_engine takes the address of m_instrument, and destruction
    // runs in reverse, so the protocols go before the engine and the engine before the instrument
    // and the clock.
    CZarvoManualClock m_clock;
    CRecordingPlateInstrument m_instrument;
    CPlateEngine m_engine{&m_instrument};
    CZarvoBackFlushProtocolKemwa m_protocol;
    CZarvoQuickCleanProtocolTivan96 m_quick;
    CZarvoProtocol* m_active = &m_protocol;
};
} // namespace

struct LoadCase
{
    const char* name;
    bool quickClean;
    bool useDefault;
    // Row 0 means a tube, with the column as its number. Otherwise both count from 1: row 2,
    // column 5 is well B5 and is loaded as index (2 - 1) * 12 + (5 - 1) = 16.
    int row;
    int column;
    std::vector<std::string> loads;
    const char* line;
};

class LegacyPlateCleaningLoads : public LegacyPlateCleaningTest, public ::testing::WithParamInterface<LoadCase>
{
};

// The load is first held at step 0 by a busy loader, then the run is let through. The traces are
// compared whole, so an extra, missing or reordered command fails the test.
TEST_P(LegacyPlateCleaningLoads, LoadsThePositionRunsAndCompletesOnce)
{
    const LoadCase& c = GetParam();
    g_host.row = c.row;
    g_host.column = c.column;
    Start(c.quickClean);
    UseDefault(c.useDefault);
    // The loader is busy for a while after the load.
    m_instrument.loader.word = 0x02;
    // Six ticks, 600 ms, in which the step must not leave 0; a protocol that ignored the busy word
    // would start pumping with the load unfinished.
    for (int i = 0; i < 6; ++i)
    {
        m_clock.Advance(100);
        m_active->OnService();
    }
    EXPECT_EQ(m_active->GetStepNumber(), 0);
    m_instrument.loader.word = 0;
    // Moves end at once: every step waits its own time.
    m_instrument.run.word = 0x01;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_instrument.loader.trace, c.loads);
    // A move takes four commands: rate, prepare, the move itself and an abort. Three moves give
    // the backflush 12 entries; the laser command and four moves give the quick clean 17.
    const std::vector<std::string> backflush{"rate 500", "prepare reset", "reset", "abort",
                                             "rate 200", "prepare backflush", "backflush", "abort",
                                             "rate 500", "prepare waste", "waste", "abort"};
    const std::vector<std::string> clean{"laser 0 on", "rate 500", "prepare reset", "reset", "abort",
                                         "rate 500", "prepare waste", "waste", "abort",
                                         "rate 20", "prepare capillary", "capillary", "abort",
                                         "rate 500", "prepare waste", "waste", "abort"};
    EXPECT_EQ(m_instrument.run.trace, c.quickClean ? clean : backflush);
    ASSERT_FALSE(g_host.worklistLog.empty());
    EXPECT_EQ(g_host.worklistLog.front(), c.line);
    EXPECT_EQ(g_host.worklistLog[1], c.quickClean ? "*** STATUS: Reset Pump" : "*** STATUS: Resetting Pump");
    EXPECT_EQ(g_host.worklistLog.back(),
              c.quickClean ? "*** STATUS: Quick Clean Complete." : "*** STATUS: Backflush complete.");
    EXPECT_EQ(g_host.starts, 1);
    EXPECT_EQ(g_host.completions, 1);
    // Back to the default tube for the next run.
    EXPECT_EQ(PositionColumn(), c.quickClean ? 14 : 11);
    EXPECT_EQ(m_active->GetStatus(), CZarvoProtocol::kIdle);
    // "Backflush Completed" shown from the last step until the completion, which is more than 700 ms later.
    int shown = 0;
    // The message is repeated while the protocol waits, so it is counted. With ticks of 100 ms,
    // 700 ms is not yet past the delay and the eighth tick is the first that is.
    for (const std::string& text : g_host.statusMessages)
        shown += text == (c.quickClean ? "Quick Clean Completed" : "Backflush Completed") ? 1 : 0;
    EXPECT_GE(shown, 8);
}

// In the default-tube cases the host still offers row 2, column 5; loading tube 11 or 14 shows
// that the default wins over it.
INSTANTIATE_TEST_SUITE_P(
    Positions, LegacyPlateCleaningLoads,
    ::testing::Values(LoadCase{"BackflushDefaultTube", false, true, 2, 5, {"select load tube 11", "load tube 11"},
                               "*** STATUS: Perform backflush using tube T11."},
                      LoadCase{"BackflushWellB05", false, false, 2, 5, {"select load well 0 16", "load well 0 16"},
                               "*** STATUS: Perform backflush using well B5."},
                      LoadCase{"BackflushTube3", false, false, 0, 3, {"select load tube 3", "load tube 3"},
                               "*** STATUS: Perform backflush using tube T3."},
                      LoadCase{"CleanDefaultTube", true, true, 2, 5, {"select load tube 14", "load tube 14"},
                               "*** STATUS: Perform quick clean using tube T14."},
                      LoadCase{"CleanWellB05", true, false, 2, 5, {"select load well 0 16", "load well 0 16"},
                               "*** STATUS: Perform quick clean using well B5."}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// The completion comes more than 700 ms after the last step and not before.
TEST_F(LegacyPlateCleaningTest, CompletesOnlyAfterTheDelay)
{
    for (const bool quickClean : {false, true})
    {
        // Both rounds share one fixture, so without this the quick clean would start with the
        // backflush's completion already counted.
        g_host = Host{};
        Start(quickClean);
        UseDefault(true);
        m_instrument.run.word = 0x01;
        const int lastStep = quickClean ? 9 : 8;
        int64_t lastStepAt = -1;
        for (int i = 0; i < 2000 && m_active->GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            m_clock.Advance(100);
            m_active->OnService();
            Answer();
            if (lastStepAt < 0 && m_active->GetStepNumber() == lastStep)
                lastStepAt = CZarvoTimerService::InstrumentMs();
            // A wait of 800 ms without completion is accepted and one of 900 ms is not, so with
            // ticks of 100 ms the completion has to come on the 800 or the 900 ms tick.
            if (lastStepAt >= 0 && g_host.completions == 0)
                EXPECT_LE(CZarvoTimerService::InstrumentMs() - lastStepAt, 800);
        }
        // If the last step was never seen, lastStepAt is still -1 and the difference below would
        // exceed 700 without proving anything.
        ASSERT_GE(lastStepAt, 0) << quickClean;
        EXPECT_EQ(g_host.completions, 1) << quickClean;
        EXPECT_GT(g_host.completedAt - lastStepAt, 700) << quickClean;
    }
}

struct FaultCase
{
    const char* name;
    bool quickClean;
    bool refuse;
    bool noLoader;
    // The loader command that is to fail; cases with another fault leave it empty.
    const char* failing;
    int loaderStatus;
    // Expected from the last service tick. A refusal by the host is no error and gives 0, while a
    // failing loader status comes through unchanged: 4 stays 4.
    int result;
    // Without a loader the host gets no completion; in the other cases it gets exactly one.
    int completions;
};

class LegacyPlateCleaningFaults : public LegacyPlateCleaningTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(LegacyPlateCleaningFaults, EndsWithoutPumpingAndTellsTheHost)
{
    const FaultCase& c = GetParam();
    g_host.answer = !c.refuse;
    g_host.row = 1;
    g_host.column = 1;
    m_instrument.hasLoader = !c.noLoader;
    m_instrument.loader.failing = c.failing;
    m_instrument.loader.statusResult = c.loaderStatus;
    Start(c.quickClean);
    EXPECT_EQ(Run(50), c.result);
    // Run also returns after its 50 ticks, so this is what tells a protocol that ended from one
    // still waiting.
    EXPECT_NE(m_active->GetStatus(), CZarvoProtocol::kRunning);
    // The abort stops the run driver; nothing was pumped.
    for (const std::string& command : m_instrument.run.trace)
        EXPECT_EQ(command, "abort");
    EXPECT_EQ(g_host.completions, c.completions);
    EXPECT_EQ(g_host.starts, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, LegacyPlateCleaningFaults,
                         ::testing::Values(FaultCase{"BackflushHostRefuses", false, true, false, "", 0, 0, 1},
                                           FaultCase{"BackflushNoLoader", false, false, true, "", 0, 1, 0},
                                           FaultCase{"BackflushLoadRefused", false, false, false, "load well", 0, 5, 1},
                                           FaultCase{"BackflushStatusFails", false, false, false, "", 4, 4, 1},
                                           FaultCase{"CleanHostRefuses", true, true, false, "", 0, 0, 1},
                                           FaultCase{"CleanNoLoader", true, false, true, "", 0, 1, 0},
                                           FaultCase{"CleanSelectRefused", true, false, false, "select load", 0, 5, 1},
                                           FaultCase{"CleanStatusFails", true, false, false, "", 4, 4, 1}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });
