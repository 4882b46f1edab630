// The built-in fluidics protocols (pump reset, single-tube quick clean, backflush) against a run driver
// that records the commands and whose move bits the test clears, on the manual clock.
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/protocols/CZarvoBackFlushProtocol.h"
#include "legacy/protocols/CZarvoPumpResetProtocol.h"
#include "legacy/protocols/CZarvoQuickCleanProtocol.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
// Moves set their bit and keep it until the test clears it; a command named in failing answers 7.
class CRecordingRunDriver : public CZarvoRunDriverDetached
{
public:
    int word = 1;
    std::vector<std::string> trace;
    std::string failing;
    int abortResult = 0;

    int GetStatus(int& w) override
    {
        w = word;
        return 0;
    }
    int SetFlowRate(int rate) override { return Record("rate " + std::to_string(rate)); }
    int SetLaserLineState(int line, bool on) override
    {
        return Record("laser " + std::to_string(line) + (on ? " on" : " off"));
    }
    int DisableEventDetection() override { return Record("detection off"); }
    int DisableRawDataCollection() override { return Record("collection off"); }
    int PrepareForWaste() override { return Record("prepare waste"); }
    int PrepareForReset() override { return Record("prepare reset"); }
    int PrepareForBackFlush() override { return Record("prepare backflush"); }
    int PrepareForCapillaryRun() override { return Record("prepare capillary"); }
    int StartWaste() override { return Move("waste", kWaste); }
    int StartReset() override { return Move("reset", kReset); }
    int StartBackFlush() override { return Move("backflush", kBackFlush); }
    int StartCapillaryRun() override { return Move("capillary", kCapillaryRun); }
    int Abort() override
    {
        if (const int r = Record("abort"))
            return r;
        word = kIdle;
        return abortResult;
    }

private:
    int Record(const std::string& command)
    {
        trace.push_back(command);
        return command == failing ? 7 : 0;
    }
    int Move(const std::string& name, int bit)
    {
        if (const int r = Record(name))
            return r;
        word = bit;
        return 0;
    }
};

class CRecordingInstrument : public CZarvoInstrumentDriverDetached
{
public:
    CRecordingRunDriver run;
    CZarvoRunDriver* GetRunDriver() override { return &run; }
};

class CLogEngine : public ZarvoLegacy::CZarvoAssayEngine
{
public:
    explicit CLogEngine(ZarvoLegacy::CZarvoInstrumentDriver* driver) { m_pInstrumentDriver = driver; }
    int GetName(std::string& name) const override
    {
        name = "Fluidics";
        return 0;
    }
    int GetExtName(std::string& name) const override
    {
        name = "FLU";
        return 0;
    }
    int PrepareRegions() override { return 0; }
    int PrepareGates() override { return 0; }
    int AddLogEntry(int type, const std::string& text) override
    {
        if (type == 2)
            log.push_back(text);
        return 0;
    }
    std::vector<std::string> log;
};

class LegacyFluidicsProtocolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
    }
    void TearDown() override
    {
        CZarvoLibraryContext::Instance().Reset();
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    template <typename P> std::unique_ptr<CZarvoProtocol> Make()
    {
        auto protocol = std::make_unique<P>();
        EXPECT_EQ(protocol->Create(&m_engine), 0);
        protocol->OnStart();
        return protocol;
    }
    // One service tick after ms of instrument time.
    int Tick(CZarvoProtocol& protocol, int ms = 100)
    {
        m_clock.Advance(ms);
        return protocol.OnService();
    }
    // Ticks until the protocol is idle (at most limit ticks); answers the prompt when asked; the
    // instrument time of each step's entry is kept.
    int RunToEnd(CZarvoProtocol& protocol, int limit = 2000)
    {
        int last = 0;
        for (int i = 0; i < limit && protocol.GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            last = Tick(protocol);
            std::string description;
            protocol.GetStepDescription(description);
            if (description.rfind("MSG::", 0) == 0)
                protocol.NextStep();
            const int step = protocol.GetStepNumber();
            if (step != 0 && (m_entered.empty() || m_entered.back().first != step))
                m_entered.emplace_back(step, CZarvoTimerService::InstrumentMs());
        }
        return last;
    }

    CZarvoManualClock m_clock;
    CRecordingInstrument m_instrument;
    CRecordingRunDriver& m_run = m_instrument.run;
    CLogEngine m_engine{&m_instrument};
    std::vector<std::pair<int, int64_t>> m_entered;
};

struct RunCase
{
    const char* name;
    std::unique_ptr<CZarvoProtocol> (LegacyFluidicsProtocolTest::*make)();
    std::vector<std::string> trace;
    std::vector<std::string> log;
};

// Moves whose bits never clear: each wait runs to its step's time.
TEST_F(LegacyFluidicsProtocolTest, EachProtocolRunsItsCommandsAndLogsItsStepsInOrder)
{
    const RunCase cases[] = {
        {"Pump Reset Protocol",
         &LegacyFluidicsProtocolTest::Make<CZarvoPumpResetProtocol>,
         {"detection off", "collection off", "rate 250", "prepare reset", "reset", "abort", "rate 250",
          "prepare waste", "waste", "abort"},
         {"Pump Reset Protocol Started", "Pump Reset Cycle (Reset)", "Pump Reset Cycle",
          "Pump Reset Cycle (Waste)", "End of Pump Reset Cycle", "Pump Reset Protocol Completed"}},
        {"Quick Clean Protocol",
         &LegacyFluidicsProtocolTest::Make<CZarvoQuickCleanProtocol>,
         {"laser 0 on", "rate 250", "prepare reset", "reset", "abort", "rate 250", "prepare waste", "waste",
          "abort", "rate 25", "prepare capillary", "capillary", "abort", "rate 250", "prepare waste", "waste",
          "abort"},
         {"Quick Clean Protocol Started", "Reset Pump", "Pump Reset", "Waste Cycle", "End of Waste Cycle",
          "Cleaning System...", "End of Cleaning", "Waste Cycle", "Ready for Sample",
          "Quick Clean Protocol Completed"}},
        {"Back Flush Protocol",
         &LegacyFluidicsProtocolTest::Make<CZarvoBackFlushProtocol>,
         {"rate 250", "prepare reset", "reset", "abort", "rate 100", "prepare backflush", "backflush",
          "abort", "rate 250", "prepare waste", "waste", "abort"},
         {"Backflush Protocol Started", "Resetting Pump", "Pump Reset", "Backflushing...", "End of Backflush",
          "Waste Cycle", "End of Waste Cycle", "Ready for Sample", "Backflush Protocol completed"}},
    };
    for (const RunCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_run.trace.clear();
        m_run.word = CZarvoRunDriver::kIdle;
        m_engine.log.clear();
        std::unique_ptr<CZarvoProtocol> protocol = (this->*c.make)();
        std::string name;
        protocol->GetProtocolName(name);
        EXPECT_EQ(name, c.name);
        std::string version;
        protocol->GetProtocolVersion(version);
        EXPECT_EQ(version, "1.3");
        EXPECT_EQ(RunToEnd(*protocol), 0);
        EXPECT_EQ(protocol->GetStatus(), CZarvoProtocol::kIdle);
        EXPECT_EQ(m_run.trace, c.trace);
        EXPECT_EQ(m_engine.log, c.log);
    }
}

// A reset bit that never clears ends at step 1's 10000 ms; the waste's at step 3's; the waits between
// are the short steps' times (at most one tick late).
TEST_F(LegacyFluidicsProtocolTest, APumpResetWhoseBitNeverClearsMovesOnAtItsStepsTime)
{
    std::unique_ptr<CZarvoProtocol> protocol = Make<CZarvoPumpResetProtocol>();
    const int64_t start = CZarvoTimerService::InstrumentMs();
    RunToEnd(*protocol);
    ASSERT_EQ(m_entered.size(), 3u); // step 4 is entered and left on the same tick
    EXPECT_EQ(m_entered[0].first, 1);
    EXPECT_EQ(m_entered[1].first, 2);
    EXPECT_EQ(m_entered[2].first, 3);
    EXPECT_EQ(m_entered[1].second - m_entered[0].second, 10000);
    EXPECT_GE(m_entered[2].second - m_entered[1].second, 100);
    EXPECT_LE(m_entered[2].second - m_entered[1].second, 200);
    EXPECT_EQ(CZarvoTimerService::InstrumentMs() - start, 100 + 10000 + 100 + 10000);
}

// A move that ends early moves on at the next tick; NextStep during a wait moves on at once, and the
// flag is gone once the next step is entered.
TEST_F(LegacyFluidicsProtocolTest, AnEndedMoveOrNextStepCutsTheWaitShort)
{
    std::unique_ptr<CZarvoProtocol> protocol = Make<CZarvoBackFlushProtocol>();
    Tick(*protocol);
    protocol->NextStep();
    Tick(*protocol);
    ASSERT_EQ(protocol->GetStepNumber(), 2);
    Tick(*protocol, 2900);
    EXPECT_EQ(protocol->GetStepNumber(), 2);
    m_run.word = CZarvoRunDriver::kIdle; // the reset ends after 3 s
    Tick(*protocol);
    EXPECT_EQ(protocol->GetStepNumber(), 3);
    Tick(*protocol, 1000);
    ASSERT_EQ(protocol->GetStepNumber(), 4);
    ASSERT_EQ(m_run.word, CZarvoRunDriver::kBackFlush);
    Tick(*protocol);
    EXPECT_EQ(protocol->GetStepNumber(), 4);
    m_run.trace.clear();
    protocol->NextStep();
    Tick(*protocol);
    EXPECT_EQ(protocol->GetStepNumber(), 5);
    EXPECT_EQ(m_run.trace, std::vector<std::string>{"abort"});
    // Step 5's 100 ms is not cut short by the flag of step 4.
    Tick(*protocol, 50);
    EXPECT_EQ(protocol->GetStepNumber(), 5);
}

// The backflush with one step's time taken away, as a table without a limit for it would have it.
class CUntimedBackFlush : public CZarvoBackFlushProtocol
{
public:
    void Untime(int number) { SetStep(number, Step(number)->description, 0, Step(number)->allowForcedNextStep); }
};

// A wait with no time allotted ends only with its move's bit, on the next tick.
TEST_F(LegacyFluidicsProtocolTest, ABackflushWaitWithoutTimeEndsOnlyWithItsBit)
{
    CUntimedBackFlush protocol;
    ASSERT_EQ(protocol.Create(&m_engine), 0);
    protocol.Untime(2);
    protocol.OnStart();
    Tick(protocol);
    protocol.NextStep();
    Tick(protocol);
    ASSERT_EQ(protocol.GetStepNumber(), 2);
    ASSERT_EQ(m_run.word, CZarvoRunDriver::kReset);
    for (int i = 0; i < 5; ++i)
        Tick(protocol, 100000);
    EXPECT_EQ(protocol.GetStepNumber(), 2);
    m_run.word = CZarvoRunDriver::kIdle;
    Tick(protocol);
    EXPECT_EQ(protocol.GetStepNumber(), 3);
}

// The prompts of the quick clean and the backflush hold without NextStep, however long.
TEST_F(LegacyFluidicsProtocolTest, APromptHoldsUntilNextStep)
{
    for (auto make : {&LegacyFluidicsProtocolTest::Make<CZarvoQuickCleanProtocol>,
                      &LegacyFluidicsProtocolTest::Make<CZarvoBackFlushProtocol>})
    {
        m_run.trace.clear();
        std::unique_ptr<CZarvoProtocol> protocol = (this->*make)();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Tick(*protocol, 3600 * 1000), 0);
        EXPECT_EQ(protocol->GetStepNumber(), 1);
        EXPECT_TRUE(m_run.trace.empty());
        protocol->NextStep();
        Tick(*protocol);
        EXPECT_EQ(protocol->GetStepNumber(), 2);
    }
}

// An empty prompt (the plate engines clear it) is skipped.
TEST_F(LegacyFluidicsProtocolTest, AnEmptyPromptIsSkipped)
{
    std::unique_ptr<CZarvoProtocol> protocol = Make<CZarvoQuickCleanProtocol>();
    protocol->ChangeStepDescription(0, "");
    Tick(*protocol);
    Tick(*protocol);
    EXPECT_EQ(protocol->GetStepNumber(), 2);
}

TEST_F(LegacyFluidicsProtocolTest, TheBackflushTableHasNineEntriesAndTheMachineEndsAfterEight)
{
    std::unique_ptr<CZarvoProtocol> protocol = Make<CZarvoBackFlushProtocol>();
    EXPECT_EQ(protocol->GetStepCount(), 9);
    RunToEnd(*protocol);
    // Step 8 is entered and left on one tick.
    ASSERT_EQ(m_entered.size(), 7u);
    // Started, steps 2 to 8 (the prompt is shown, not logged), completed.
    EXPECT_EQ(m_engine.log.size(), 1u + 7u + 1u);
    for (size_t i = 0; i < m_entered.size(); ++i)
        EXPECT_EQ(m_entered[i].first, static_cast<int>(i) + 1);
}

// A failing command reinitialises the protocol and is its tick's result; the pump reset ends with its
// last Abort's result; no run driver gives 1.
TEST_F(LegacyFluidicsProtocolTest, FailuresAreTheTicksResult)
{
    m_run.failing = "waste";
    std::unique_ptr<CZarvoProtocol> protocol = Make<CZarvoPumpResetProtocol>();
    EXPECT_EQ(RunToEnd(*protocol), 7);
    EXPECT_EQ(protocol->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_EQ(protocol->GetStepNumber(), 0);

    m_run.failing.clear();
    protocol = Make<CZarvoPumpResetProtocol>();
    while (protocol->GetStepNumber() != 3)
        ASSERT_EQ(Tick(*protocol, 1000), 0);
    m_run.abortResult = 5;
    EXPECT_EQ(RunToEnd(*protocol), 5);
    EXPECT_EQ(m_engine.log.back(), "Pump Reset Protocol Completed");

    CLogEngine bare(nullptr);
    for (CZarvoProtocol* p : {static_cast<CZarvoProtocol*>(new CZarvoPumpResetProtocol),
                              static_cast<CZarvoProtocol*>(new CZarvoQuickCleanProtocol),
                              static_cast<CZarvoProtocol*>(new CZarvoBackFlushProtocol)})
    {
        std::unique_ptr<CZarvoProtocol> owned(p);
        EXPECT_EQ(owned->Create(nullptr), 1);
        EXPECT_EQ(owned->Create(&bare), 0);
        owned->OnStart();
        EXPECT_EQ(owned->OnService(), 1);
        EXPECT_EQ(owned->GetStatus(), CZarvoProtocol::kIdle);
    }
}
} // namespace
