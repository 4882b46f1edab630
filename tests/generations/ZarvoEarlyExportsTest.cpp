// The early builds' exports on the library's current detection and remembered driver: baselines, the
// baseline phase, the add-peak call-back, clearing events and switching event detection.
#include "generations/early/CZarvoBaselinePhase.h"
#include "generations/early/ZarvoEarlyExports.h"

#include "acq/CAcqBuffMgr.h"
#include "base/CZarvoHandleRegistry.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "platform/ZarvoClock.h"

#include "EarlyTestDrivers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace early_test;

namespace
{
// Exercises exported functions against the state they share through the process-wide
// CZarvoLibraryContext: the current event detection, the remembered driver and the buffer pool. A
// test scripts an instrument, initialises an engine on it, which makes that engine's detection the
// current one, then calls the exports and reads the effect back from the context, the baseline
// phase or the scripted run driver. Exports that work on a driver take a handle, so the driver is
// registered first. Timers are never waited for: the tests call the timer procedures themselves.
class EarlyExports : public EarlyLibraryTest
{
protected:
    void TearDown() override
    {
        // The instruments are locals of the test bodies and are already destroyed when this runs,
        // while the engines live on in the fixture. An engine that a test has shut down itself
        // gets a second Shutdown here.
        for (auto& engine : engines)
            engine->Shutdown();
        engines.clear();
        EarlyLibraryTest::TearDown();
    }
    CLogEngine& Engine(CZarvoInstrumentDriver& driver)
    {
        // Holding the engines by unique_ptr keeps a returned reference valid when a later call
        // makes the vector grow.
        engines.push_back(std::make_unique<CLogEngine>());
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        EXPECT_EQ(engines.back()->Initialize(&driver), 0);
        return *engines.back();
    }
    ZarvoHandle Handle(CZarvoInstrumentDriver& driver)
    {
        return CZarvoHandleRegistry::Instance().Add(&driver, CZarvoHandleRegistry::Kind::Driver);
    }

    std::vector<std::unique_ptr<CLogEngine>> engines;
};

// Records the calls of the add-peak call-back. The call-back is a plain function pointer, so Call
// finds its recorder through Current(), which must be set before an engine ticks with the
// call-back installed.
struct Peak
{
    std::vector<std::vector<int32_t>> calls;
    static Peak*& Current()
    {
        static Peak* current = nullptr;
        return current;
    }
    static void Call(intptr_t context, int32_t readings, int32_t events, int32_t flow, int32_t rate)
    {
        Current()->calls.push_back({int32_t(context), readings, events, flow, rate});
    }
};
} // namespace

TEST_F(EarlyExports, TheLastInitialisedEngineOwnsTheCurrentDetectionUntilItShutsDown)
{
    // The -1 shows whether an output was written: ComputeBaseline answers 1 without a current
    // detection and leaves fsc alone.
    int32_t fsc = -1, pm1 = -1, pm2 = -1;
    EXPECT_EQ(ComputeBaseline(&fsc, &pm1, &pm2), 1);
    EXPECT_EQ(fsc, -1);
    CScriptedInstrument first, second;
    CLogEngine& a = Engine(first);
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetCurrentEventDetection(), a.GetEventDetectionEngine());
    CLogEngine& b = Engine(second);
    CZarvoEventDetection* detection = b.GetEventDetectionEngine();
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetCurrentEventDetection(), detection);
    // The channels get 100, 110, 120 and 130, all different, so that an export reading the wrong
    // channel shows up below.
    for (int channel = 0; channel < 4; ++channel)
        detection->SetBaselineValue(channel, short(100 + 10 * channel));
    ASSERT_EQ(ComputeBaseline(&fsc, &pm1, &pm2), 0);
    // The outputs run against the channel order: fsc is channel 3, pm1 channel 2 and pm2 channel
    // 1.
    EXPECT_EQ(fsc, detection->GetBaselineValue(3));
    EXPECT_EQ(pm1, detection->GetBaselineValue(2));
    EXPECT_EQ(pm2, detection->GetBaselineValue(1));
    EXPECT_NE(fsc, pm1);
    EXPECT_EQ(ZarvoAssayEngine_SetMinConsecutiveSamples(0, 6), 6);
    EXPECT_EQ(ZarvoAssayEngine_SetMinConsecutiveSamples(0, 1), 0);
    b.Shutdown();
    // The first engine is still initialised, but its detection does not become current again when
    // the last one shuts down.
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetCurrentEventDetection(), nullptr);
    EXPECT_EQ(ZarvoAssayEngine_SetMinConsecutiveSamples(0, 2), 1);
    EXPECT_EQ(ComputeBaseline(&fsc, &pm1, &pm2), 1);
}

TEST_F(EarlyExports, TheBaselinePhaseRemembersItsFirstDriverAndRunsOneTimer)
{
    // On the heap so that it can be destroyed in the middle of the test. The values 7 and 9 tell
    // which driver the stored samples came from.
    auto first = std::make_unique<CScriptedInstrument>();
    CScriptedInstrument second;
    first->run.rawBlock = 4000;
    first->run.rawValue = 7;
    second.run.rawBlock = 4000;
    second.run.rawValue = 9;
    CZarvoBaselinePhase& phase = CZarvoBaselinePhase::Instance();
    ASSERT_EQ(SetBaselinePhase(Handle(*first), true), 0);
    // The second driver asks for a phase while the first one's is running; the remembered driver
    // stays the first, and so do the samples.
    ASSERT_EQ(SetBaselinePhase(Handle(second), true), 0);
    EXPECT_TRUE(phase.IsRunning());
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetRememberedDriver(), first.get());
    phase.RawDataCollTimerProc();
    // A block of 4000 bytes makes 2000 two-byte samples, so index 1999 is the last one stored.
    EXPECT_EQ(phase.GetStoredSamples(), 2000);
    EXPECT_EQ(phase.GetStore()[1999], 7);
    // Ending the phase through the second driver's handle stops it, although the first driver is
    // the one remembered.
    EXPECT_EQ(SetBaselinePhase(Handle(second), false), 0);
    EXPECT_FALSE(phase.IsRunning());
    EXPECT_FALSE(second.run.IsRawDataCollectionOn());

    // A driver that is gone is no longer remembered; the next phase remembers its own.
    first.reset();
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetRememberedDriver(), nullptr);
    // The run driver's refusal to start raw data comes back as the export's own result, and no
    // phase is left running.
    second.run.enableRawResult = 7;
    EXPECT_EQ(SetBaselinePhase(Handle(second), true), 7);
    EXPECT_FALSE(phase.IsRunning());
}

TEST_F(EarlyExports, RawDataThatWouldOverflowTheStoreAreDropped)
{
    CScriptedInstrument driver;
    driver.run.rawBlock = CZarvoBaselinePhase::kReadBytes;
    ASSERT_EQ(SetBaselinePhase(Handle(driver), true), 0);
    CZarvoBaselinePhase& phase = CZarvoBaselinePhase::Instance();
    // Five reads of the largest block are enough to fill the store. The sixth, below, must leave
    // the count as it is.
    for (int tick = 0; tick < 5; ++tick)
        phase.RawDataCollTimerProc();
    EXPECT_EQ(phase.GetStoredSamples(), CZarvoBaselinePhase::kStoreBytes / 2);
    phase.RawDataCollTimerProc();
    EXPECT_EQ(phase.GetStoredSamples(), CZarvoBaselinePhase::kStoreBytes / 2);
    // A new phase empties the store.
    ASSERT_EQ(SetBaselinePhase(Handle(driver), true), 0);
    EXPECT_EQ(phase.GetStoredSamples(), 0);
}

TEST_F(EarlyExports, TheAddPeakCallBackHearsOfEveryTick)
{
    CScriptedInstrument driver;
    CLogEngine& engine = Engine(driver);
    Peak peak;
    Peak::Current() = &peak;
    driver.run.SetFlowRate(60);
    // The instrument reports a rate of 0, yet the call-back is expected to be given 20000.
    driver.run.reportedRate = 0;
    engine.DataAcqTimerProc(0);
    EXPECT_TRUE(peak.calls.empty());
    // The fifth argument, 42, comes back as the first value of each call; the four before it do
    // not appear there.
    ASSERT_EQ(InitAddPeak(1, 2, 3, 4, 42, &Peak::Call), 0);
    engine.DataAcqTimerProc(0);
    engine.DataAcqTimerProc(0);
    ASSERT_EQ(peak.calls.size(), 2u);
    int flow = 0;
    driver.run.GetFlowRate(flow);
    EXPECT_EQ(peak.calls[0], (std::vector<int32_t>{42, 0, 0, flow, 20000}));
    // A null call-back removes the installed one, so the next tick adds nothing to the two
    // recorded calls.
    ASSERT_EQ(InitAddPeak(0, 0, 0, 0, 0, nullptr), 0);
    engine.DataAcqTimerProc(0);
    EXPECT_EQ(peak.calls.size(), 2u);
    // The recorder is a local of this test; the static pointer would dangle after it.
    Peak::Current() = nullptr;
}

TEST_F(EarlyExports, ClearingTheEventListAnswersOneAndEmptiesRepositoryAndPool)
{
    // With no engine initialised the answer is 1 as well, so it does not tell whether there was
    // anything to clear.
    EXPECT_EQ(ClearEventList(), 1);
    CScriptedInstrument driver;
    CLogEngine& engine = Engine(driver);
    ASSERT_EQ(engine.GetActiveEventRepository()->Create(3, false), 0);
    float* row = nullptr;
    ASSERT_EQ(engine.GetActiveEventRepository()->CreateEventA(row), 0);
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    // Queueing one buffer as filled leaves the pool a buffer short; without this the full count
    // checked below would prove nothing.
    pool->QueueFilledBuffer(pool->GetFreeBuffer());
    EXPECT_EQ(ClearEventList(), 1);
    EXPECT_EQ(engine.GetActiveEventRepository()->GetNumEvents(), 0);
    EXPECT_EQ(pool->GetNumFreeBuffers(), CZarvoLibraryContext::kBufferCount);
    pool->QueueFilledBuffer(pool->GetFreeBuffer());
    // InitProcessBuffer gets the queued buffer back by resetting the existing pool: the pointer
    // must stay the same.
    EXPECT_EQ(InitProcessBuffer(), 0);
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetBufferPool(), pool);
    EXPECT_EQ(pool->GetNumFreeBuffers(), CZarvoLibraryContext::kBufferCount);
}

TEST_F(EarlyExports, EventDetectionIsSwitchedWithTheCurrentDetection)
{
    CScriptedInstrument driver;
    CLogEngine& engine = Engine(driver);
    const ZarvoHandle handle = Handle(driver);
    EXPECT_EQ(ZarvoRunDriverDriverTivan_EnableEventDetection(handle), 0);
    EXPECT_TRUE(driver.run.IsEventDetectionOn());
    EXPECT_EQ(driver.run.GetEventDetection(), engine.GetEventDetectionEngine());
    EXPECT_EQ(ZarvoRunDriverDriverTivan_DisableEventDetection(handle), 0);
    EXPECT_FALSE(driver.run.IsEventDetectionOn());
    // A handle of 0 is answered with 1.
    EXPECT_EQ(ZarvoRunDriverDriverTivan_EnableEventDetection(0), 1);
}
