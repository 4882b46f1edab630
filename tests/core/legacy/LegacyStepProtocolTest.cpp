// The step-machine kit and the protocols on it (single-pair expression, annexin, DNA fragmentation): the
// waits, the pump-reset child and its rule, the baseline buffer, the syringe-empty latch, the end of an
// acquisition, failures and aborts.
#include "LegacyEngineTestKit.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/drivers/tivan/CZarvoRunDriverTivan.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/ferrowin/CZarvoFerrowinProtocols.h"
#include "legacy/engines/marlo/CZarvoMarloProtocols.h"
#include "legacy/engines/multidrevane/CZarvoMultiDrevaneProtocols.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"
#include "legacy/engines/tramo/CZarvoTramoProtocols.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/protocols/CZarvoSolvaneProtocols.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4Protocols.h"
#include "legacy/runner/CZarvoProtocolEngine.h"
#include "protocols/ZarvoWorklistLog.h"
#include "RecordingPlateDrivers.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
// The run driver as the step machines command it: moves keep their bit until the test clears it, each
// named call can be made to fail, and the calls are recorded in order.
template <class Base>
class CRecordingRun : public Base
{
public:
    using R = CZarvoRunDriver;
    int word = R::kIdle;
    float position = 500.0f;
    int positionResult = 0;
    int statusResult = 0;
    int rawPerRead = 0;
    std::vector<int> rawRooms;
    std::vector<std::string> calls;
    std::map<std::string, int> fail;

    int GetStatus(int& w) override
    {
        w = word;
        return statusResult;
    }
    int SetLaserLineState(int, bool) override { return Call("SetLaserLineState"); }
    int SetPMParameterState(int, bool) override { return Call("SetPMParameterState"); }
    int SetFlowRate(int rate) override { return Call("SetFlowRate " + std::to_string(rate)); }
    int PrepareForWaste() override { return Call("PrepareForWaste"); }
    int PrepareForCapillaryRun() override { return Call("PrepareForCapillaryRun"); }
    int StartWaste() override { return Move("StartWaste", R::kWaste); }
    int StartCapillaryRun() override { return Move("StartCapillaryRun", R::kCapillaryRun); }
    int StartReset() override { return Move("StartReset", R::kReset); }
    int PrepareForReset() override { return Call("PrepareForReset"); }
    int EnableEventDetection(ZarvoLegacy::CZarvoEventDetection*) override
    {
        const int r = Call("EnableEventDetection");
        if (r == 0)
            word |= R::kDetection;
        return r;
    }
    int DisableEventDetection() override
    {
        word &= ~R::kDetection;
        return Call("DisableEventDetection");
    }
    int EnableRawDataCollection() override { return Call("EnableRawDataCollection"); }
    int DisableRawDataCollection() override { return Call("DisableRawDataCollection"); }
    void SetRawDataRate(int rate) override { calls.push_back("SetRawDataRate " + std::to_string(rate)); }
    int GetRawData(void*, int size, int& bytes) override
    {
        rawRooms.push_back(size);
        bytes = std::min(size, rawPerRead);
        return Call("GetRawData");
    }
    int GetMotorPosition(float& p) override
    {
        p = position;
        return positionResult;
    }
    int Abort() override
    {
        word = R::kIdle;
        return Call("Abort");
    }
    size_t Count(const std::string& name) const { return size_t(std::count(calls.begin(), calls.end(), name)); }

private:
    int Call(const std::string& name)
    {
        calls.push_back(name);
        const auto it = fail.find(name);
        return it == fail.end() ? 0 : it->second;
    }
    int Move(const std::string& name, int bit)
    {
        const int r = Call(name);
        if (r == 0)
            word = bit | (word & R::kDetection);
        return r;
    }
};

using CInstrumentRun = CRecordingRun<CZarvoRunDriverTivan>;
using CPlaybackRun = CRecordingRun<CZarvoRunDriverDetached>;

class CInstrument : public CZarvoInstrumentDriverDetached
{
public:
    CZarvoRunDriver* driver = nullptr;
    CZarvoRunDriver* GetRunDriver() override { return driver; }
    // A tray loader in place of the simulated one, when set.
    CZarvoLoadDriver* loader = nullptr;
    CZarvoLoadDriver* GetLoadDriver() override
    {
        return loader ? loader : CZarvoInstrumentDriverDetached::GetLoadDriver();
    }
};

class CLoggingEngine : public CZarvoOrbanelAssayEngine
{
public:
    std::vector<std::pair<int, std::string>> log;
    int AddLogEntry(int type, const std::string& text) override
    {
        log.emplace_back(type, text);
        return CZarvoOrbanelAssayEngine::AddLogEntry(type, text);
    }
    bool Logged(int type, const std::string& text) const
    {
        return std::find(log.begin(), log.end(), std::make_pair(type, text)) != log.end();
    }
    size_t Count(int type) const
    {
        return size_t(std::count_if(log.begin(), log.end(), [&](const auto& e) { return e.first == type; }));
    }
};

std::vector<std::pair<int, std::string>>* g_worklist = nullptr;
void OnWorklistMessage(int level, const char* text)
{
    if (g_worklist)
        g_worklist->emplace_back(level, text);
}

int g_adjustStarted = 0, g_adjustCompleted = 0;
void OnStartAdjust(intptr_t, CZarvoProtocol*)
{
    ++g_adjustStarted;
}
void OnAdjustComplete(intptr_t)
{
    ++g_adjustCompleted;
}

class LegacyStepProtocolTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    CZarvoManualClock m_clock{1000, 1700000000};
    CInstrumentRun run;
    CInstrument instrument;
    CLoggingEngine engine;
    std::vector<std::pair<int, std::string>> worklist;

    void SetUp() override
    {
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
        instrument.driver = &run;
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        ZarvoLegacyTest::MarkAdjusted(engine);
        g_worklist = &worklist;
        ZarvoTivan96_RegisterLogWorklistMessageCallback(&OnWorklistMessage);
        g_adjustStarted = g_adjustCompleted = 0;
    }
    void TearDown() override
    {
        ZarvoTivan96_RegisterLogWorklistMessageCallback(nullptr);
        g_worklist = nullptr;
        engine.Shutdown();
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
    }
    // One tick 100 ms on: the timers due (a child's) first, then the protocol under test; moves end at once
    // unless the test holds their bits.
    int Tick(CZarvoProtocol& p, int holdBits = 0, int ms = 100)
    {
        m_clock.Advance(ms);
        CZarvoTimerService::ForThisThread().Service();
        const int r = p.OnService();
        run.word &= ~((CZarvoRunDriver::kWaste | CZarvoRunDriver::kCapillaryRun | CZarvoRunDriver::kReset) & ~holdBits);
        return r;
    }
    // Ticks (confirming prompts and the child wait) until the pending step is reached.
    void RunTo(CZarvoStepProtocol& p, int pending, int holdBits = 0)
    {
        for (int i = 0; i < 20000 && p.PendingStep() != pending && p.GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            std::string description;
            p.GetStepDescription(description);
            if (description.rfind("MSG::", 0) == 0 || p.PendingStep() == CZarvoProtocol::kChildStep ||
                p.PendingStep() == 2)
                p.NextStep();
            ASSERT_EQ(Tick(p, holdBits), 0) << "pending " << p.PendingStep();
        }
        ASSERT_EQ(p.PendingStep(), pending);
    }
};
} // namespace

// Run 1, every 20th run and a syringe below 100.0 reset the pump; the playback driver's position never does.
TEST_F(LegacyStepProtocolTest, ThePumpResetRuleCountsRunsAndReadsTheSyringeOfAnInstrumentOnly)
{
    struct Case
    {
        int run;
        float position;
        bool playback, due;
    } cases[] = {
        {1, 150.0f, false, true},  {2, 150.0f, false, false}, {19, 150.0f, false, false},
        {20, 150.0f, false, true}, {21, 150.0f, false, false}, {40, 150.0f, false, true},
        {2, 99.9f, false, true},   {21, 99.9f, false, true},   {2, 99.9f, true, false},
        {21, 99.9f, true, false},  {1, 150.0f, true, true},    {20, 99.9f, true, true},
        {40, 150.0f, true, true},  {2, 100.0f, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZarvoStepProtocol::PumpResetDue(c.run, c.position, c.playback), c.due)
            << c.run << " " << c.position << " " << c.playback;

    // The same rule through the protocol, on both kinds of driver; the playback driver answers 10.0.
    for (const bool playback : {false, true})
    {
        SCOPED_TRACE(playback);
        CPlaybackRun playbackRun;
        instrument.driver = playback ? static_cast<CZarvoRunDriver*>(&playbackRun) : &run;
        CZarvoSolvaneSamplingProtocol sampling;
        ASSERT_EQ(sampling.Create(&engine), 0);
        std::vector<int> resets;
        for (int n = 1; n <= 40; ++n)
        {
            run.position = playbackRun.position = (n == 7) ? 99.9f : 10.0f + (playback ? 0.0f : 140.0f);
            sampling.OnStart();
            ASSERT_EQ(Tick(sampling), 0);
            if (sampling.PendingStep() == CZarvoProtocol::kChildStep)
                resets.push_back(n);
            sampling.ReinitializeProtocolState();
        }
        EXPECT_EQ(resets, playback ? (std::vector<int>{1, 20, 40}) : (std::vector<int>{1, 7, 20, 40}));
        instrument.driver = &run;
    }
}

// A failed position read keeps the safe course (a pump reset) and says so.
TEST_F(LegacyStepProtocolTest, AnUnreadableSyringeResetsThePumpWithAWarning)
{
    CZarvoSolvaneSamplingProtocol sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    sampling.OnStart();
    sampling.OnStart(); // the second run: no reset by the count
    run.positionResult = 3;
    ASSERT_EQ(Tick(sampling), 0);
    EXPECT_EQ(sampling.PendingStep(), CZarvoProtocol::kChildStep);
    EXPECT_EQ(engine.Count(CZarvoStepProtocol::kLogWarning), 1u);
}

// The first adjustment passes through the child after the operator's confirmation and shows the child's
// steps; the second goes from step 1 to step 2, which waits for the confirmation.
TEST_F(LegacyStepProtocolTest, TheFirstAdjustmentRunsThePumpResetChildAndTheSecondWaitsForTheOperator)
{
    CZarvoSolvaneAdjustSettingsProtocol adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    adjust.OnStart();
    ASSERT_EQ(Tick(adjust), 0);
    EXPECT_TRUE(engine.Logged(2, "AdjustSettings Protocol Started"));
    EXPECT_TRUE(engine.Logged(2, "Ready for Control Sample"));
    EXPECT_EQ(adjust.PendingStep(), CZarvoProtocol::kChildStep);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(Tick(adjust), 0);
    EXPECT_FALSE(adjust.GetChildProtocol()) << "the child waits for the operator";
    adjust.NextStep();
    ASSERT_EQ(Tick(adjust), 0);
    ASSERT_TRUE(adjust.GetChildProtocol());
    EXPECT_FALSE(adjust.PumpResetPending());
    EXPECT_EQ(adjust.GetChildProtocol()->GetServiceInterval(), adjust.GetServiceInterval());
    // The child runs on its own timer. Its last step ends in the tick that enters it, so the host sees
    // three steps and the log has the fourth.
    std::vector<std::string> shown;
    for (int i = 0; i < 100 && adjust.GetChildProtocol(); ++i)
    {
        ASSERT_EQ(Tick(adjust), 0);
        std::string description;
        adjust.GetStepDescription(description);
        if (shown.empty() || shown.back() != description)
            shown.push_back(description);
        if (adjust.GetChildProtocol()) {
            EXPECT_EQ(adjust.GetStepNumber(), adjust.GetChildProtocol()->GetStepNumber());
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Pump Reset Cycle (Reset)", "Pump Reset Cycle", "Pump Reset Cycle (Waste)",
                                               "Waste Cycle"}));
    EXPECT_TRUE(engine.Logged(2, "End of Pump Reset Cycle"));
    EXPECT_EQ(adjust.GetStepNumber(), 2);
    EXPECT_FALSE(adjust.GetChildProtocol());

    // The second run: no child; step 2 waits for NextStep however long.
    adjust.OnAbort();
    adjust.OnStart();
    ASSERT_EQ(Tick(adjust), 0);
    EXPECT_EQ(adjust.PendingStep(), 2);
    ASSERT_EQ(Tick(adjust, 0, 1000000), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 1);
    adjust.NextStep();
    ASSERT_EQ(Tick(adjust), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 2);
    EXPECT_FALSE(adjust.GetChildProtocol());
}

// Each step waits on the time of the step shown now, a status wait only while its bit is set, and NextStep
// cuts either short; entering a step clears the flag.
TEST_F(LegacyStepProtocolTest, StepsWaitOnTheShownStepsTimeAndStatusWaitsOnlyWhileTheirBitIsSet)
{
    CZarvoSolvaneAdjustSettingsProtocol adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    adjust.OnStart();
    RunTo(adjust, 3, CZarvoRunDriver::kWaste); // step 2 entered, the waste running
    ASSERT_EQ(adjust.GetStepNumber(), 2);
    // Step 3 waits on step 2's 10,000 ms while the waste bit is set.
    ASSERT_EQ(Tick(adjust, CZarvoRunDriver::kWaste, 9800), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 2);
    ASSERT_EQ(Tick(adjust, CZarvoRunDriver::kWaste, 100), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 2);
    ASSERT_EQ(Tick(adjust, CZarvoRunDriver::kWaste, 100), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 3) << "10,000 ms of step 2";
    // Step 4 waits on step 3's 1000 ms even though no bit is set (a plain time wait).
    ASSERT_EQ(Tick(adjust, 0, 900), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 3);
    ASSERT_EQ(Tick(adjust, CZarvoRunDriver::kCapillaryRun, 100), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 4);
    // Step 5's status wait on bit 4: it ends as soon as the capillary run has.
    ASSERT_EQ(Tick(adjust, CZarvoRunDriver::kCapillaryRun), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 4);
    run.word &= ~CZarvoRunDriver::kCapillaryRun;
    ASSERT_EQ(Tick(adjust), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 5) << "200 ms into step 4's 5000";
    // NextStep starts the next step at once, and entering clears it.
    adjust.NextStep();
    ASSERT_EQ(Tick(adjust), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 6);
    ASSERT_EQ(Tick(adjust, 0, 50), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 6) << "the flag was cleared by step 6";
}

// The baseline reads go to the even byte at the count with the room left; a full buffer reads nothing more;
// FindBaseline gets samples per channel.
TEST_F(LegacyStepProtocolTest, TheBaselineBufferTopsUpAtEvenBytesAndAFullBufferReadsNoMore)
{
    CZarvoSolvaneAdjustSettingsProtocol adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    adjust.OnStart();
    run.rawPerRead = 33333;
    RunTo(adjust, 6);
    ASSERT_EQ(adjust.GetStepNumber(), 5);
    EXPECT_EQ(run.rawRooms, (std::vector<int>{100000}));
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Tick(adjust), 0);
    // 33333, then the room 66667 from byte 33332, 33334 from 66666, 1 from 99998; then nothing.
    EXPECT_EQ(run.rawRooms, (std::vector<int>{100000, 66667, 33334, 1}));
    EXPECT_EQ(adjust.BaselineFill(), 100000);
    EXPECT_EQ(adjust.GetStepNumber(), 5);
    RunTo(adjust, 7);
    EXPECT_EQ(adjust.GetStepNumber(), 6);
    EXPECT_EQ(run.rawRooms.size(), 4u);
}

// A syringe at 0.0 during "Adjust Settings..." switches detection off and holds step 9 past its time until
// NextStep.
TEST_F(LegacyStepProtocolTest, AnEmptySyringeHoldsTheLiveAdjustmentUntilNextStep)
{
    CZarvoSolvaneAdjustSettingsProtocol adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    adjust.OnStart();
    RunTo(adjust, 9);
    std::string description;
    adjust.GetStepDescription(description);
    ASSERT_EQ(description, "Adjust Settings...");
    ASSERT_TRUE(run.word & CZarvoRunDriver::kDetection);
    run.position = 0.0f;
    ASSERT_EQ(Tick(adjust), 0);
    EXPECT_TRUE(adjust.SyringeEmptyLatch());
    EXPECT_FALSE(run.word & CZarvoRunDriver::kDetection);
    run.position = 500.0f;
    ASSERT_EQ(Tick(adjust, 0, 400000), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 8);
    adjust.NextStep();
    EXPECT_FALSE(adjust.SyringeEmptyLatch());
    ASSERT_EQ(Tick(adjust), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 9);
}

// A failing tested call ends the run idle with its code and an ERROR entry naming protocol, step, call and
// code; no completion text is written, later calls of the step are not made.
TEST_F(LegacyStepProtocolTest, AFailingTestedCallEndsTheRunWithItsCodeAndAnErrorEntry)
{
    struct Case
    {
        const char* call;
        int code;
        int step;
        bool plate;
    } cases[] = {{"StartWaste", 5, 2, false}, {"SetLaserLineState", 7, 1, false}, {"StartWaste", 5, 1, true},
                 {"GetRawData", 2, 5, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + (c.plate ? " plate" : ""));
        engine.log.clear();
        run.calls.clear();
        run.fail.clear();
        run.rawPerRead = 10;
        CZarvoSolvaneAdjustSettingsProtocol tube;
        CZarvoSolvaneAdjustSettingsProtocolKemwa plate;
        CZarvoStepProtocol& adjust = c.plate ? static_cast<CZarvoStepProtocol&>(plate) : tube;
        ASSERT_EQ(adjust.Create(&engine), 0);
        adjust.OnStart();
        if (std::string(c.call) == "GetRawData")
            RunTo(adjust, 6);
        run.fail[c.call] = c.code;
        int result = 0;
        for (int i = 0; i < 2000 && result == 0 && adjust.GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            if (adjust.PendingStep() == 2 || adjust.PendingStep() == CZarvoProtocol::kChildStep)
                adjust.NextStep();
            result = Tick(adjust);
        }
        EXPECT_EQ(result, c.code);
        EXPECT_EQ(adjust.GetStatus(), CZarvoProtocol::kIdle);
        EXPECT_EQ(adjust.GetStepNumber(), 0);
        std::string name;
        adjust.GetProtocolName(name);
        EXPECT_TRUE(engine.Logged(8, name + ": step " + std::to_string(c.step) + ": " + c.call + " returned " +
                                         std::to_string(c.code)));
        EXPECT_FALSE(engine.Logged(2, "AdjustSettings Protocol Completed"));
        if (std::string(c.call) == "StartWaste") {
            EXPECT_EQ(run.Count("StartCapillaryRun"), 0u);
        }
    }
}

// An abort at step 1000 aborts and deletes the child and stops the fluidics of the single-tube adjustment.
TEST_F(LegacyStepProtocolTest, AnAbortDuringThePumpResetEndsTheChildAndTheFluidics)
{
    CZarvoProtocolEngine* protocols = engine.GetProtocolEngine();
    CZarvoSolvaneAdjustSettingsProtocol adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    adjust.OnStart();
    ASSERT_EQ(Tick(adjust), 0);
    adjust.NextStep();
    ASSERT_EQ(Tick(adjust), 0);
    ASSERT_EQ(Tick(adjust, CZarvoRunDriver::kReset), 0); // the child's first tick starts the reset
    ASSERT_TRUE(adjust.GetChildProtocol());
    ASSERT_TRUE(protocols->IsServiced(adjust.GetChildProtocol()));
    ASSERT_TRUE(run.word & CZarvoRunDriver::kReset);
    EXPECT_EQ(adjust.GetStepNumber(), 1) << "the child's first step is shown";
    run.calls.clear();
    EXPECT_EQ(adjust.OnAbort(), 0);
    EXPECT_FALSE(adjust.GetChildProtocol());
    EXPECT_EQ(run.word, CZarvoRunDriver::kIdle);
    EXPECT_GE(run.Count("Abort"), 1u);
    EXPECT_EQ(adjust.GetStatus(), CZarvoProtocol::kIdle);
}

// One empty reading in a sampling run does not switch the protection off for the next run.
TEST_F(LegacyStepProtocolTest, EverySamplingRunWatchesTheSyringeAgain)
{
    for (const bool marlo : {false, true})
    {
        CZarvoSolvaneSamplingProtocol solvane;
        CZarvoMarloSamplingProtocol fragmentation;
        CZarvoStepProtocol& sampling = marlo ? static_cast<CZarvoStepProtocol&>(fragmentation) : solvane;
        ASSERT_EQ(sampling.Create(&engine), 0);
        for (int n = 0; n < 2; ++n)
        {
            SCOPED_TRACE(::testing::Message() << marlo << n);
            sampling.OnStart();
            if (n == 0)
                sampling.OnStart(); // past the first run's pump reset
            EXPECT_FALSE(sampling.SyringeEmptyLatch());
            RunTo(sampling, 6, CZarvoRunDriver::kCapillaryRun);
            ASSERT_TRUE(run.word & CZarvoRunDriver::kDetection);
            run.position = 0.0f;
            ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
            EXPECT_TRUE(sampling.SyringeEmptyLatch());
            EXPECT_FALSE(run.word & CZarvoRunDriver::kDetection) << "the empty syringe stopped detection";
            run.position = 500.0f;
            ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
            EXPECT_EQ(sampling.GetStepNumber(), 6);
            sampling.OnAbort();
        }
    }
}

// The single-tube acquisition ends with 1 when the capillary run stops; the time-out is a warning and the
// run goes on; the completion text is the assay's own.
TEST_F(LegacyStepProtocolTest, TheSingleTubeAcquisitionEndsByCountTimeOutOrAFailedRun)
{
    enum End
    {
        kCount,
        kTimeOut,
        kRunEnded
    };
    for (const End end : {kCount, kTimeOut, kRunEnded})
    {
        SCOPED_TRACE(int(end));
        engine.log.clear();
        CZarvoSolvaneSamplingProtocol sampling;
        ASSERT_EQ(sampling.Create(&engine), 0);
        sampling.OnStart();
        sampling.OnStart();
        RunTo(sampling, 6, CZarvoRunDriver::kCapillaryRun);
        ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
        EXPECT_EQ(sampling.GetStepNumber(), 5);
        int result = 0;
        if (end == kCount)
        {
            run.word &= ~CZarvoRunDriver::kDetection;
            result = Tick(sampling, CZarvoRunDriver::kCapillaryRun);
        }
        else if (end == kTimeOut)
            result = Tick(sampling, CZarvoRunDriver::kCapillaryRun, 120000);
        else
            result = Tick(sampling);
        if (end == kRunEnded)
        {
            EXPECT_EQ(Tick(sampling), 1);
            EXPECT_EQ(sampling.GetStatus(), CZarvoProtocol::kIdle);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(sampling.GetStepNumber(), 6);
        EXPECT_EQ(engine.Logged(4, "The run timed out before enough events were acquired."), end == kTimeOut);
        RunTo(sampling, 0);
        EXPECT_TRUE(engine.Logged(2, "Solvane Sampling Protocol Completed"));
        EXPECT_FALSE(engine.Logged(2, "Pump Reset protocol to start"));
    }
}

// The plate sampling run: version 2.5, the sample counter + 1, one status message per entered step, step 2 on
// the tick after step 1, the home limit as a level-1 message only, and the time-out's three messages.
TEST_F(LegacyStepProtocolTest, ThePlateSamplingRunReportsEveryStepAndEndsByCountHomeLimitOrTimeOut)
{
    enum End
    {
        kCount,
        kHomeLimit,
        kTimeOut
    };
    for (const End end : {kCount, kHomeLimit, kTimeOut})
    {
        SCOPED_TRACE(int(end));
        engine.log.clear();
        worklist.clear();
        CZarvoSolvaneSamplingProtocolKemwa sampling;
        ASSERT_EQ(sampling.Create(&engine), 0);
        std::string version;
        sampling.GetProtocolVersion(version);
        EXPECT_EQ(version, "2.5");
        sampling.OnStart();
        EXPECT_TRUE(engine.Logged(2, "Sampling Protocol Started for Sample # " +
                                         std::to_string(engine.GetSampleCounter() + 1)));
        ASSERT_EQ(Tick(sampling, 0, 10), 0);
        ASSERT_EQ(Tick(sampling, 0, 10), 0);
        EXPECT_EQ(sampling.GetStepNumber(), 2) << "no child, no wait";
        RunTo(sampling, 6, CZarvoRunDriver::kCapillaryRun);
        ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
        ASSERT_EQ(sampling.GetStepNumber(), 5);
        if (end == kCount)
            run.word &= ~CZarvoRunDriver::kDetection;
        if (end == kHomeLimit)
            run.word &= ~CZarvoRunDriver::kCapillaryRun;
        ASSERT_EQ(Tick(sampling, end == kHomeLimit ? 0 : CZarvoRunDriver::kCapillaryRun, end == kTimeOut ? 120000 : 100),
                  0);
        EXPECT_EQ(sampling.GetStepNumber(), 6);
        const auto sent = [&](int level, const std::string& text)
        { return std::find(worklist.begin(), worklist.end(), std::make_pair(level, text)) != worklist.end(); };
        EXPECT_EQ(sent(1, "Pump reached the home limit unexpectedly."), end == kHomeLimit);
        EXPECT_EQ(sent(1, "The run timed out."), end == kTimeOut);
        EXPECT_EQ(sent(2, "The run timed out before enough events were acquired. The concentration may be too low. "
                          "You should re-run the sample."),
                  end == kTimeOut);
        EXPECT_EQ(engine.Count(4), end == kTimeOut ? 1u : 0u) << "the home limit writes no engine entry";
        RunTo(sampling, 0);
        EXPECT_TRUE(engine.Logged(2, "Sampling Protocol Completed"));
        std::vector<std::string> statuses;
        for (const auto& m : worklist)
            if (m.first == 4)
                statuses.push_back(m.second);
        EXPECT_EQ(statuses.size(), 10u);
        EXPECT_EQ(statuses[3], "*** STATUS: Acquiring");
        EXPECT_FALSE(engine.Logged(2, "Acquiring"));
    }
}

// The plate adjustment prepares the plate until the counter passes 8, calls the start call-back once and
// runs step 1 in that tick; sixteen status messages, the complete call-back, then completion; 20000 after
// the second waste cycle and none in step 1.
TEST_F(LegacyStepProtocolTest, ThePlateAdjustmentPreparesThePlateAndReportsEveryStep)
{
    engine.RegisterStartAdjustSettingsCallback(reinterpret_cast<ZarvoEngineCallback>(&OnStartAdjust));
    engine.RegisterAdjustSettingsCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&OnAdjustComplete));
    CZarvoSolvaneAdjustSettingsProtocolKemwa adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    adjust.OnStart();
    int ticks = 0;
    while (adjust.GetStepNumber() == 0)
    {
        ASSERT_EQ(Tick(adjust), 0);
        ++ticks;
    }
    // The counter set to 1 and advanced a stage a tick passes 8 on the eighth tick; the ninth runs step 1.
    EXPECT_EQ(ticks, 9);
    EXPECT_EQ(g_adjustStarted, 1);
    EXPECT_EQ(adjust.GetStepNumber(), 1);
    EXPECT_EQ(run.Count("SetRawDataRate 20000"), 0u) << "step 1 sets no rate";
    run.calls.clear();
    RunTo(adjust, 12);
    EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), "SetRawDataRate 20000"), 2) << "steps 6 and 11";
    EXPECT_EQ(run.Count("SetRawDataRate 3000"), 0u);
    RunTo(adjust, 0);
    EXPECT_EQ(g_adjustCompleted, 1);
    EXPECT_TRUE(engine.Logged(2, "AdjustSettings Protocol Completed"));
    size_t statuses = 0;
    for (const auto& m : worklist)
        statuses += m.first == 4 && m.second.rfind("*** STATUS: ", 0) == 0;
    EXPECT_EQ(statuses, 16u);
    // Steps 6, 9, 13 and 15 write nothing to the engine's log.
    const auto entries = [&](const std::string& text)
    { return std::count(engine.log.begin(), engine.log.end(), std::make_pair(2, text)); };
    EXPECT_EQ(entries("Thresholds Set"), 2);
    EXPECT_EQ(entries("Settings Adjusted"), 1);
    EXPECT_EQ(entries("Setting Thresholds..."), 2);
    EXPECT_EQ(adjust.PreparationCounter(), 0);
}

// The call-backs of the plate adjustment are called only when registered.
TEST_F(LegacyStepProtocolTest, ThePlateAdjustmentRunsWithoutCallBacks)
{
    CZarvoSolvaneAdjustSettingsProtocolKemwa adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    adjust.OnStart();
    while (adjust.PendingStep() == 0)
        ASSERT_EQ(Tick(adjust), 0);
    RunTo(adjust, 0);
    EXPECT_TRUE(engine.Logged(2, "AdjustSettings Protocol Completed"));
    EXPECT_EQ(g_adjustStarted + g_adjustCompleted, 0);
}

// NextStep from the host's thread while the protocol engine's timer ticks a sampling run.
TEST_F(LegacyStepProtocolTest, NextStepFromAnotherThreadWhileTheRunIsTicked)
{
    CZarvoSolvaneSamplingProtocol sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    sampling.OnStart(); // the first run's reset is done with
    sampling.ReinitializeProtocolState();
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(&sampling, 0), 0);
    std::atomic<bool> done = false;
    std::thread host(
        [&]
        {
            while (!done)
            {
                sampling.NextStep();
                std::this_thread::yield();
            }
        });
    // The capillary runs keep their bit until the waste cycle's Abort: the forced steps end the acquisition.
    for (int i = 0; i < 2000 && sampling.GetStatus() == CZarvoProtocol::kRunning; ++i)
    {
        m_clock.Advance(100);
        CZarvoTimerService::ForThisThread().Service();
        run.word &= ~CZarvoRunDriver::kWaste;
    }
    done = true;
    host.join();
    EXPECT_EQ(sampling.GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_TRUE(engine.Logged(2, "Solvane Sampling Protocol Completed"));
}

// A Create without the engine's parts gives 1.
TEST_F(LegacyStepProtocolTest, CreateRefusesAMissingEngine)
{
    CZarvoSolvaneSamplingProtocolKemwa sampling;
    EXPECT_EQ(sampling.Create(nullptr), 1);
    CZarvoSolvaneAdjustSettingsProtocol adjust;
    EXPECT_EQ(adjust.Create(nullptr), 1);
}

// With every move ending at once, the live step and the acquisition cut short and no pump reset, a whole run
// lasts its plain time waits: 11,400 ms in each adjustment, 11,010 ms in each sampling run, plus a tick for
// each step that waits on a status bit, the child or the live step.
TEST_F(LegacyStepProtocolTest, ARunWithoutWaitsOnTheFluidicsLastsItsPlainTimes)
{
    CZarvoSolvaneAdjustSettingsProtocol tubeAdjust;
    CZarvoSolvaneAdjustSettingsProtocolKemwa plateAdjust;
    CZarvoSolvaneSamplingProtocol tubeSampling;
    CZarvoSolvaneSamplingProtocolKemwa plateSampling;
    const struct
    {
        CZarvoStepProtocol* protocol;
        int plainMs;
        bool sampling;
    } cases[] = {{&tubeAdjust, 11400, false}, {&plateAdjust, 11400, false}, {&tubeSampling, 11010, true},
                 {&plateSampling, 11010, true}};
    for (const auto& c : cases)
    {
        std::string name;
        c.protocol->GetProtocolName(name);
        SCOPED_TRACE(name);
        ASSERT_EQ(c.protocol->Create(&engine), 0);
        // Past the first run, which resets the pump.
        c.protocol->OnStart();
        for (int i = 0; i < 100 && c.protocol->PendingStep() != 2; ++i)
        {
            if (c.protocol == &tubeAdjust)
                c.protocol->NextStep(); // the prompt confirmed
            Tick(*c.protocol, 0, 10);
        }
        ASSERT_FALSE(c.protocol->PumpResetPending() && c.protocol == &tubeAdjust);
        c.protocol->OnAbort();
        for (int i = 0; i < 100; ++i)
            Tick(*c.protocol, 0, 10); // the aborted child's timer ends
        ASSERT_FALSE(c.protocol->GetChildProtocol());

        c.protocol->OnStart();
        const int64_t start = CZarvoTimerService::InstrumentMs();
        int ticks = 0;
        while (c.protocol->GetStatus() == CZarvoProtocol::kRunning && ticks < 100000)
        {
            std::string description;
            c.protocol->GetStepDescription(description);
            if (description.rfind("MSG::", 0) == 0 || description == "Adjust Settings...")
                c.protocol->NextStep();
            if (description == "Acquiring...")
                run.word &= ~CZarvoRunDriver::kDetection;
            ASSERT_EQ(Tick(*c.protocol, c.sampling ? CZarvoRunDriver::kCapillaryRun : 0, 10), 0);
            ++ticks;
        }
        ASSERT_EQ(c.protocol->GetStatus(), CZarvoProtocol::kIdle);
        const int64_t lasted = CZarvoTimerService::InstrumentMs() - start;
        EXPECT_GE(lasted, c.plainMs);
        EXPECT_LE(lasted, c.plainMs + 20 * 10) << "only a tick or two a step beyond the plain waits";
    }
}

// A status word that cannot be read leaves the move's state unknown: a status wait then runs its whole time
// rather than cutting the waste cycle short.
TEST_F(LegacyStepProtocolTest, AnUnreadableStatusWordWaitsTheWholeStepTime)
{
    CZarvoSolvaneAdjustSettingsProtocol adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    adjust.OnStart();
    RunTo(adjust, 3);
    ASSERT_EQ(adjust.GetStepNumber(), 2);
    run.statusResult = 1;
    run.word = CZarvoRunDriver::kIdle; // the waste has ended, but the driver cannot say so
    ASSERT_EQ(Tick(adjust, 0, 9800), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 2);
    ASSERT_EQ(Tick(adjust, 0, 200), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 3);
}

// The annexin and DNA-fragmentation single-tube adjustments: the prompt and texts of each, the pump-reset
// child in the first run only, and a live adjustment that its 300,000 ms never end; an emptied syringe
// switches detection off once and the step waits for the operator.
TEST_F(LegacyStepProtocolTest, TheApoptosisAdjustmentsEndTheLiveAdjustmentOnlyByTheOperator)
{
    struct Case
    {
        bool marlo;
        const char* prompt;
        const char* started;
    } cases[] = {
        {false, "MSG::Load Negative Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample ",
         "AdjustSettings Protocol Started"},
        {true, "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample ",
         "AdjustSettings Protocol Staretd"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.marlo);
        engine.log.clear();
        CZarvoTramoAdjustSettingsProtocol tramo;
        CZarvoMarloAdjustSettingsProtocol marlo;
        CZarvoStepProtocol& adjust = c.marlo ? static_cast<CZarvoStepProtocol&>(marlo) : tramo;
        ASSERT_EQ(adjust.Create(&engine), 0);
        EXPECT_EQ(adjust.Rows().size(), 17u);
        EXPECT_EQ(adjust.BaselineCapacity(), 100000);
        for (int run1 = 0; run1 < 2; ++run1)
        {
            adjust.OnStart();
            ASSERT_EQ(Tick(adjust), 0);
            std::string description;
            adjust.GetStepDescription(description);
            EXPECT_EQ(description, c.prompt);
            EXPECT_TRUE(engine.Logged(2, c.started));
            EXPECT_EQ(adjust.PendingStep(), run1 == 0 ? CZarvoProtocol::kChildStep : 2);
            adjust.NextStep();
            ASSERT_EQ(Tick(adjust), 0);
            EXPECT_EQ(bool(adjust.GetChildProtocol()), run1 == 0) << "the pump reset in the first run only";
            RunTo(adjust, 9);
            adjust.GetStepDescription(description);
            ASSERT_EQ(description, "Adjust Settings...");
            // Far past its 300,000 ms the step stays; the syringe check runs meanwhile.
            ASSERT_EQ(Tick(adjust, 0, 400000), 0);
            EXPECT_EQ(adjust.GetStepNumber(), 8);
            run.position = 0.0f;
            const size_t offs = run.Count("DisableEventDetection");
            ASSERT_EQ(Tick(adjust), 0);
            ASSERT_EQ(Tick(adjust), 0);
            EXPECT_EQ(run.Count("DisableEventDetection"), offs + 1) << "detection switched off once";
            EXPECT_TRUE(adjust.SyringeEmptyLatch());
            run.position = 500.0f;
            adjust.NextStep();
            EXPECT_FALSE(adjust.SyringeEmptyLatch());
            ASSERT_EQ(Tick(adjust), 0);
            EXPECT_EQ(adjust.GetStepNumber(), 9);
            RunTo(adjust, 0);
            EXPECT_TRUE(engine.Logged(2, "Begin a New Data Set"));
            EXPECT_TRUE(engine.Logged(2, "AdjustSettings Protocol Completed"));
        }
    }
}

// The single-tube adjustment keeps its run driver where an abort reaches it: the fluidics stop.
TEST_F(LegacyStepProtocolTest, AnAbortOfTheApoptosisAdjustmentStopsTheFluidics)
{
    CZarvoMarloAdjustSettingsProtocol adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    adjust.OnStart();
    adjust.NextStep();
    RunTo(adjust, 3, CZarvoRunDriver::kWaste);
    ASSERT_TRUE(run.word & CZarvoRunDriver::kWaste);
    const size_t aborts = run.Count("Abort");
    adjust.OnAbort();
    EXPECT_EQ(run.Count("Abort"), aborts + 1);
    EXPECT_EQ(run.word, CZarvoRunDriver::kIdle);
}

// The plate adjustments: "Adjust Settings..." ends at its time or when the capillary run stops, 100 ms in
// automation mode; the DNA-fragmentation form sets its raw rates at steps 11 and 12 instead of 1 and 12.
TEST_F(LegacyStepProtocolTest, ThePlateApoptosisAdjustmentsEndAtTheirTimeOrTheRunsEnd)
{
    struct Case
    {
        bool marlo, automation, runStops;
        int ms; // instrument ms the step lasts at least
    } cases[] = {
        {false, false, false, 300000}, {false, true, false, 100}, {false, false, true, 0},
        {true, false, false, 300000},  {true, true, false, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.marlo << c.automation << c.runStops);
        engine.SetAutomationMode(c.automation);
        CZarvoTramoAdjustSettingsProtocolTivan96 tramo;
        CZarvoMarloAdjustSettingsProtocolTivan96 marlo;
        CZarvoStepProtocol& adjust = c.marlo ? static_cast<CZarvoStepProtocol&>(marlo) : tramo;
        ASSERT_EQ(adjust.Create(&engine), 0);
        EXPECT_EQ(adjust.Rows().size(), 16u);
        EXPECT_EQ(adjust.BaselineCapacity(), 500000);
        adjust.OnStart();
        run.calls.clear();
        RunTo(adjust, 2);
        EXPECT_EQ(run.Count("SetRawDataRate 20000"), c.marlo ? 0u : 1u) << "step 1";
        RunTo(adjust, 8, CZarvoRunDriver::kCapillaryRun);
        ASSERT_EQ(adjust.GetStepNumber(), 7);
        if (c.runStops)
        {
            run.word &= ~CZarvoRunDriver::kCapillaryRun;
            ASSERT_EQ(Tick(adjust), 0);
            EXPECT_EQ(adjust.GetStepNumber(), 8);
        }
        else
        {
            // 100 ms ticks: the step is left on the tick its time has passed.
            int ticks = 0;
            while (adjust.GetStepNumber() == 7 && ticks < 4000)
            {
                ASSERT_EQ(Tick(adjust, CZarvoRunDriver::kCapillaryRun), 0);
                ++ticks;
            }
            EXPECT_EQ(ticks, c.ms / 100);
        }
        run.calls.clear();
        RunTo(adjust, 13);
        const auto at = [&](const std::string& call)
        { return std::find(run.calls.begin(), run.calls.end(), call) - run.calls.begin(); };
        // Marlo: the rate right after the second waste's Abort; Tramo: between the flow rate and the run.
        EXPECT_LT(at("SetRawDataRate 3000"), long(run.calls.size()));
        if (c.marlo)
            EXPECT_LT(at("SetRawDataRate 3000"), at("PrepareForCapillaryRun") - 1);
        else
            EXPECT_EQ(at("SetRawDataRate 3000"), at("PrepareForCapillaryRun") - 1);
        RunTo(adjust, 0);
        EXPECT_TRUE(engine.Logged(2, "Adjust Settings Completed"));
        EXPECT_TRUE(engine.Logged(2, "AdjustSettings Protocol Completed"));
    }
    engine.SetAutomationMode(false);
}

// The DNA-fragmentation sampling runs: the pump reset on the first and twentieth start and with the syringe
// below 100 (the playback driver counts as 101); "Start of Experiment" without a reset lasts one tick; the
// 120,000 ms end the acquisition with the warning; the plate form never resets and purges at 15.
TEST_F(LegacyStepProtocolTest, TheFragmentationSamplingResetsThePumpByRunAndSyringeAndTimesOut)
{
    struct Case
    {
        bool plate, playback;
        int starts;
        float position;
        bool reset;
    } cases[] = {
        {false, false, 1, 500.0f, true},  {false, false, 2, 500.0f, false}, {false, false, 20, 500.0f, true},
        {false, false, 2, 99.9f, true},   {false, false, 2, 100.0f, false}, {false, true, 2, 99.9f, false},
        {true, false, 1, 500.0f, false},  {true, false, 2, 50.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.plate << c.playback << c.starts << " " << c.position);
        CPlaybackRun playbackRun;
        instrument.driver = c.playback ? static_cast<CZarvoRunDriver*>(&playbackRun) : &run;
        CZarvoMarloSamplingProtocol tube;
        CZarvoMarloSamplingProtocolTivan96 plate;
        CZarvoStepProtocol& sampling = c.plate ? static_cast<CZarvoStepProtocol&>(plate) : tube;
        ASSERT_EQ(sampling.Create(&engine), 0);
        for (int n = 1; n < c.starts; ++n)
            sampling.OnStart();
        run.position = playbackRun.position = c.position;
        sampling.OnStart();
        ASSERT_EQ(Tick(sampling), 0);
        EXPECT_EQ(sampling.GetStepNumber(), 1);
        EXPECT_EQ(sampling.PendingStep() == CZarvoProtocol::kChildStep, c.reset);
        if (!c.reset)
        {
            ASSERT_EQ(Tick(sampling), 0);
            EXPECT_EQ(sampling.GetStepNumber(), 2) << "one tick of \"Start of Experiment\"";
        }
        instrument.driver = &run;
    }

    engine.log.clear();
    CZarvoMarloSamplingProtocolTivan96 sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    sampling.OnStart();
    run.calls.clear();
    RunTo(sampling, 3, CZarvoRunDriver::kCapillaryRun);
    EXPECT_EQ(run.Count("SetFlowRate 15"), 1u);
    RunTo(sampling, 6, CZarvoRunDriver::kCapillaryRun);
    ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
    EXPECT_EQ(sampling.GetStepNumber(), 5);
    ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun, CZarvoMarloSamplingProtocol::kAcquireMs), 0);
    EXPECT_EQ(sampling.GetStepNumber(), 6);
    EXPECT_TRUE(engine.Logged(4, "The run timed out before enough events were acquired."));
    RunTo(sampling, 0);
    EXPECT_EQ(run.Count("SetFlowRate 500"), 1u);
    EXPECT_TRUE(engine.Logged(2, "Ready for Next Sample"));
    EXPECT_TRUE(engine.Logged(2, "Samplings Protocol Completed"));
}

// ---- the viability-count protocols ----

// The start entry counts the sample (+ 1 on the plate); only the single tube resets the pump, on runs 1, 20
// and 40; the waste's end and the last step are entered in one tick, 1000 ms after the waste began.
TEST_F(LegacyStepProtocolTest, TheViabilitySamplingRunsCountTheirSampleAndEndTheWasteInOneTick)
{
    engine.SetSampleCounter(4);
    engine.SetCapillaryRunSpeed(7);
    struct Case
    {
        bool plate;
        const char* start;
        std::vector<int> resets;
    } cases[] = {{false, "Sampling Protocol Started for Sample # 4", {1, 20, 40}},
                 {true, "Sampling Protocol Started for Sample # 5", {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plate);
        engine.log.clear();
        run.calls.clear();
        CZarvoFerrowinSamplingProtocol tube;
        CZarvoFerrowinSamplingProtocolKemwa plate;
        CZarvoStepProtocol& sampling = c.plate ? static_cast<CZarvoStepProtocol&>(plate) : tube;
        ASSERT_EQ(sampling.Create(&engine), 0);
        std::vector<int> resets;
        for (int n = 1; n <= 40; ++n)
        {
            sampling.OnStart();
            ASSERT_EQ(Tick(sampling), 0);
            if (sampling.PendingStep() == CZarvoProtocol::kChildStep)
                resets.push_back(n);
            sampling.ReinitializeProtocolState();
        }
        EXPECT_EQ(resets, c.resets);
        EXPECT_TRUE(engine.Logged(2, c.start));
        sampling.OnStart();
        RunTo(sampling, 9, CZarvoRunDriver::kCapillaryRun | CZarvoRunDriver::kWaste);
        ASSERT_EQ(sampling.GetStepNumber(), 8);
        // The waste ends 1500 ms in: "End of Waste Cycle", then the last step.
        ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kWaste, 1400), 0);
        EXPECT_EQ(sampling.GetStepNumber(), 8);
        run.word &= ~CZarvoRunDriver::kWaste;
        ASSERT_EQ(Tick(sampling), 0);
        if (!c.plate)
        {
            EXPECT_EQ(sampling.GetStatus(), CZarvoProtocol::kIdle) << "steps 9 and 10 in the same tick";
            EXPECT_TRUE(engine.Logged(2, "Ready for Next Sample"));
        }
        else
        {
            EXPECT_EQ(sampling.GetStepNumber(), 9);
            ASSERT_EQ(Tick(sampling), 0);
            EXPECT_EQ(sampling.GetStatus(), CZarvoProtocol::kIdle) << "1000 ms after the waste began";
            EXPECT_TRUE(engine.Logged(2, "Current Sample Acquired"));
        }
        EXPECT_TRUE(engine.Logged(2, "End of Waste Cycle"));
        EXPECT_TRUE(engine.Logged(2, "Sampling Protocol completed"));
        EXPECT_EQ(run.Count("SetFlowRate 25"), c.plate ? 0u : 1u) << "the single tube's purge";
        EXPECT_EQ(run.Count("SetFlowRate 5"), c.plate ? 1u : 0u) << "the plate's two-stage purge";
    }
}

// A syringe that emptied in one sampling run is watched again in the next: the latch is cleared at the start.
TEST_F(LegacyStepProtocolTest, EveryViabilitySamplingRunWatchesTheSyringeAgain)
{
    CZarvoFerrowinSamplingProtocol sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    sampling.OnStart(); // past the first run's pump reset
    for (int n = 0; n < 2; ++n)
    {
        SCOPED_TRACE(n);
        run.position = 500.0f;
        sampling.OnStart();
        EXPECT_FALSE(sampling.SyringeEmptyLatch());
        RunTo(sampling, 6, CZarvoRunDriver::kCapillaryRun);
        ASSERT_TRUE(run.word & CZarvoRunDriver::kDetection);
        run.position = 0.0f;
        ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
        EXPECT_TRUE(sampling.SyringeEmptyLatch());
        EXPECT_FALSE(run.word & CZarvoRunDriver::kDetection) << "the empty syringe stopped detection";
        sampling.OnAbort();
    }
}

// The plate's time-out: its three messages once, "Acquisition Complete" in the same tick, "Calculating..."
// 1000 ms later; every entered step on the worklist log, the silent second purge included.
TEST_F(LegacyStepProtocolTest, TheViabilityPlateSamplingTimesOutWithItsThreeMessagesOnce)
{
    CZarvoFerrowinSamplingProtocolKemwa sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    worklist.clear();
    sampling.OnStart();
    RunTo(sampling, 6, CZarvoRunDriver::kCapillaryRun);
    ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
    ASSERT_EQ(sampling.GetStepNumber(), 5);
    size_t purges = 0;
    for (const auto& m : worklist)
        purges += m.second == "*** STATUS: Purging System...";
    EXPECT_EQ(purges, 2u) << "the silent second purge too";
    EXPECT_EQ(worklist.size(), 5u);
    worklist.clear();
    engine.log.clear();
    ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun, CZarvoFerrowinSamplingProtocolKemwa::kAcquireMs), 0);
    EXPECT_EQ(sampling.GetStepNumber(), 6);
    ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun, 900), 0);
    EXPECT_EQ(sampling.GetStepNumber(), 6);
    ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
    EXPECT_EQ(sampling.GetStepNumber(), 7);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "The run timed out."},
        {2, "The run timed out before enough events were acquired. The concentration may be too low. You should "
            "re-run the sample."},
        {4, "*** STATUS: Acquisition Complete"},
        {4, "*** STATUS: Calculating..."}};
    EXPECT_EQ(worklist, expected);
    EXPECT_EQ(engine.Count(4), 1u);
    EXPECT_TRUE(engine.Logged(2, "Calculating..."));
}

// "Adjust Settings...": the operator, the end of the capillary run or the 300,000 ms end it; an empty syringe
// switches detection off and holds it, past its time, until NextStep. The first run resets the pump.
TEST_F(LegacyStepProtocolTest, TheViabilityAdjustmentEndsByOperatorRunEndOrTimeAndAnEmptySyringeHolds)
{
    enum End
    {
        kOperator,
        kRunEnd,
        kTime,
        kSyringe
    };
    CZarvoFerrowinAdjustSettingsProtocol adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    for (const End end : {kOperator, kRunEnd, kTime, kSyringe})
    {
        SCOPED_TRACE(int(end));
        engine.log.clear();
        run.position = 500.0f;
        adjust.OnStart();
        ASSERT_EQ(Tick(adjust), 0);
        EXPECT_EQ(adjust.PendingStep(), end == kOperator ? CZarvoProtocol::kChildStep : 2) << "the pump reset once";
        EXPECT_TRUE(engine.Logged(2, "Ready for Stained Sample"));
        RunTo(adjust, 9, CZarvoRunDriver::kCapillaryRun);
        ASSERT_EQ(adjust.GetStepNumber(), 8);
        int hold = CZarvoRunDriver::kCapillaryRun;
        if (end == kOperator)
            adjust.NextStep();
        else if (end == kRunEnd)
        {
            hold = 0;
            run.word &= ~CZarvoRunDriver::kCapillaryRun;
        }
        else if (end == kSyringe)
        {
            run.position = 0.0f;
            ASSERT_EQ(Tick(adjust, hold), 0);
            EXPECT_TRUE(adjust.SyringeEmptyLatch());
            EXPECT_FALSE(run.word & CZarvoRunDriver::kDetection);
            ASSERT_EQ(Tick(adjust, hold, 400000), 0);
            EXPECT_EQ(adjust.GetStepNumber(), 8) << "held past its time";
            adjust.NextStep();
        }
        ASSERT_EQ(Tick(adjust, hold, end == kTime ? 300000 : 100), 0);
        EXPECT_EQ(adjust.GetStepNumber(), 9);
        EXPECT_TRUE(engine.Logged(2, "End of Settings"));
        RunTo(adjust, 0);
        EXPECT_TRUE(engine.Logged(2, "AdjustSettings Protocol completed"));
        EXPECT_FALSE(adjust.SyringeEmptyLatch());
    }
    // An abort stops the fluidics of the adjustment.
    adjust.OnStart();
    RunTo(adjust, 5, CZarvoRunDriver::kCapillaryRun);
    run.calls.clear();
    adjust.OnAbort();
    EXPECT_EQ(run.Count("Abort"), 1u);
}

// ---- the apoptosis-enzyme protocols ----

namespace
{
bool SelectWellB05(intptr_t, short* row, short* column)
{
    *row = 2;
    *column = 5;
    return true;
}
} // namespace

// Single tube: the pump reset on sample 1, 20 and 40 and below position 100 (never on the playback driver),
// with its own entry; the plate never resets. The start entries count the sample, from 1 on the plate.
TEST_F(LegacyStepProtocolTest, TheEnzymeSamplingResetsThePumpByRunAndSyringeOnTheSingleTubeOnly)
{
    struct Case
    {
        bool plate, playback;
        int starts;
        float position;
        bool reset;
    } cases[] = {
        {false, false, 1, 500.0f, true},  {false, false, 2, 500.0f, false}, {false, false, 20, 500.0f, true},
        {false, false, 40, 500.0f, true}, {false, false, 41, 500.0f, false}, {false, false, 2, 99.9f, true},
        {false, false, 2, 100.0f, false}, {false, true, 2, 99.9f, false},   {false, true, 20, 500.0f, true},
        {true, false, 1, 500.0f, false},  {true, false, 2, 50.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.plate << c.playback << c.starts << " " << c.position);
        CPlaybackRun playbackRun;
        instrument.driver = c.playback ? static_cast<CZarvoRunDriver*>(&playbackRun) : &run;
        CZarvoMultiDrevaneSamplingProtocol tube;
        CZarvoMultiDrevaneSamplingProtocolTivan96 plate;
        CZarvoStepProtocol& sampling = c.plate ? static_cast<CZarvoStepProtocol&>(plate) : tube;
        ASSERT_EQ(sampling.Create(&engine), 0);
        for (int n = 1; n < c.starts; ++n)
            sampling.OnStart();
        run.position = playbackRun.position = c.position;
        engine.log.clear();
        engine.SetSampleCounter(7);
        sampling.OnStart();
        EXPECT_TRUE(engine.Logged(2, c.plate ? "Sampling Protocol Started for Sample # 8"
                                             : "Sampling Protocol Started for Sample # 7"));
        ASSERT_EQ(Tick(sampling), 0);
        EXPECT_EQ(sampling.PendingStep() == CZarvoProtocol::kChildStep, c.reset);
        ASSERT_EQ(Tick(sampling, 0, 1000), 0);
        EXPECT_EQ(engine.Logged(2, "Pump Reset protocol to start"), c.reset);
        if (c.reset)
            EXPECT_TRUE(sampling.GetChildProtocol()) << "the pump reset runs";
        else
            EXPECT_EQ(sampling.GetStepNumber(), 2);
        sampling.OnAbort(); // the child's timer goes with it
        instrument.driver = &run;
    }
}

// An emptied syringe ends one acquisition; the next sample watches the syringe again (the stopped flag is
// cleared when the run starts).
TEST_F(LegacyStepProtocolTest, TheEnzymeSamplingWatchesTheSyringeAgainEverySample)
{
    for (const bool plate : {false, true})
    {
        SCOPED_TRACE(plate);
        CZarvoMultiDrevaneSamplingProtocol tube;
        CZarvoMultiDrevaneSamplingProtocolTivan96 plated;
        CZarvoStepProtocol& sampling = plate ? static_cast<CZarvoStepProtocol&>(plated) : tube;
        ASSERT_EQ(sampling.Create(&engine), 0);
        for (int sample = 0; sample < 2; ++sample)
        {
            run.position = 500.0f;
            sampling.OnStart();
            EXPECT_FALSE(sampling.SyringeEmptyLatch());
            RunTo(sampling, 6, CZarvoRunDriver::kCapillaryRun);
            ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
            ASSERT_EQ(sampling.GetStepNumber(), 5);
            run.position = 0.0f;
            ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
            EXPECT_TRUE(sampling.SyringeEmptyLatch());
            EXPECT_FALSE(run.word & CZarvoRunDriver::kDetection);
            ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
            EXPECT_EQ(sampling.GetStepNumber(), 6) << "sample " << sample;
            RunTo(sampling, 0);
        }
    }
}

// A capillary run that stops during the acquisition: detection off, the tick answers 1, the protocol is idle
// before "Acquisition Complete" and the log says why.
TEST_F(LegacyStepProtocolTest, AStoppingCapillaryRunEndsTheEnzymeSampleIdleWithAnError)
{
    CZarvoMultiDrevaneSamplingProtocol sampling;
    ASSERT_EQ(sampling.Create(&engine), 0);
    run.position = 500.0f;
    sampling.OnStart();
    sampling.OnStart(); // the second sample: no pump reset
    RunTo(sampling, 6, CZarvoRunDriver::kCapillaryRun);
    ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
    engine.log.clear();
    run.word &= ~CZarvoRunDriver::kCapillaryRun;
    EXPECT_EQ(Tick(sampling), 1);
    EXPECT_EQ(sampling.GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_FALSE(run.word & CZarvoRunDriver::kDetection);
    EXPECT_FALSE(engine.Logged(2, "Acquisition Complete"));
    EXPECT_TRUE(engine.Logged(8, "Sampling Protocol: step 6: the capillary run ended during acquisition"));
}

// The single-tube adjustment: an empty syringe in the live adjustment holds it past its 300,000 ms until the
// operator's next step; an abort stops the fluidics; the last step logs its description before its Abort.
TEST_F(LegacyStepProtocolTest, TheEnzymeAdjustmentHoldsOnAnEmptySyringeAndItsAbortStopsTheFluidics)
{
    CZarvoMultiDrevaneAdjustSettingsProtocol adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    EXPECT_EQ(adjust.GetStepCount(), 17);
    adjust.OnStart();
    RunTo(adjust, 9);
    ASSERT_TRUE(run.word & CZarvoRunDriver::kDetection);
    run.position = 0.0f;
    ASSERT_EQ(Tick(adjust), 0);
    EXPECT_FALSE(run.word & CZarvoRunDriver::kDetection);
    run.position = 500.0f;
    ASSERT_EQ(Tick(adjust, 0, 400000), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 8) << "held past its time";
    adjust.NextStep();
    ASSERT_EQ(Tick(adjust), 0);
    EXPECT_EQ(adjust.GetStepNumber(), 9);
    run.calls.clear();
    engine.log.clear();
    RunTo(adjust, 0);
    ASSERT_GE(engine.log.size(), 2u);
    EXPECT_EQ(engine.log[engine.log.size() - 2].second, "Begin a New Data Set");
    EXPECT_EQ(engine.log.back().second, "AdjustSettings Protocol Completed");
    EXPECT_EQ(run.calls.back(), "Abort");

    adjust.OnStart();
    adjust.NextStep();
    RunTo(adjust, 3, CZarvoRunDriver::kWaste);
    ASSERT_TRUE(run.word & CZarvoRunDriver::kWaste);
    const size_t aborts = run.Count("Abort");
    adjust.OnAbort();
    EXPECT_EQ(run.Count("Abort"), aborts + 1);
    EXPECT_EQ(run.word, CZarvoRunDriver::kIdle);
    EXPECT_EQ(adjust.GetStatus(), CZarvoProtocol::kIdle);
}

// The plate adjustment: the control well's pre-stage first, then the single tube's steps 2 to 17 as 1 to 16
// with "Adjust Settings Completed" last; the live adjustment lasts its 300,000 ms, or 100 ms with the
// automation flag set, or ends with the capillary run; one start and one complete call-back.
TEST_F(LegacyStepProtocolTest, ThePlateEnzymeAdjustmentBringsItsWellThenEndsByTimeAutomationOrRunEnd)
{
    const std::vector<ZarvoProtocolStep> tube = CZarvoMultiDrevaneAdjustSettingsProtocol::Steps();
    ASSERT_EQ(tube.size(), 17u);
    struct Case
    {
        bool automation, runStops;
        int ms;
    } cases[] = {{false, false, 300000}, {true, false, 100}, {false, true, 0}};
    ZarvoLegacyTest::CRecordingLoader loader;
    instrument.loader = &loader;
    engine.RegisterTraySelection(reinterpret_cast<ZarvoEngineCallback>(&SelectWellB05));
    engine.RegisterStartAdjustSettingsCallback(reinterpret_cast<ZarvoEngineCallback>(&OnStartAdjust));
    engine.RegisterAdjustSettingsCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&OnAdjustComplete));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.automation << c.runStops);
        g_adjustStarted = g_adjustCompleted = 0;
        engine.SetAutomationMode(c.automation);
        CZarvoMultiDrevaneAdjustSettingsProtocolTivan96 adjust;
        ASSERT_EQ(adjust.Create(&engine), 0);
        ASSERT_EQ(adjust.GetStepCount(), 16);
        EXPECT_EQ(adjust.BaselineCapacity(), 500000);
        adjust.OnStart();
        RunTo(adjust, 2);
        EXPECT_EQ(g_adjustStarted, 1);
        EXPECT_GE(adjust.GetAdjustWellIndex(), 0);
        EXPECT_EQ(adjust.GetAdjustWellIndex(), 16) << "B05";
        RunTo(adjust, 8, CZarvoRunDriver::kCapillaryRun);
        ASSERT_EQ(adjust.GetStepNumber(), 7);
        std::string description;
        adjust.GetStepDescription(description);
        EXPECT_EQ(description, tube[7].description);
        if (c.runStops)
        {
            run.word &= ~CZarvoRunDriver::kCapillaryRun;
            ASSERT_EQ(Tick(adjust), 0);
            EXPECT_EQ(adjust.GetStepNumber(), 8);
        }
        else
        {
            int ticks = 0;
            while (adjust.GetStepNumber() == 7 && ticks < 4000)
            {
                ASSERT_EQ(Tick(adjust, CZarvoRunDriver::kCapillaryRun), 0);
                ++ticks;
            }
            EXPECT_EQ(ticks, c.ms / 100);
        }
        RunTo(adjust, 0);
        EXPECT_EQ(g_adjustCompleted, 1);
        EXPECT_TRUE(engine.Logged(2, "Adjust Settings Completed"));
        EXPECT_TRUE(engine.Logged(2, "AdjustSettings Protocol Completed"));
        EXPECT_EQ(adjust.GetStatus(), CZarvoProtocol::kIdle);
        EXPECT_EQ(adjust.GetAdjustSubStep(), 0);
    }
    EXPECT_NE(std::find(loader.trace.begin(), loader.trace.end(), "load well 0 16"), loader.trace.end());
    engine.SetAutomationMode(false);
    instrument.loader = nullptr;
}

// A failing call of the plate adjustment ends it idle with its code and the ERROR entry naming protocol,
// step, call and code; the abort stops the fluidics.
TEST_F(LegacyStepProtocolTest, APlateEnzymeAdjustmentFailureIsAnErrorEntryAndItsAbortStopsTheFluidics)
{
    engine.RegisterTraySelection(reinterpret_cast<ZarvoEngineCallback>(&SelectWellB05));
    ZarvoLegacyTest::CRecordingLoader loader;
    instrument.loader = &loader;
    CZarvoMultiDrevaneAdjustSettingsProtocolTivan96 adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    instrument.loader = nullptr;
    run.fail["StartCapillaryRun"] = 4;
    adjust.OnStart();
    RunTo(adjust, 3);
    engine.log.clear();
    EXPECT_EQ(Tick(adjust, 0, 1000), 4);
    EXPECT_EQ(adjust.GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_TRUE(engine.Logged(8, "Adjust Settings Protocol: step 3: StartCapillaryRun returned 4"));
    run.fail.clear();

    adjust.OnStart();
    RunTo(adjust, 2, CZarvoRunDriver::kWaste);
    ASSERT_TRUE(run.word & CZarvoRunDriver::kWaste);
    const size_t aborts = run.Count("Abort");
    adjust.OnAbort();
    EXPECT_EQ(run.Count("Abort"), aborts + 1);
    EXPECT_EQ(run.word, CZarvoRunDriver::kIdle);
}

// The CD3/CD4 sampling runs, single tube and plate: the plate never resets the pump, a capillary run that
// stops during the acquisition ends the run with 1 on both, the time-out comes at 240 s, and a whole run's
// log ends with the last step and the assay's completion, "Acquiring" never in it.
TEST_F(LegacyStepProtocolTest, TheCd4SamplingRunsEndByCountTimeOutOrAStoppedCapillaryRun)
{
    enum End
    {
        kCount,
        kTimeOut,
        kRunEnded
    };
    for (const bool plate : {false, true})
        for (const End end : {kCount, kTimeOut, kRunEnded})
        {
            SCOPED_TRACE(testing::Message() << (plate ? "plate " : "tube ") << int(end));
            engine.log.clear();
            CZarvoHalbrin4SamplingProtocol tube;
            CZarvoHalbrin4SamplingProtocolTivan96 tivan96;
            CZarvoHalbrin4SamplingProtocol& sampling = plate ? tivan96 : tube;
            ASSERT_EQ(sampling.Create(&engine), 0);
            std::string text;
            sampling.GetProtocolVersion(text);
            EXPECT_EQ(text, "1.3");
            sampling.OnStart();
            ASSERT_EQ(Tick(sampling), 0);
            // The first run of a single tube resets the pump; the plate has no pump-reset child.
            EXPECT_EQ(sampling.PendingStep(), plate ? 2 : CZarvoProtocol::kChildStep);
            RunTo(sampling, 6, CZarvoRunDriver::kCapillaryRun);
            ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun), 0);
            EXPECT_EQ(sampling.GetStepNumber(), 5);
            EXPECT_TRUE(run.calls.end() != std::find(run.calls.begin(), run.calls.end(),
                                                     plate ? "SetFlowRate 15" : "SetFlowRate 25"));
            if (end == kRunEnded)
            {
                // The capillary run stops at the end of this tick; the next one sees it.
                ASSERT_EQ(Tick(sampling), 0);
                EXPECT_EQ(Tick(sampling), 1);
                EXPECT_EQ(sampling.GetStatus(), CZarvoProtocol::kIdle);
                EXPECT_FALSE(engine.Logged(2, "Acquisition Complete"));
                EXPECT_EQ(engine.Count(4), 0u);
                continue;
            }
            // Not yet at 120 s.
            ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun, 120000), 0);
            EXPECT_EQ(sampling.GetStepNumber(), 5);
            if (end == kCount)
                run.word &= ~CZarvoRunDriver::kDetection;
            ASSERT_EQ(Tick(sampling, CZarvoRunDriver::kCapillaryRun, end == kTimeOut ? 120000 : 100), 0);
            EXPECT_EQ(sampling.GetStepNumber(), 6);
            EXPECT_EQ(engine.Logged(4, "The run timed out before enough events were acquired."), end == kTimeOut);
            RunTo(sampling, 0);
            EXPECT_TRUE(run.calls.end() != std::find(run.calls.begin(), run.calls.end(),
                                                     plate ? "SetFlowRate 500" : "SetFlowRate 250"));
            ASSERT_GE(engine.log.size(), 2u);
            EXPECT_EQ(engine.log[engine.log.size() - 2], std::make_pair(2, std::string("Current Sample Acquired")));
            EXPECT_EQ(engine.log.back(), std::make_pair(2, std::string("Halbrin4 Sampling Protocol Completed")));
            EXPECT_FALSE(engine.Logged(2, "Acquiring"));
            EXPECT_FALSE(engine.Logged(2, "Pump Reset protocol to start"));
        }
}
