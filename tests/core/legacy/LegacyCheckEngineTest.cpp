// The instrument check's engines, step machines and sequencer on recording drivers and the manual clock:
// the check sample's preparation, the replicate pauses, the run row computed from events, windows and
// markers, the history log's place, and the whole check from one start.
#include "RecordingPlateDrivers.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/engines/check/CZarvoCheckAssayEngine.h"
#include "legacy/engines/check/CZarvoCheckCSVFile.h"
#include "legacy/engines/check/CZarvoCheckSequencerProtocol.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoHistogramMarker.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/runner/CZarvoProtocolEngine.h"

#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

using namespace ZarvoLegacy;
using ZarvoLegacyTest::CRecordingLoader;
using ZarvoLegacyTest::CRecordingRun;

namespace
{
// The host callbacks are free functions that ignore their context argument, so what they record
// has to live at namespace level. All of them append to this one list, so its order is the order
// in which the host was told things; SetUp empties it for each test.
std::vector<std::string> g_calls;
// What OnPrompt hands back as the operator's choice. SetUp puts it at row 0, column 5, with the
// answer true; a test that wants a cancelled prompt changes g_answer after that.
int g_row = 0, g_column = 0;
bool g_answer = true;

void OnShowWell(intptr_t, int row, int column)
{
    g_calls.push_back("ShowSlectedWell " + std::to_string(row) + "," + std::to_string(column));
}
void OnStartAdjust(intptr_t)
{
    g_calls.push_back("StartAdjustSettings");
}
void OnAdjustComplete(intptr_t)
{
    g_calls.push_back("AdjustSettingsComplete");
}
void OnNextReplicate(intptr_t)
{
    g_calls.push_back("StartingNextReplicate");
}
void OnAbort(intptr_t)
{
    g_calls.push_back("AbortProtocol");
}
// The position is written even when the answer is false, so a caller must go by the returned value
// and not by whether row and column were filled.
bool OnPrompt(intptr_t, int* row, int* column)
{
    g_calls.push_back("PromptZarvoCheckTubes");
    *row = g_row;
    *column = g_column;
    return g_answer;
}
void OnStartSampling(intptr_t, CZarvoProtocol*)
{
    g_calls.push_back("StartSampling");
}
void OnSamplingComplete(intptr_t)
{
    g_calls.push_back("SamplingRunComplete");
}
void OnCheckComplete(intptr_t)
{
    g_calls.push_back("CheckSequencerProtocolComplete");
}
// Matches the whole text, so a call recorded with its position has to be asked for with it:
// "ShowSlectedWell 0,5" counts only that place, and "ShowSlectedWell" alone counts nothing.
size_t Count(const std::string& call)
{
    return size_t(std::count(g_calls.begin(), g_calls.end(), call));
}

// The recording run driver with detection as a bit, a syringe and the settings the row reads.
class CCheckRun : public CRecordingRun
{
public:
    // The syringe position that GetMotorPosition reports. A test sets it to 0 to play the empty
    // syringe and has to put it back before the next acquisition.
    float position = 500.0f;
    // Raw samples per second, the divisor in the volume calculation. A test sets it to 0 to check
    // that the division is guarded.
    int rate = 20000;
    int gain = 3;
    // Detection shows only as a bit in the status word. Switching it on sets the bit and nothing
    // here clears it by itself, so a test ends an acquisition by clearing kDetection directly.
    int EnableEventDetection(ZarvoLegacy::CZarvoEventDetection*) override
    {
        trace.push_back("detection on");
        word |= kDetection;
        return 0;
    }
    int DisableEventDetection() override
    {
        trace.push_back("detection off");
        word &= ~kDetection;
        return 0;
    }
    int EnableRawDataCollection() override { return 0; }
    int DisableRawDataCollection() override { return 0; }
    // Succeeds with no bytes, so a caller that polls for raw data finds an empty buffer and not an
    // error.
    int GetRawData(void*, int, int& bytes) override
    {
        bytes = 0;
        return 0;
    }
    int SetPMParameterState(int, bool) override { return 0; }
    void SetRawDataRate(int) override {}
    int GetRawDataRate() override { return rate; }
    int GetMotorPosition(float& p) override
    {
        p = position;
        return 0;
    }
    int GetPDGain(int, int& g) override
    {
        g = gain;
        return 0;
    }
    int GetPMHighVoltage(int index, int& volts) override
    {
        // Each index gets its own voltage, so a mix-up of channels shows in the row: 600 for index
        // 0, 650 for 1 and 700 for 2.
        volts = 600 + 50 * index;
        return 0;
    }
    int GetFlowConstant(float& constant) override
    {
        constant = 0.5f;
        return 0;
    }
};

// The tray as the sequencer sees it: the eject puts it out, the home brings it in and ready, an unload holds
// its bit for one status query.
class CTrayLoader : public CRecordingLoader
{
public:
    int unloadQueries = 0;
    int EjectTray() override
    {
        trace.push_back("eject");
        // Sets the out bit and clears the in bit in one assignment, so no status query can see the
        // tray both out and in.
        word = (word | 0x08) & ~0x01;
        return 0;
    }
    int HomeTray() override
    {
        trace.push_back("home");
        word = (word & ~0x08) | 0x01;
        // The refusal comes after the word has changed: a failing home still shows the tray in,
        // and only the returned 5 tells of the failure. A caller that looks at the status alone
        // would miss it.
        return failing == "home" ? 5 : 0;
    }
    int Initialize() override
    {
        trace.push_back("link restart");
        return 0;
    }
    int Shutdown() override
    {
        trace.push_back("polling stop");
        return 0;
    }
    int UnloadTray() override
    {
        trace.push_back("unload");
        word |= 0x100;
        unloadQueries = 1;
        return 0;
    }
    int GetStatus(int& w) override
    {
        // The word is copied out before the unload bit is dropped. After UnloadTray the first
        // query therefore still sees 0x100 and takes the counter from 1 to 0, and the second query
        // finds the bit gone. Clearing first would hide the unload altogether.
        w = word;
        if (unloadQueries > 0 && --unloadQueries == 0)
            word &= ~0x100;
        return statusResult;
    }
};

// Holds both drivers by value and hands out their addresses, so it has to outlive any engine
// initialised with it.
class CCheckInstrument : public CZarvoInstrumentDriverDetached
{
public:
    CCheckRun run;
    CTrayLoader loader;
    CZarvoRunDriver* GetRunDriver() override { return &run; }
    CZarvoLoadDriver* GetLoadDriver() override { return &loader; }
    int GetSerialNumber(std::string& serial) override
    {
        // The comma is deliberate test data: the serial goes into a comma-separated row, where it
        // must come out as "SN;42" or it would shift every later column.
        serial = "SN,42";
        return 0;
    }
};

// One set-up for the three engine editions. Members are destroyed in reverse order, so the engine
// goes before the instrument and clock it works with, and the temporary folder goes last, after
// whatever had files open in it.
template <class Engine> class CheckFixture : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    CZarvoManualClock m_clock{1000, 1700000000};
    CCheckInstrument instrument;
    Engine engine;

    void SetUp() override
    {
        // Set before the library context is reset and the engine initialised, so that the paths
        // they work out lead into this test's own temporary folder; the tests then look for the
        // log under Log there.
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
        // The version is written into the run row, and one test changes it, so it is set again for
        // every test.
        QCoreApplication::setApplicationVersion("2.0");
        // A fatal failure in SetUp keeps the test body from running, so no test works on an engine
        // that did not initialise.
        ASSERT_EQ(engine.Initialize(&instrument), 0);
        // An adjusted instrument (its baselines known, at 0): a sampling refuses to start on any other.
        ZarvoLegacy::CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
        for (int channel = 0; channel < detection->GetNumChannels(); ++channel)
            detection->SetBaselineValue(channel, 0);
        // The casts take the signatures away from the compiler's check. If the parameters of a
        // callback change in the engine, the matching function above has to be changed by hand, or
        // it is called with the wrong arguments.
        engine.RegisterShowSlectedWellCallback(reinterpret_cast<ZarvoEngineCallback>(&OnShowWell));
        engine.RegisterStartAdjustSettingsCallback(reinterpret_cast<ZarvoEngineCallback>(&OnStartAdjust));
        engine.RegisterAdjustSettingsCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&OnAdjustComplete));
        engine.RegisterStartingNextReplicateCallback(reinterpret_cast<ZarvoEngineCallback>(&OnNextReplicate));
        engine.RegisterAbortProtocolCallback(reinterpret_cast<ZarvoEngineCallback>(&OnAbort));
        engine.RegisterPromptZarvoCheckTubesCallback(reinterpret_cast<ZarvoEngineCallback>(&OnPrompt));
        engine.RegisterStartSamplingCallback(reinterpret_cast<ZarvoEngineCallback>(&OnStartSampling));
        engine.RegisterSamplingRunCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&OnSamplingComplete));
        engine.RegisterCheckSequencerProtocolCompleteCallback(reinterpret_cast<ZarvoEngineCallback>(&OnCheckComplete));
        // Emptied last, so that nothing reported while the engine was being set up counts in a
        // test.
        g_calls.clear();
        g_row = 0;
        g_column = 5;
        g_answer = true;
    }
    void TearDown() override
    {
        engine.Shutdown();
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        // The clock is a member of the fixture and dies with it, so the global source must let go
        // of it here. It comes after the engine's shutdown, which may still ask for the time.
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
    }
    // The result of the search is not looked at. The pointer starts as null, and a dynamic_cast of
    // null is null again, so callers find a missing or differently typed protocol by testing the
    // pointer.
    CZarvoProtocol* Protocol(const char* name)
    {
        CZarvoProtocol* protocol = nullptr;
        engine.FindProtocol(name, protocol);
        return protocol;
    }
    // One tick 100 ms on, then the protocol's own tick; the fluidics moves end at once.
    int Tick(CZarvoProtocol& p, int ms = 100)
    {
        // The clock moves before the tick, so the protocol sees the new time within the same call.
        // The code that OnService returns is passed on, for the tests that check how a run ended.
        m_clock.Advance(ms);
        return p.OnService();
    }
    // Ticks until the protocol's pending step (kit or sequencer) is reached or it stops; false on a limit.
    template <class P> bool RunTo(P& p, int step, int limit = 5000, bool confirm = false)
    {
        for (int i = 0; i < limit && p.GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            // Looked at before ticking, so the function returns with the wanted step still pending
            // and not yet carried out.
            if (p.PendingStep() == step)
                return true;
            // Pressed on every tick and not only at a pause, so with confirm set the replicate
            // pauses cannot stop the run on its way to a later step.
            if (confirm)
                p.NextStep();
            Tick(p);
        }
        // Asked once more because the last permitted tick may have reached the step after the
        // check at the top of the loop.
        return p.PendingStep() == step;
    }
};

using LegacyCheckPlateTest = CheckFixture<CZarvoCheckAssayEngineKemwa>;
using LegacyCheckTubeTest = CheckFixture<CZarvoCheckAssayEngine>;
using LegacyCheckQuarnelTest = CheckFixture<CZarvoCheckAssayEngineQuarnel>;

// Row 0 stands for the tubes, where the column is the tube number; any other row is a well of the
// plate. Row 2, column 3 comes out as 14, which is (2 - 1) x 12 + (3 - 1). Both cases use the same
// protocol object, so the second also shows that it starts cleanly after a finished run.
TEST_F(LegacyCheckPlateTest, TheAdjustmentWashesMixesAndLoadsTheCheckSampleWhereverItStands)
{
    struct Case
    {
        int row, column;
        std::vector<std::string> loader;
    };
    for (const Case& c :
         {Case{0, 5, {"wash both 0 1 2", "select mix tube 5", "mix tube 5 1 2", "select load tube 5", "load tube 5"}},
          Case{2, 3, {"wash both 0 1 2", "select mix well 0 14", "mix well 0 14 1 2", "select load well 0 14",
                      "load well 0 14"}}})
    {
        auto* adjust = dynamic_cast<CZarvoCheckAdjustSettingsProtocolKemwa*>(Protocol("Adjust Settings Protocol"));
        ASSERT_TRUE(adjust);
        engine.SetCheckTubePosition(c.row, c.column);
        instrument.loader.trace.clear();
        g_calls.clear();
        ASSERT_EQ(adjust->OnStart(), 0);
        // A stage a tick; the seventh tick starts step 1.
        for (int i = 0; i < 6; ++i)
            Tick(*adjust);
        EXPECT_EQ(adjust->GetStepNumber(), 0);
        // The host may hear of the adjustment only when the sample has been loaded. Until then it
        // has been shown the well and nothing more.
        EXPECT_EQ(Count("StartAdjustSettings"), 0u);
        Tick(*adjust);
        EXPECT_EQ(adjust->GetStepNumber(), 1);
        // The whole trace is compared, so an extra command, a missing one or a changed order fails
        // here.
        EXPECT_EQ(instrument.loader.trace, c.loader) << c.row;
        EXPECT_EQ(g_calls, (std::vector<std::string>{"ShowSlectedWell " + std::to_string(c.row) + "," +
                                                         std::to_string(c.column),
                                                     "StartAdjustSettings"}));
        // Step 2 follows step 1 on the next tick, without the operator.
        Tick(*adjust);
        EXPECT_EQ(adjust->GetStepNumber(), 2);
        // The tick limit turns a protocol that never ends into a failed check on the next line
        // instead of an endless loop.
        for (int i = 0; i < 1000 && adjust->GetStatus() == CZarvoProtocol::kRunning; ++i)
            Tick(*adjust);
        EXPECT_EQ(adjust->GetStatus(), CZarvoProtocol::kIdle);
        EXPECT_EQ(g_calls.back(), "AdjustSettingsComplete");
        // The stage counter has to be back at 0, or the next run would pick up the preparation in
        // the middle.
        EXPECT_EQ(adjust->Preparation().Counter(), 0);
    }
}

TEST_F(LegacyCheckPlateTest, ARefusedWashOrMixIsPassedOverWithoutWaiting)
{
    struct Case
    {
        std::string failing;
        int holdBit; // set in the loader's word the whole time
    };
    // Each case pairs a refused command with the status bit that would hold its stage. As the bit
    // never clears, a protocol that waited on it after the refusal would still be at step 0 after
    // seven ticks.
    for (const Case& c : {Case{"wash both", 0x40}, Case{"mix tube", 0x04}})
    {
        auto* adjust = dynamic_cast<CZarvoCheckAdjustSettingsProtocolKemwa*>(Protocol("Adjust Settings Protocol"));
        engine.SetCheckTubePosition(0, 5);
        instrument.loader.failing = c.failing;
        instrument.loader.word = c.holdBit;
        ASSERT_EQ(adjust->OnStart(), 0);
        // Seven ticks: one per stage, none spent waiting on the refused command.
        for (int i = 0; i < 7; ++i)
            Tick(*adjust);
        EXPECT_EQ(adjust->GetStepNumber(), 1) << c.failing;
        // Puts the protocol back to idle so that the next case can start it again; the loader's
        // refusal and its held bit are lifted for the same reason.
        adjust->OnAbort();
        instrument.loader.failing.clear();
        instrument.loader.word = 0;
    }
}

// The counterpart of the test before: without a wash or a mix the run can go on, but without a
// loaded sample, a selected tube or an answering loader it cannot. Both protocols that prepare the
// sample are tried, with refused commands and with a status query that fails with 4.
TEST_F(LegacyCheckPlateTest, ARefusedLoadOrLostLoaderEndsThePreparationAndTellsTheHostOnce)
{
    struct Case
    {
        const char* protocol;
        std::string failing;
        int statusResult;
    };
    for (const Case& c : {Case{"Adjust Settings Protocol", "select load tube", 0},
                          Case{"Adjust Settings Protocol", "", 4}, Case{"Sampling Protocol", "load tube", 0},
                          Case{"Sampling Protocol", "select mix tube", 0}, Case{"Sampling Protocol", "", 4}})
    {
        auto* protocol = dynamic_cast<CZarvoStepProtocol*>(Protocol(c.protocol));
        ASSERT_TRUE(protocol);
        engine.SetCheckTubePosition(0, 5);
        instrument.loader.failing = c.failing;
        instrument.loader.statusResult = c.statusResult;
        g_calls.clear();
        ASSERT_EQ(protocol->OnStart(), 0);
        // Ten ticks are more than the seven a preparation needs, so the last ones reach a protocol
        // that has already stopped. They must not tell the host of the abort a second time.
        for (int i = 0; i < 10; ++i)
            Tick(*protocol);
        EXPECT_EQ(protocol->GetStatus(), CZarvoProtocol::kIdle) << c.protocol << " " << c.failing;
        EXPECT_EQ(Count("AbortProtocol"), 1u) << c.protocol << " " << c.failing;
        EXPECT_EQ(Count("StartAdjustSettings"), 0u);
        EXPECT_EQ(protocol->GetStepNumber(), 0);
        // The next run prepares the sample afresh from its first stage.
        instrument.loader.failing.clear();
        instrument.loader.statusResult = 0;
        instrument.loader.trace.clear();
        ASSERT_EQ(protocol->OnStart(), 0);
        Tick(*protocol);
        ASSERT_FALSE(instrument.loader.trace.empty());
        // A run that failed at the load must not resume there. The wash coming first shows that
        // the stage was reset along with the protocol.
        EXPECT_EQ(instrument.loader.trace.front(), "wash both 0 1 2");
        protocol->OnAbort();
    }
}

// Pending step 8 is the pause after the first replicate and 15 the one after the second, seven
// steps on. The second pass through the loop starts the same object again, so state left over from
// the first run would show in its counts.
TEST_F(LegacyCheckPlateTest, TheSamplingRunPreparesTheSampleBeforeEachReplicateOfEveryRun)
{
    auto* sampling = dynamic_cast<CZarvoCheckSamplingProtocolKemwa*>(Protocol("Sampling Protocol"));
    ASSERT_TRUE(sampling);
    engine.SetCheckTubePosition(0, 3);
    for (int runNumber = 1; runNumber <= 2; ++runNumber)
    {
        g_calls.clear();
        instrument.loader.trace.clear();
        ASSERT_EQ(sampling->OnStart(), 0);
        ASSERT_TRUE(RunTo(*sampling, 8));
        // Without NextStep the pause holds, showing step 7, once the sample is ready again.
        for (int i = 0; i < 200; ++i)
            Tick(*sampling);
        EXPECT_EQ(sampling->PendingStep(), 8);
        EXPECT_EQ(sampling->GetStepNumber(), 7);
        EXPECT_EQ(Count("StartingNextReplicate"), 1u);
        sampling->NextStep();
        ASSERT_TRUE(RunTo(*sampling, 15));
        sampling->NextStep(); // early: taken once the sample is ready
        for (int i = 0; i < 5000 && sampling->GetStatus() == CZarvoProtocol::kRunning; ++i)
            Tick(*sampling);
        EXPECT_EQ(sampling->GetStatus(), CZarvoProtocol::kIdle);
        // Three preparations but only two announcements: the sample is prepared before replicates
        // 1, 2 and 3, while the next replicate is announced only between them.
        EXPECT_EQ(Count("ShowSlectedWell 0,3"), 3u) << runNumber;
        EXPECT_EQ(Count("StartingNextReplicate"), 2u) << runNumber;
        EXPECT_EQ(std::count(instrument.loader.trace.begin(), instrument.loader.trace.end(), "load tube 3"), 3)
            << runNumber;
        EXPECT_EQ(std::count(instrument.loader.trace.begin(), instrument.loader.trace.end(), "mix tube 3 1 2"), 3);
    }
}

TEST_F(LegacyCheckPlateTest, CalculatingFollowsTheFirstAndThirdAcquisitionAtOnceTheSecondAfterASecond)
{
    auto* sampling = dynamic_cast<CZarvoCheckSamplingProtocolKemwa*>(Protocol("Sampling Protocol"));
    engine.SetCheckTubePosition(0, 3);
    ASSERT_EQ(sampling->OnStart(), 0);
    struct Case
    {
        int acquisitionComplete;
        int delayMs;
    };
    // The three replicates have the same seven steps, so their completed acquisitions are steps 4,
    // 11 and 18. Only the middle one is followed by a wait.
    for (const Case& c : {Case{4, 0}, Case{11, 1000}, Case{18, 0}})
    {
        ASSERT_TRUE(RunTo(*sampling, c.acquisitionComplete, 5000, true));
        // The acquisition ends by detection switching off.
        Tick(*sampling);
        // Shows that the acquisition is still going on after a tick with detection on, so it is
        // the cleared bit below that ends it and nothing else.
        EXPECT_EQ(sampling->GetStepNumber(), c.acquisitionComplete - 1);
        instrument.run.word &= ~CZarvoRunDriver::kDetection;
        Tick(*sampling);
        ASSERT_EQ(sampling->GetStepNumber(), c.acquisitionComplete);
        int waited = 0;
        while (sampling->GetStepNumber() == c.acquisitionComplete && waited < 5000)
        {
            // Ticks of 10 ms instead of 100 give the wait a fine enough measure.
            Tick(*sampling, 10);
            waited += 10;
        }
        EXPECT_EQ(sampling->GetStepNumber(), c.acquisitionComplete + 1);
        // Even a step without delay takes one tick to leave, hence at least 10 ms, and one tick
        // either way is allowed. The second replicate passes with 990 to 1010 ms, the others with
        // up to 20 ms.
        EXPECT_NEAR(waited, std::max(c.delayMs, 10), 10) << c.acquisitionComplete;
    }
}

// The pump reset runs as a child of the adjustment, and only in the first run on this engine. That
// run therefore waits with kChildStep pending, where the second waits with its own step 2.
TEST_F(LegacyCheckTubeTest, TheFirstAdjustmentResetsThePumpAfterThePromptTheSecondWaitsAtStepTwo)
{
    auto* adjust = dynamic_cast<CZarvoStepProtocol*>(Protocol("Adjust Settings Protocol"));
    ASSERT_TRUE(adjust);
    std::string description;
    for (int runNumber = 1; runNumber <= 2; ++runNumber)
    {
        instrument.run.trace.clear();
        ASSERT_EQ(adjust->OnStart(), 0);
        Tick(*adjust);
        adjust->GetStepDescription(description);
        EXPECT_EQ(description, "MSG::Please Load Diluent. ##TITLE::Ready for ZarvoCheck Test ");
        // Five seconds without an answer from the operator: the run must stand still, and the pump
        // must not have been reset before the diluent is confirmed.
        for (int i = 0; i < 50; ++i)
            Tick(*adjust);
        EXPECT_EQ(adjust->PendingStep(), runNumber == 1 ? CZarvoProtocol::kChildStep : 2) << runNumber;
        EXPECT_EQ(std::count(instrument.run.trace.begin(), instrument.run.trace.end(), "reset"), 0);
        adjust->NextStep();
        for (int i = 0; i < 3000 && adjust->GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            m_clock.Advance(100);
            // The child runs on the thread's timer service, so the timers are served as well as
            // the adjustment itself. Ticking the adjustment alone would leave it waiting for a
            // child that never moves.
            CZarvoTimerService::ForThisThread().Service();
            adjust->OnService();
        }
        EXPECT_EQ(adjust->GetStatus(), CZarvoProtocol::kIdle);
        EXPECT_EQ(std::count(instrument.run.trace.begin(), instrument.run.trace.end(), "reset"), runNumber == 1 ? 1 : 0)
            << runNumber;
        // The two waste cycles, and the pump reset's reset and waste in the first run.
        EXPECT_EQ(std::count(instrument.run.trace.begin(), instrument.run.trace.end(), "rate 250"),
                  runNumber == 1 ? 4 : 2)
            << runNumber;
    }
}

TEST_F(LegacyCheckTubeTest, AnAcquisitionEndsByDetectionNextStepOrTheEmptySyringe)
{
    auto* sampling = dynamic_cast<CZarvoStepProtocol*>(Protocol("Sampling Protocol"));
    ASSERT_TRUE(sampling);
    enum How { Detection, Next, Syringe };
    for (How how : {Detection, Next, Syringe})
    {
        ASSERT_EQ(sampling->OnStart(), 0);
        ASSERT_TRUE(RunTo(*sampling, 4));
        // Two seconds of ticks with nothing happening, to show that the acquisition does not end
        // before one of the three causes is applied.
        for (int i = 0; i < 20; ++i)
            Tick(*sampling);
        ASSERT_EQ(sampling->GetStepNumber(), 3) << how;
        if (how == Detection)
            instrument.run.word &= ~CZarvoRunDriver::kDetection;
        else if (how == Next)
            sampling->NextStep();
        else
            instrument.run.position = 0.0f;
        Tick(*sampling); // the syringe's tick switches detection off; the next ends the step
        if (how == Syringe)
        {
            EXPECT_EQ(instrument.run.word & CZarvoRunDriver::kDetection, 0);
            Tick(*sampling);
        }
        EXPECT_EQ(sampling->GetStepNumber(), 4) << how;
        // Without NextStep the pause after the first replicate holds for ever.
        ASSERT_TRUE(RunTo(*sampling, 8));
        // 300 seconds on the manual clock. The step shown stays 7 while step 8 is pending, since a
        // step counts as reached only when it starts.
        for (int i = 0; i < 3000; ++i)
            Tick(*sampling);
        EXPECT_EQ(sampling->GetStepNumber(), 7);
        sampling->OnAbort();
        // The syringe is filled again, or the next acquisition would end at once for the wrong
        // reason.
        instrument.run.position = 500.0f;
    }
}

// The rounding behaves as ceil(x - 0.5) would: 2.5 gives 2, 2.51 gives 3 and -2.5 gives -3. A
// value too large for an int, such as 1e12, stops at the largest int instead of overflowing.
TEST(LegacyCheckMathsTest, HalvesRoundDownOthersToTheNearest)
{
    const std::pair<double, int> cases[] = {{2.5, 2},        {2.51, 3},   {-2.5, -3},   {1234.5, 1234},
                                            {1234.50001, 1235}, {-0.4, 0}, {0.0, 0},     {1e12, 2147483647}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(ZarvoCheckMaths::Round(value), rounded) << value;
    // The gain doubles with each setting, starting from 1 at setting 1: setting 3 gives 4 and
    // setting 8 gives 128.
    const std::pair<int, int> gains[] = {{1, 1}, {3, 4}, {4, 8}, {8, 128}};
    for (const auto& [setting, gain] : gains)
        EXPECT_EQ(ZarvoCheckMaths::FscGain(setting), gain) << setting;
    const float zero[3] = {0, 0, 0};
    // The variation is a deviation divided by the average, so an average of 0 needs its own
    // answer. It is 0 and not a NaN, which would otherwise end up in the log.
    EXPECT_EQ(ZarvoCheckMaths::Cv(zero, ZarvoCheckMaths::Average(zero)), 0.0f);
    const float x[3] = {90, 100, 110};
    EXPECT_FLOAT_EQ(ZarvoCheckMaths::Average(x), 100.0f);
    EXPECT_FLOAT_EQ(ZarvoCheckMaths::Cv(x, 100.0f), 10.0f); // deviation 10 with divisor 2
    // Here the deviation is 3 but the average is still 0, so the guard has to look at the average
    // and not at whether all values are 0.
    const float mixed[3] = {-3, 0, 3};
    EXPECT_EQ(ZarvoCheckMaths::Cv(mixed, ZarvoCheckMaths::Average(mixed)), 0.0f);
}

// Beads at the markers' right: replicate r holds counts[r] events at time 100 r + 50, FSC 100 + r, PM1 200 + r,
// PM2 300; one event left of the FSC marker counts nowhere.
template <class Engine>
void FillBeads(Engine& engine, const int counts[3], const float uppers[3], const float* lowers = nullptr)
{
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    CZarvoRegion* region = nullptr;
    for (int i = 0; i < 3; ++i)
    {
        gating->GetRegion(i, region);
        // Without lower bounds given, each window begins where the one before it ends, and the
        // first begins at 0. Upper bounds of 100, 200 and 300 thus give 0 to 100, 100 to 200 and
        // 200 to 300. With lower bounds given, windows may overlap.
        dynamic_cast<CZarvoHistogramMarker*>(region)->SetLowerBound(lowers ? lowers[i] : i ? uppers[i - 1] : 0.0f);
        dynamic_cast<CZarvoHistogramMarker*>(region)->SetUpperBound(uppers[i]);
    }
    // Chosen for the rounding in the row: 50.4 goes down to 50, 60.6 up to 61, and 70.5, an exact
    // half, down to 70.
    const float intercepts[3] = {50.4f, 60.6f, 70.5f};
    // Bounded by the engine's own number of regions, so the same helper serves the editions with
    // and without a PM3 marker.
    for (int i = 3; i < gating->GetNumRegions() && i < 6; ++i)
    {
        gating->GetRegion(i, region);
        dynamic_cast<CZarvoDotPlotMarker*>(region)->SetXIntercept(intercepts[i - 3]);
    }
    CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
    // The helper may be called more than once on an engine, and beads from an earlier call would
    // double the counts.
    repository.ClearAllEvents();
    auto add = [&](float time, float fsc, float pm1, float pm2, float pm3)
    {
        CZarvoEvent* event = nullptr;
        ASSERT_EQ(repository.CreateEventA(event), 0);
        int fscN = repository.FindParameterNum("FSCMax"), pm1N = repository.FindParameterNum("PM1Max");
        int pm2N = repository.FindParameterNum("PM2Max"), timeN = repository.FindParameterNum("TimeMax");
        int pm3N = repository.FindParameterNum("PM3Max");
        event->SetParamValue(fscN, fsc);
        event->SetParamValue(pm1N, pm1);
        event->SetParamValue(pm2N, pm2);
        event->SetParamValue(timeN, time);
        // An edition without PM3 has no such parameter and the search gives a negative number,
        // which must not be used as an index.
        if (pm3N >= 0)
            event->SetParamValue(pm3N, pm3);
    };
    // The times lie in the middle of the default windows, away from their edges. FSC alternates by
    // 1 from bead to bead, so an even count such as 40 has a mean of 100.5 + r and tests the
    // rounding of halves.
    for (int r = 0; r < 3; ++r)
        for (int n = 0; n < counts[r]; ++n)
            add(100.0f * float(r) + 50.0f, 100.0f + float(r) + float(n % 2), 200.0f + float(r), 300.0f, 400.0f);
    add(50.0f, 10.0f, 200.0f, 300.0f, 400.0f);
    repository.SetTimeStamp(1700000000);
    // The regions go first because the gates are defined by them; the other way round the gates
    // would be worked out from the earlier regions.
    gating->EvaluateAllRegions();
    gating->EvaluateAllGates();
}

// Reads the third line of the log, which is the first run after two heading lines. With fewer
// lines it splits an empty string, and the callers' check of the column count fails. The columns
// keep the blank that follows each comma, which is why the expected texts begin with one.
std::vector<std::string> RowColumns(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    std::string row = lines.size() >= 3 ? lines[2].toStdString() : std::string();
    if (!row.empty() && row.back() == '\r')
        row.pop_back();
    return CZarvoCheckCSVFile::SplitColumns(row);
}

TEST_F(LegacyCheckTubeTest, TheRunRowHoldsTheReplicatesAveragesAndSettings)
{
    const int counts[3] = {40, 50, 60};
    const float uppers[3] = {100.0f, 200.0f, 300.0f};
    FillBeads(engine, counts, uppers);
    // A comma inside the lot number, like the one in the serial number, must be replaced before it
    // reaches the row; it comes back as a semicolon.
    engine.SetBeadLotNumber("A,B");
    engine.SetBeadExpirationDate("2027-01");
    engine.SetExpectedParticles(1000000);
    CZarvoCheckCSVFile* log = nullptr;
    ASSERT_EQ(engine.OpenHistoryCSVFile(log), 0);
    ASSERT_EQ(engine.GetPersistenceEngine()->AppendCSVDataset(log), 0);
    const std::vector<std::string> c = RowColumns(dir.filePath("Log/ZarvoCheckLog.csv"));
    ASSERT_EQ(c.size(), 42u);
    // f = 0.5 x 5 / 20000 uL per raw sample; each window is 100 samples: 0.0125 uL.
    const double volume = 0.5 * 5 / 20000.0 * 100.0;
    // Each replicate takes five columns from column 20 on, beginning with its number, its
    // concentration and its FSC and PM1 means; replicate 3 therefore starts at column 30.
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_EQ(c[size_t(20 + 5 * r)], " " + std::to_string(r + 1));
        // Events per microlitre times 1000: 40 beads in 0.0125 uL give 3200000, 50 give 4000000
        // and 60 give 4800000.
        EXPECT_NEAR(std::stod(c[size_t(21 + 5 * r)]), counts[r] * 1000 / volume, 1.0);
        EXPECT_EQ(std::stoi(c[size_t(22 + 5 * r)]), 100 + r); // FSC mean 100.5 + r rounds down
        EXPECT_EQ(std::stoi(c[size_t(23 + 5 * r)]), 200 + r);
    }
    const double conc[3] = {counts[0] * 1000 / volume, counts[1] * 1000 / volume, counts[2] * 1000 / volume};
    const double average = (conc[0] + conc[1] + conc[2]) / 3;
    EXPECT_NEAR(std::stod(c[12]), average, 1.0);
    double sum = 0;
    for (double x : conc)
        sum += (x - average) * (x - average);
    // With these concentrations the average is 4000000 and the deviation, with divisor 2, is
    // 800000, so the variation is 20 percent. The tolerance lets through a value rounded to two
    // decimals.
    EXPECT_NEAR(std::stod(c[16]), std::sqrt(sum / 2) * 100 / average, 0.006);
    EXPECT_EQ(c[1], " =\"A;B\"");
    EXPECT_EQ(c[3], " SN;42");
    EXPECT_EQ(c[4], " Check");
    EXPECT_EQ(c[5], " 2.0");
    // 40 + 50 + 60 beads. The extra event with FSC 10 lies left of the marker at 50.4 and must not
    // make it 151.
    EXPECT_EQ(c[6], " 150"); // the events of interest over all windows
    EXPECT_EQ(c[8], " 1000000");
    EXPECT_EQ(c[36], " 600");
    EXPECT_EQ(c[37], " 650");
    EXPECT_EQ(c[38], " 4");   // gain setting 3
    EXPECT_EQ(c[39], " 50");  // 50.4
    EXPECT_EQ(c[40], " 61");  // 60.6
    // The last column is followed by a blank and no comma, so the expected text ends with one too.
    EXPECT_EQ(c[41], " " + std::to_string(engine.GetEventDetectionEngine()->GetMasterThreshold()) + " ");
    // The host's read-back of the same row.
    ZarvoCheckRunStatistics s{};
    std::string expiration;
    ASSERT_EQ(log->GetRunStatistics(0, s, expiration), 0);
    EXPECT_EQ(expiration, "2027-01");
    // The FSC mean of the second replicate, 101.5 rounded down, read back from the text of the
    // row.
    EXPECT_EQ(s.replicate2[1], 101.0f);
    EXPECT_EQ(s.fscGain, 4);
    EXPECT_EQ(engine.CloseHistoryCSVFile(log), 0);
    EXPECT_EQ(log, nullptr);
    // Closing sets the caller's pointer to null, so a second close finds nothing to close and says
    // so with 1.
    EXPECT_EQ(engine.CloseHistoryCSVFile(log), 1);
}

TEST_F(LegacyCheckTubeTest, AWindowEndingWithThePreviousOneHasNoVolumeAndStillCounts)
{
    // The second window ends where the first does but reaches back over the first replicate's events.
    const int counts[3] = {40, 50, 60};
    // Windows of 0 to 100, 0 to 100 and 100 to 300. A replicate's volume runs from the end of the
    // previous window to its own end, so the second has none although it is 100 samples wide, and
    // the third has 200 samples.
    const float uppers[3] = {100.0f, 100.0f, 300.0f}, lowers[3] = {0.0f, 0.0f, 100.0f};
    FillBeads(engine, counts, uppers, lowers);
    CZarvoCheckCSVFile* log = nullptr;
    ASSERT_EQ(engine.OpenHistoryCSVFile(log), 0);
    ASSERT_EQ(engine.WriteCSV(log), 0);
    const std::vector<std::string> c = RowColumns(dir.filePath("Log/ZarvoCheckLog.csv"));
    ASSERT_EQ(c.size(), 42u);
    EXPECT_EQ(c[26], " 0");   // replicate 2: no volume, no concentration
    EXPECT_EQ(c[27], " 100"); // its mean kept
    // The average counts the empty replicate as one of three.
    const double volume1 = 0.5 * 5 / 20000.0 * 100.0, volume3 = volume1 * 2;
    // Replicate 1 has 3200000 and replicate 3 has 110 events in 0.025 uL, which is 4400000.
    // Divided by three, with the 0 in between, the average is about 2533333; dividing by the two
    // measured ones would give 3800000.
    const double average = (40 * 1000 / volume1 + 0 + (50 + 60) * 1000 / volume3) / 3;
    EXPECT_NEAR(std::stod(c[12]), average, 1.0);
    engine.CloseHistoryCSVFile(log);
}

TEST_F(LegacyCheckTubeTest, ARunWithoutEventsIsNotEnteredInTheHistory)
{
    // The windows are there but nothing was acquired: zeros would read as a measured check.
    const int counts[3] = {4, 5, 6};
    const float uppers[3] = {100.0f, 200.0f, 300.0f};
    FillBeads(engine, counts, uppers);
    // Filled first and emptied afterwards, so that the windows and markers stay set and the lack
    // of events is the only thing wrong.
    engine.GetActiveEventRepository()->ClearAllEvents();
    CZarvoCheckCSVFile* log = nullptr;
    ASSERT_EQ(engine.OpenHistoryCSVFile(log), 0);
    QFile history(dir.filePath("Log/ZarvoCheckLog.csv"));
    const qint64 before = history.exists() ? history.size() : 0;
    EXPECT_EQ(engine.WriteCSV(log), 1);
    // The file's size is asked for afresh after the refused write, so even a partly written row
    // would show.
    EXPECT_EQ(QFileInfo(history.fileName()).size(), before);
    engine.CloseHistoryCSVFile(log);
}

TEST_F(LegacyCheckTubeTest, NoRawDataRateGivesNoConcentrationAndNoFault)
{
    instrument.run.rate = 0;
    const int counts[3] = {4, 5, 6};
    const float uppers[3] = {100.0f, 200.0f, 300.0f};
    FillBeads(engine, counts, uppers);
    CZarvoCheckCSVFile* log = nullptr;
    ASSERT_EQ(engine.OpenHistoryCSVFile(log), 0);
    ASSERT_EQ(engine.WriteCSV(log), 0);
    const std::vector<std::string> c = RowColumns(dir.filePath("Log/ZarvoCheckLog.csv"));
    ASSERT_EQ(c.size(), 42u);
    // The average, its variation and the three concentrations. They all depend on a division by
    // the data rate, and a plain 0 must stand there, not an infinity or a NaN. The row itself is
    // still written.
    for (size_t i : {12u, 16u, 21u, 26u, 31u})
        EXPECT_EQ(std::stod(c[i]), 0.0) << i;
    engine.CloseHistoryCSVFile(log);
}

TEST_F(LegacyCheckTubeTest, EventsAfterAnEmptiedRepositoryAreGatedDespiteAnOlderPendingUpdate)
{
    // A region change of the last check leaves its whole repository's update pending; the next check empties
    // the repository before its first events are reported.
    CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
    const auto add = [&](int n)
    {
        for (int i = 0; i < n; ++i)
        {
            CZarvoEvent* event = nullptr;
            ASSERT_EQ(repository.CreateEventA(event), 0);
            event->SetParamValue(repository.FindParameterNum("FSCMax"), 100.0f);
            event->SetParamValue(repository.FindParameterNum("PM1Max"), 200.0f);
        }
    };
    add(100);
    // Leaves an update for events 0 to 99 pending. After the repository is emptied only events 0
    // to 4 exist, and they fall inside that older range, so they must neither be taken as already
    // dealt with nor looked up beyond their number.
    engine.PerformCellularEventUpdate(0, 99);
    repository.ClearAllEvents();
    add(5);
    engine.ReportEvents(0, 4);
    CZarvoGate* fsc = nullptr;
    ASSERT_EQ(engine.FindGate("FSC Events", fsc), 0);
    // Five means that the new events were gated and that none of the hundred removed ones is still
    // counted.
    EXPECT_EQ(engine.GetEventCount(fsc), 5);
}

TEST_F(LegacyCheckTubeTest, AMissingGateOrRegionWritesNothing)
{
    struct Case
    {
        bool dropGate;
    };
    // With dropGate the regions are complete and a gate is lacking; without it the gates are
    // prepared and a region is lacking. Each shortage has to be noticed by itself, before anything
    // is written.
    for (const Case& c : {Case{true}, Case{false}})
    {
        CZarvoCheckAssayEngine other;
        ASSERT_EQ(other.Initialize(&instrument), 0);
        // A fresh gating engine with only five gates or four regions.
        CZarvoRegionGatingEngine* gating = other.GetRegionGatingEngine();
        gating->DeleteAllGates();
        gating->DeleteAllRegions();
        if (c.dropGate)
        {
            other.PrepareRegions();
            for (int i = 0; i < 3; ++i)
            {
                auto* gate = new CZarvoGate;
                gate->Create(gating);
                gate->SetName("G" + std::to_string(i));
                gate->SetDefinition("R3");
                gating->AddGate(gate);
            }
        }
        else
        {
            for (int i = 0; i < 4; ++i)
            {
                auto* marker = new CZarvoHistogramMarker;
                marker->Create(gating, "TimeMax");
                marker->SetName("W" + std::to_string(i));
                gating->AddRegion(marker);
            }
            other.PrepareGates();
        }
        CZarvoCheckCSVFile log;
        ASSERT_EQ(log.OpenAndLoad(dir.filePath("x.csv").toStdString(), 1), 0);
        EXPECT_EQ(other.WriteCSV(&log), 1) << c.dropGate;
        // The refusal has to come before the first byte, since a heading or half a row would
        // remain in the file.
        EXPECT_EQ(QFile(dir.filePath("x.csv")).size(), 0);
        // This engine shares the fixture's instrument, so it is shut down before the next pass
        // initialises another one on it.
        other.Shutdown();
    }
}

TEST(LegacyCheckLogPlaceTest, TheLogStandsBesideTheProgramsFolderOrUnderTheRoot)
{
    struct Case
    {
        QString root, program;
        int result;
        QString path;
    };
    // Without a root the log goes to a Log folder beside the program's own folder: /Apps/Bin gives
    // /Apps/Log. A program folder that is empty or the top folder has nothing beside it, which
    // gives 3 and an empty path. A root comes first, so with one even the program folder "/" is no
    // obstacle.
    for (const Case& c : {Case{"", "/Apps/Bin", 0, "/Apps/Log/ZarvoCheckLog.csv"}, Case{"", "/host", 0, "/Log/ZarvoCheckLog.csv"},
                          Case{"", "/", 3, ""}, Case{"", "", 3, ""}, Case{"/tmp/t", "/", 0, "/tmp/t/Log/ZarvoCheckLog.csv"}})
    {
        QString path;
        EXPECT_EQ(CZarvoCheckAssayEngine::HistoryLogPath(c.root, c.program, path), c.result) << c.program.toStdString();
        EXPECT_EQ(path, c.path) << c.program.toStdString();
    }
}

TEST_F(LegacyCheckTubeTest, OpeningTheLogMakesItsFolderAndKeepsItsRuns)
{
    ASSERT_FALSE(QDir(dir.filePath("Log")).exists());
    CZarvoCheckCSVFile* log = nullptr;
    ASSERT_EQ(engine.OpenHistoryCSVFile(log), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("Log/ZarvoCheckLog.csv")));
    const int counts[3] = {4, 5, 6};
    const float uppers[3] = {100.0f, 200.0f, 300.0f};
    FillBeads(engine, counts, uppers);
    ASSERT_EQ(engine.WriteCSV(log), 0);
    EXPECT_EQ(log->GetNumRuns(), 1);
    ASSERT_EQ(engine.CloseHistoryCSVFile(log), 0);
    ASSERT_EQ(engine.OpenHistoryCSVFile(log), 0);
    // The run was read back from the file on opening. A count of 0 here would mean that opening
    // starts the log anew and loses the history.
    EXPECT_EQ(log->GetNumRuns(), 1);
    ASSERT_EQ(engine.WriteCSV(log), 0);
    EXPECT_EQ(log->GetNumRuns(), 2);
    engine.CloseHistoryCSVFile(log);
}

TEST_F(LegacyCheckQuarnelTest, TheThirdPmtEditionMeasuresPm3AndWritesItsLayout)
{
    EXPECT_EQ(instrument.run.GetPMTstoUse(), 7);
    struct Case
    {
        const char* host;
        const char* written;
    };
    for (const Case& v : {Case{"1.2.0.5", "3.0"}, Case{"2.0", "2.0"}})
    {
        QCoreApplication::setApplicationVersion(v.host);
        const int counts[3] = {40, 50, 60};
        const float uppers[3] = {100.0f, 100.0f, 300.0f}, lowers[3] = {0.0f, 0.0f, 100.0f};
        FillBeads(engine, counts, uppers, lowers);
        // An event inside the FSC and PM1 markers but left of the PM3 marker counts nowhere.
        {
            CZarvoEventRepository& repository = *engine.GetActiveEventRepository();
            CZarvoEvent* event = nullptr;
            ASSERT_EQ(repository.CreateEventA(event), 0);
            event->SetParamValue(repository.FindParameterNum("FSCMax"), 100.0f);
            event->SetParamValue(repository.FindParameterNum("PM1Max"), 200.0f);
            event->SetParamValue(repository.FindParameterNum("PM3Max"), 10.0f);
            event->SetParamValue(repository.FindParameterNum("TimeMax"), 50.0f);
            // Evaluated again because this event was added after FillBeads had done so; otherwise
            // it would be left out merely for not having been looked at.
            engine.GetRegionGatingEngine()->EvaluateAllRegions();
            engine.GetRegionGatingEngine()->EvaluateAllGates();
        }
        // RowColumns reads the first run in the file, so the log of the previous case has to go or
        // its row would be checked twice.
        QFile::remove(dir.filePath("Log/ZarvoCheckLog.csv"));
        CZarvoCheckCSVFile* log = nullptr;
        ASSERT_EQ(engine.OpenHistoryCSVFile(log), 0);
        ASSERT_EQ(engine.WriteCSV(log), 0);
        const std::vector<std::string> c = RowColumns(dir.filePath("Log/ZarvoCheckLog.csv"));
        // Eight columns more than the edition without PM3. The replicate blocks are six wide and
        // start at column 23, so replicate 2 starts at 29 and its concentration and four means
        // fill 30 to 34.
        ASSERT_EQ(c.size(), 50u);
        EXPECT_EQ(c[5], std::string(" ") + v.written);
        EXPECT_EQ(c[6], " 150");         // the beads alone are the events of interest
        EXPECT_NEAR(std::stoi(c[24]), 40 * 1000 / (0.5 * 5 / 20000.0 * 100.0), 1); // replicate 1: 40 beads
        EXPECT_EQ(c[29], " 2");          // replicate 2's sample number
        // Unlike the edition without PM3, which keeps the means of a replicate that has no volume,
        // this one writes them as 0 together with the concentration.
        for (size_t i = 30; i < 35; ++i) // concentration 0: every mean 0 too
            EXPECT_EQ(c[i], " 0") << i;
        EXPECT_EQ(c[28], " 400");        // replicate 1's PM3 mean
        EXPECT_EQ(c[44], " 700");        // PM3 voltage
        EXPECT_EQ(c[49], " 70 ");        // PM3 threshold 70.5, a half: down
        engine.CloseHistoryCSVFile(log);
    }
}

// ---- the sequencer ----

using LegacyCheckSequencerTest = LegacyCheckPlateTest;

// Every timer (the sequencer's and its children's) until the sequencer is idle; the operator confirms each
// replicate pause and detection ends each acquisition.
template <class Fixture> void RunSequencer(Fixture& f, CZarvoCheckSequencerProtocol& s, int limit = 20000,
                                           const std::function<void(int)>& each = {})
{
    for (int i = 0; i < limit && s.GetStatus() == CZarvoProtocol::kRunning; ++i)
    {
        // The clock moves first, so that the timers due at the new time fire in the service call
        // that follows.
        f.Advance(100);
        CZarvoTimerService::ForThisThread().Service();
        // Looked up on every pass, and pressed only while the sampling itself runs, so no
        // confirmation reaches it before its start or after its end.
        if (CZarvoProtocol* sampling = f.Find("Sampling Protocol"))
            if (sampling->GetStatus() == CZarvoProtocol::kRunning)
                sampling->NextStep();
        // Cleared after the timers were served, so an acquisition that has just begun ends at the
        // next look at the status word.
        f.StopDetection();
        // Called last, so it sees the state after everything in this pass has happened, and what
        // it changes takes effect from the next pass on.
        if (each)
            each(i);
    }
}

// Opens to the free function RunSequencer what the fixture keeps protected: the clock, the search
// for a protocol and the detection bit.
class LegacyCheckSequencerRun : public LegacyCheckPlateTest
{
public:
    void Advance(int ms) { m_clock.Advance(ms); }
    CZarvoProtocol* Find(const char* name) { return Protocol(name); }
    void StopDetection() { instrument.run.word &= ~CZarvoRunDriver::kDetection; }
    CZarvoCheckSequencerProtocol* Sequencer()
    {
        return dynamic_cast<CZarvoCheckSequencerProtocol*>(Protocol("Zarvo Sequencer"));
    }
    int Start()
    {
        // Goes through the protocol engine, so the sequencer gets its timer and RunSequencer can
        // drive it through the timer service. The tests that call OnStart directly have to tick it
        // themselves.
        return engine.GetProtocolEngine()->StartProtocol(Sequencer(), 0);
    }
};

TEST_F(LegacyCheckSequencerRun, OneStartRunsTheWholeCheckOnTheTray)
{
    CZarvoCheckSequencerProtocol* s = Sequencer();
    ASSERT_TRUE(s);
    std::string name;
    s->GetProtocolVersion(name);
    EXPECT_EQ(name, "2.5");
    instrument.loader.word = 0x01;
    ASSERT_EQ(Start(), 0);
    RunSequencer(*this, *s);
    ASSERT_EQ(s->GetStatus(), CZarvoProtocol::kIdle);
    const std::vector<std::string> prepare = {"wash both 0 1 2", "select mix tube 5", "mix tube 5 1 2",
                                              "select load tube 5", "load tube 5"};
    std::vector<std::string> expected = {"eject", "home", "polling stop", "link restart"};
    for (int i = 0; i < 4; ++i) // the adjustment, then replicates 1 to 3
        expected.insert(expected.end(), prepare.begin(), prepare.end());
    expected.push_back("wash both 0 1 2");
    const std::vector<std::string>& trace = instrument.loader.trace;
    // Makes sure that the trace is long enough for the iterator arithmetic below, with at least
    // the unload after the expected part.
    ASSERT_GE(trace.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + long(expected.size())), expected);
    EXPECT_EQ(trace.back(), "unload");
    // The quick clean on its default tube, between the wash and the unload.
    const std::vector<std::string> clean(trace.begin() + long(expected.size()), trace.end() - 1);
    EXPECT_NE(std::find(clean.begin(), clean.end(), "load tube 14"), clean.end());
    EXPECT_EQ(Count("PromptZarvoCheckTubes"), 1u);
    EXPECT_EQ(Count("StartAdjustSettings"), 1u);
    // Once for the adjustment and once for each of the three replicates, all at the position that
    // the prompt gave back.
    EXPECT_EQ(Count("ShowSlectedWell 0,5"), 4u);
    EXPECT_EQ(Count("StartingNextReplicate"), 2u);
    EXPECT_EQ(Count("StartSampling"), 1u);
    EXPECT_EQ(Count("SamplingRunComplete"), 1u);
    EXPECT_EQ(Count("CheckSequencerProtocolComplete"), 1u);
    EXPECT_EQ(Count("AbortProtocol"), 0u);
    EXPECT_EQ(engine.GetCheckTubeColumn(), 5);
}

TEST_F(LegacyCheckSequencerRun, ACancelledOrUnansweredPromptLoadsTheTrayAndEndsOnce)
{
    // The order matters: the second pass removes the prompt callback and nothing registers it
    // again within the test.
    for (bool registered : {true, false})
    {
        CZarvoCheckSequencerProtocol* s = Sequencer();
        g_answer = false;
        g_calls.clear();
        instrument.loader.trace.clear();
        if (!registered)
            engine.RegisterPromptZarvoCheckTubesCallback(nullptr);
        ASSERT_EQ(s->OnStart(), 0);
        int code = 0;
        for (int i = 0; i < 20 && s->GetStatus() == CZarvoProtocol::kRunning; ++i)
            code = Tick(*s);
        EXPECT_EQ(s->GetStatus(), CZarvoProtocol::kIdle);
        // The loop leaves as soon as the sequencer stops, so this is the code of the very tick
        // that ended it. A missing callback has to count as a cancelled prompt, since no position
        // was chosen.
        EXPECT_EQ(code, CZarvoCheckSequencerProtocol::kPromptCancelled) << registered;
        EXPECT_EQ(Count("AbortProtocol"), 1u) << registered;
        EXPECT_EQ(Count("PromptZarvoCheckTubes"), registered ? 1u : 0u);
        // The tray is brought home even though the check is given up, so it is not left standing
        // out; nothing is washed or loaded after that.
        EXPECT_EQ(instrument.loader.trace, (std::vector<std::string>{"eject", "home"}));
        EXPECT_EQ(Count("CheckSequencerProtocolComplete"), 0u);
    }
}

TEST_F(LegacyCheckSequencerRun, FailingTrayCallsEndTheRunThroughTheHostsAbort)
{
    struct Case
    {
        std::string failing;
        int statusResult;
        int code;
    };
    for (const Case& c : {Case{"home", 0, 5}, Case{"", 4, 4}})
    {
        CZarvoCheckSequencerProtocol* s = Sequencer();
        g_calls.clear();
        instrument.loader.failing = c.failing;
        instrument.loader.word = 0;
        ASSERT_EQ(s->OnStart(), 0);
        int code = 0;
        for (int i = 0; i < 20 && s->GetStatus() == CZarvoProtocol::kRunning; ++i)
        {
            code = Tick(*s);
            // Set only after the first tick, so the loader is in order when the run starts and
            // fails while it is under way.
            instrument.loader.statusResult = c.statusResult;
        }
        EXPECT_EQ(s->GetStatus(), CZarvoProtocol::kIdle);
        EXPECT_EQ(code, c.code) << c.failing;
        EXPECT_EQ(Count("AbortProtocol"), 1u);
        instrument.loader.failing.clear();
        instrument.loader.statusResult = 0;
    }
}

TEST_F(LegacyCheckSequencerRun, AStopDuringSamplingSkipsTheQuickCleanAndStillUnloads)
{
    CZarvoCheckSequencerProtocol* s = Sequencer();
    instrument.loader.word = 0x01;
    ASSERT_EQ(Start(), 0);
    bool stopped = false;
    RunSequencer(*this, *s, 20000, [&](int)
    {
        // One announced replicate means that the first is done and the second not yet finished, so
        // the stop arrives in the middle of the sampling. The flag keeps it to a single call.
        if (!stopped && Count("StartSampling") == 1 && Count("StartingNextReplicate") == 1)
        {
            s->StopWorklist();
            stopped = true;
        }
    });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(s->GetStatus(), CZarvoProtocol::kIdle);
    EXPECT_NE(Find("Sampling Protocol")->GetStatus(), CZarvoProtocol::kRunning);
    const std::vector<std::string>& trace = instrument.loader.trace;
    EXPECT_EQ(trace.back(), "unload");
    // Tube 14 is the quick clean's own tube and the check sample is in tube 5, so its absence
    // shows that the clean was skipped.
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "load tube 14"), trace.end());
    EXPECT_EQ(Count("CheckSequencerProtocolComplete"), 1u);
    // The host hears that the sequencer is complete, but not that the sampling is, because the
    // stopped sampling has no full result.
    EXPECT_EQ(Count("SamplingRunComplete"), 0u);
}

TEST_F(LegacyCheckSequencerRun, APauseThatCannotPauseSaysSoAndTheTrayOutPromptsAtOnce)
{
    CZarvoCheckSequencerProtocol* s = Sequencer();
    instrument.loader.word = 0x08; // already out
    ASSERT_EQ(s->OnStart(), 0);
    // The refusal must show in the returned code, and the sequencer must go on running. A caller
    // told 0 would believe the instrument to be at rest.
    EXPECT_NE(s->OnSuspend(), 0);
    EXPECT_EQ(s->GetStatus(), CZarvoProtocol::kRunning);
    Tick(*s); // step 1
    Tick(*s); // the eject is sent all the same
    Tick(*s); // and the prompt follows
    EXPECT_EQ(instrument.loader.trace, (std::vector<std::string>{"eject", "home"}));
    EXPECT_EQ(Count("PromptZarvoCheckTubes"), 1u);
    s->OnAbort();
    EXPECT_EQ(s->GetStatus(), CZarvoProtocol::kIdle);
}
TEST_F(LegacyCheckSequencerRun, ASuspendedChildHoldsTheSequencerUntilItRunsAgain)
{
    CZarvoCheckSequencerProtocol* s = Sequencer();
    CZarvoProtocol* adjust = Find("Adjust Settings Protocol");
    instrument.loader.word = 0x01;
    ASSERT_EQ(Start(), 0);
    int held = 0;
    bool resumed = false;
    RunSequencer(*this, *s, 20000, [&](int)
    {
        // Acts only while the sequencer waits on the adjustment as its child, and no longer once
        // it has been resumed.
        if (resumed || s->PendingStep() != 8 || s->Child() != adjust)
            return;
        if (held == 0)
        {
            // A failed assertion in here leaves only the lambda and not the test, so the checks
            // after the run have to stand by themselves.
            ASSERT_EQ(engine.GetProtocolEngine()->SuspendProtocol(adjust), 0);
        }
        // Suspended, the adjustment neither ends nor lets the sequencer on to the replicates.
        EXPECT_EQ(adjust->GetStatus(), CZarvoProtocol::kSuspended);
        EXPECT_EQ(Count("StartSampling"), 0u);
        if (++held == 50)
        {
            ASSERT_EQ(engine.GetProtocolEngine()->ResumeProtocol(adjust), 0);
            resumed = true;
        }
    });
    // Exactly 50 shows that the hold took place and was ended by the resume; 0 would mean that the
    // adjustment was never caught as the child.
    EXPECT_EQ(held, 50);
    EXPECT_EQ(s->GetStatus(), CZarvoProtocol::kIdle);
    // Told once in spite of the suspension: the adjustment went on from where it stood and was
    // neither ended early nor run a second time.
    EXPECT_EQ(Count("AdjustSettingsComplete"), 1u);
    EXPECT_EQ(Count("StartSampling"), 1u);
    EXPECT_EQ(Count("CheckSequencerProtocolComplete"), 1u);
}
} // namespace
