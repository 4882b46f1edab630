/*
 * Checks the tube run driver's status bits, limits, strokes and acquisition against the simulated
 * card. A test connects and initialises the driver, lets the card deliver half buffers, and sends
 * the driver its own timer events, so the watchdog, data and switch timers fire at chosen moments.
 * Results are read from return codes, the card's registers and command log, and the buffer pool
 * shared through the library context. In the tests that record what an engine receives, the driver
 * is released before that engine shuts down.
 */
#include "drivers/tube/CZarvoRunDriverTivan.h"

#include "acq/CAcqBuffMgr.h"
#include "sim/fixtures/ZarvoTestDrivers.h"
#include "tivan/TivanTestRig.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <memory>
#include <vector>

namespace
{
// The search resumes one character after a hit, so overlapping matches count too. Tests pass a
// command's name without its arguments to count the calls whatever their values.
int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Keeps the ERROR entries of its log and counts the buffers the acquisition tick hands it.
class RecordingEngine : public CTestAssayEngine
{
public:
    QStringList errors;
    int buffers = 0;
    std::vector<long> counts;
    int AddLogEntry(EZarvoLogType type, const QString& text) override
    {
        if (type == ZarvoLogError)
            errors << text;
        return CTestAssayEngine::AddLogEntry(type, text);
    }
    // The base class is not called, so a buffer is counted here and its samples are not processed
    // further.
    int ProcessRAWData(short*, long count) override
    {
        ++buffers;
        counts.push_back(count);
        return 0;
    }
};

class TivanRunDriverTest : public TivanTest
{
protected:
    void SetUp() override
    {
        TivanTest::SetUp();
        run = std::make_unique<CZarvoRunDriverTivan>();
    }
    void TearDown() override
    {
        run.reset();
        TivanTest::TearDown();
    }
    // The raw data rate of 30000 fixes the sizes used in the tests: a half buffer then holds 15000
    // readings. An ASSERT that fails here leaves this helper, not the test that called it.
    void ConnectAndInitialize()
    {
        ASSERT_EQ(run->Connect(), 0);
        ASSERT_EQ(run->Initialize(), 0);
        run->SetRawDataRate(30000);
    }
    // The event is delivered synchronously, so its effects can be checked on the next line without
    // an event loop. An id of 0 stands for a timer that is not running.
    void Tick(int timerId)
    {
        ASSERT_NE(timerId, 0);
        QTimerEvent event(timerId);
        QCoreApplication::sendEvent(run.get(), &event);
    }
    long Status()
    {
        long status = -1;
        run->GetStatus(status);
        return status;
    }

    std::unique_ptr<CZarvoRunDriverTivan> run;
};
} // namespace

TEST_F(TivanRunDriverTest, StatusIsRefusedUntilInitialised)
{
    // The -1 shows that a refused call still writes its output: status becomes 0. After
    // initialisation it is 1, the ready bit.
    long status = -1;
    EXPECT_EQ(run->GetStatus(status), 1);
    EXPECT_EQ(status, 0);
    ConnectAndInitialize();
    EXPECT_EQ(run->GetStatus(status), 0);
    EXPECT_EQ(status, 1);
    EXPECT_NE(run->GetSwitchPollTimerId(), 0);
}

TEST_F(TivanRunDriverTest, ConnectFailsWithoutACardOrPower)
{
    sim.SetFault("power-off", 1);
    EXPECT_FALSE(run->CanConnect());
    EXPECT_EQ(run->Connect(), 1);
    EXPECT_EQ(run->Initialize(), 1);

    // A card library without a single entry point of the card.
    sim.SetFault("power-off", 0);
    // The first driver is disconnected and the hardware layer reset so that the next connection
    // looks the card library up again and finds the empty table registered under its name.
    run->Disconnect();
    run = std::make_unique<CZarvoRunDriverTivan>();
    TivanResetHardwareLayer();
    ZarvoCardLoader::RegisterTable(QStringLiteral("nidaq32"), {});
    EXPECT_FALSE(run->CanConnect());
    EXPECT_EQ(run->Connect(), 1);
    // The table belongs to the loader, not to this fixture, so it is removed here before later
    // tests load the card by the same name.
    ZarvoCardLoader::UnregisterTable(QStringLiteral("nidaq32"));
    // Without the card nothing claims to be set.
    bool on = true;
    EXPECT_EQ(run->GetLaserLineState(0, on), 1);
    EXPECT_FALSE(on);
    EXPECT_EQ(run->StartWaste(), 1);
    EXPECT_EQ(run->EnableEventDetection(nullptr), 1);
    EXPECT_FALSE(run->IsEventDetectionOn());
    EXPECT_EQ(run->GetWatchdogTimerId(), 0);
}

TEST_F(TivanRunDriverTest, DisconnectUnloadsAndCanConnectLoadsAgain)
{
    EXPECT_EQ(run->Disconnect(), 1);
    ConnectAndInitialize();
    EXPECT_EQ(run->Disconnect(), 0);
    EXPECT_FALSE(TivanIsDAQLibraryLoaded());
    EXPECT_TRUE(run->CanConnect());
    // Connect initialises the board once. CanConnect does it a second time, because Disconnect has
    // unloaded the library.
    EXPECT_EQ(CountOf(sim.Log(), "Init_DA_Brds 1"), 2);
}

TEST_F(TivanRunDriverTest, PhotodiodeGainsAreLimitedAndMasked)
{
    ConnectAndInitialize();
    // Requests are limited to 1 to 6. The low nibble of register 4 then holds the gain with bit 3
    // set: 9 becomes 6 and is written as 0x0E, -3 becomes 1 and is written as 0x09.
    const struct
    {
        int requested;
        int written;
    } cases[] = {{0, 1}, {1, 1}, {4, 4}, {6, 6}, {9, 6}, {-3, 1}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(run->SetPDGain(0, c.requested), 0) << c.requested;
        int index = -1;
        EXPECT_EQ(run->GetPDGain(0, index), 0);
        EXPECT_EQ(index, c.written) << c.requested;
        EXPECT_EQ(sim.GetRegister(4) & 0x0F, 0x08 | c.written) << c.requested;
    }
    int index = -1;
    EXPECT_EQ(run->SetPDGain(1, 3), 6); // photodiode 1 is outside the default mask
    EXPECT_EQ(run->GetPDGain(1, index), 6);
    EXPECT_EQ(index, 0);
    // The value is a bit mask: 3 selects photodiodes 0 and 1, so index 2 is still refused with 6.
    run->SetPDstoUse(3);
    EXPECT_EQ(run->GetNumPDParameters(), 2);
    EXPECT_EQ(run->SetPDGain(1, 3), 0);
    EXPECT_EQ(run->GetPDGain(1, index), 0);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(run->SetPDGain(2, 3), 6);
    CZarvoPDParameterInfo info;
    run->GetPDParameterInfo(0, info);
    EXPECT_EQ(info.nMinGain, 1);
    EXPECT_EQ(info.nMaxGain, 6);
    EXPECT_EQ(info.nGainStep, 1);
}

TEST_F(TivanRunDriverTest, HighVoltagesAreSetOnlyWhenTheHardwareTakesThem)
{
    ConnectAndInitialize();
    EXPECT_EQ(run->GetNumPMParameters(), 2);
    ASSERT_EQ(run->SetPMParameterState(0, true), 0);
    EXPECT_EQ((sim.GetRegister(2) >> 2) & 1, 1);
    EXPECT_EQ(run->SetPMHighVoltage(0, 600), 0);
    // The analog output carries a thousandth of the requested voltage: 600 gives 0.6.
    EXPECT_DOUBLE_EQ(sim.GetAnalogOutput(0), 0.6);
    int value = 0;
    EXPECT_EQ(run->GetPMHighVoltage(0, value), 0);
    EXPECT_EQ(value, 600);
    EXPECT_EQ(run->GetMeasuredPMHighVoltage(0, value), 0);
    EXPECT_EQ(value, 600);

    // A refused voltage must not replace the stored one, so 600 is still reported afterwards.
    EXPECT_EQ(run->SetPMHighVoltage(0, -5), 1);
    EXPECT_EQ(run->GetPMHighVoltage(0, value), 0);
    EXPECT_EQ(value, 600);
    // The error codes differ by direction: setting an index outside the range gives 1, reading it
    // gives 6.
    EXPECT_EQ(run->SetPMHighVoltage(2, 500), 1);
    EXPECT_EQ(run->GetPMHighVoltage(2, value), 6);
    EXPECT_EQ(run->GetMeasuredPMHighVoltage(5, value), 6);

    // Mask 1 leaves photomultiplier 0 alone in use, so index 1, accepted by the default mask, now
    // gives 6.
    run->SetPMTstoUse(1);
    EXPECT_EQ(run->GetNumPMParameters(), 1);
    EXPECT_EQ(run->SetPMParameterState(1, true), 6);
    CZarvoPMParameterInfo info;
    run->GetPMParameterInfo(0, info);
    EXPECT_EQ(info.nMinHighVoltage, 300);
    EXPECT_EQ(info.nMaxHighVoltage, 950);
}

TEST_F(TivanRunDriverTest, RawDataRateIsCappedAndReportedFromTheCardsClock)
{
    ConnectAndInitialize();
    // The request is capped at 30000, which is 120,000 points per second over four channels. The
    // 10 MHz clock allows whole intervals, so 83.3 becomes 83, and 10,000,000 / 83 / 4 gives
    // 30120, slightly above the cap.
    run->SetRawDataRate(40000);
    EXPECT_EQ(run->GetRawDataRate(), 30120);
    EXPECT_EQ(run->GetMaxRawDataRate(), 30000);
    // 32,000 points per second: interval 313 on the 10 MHz clock.
    run->SetRawDataRate(8000);
    EXPECT_EQ(run->GetRawDataRate(), 7987);
}

TEST_F(TivanRunDriverTest, AcquisitionRunsWhileEitherUserNeedsIt)
{
    ConnectAndInitialize();
    ASSERT_EQ(run->EnableEventDetection(nullptr), 0);
    ASSERT_EQ(run->EnableRawDataCollection(), 0);
    // Bit 1 is ready, 32 event detection and 64 raw data collection. The second user joins the
    // running acquisition, so the log holds a single start command.
    EXPECT_EQ(Status(), 1 | 32 | 64);
    EXPECT_EQ(CountOf(sim.Log(), "Lab_ISCAN_Start"), 1);
    EXPECT_EQ(run->GetDataAcquisitionStartTime(), QStringLiteral("22:13:20 "));

    // Raw data collection still needs the card, so dropping event detection clears bit 32 but
    // leaves the acquisition and its watchdog running.
    EXPECT_EQ(run->DisableEventDetection(), 0);
    EXPECT_TRUE(run->IsAcquiring());
    EXPECT_NE(run->GetWatchdogTimerId(), 0);
    EXPECT_EQ(Status(), 1 | 64);
    EXPECT_EQ(sim.Deliver(1), 1);

    // The 65 s are added to the start at 22:13:20, and the end time is stamped as 22:14:25 when
    // the last user stops.
    clock.Advance(65000);
    run->SetDataAcquisitionEndTime(QString());
    EXPECT_EQ(run->DisableRawDataCollection(), 0);
    EXPECT_FALSE(run->IsAcquiring());
    EXPECT_EQ(run->GetWatchdogTimerId(), 0);
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(run->GetDataAcquisitionEndTime(), QStringLiteral("22:14:25 "));
    EXPECT_FALSE(CZarvoLibraryContext::Instance().GetBufferPool()->IsConsumerActive(0));
    EXPECT_FALSE(CZarvoLibraryContext::Instance().GetBufferPool()->IsConsumerActive(1));
}

namespace
{
// An engine whose termination progress the test can set and read.
struct ProgressEngine : CTestAssayEngine
{
    // The counters are members of the base engine that a test cannot reach from outside; deriving
    // from it gives access to them.
    void SetProgress(long scanned, long satisfied)
    {
        m_lnLastEventCnt_TE = scanned;
        m_lnSatisfiedEventCnt_TE = satisfied;
    }
    long Scanned() const { return m_lnLastEventCnt_TE; }
    long Satisfied() const { return m_lnSatisfiedEventCnt_TE; }
};
} // namespace

TEST_F(TivanRunDriverTest, EventDetectionResetsTheTerminationProgress)
{
    ConnectAndInitialize();
    CTestInstrumentDriver other;
    ProgressEngine engine;
    ASSERT_EQ(engine.Initialize(&other), 0);
    engine.SetProgress(17, 5);
    // No detection engine is passed, yet the counters of the initialised assay engine go back to
    // 0, so the reset does not depend on the argument.
    ASSERT_EQ(run->EnableEventDetection(nullptr), 0);
    EXPECT_EQ(engine.Scanned(), 0);
    EXPECT_EQ(engine.Satisfied(), 0);
    EXPECT_TRUE(CZarvoLibraryContext::Instance().GetBufferPool()->IsConsumerActive(0));
    EXPECT_NE(run->GetDataTimerId(), 0);
    engine.Shutdown();
}

TEST_F(TivanRunDriverTest, StrokesThatCannotStartAreReportedAndLeaveTheStatus)
{
    ConnectAndInitialize();
    // At this position waste and back flush are both refused with 5, and the driver notes that the
    // syringe is at the waste end.
    TivanMotor().fPosition = 1000.0f;
    EXPECT_EQ(run->StartWaste(), 5);
    EXPECT_EQ(run->StartBackFlush(), 5);
    EXPECT_EQ(Status(), 1);
    EXPECT_TRUE(run->IsMotorAtWasteEOS());

    // With the home sensor active a reset has nowhere to go: it is refused, and the position is
    // set to 0.
    sim.SetHomeSensor(1);
    EXPECT_EQ(run->StartReset(), 5);
    EXPECT_EQ(Status(), 1);
    EXPECT_TRUE(run->IsMotorAtHomeEOS());
    float position = -1.0f;
    run->GetMotorPosition(position);
    EXPECT_FLOAT_EQ(position, 0.0f);

    const struct
    {
        int (CZarvoRunDriverTivan::*start)();
        long bit;
    } strokes[] = {{&CZarvoRunDriverTivan::StartWaste, 8}, {&CZarvoRunDriverTivan::StartBackFlush, 2}};
    for (const auto& stroke : strokes)
    {
        // The refused strokes left the syringe at the waste end, so position and flag are put back
        // before a start. While a stroke runs its bit replaces the ready bit, giving 8 or 2 alone,
        // and Abort restores 1.
        run->SetFlowRate(100);
        TivanMotor().fPosition = 10.0f;
        TivanMotor().bAtWasteEnd = false;
        EXPECT_EQ((run.get()->*stroke.start)(), 0);
        EXPECT_EQ(Status(), stroke.bit);
        EXPECT_EQ(run->Abort(), 0);
        EXPECT_EQ(Status(), 1);
        EXPECT_FALSE(TivanMotor().bRunning);
    }
}

TEST_F(TivanRunDriverTest, StoppingKeepsTheFlowRateForTheNextStroke)
{
    ConnectAndInitialize();
    run->SetFlowRate(250);
    TivanMotor().fPosition = 10.0f;
    ASSERT_EQ(run->StartWaste(), 0);
    ASSERT_EQ(run->Abort(), 0);
    int rate = 0;
    run->GetFlowRate(rate);
    EXPECT_EQ(rate, 250);
    // No rate is set again before this stroke: the speed of 250 must come from the value kept
    // across Abort.
    ASSERT_EQ(run->StartBackFlush(), 0);
    EXPECT_TRUE(TivanMotor().bRunning);
    EXPECT_FLOAT_EQ(TivanMotor().fSignedSpeed, 250.0f);
}

// A second stroke is started without an Abort in between. A start adds its own bit and does not
// bring back ready or clear the bit of the earlier stroke.
TEST_F(TivanRunDriverTest, StrokeStartDoesNotMakeADriverReady)
{
    ConnectAndInitialize();
    run->SetFlowRate(100);
    TivanMotor().fPosition = 10.0f;
    ASSERT_EQ(run->StartWaste(), 0);
    EXPECT_EQ(Status(), 8);
    sim.SetHomeSensor(0);
    ASSERT_EQ(run->StartCapillaryRun(), 0);
    // Ready stays cleared; the bits of both started strokes are set.
    EXPECT_EQ(Status(), 8 | 4);
}

TEST_F(TivanRunDriverTest, WatchdogRestartsAStalledAcquisition)
{
    ConnectAndInitialize();
    ASSERT_EQ(run->EnableEventDetection(nullptr), 0);
    ASSERT_EQ(sim.Deliver(1), 1);
    // A half buffer has just arrived, so this check finds the card alive and does not restart it.
    Tick(run->GetWatchdogTimerId());
    EXPECT_EQ(CountOf(sim.Log(), "Lab_ISCAN_Start"), 1);

    sim.SetFault("stalled-callback", 1);
    EXPECT_EQ(sim.Deliver(2), 0);
    // One second without a delivery is enough for the next watchdog tick to treat the acquisition
    // as stalled.
    clock.Advance(1000);
    // Emptying the log first means that the commands found below, and the start counted at the
    // end, belong to the restart.
    sim.ClearCommandLog();
    Tick(run->GetWatchdogTimerId());
    const std::string log = sim.Log();
    const size_t check = log.find("DAQ_Check 1");
    const size_t clear = log.find("DAQ_Clear 1");
    const size_t start = log.find("Lab_ISCAN_Start 1 4 1 30000");
    ASSERT_NE(check, std::string::npos) << log;
    ASSERT_NE(clear, std::string::npos) << log;
    ASSERT_NE(start, std::string::npos) << log;
    // The old acquisition is checked, then cleared, before the new one starts. The last argument
    // of the start, 30000, is the whole double buffer of two 15000-reading halves.
    EXPECT_LT(check, clear);
    EXPECT_LT(clear, start);
    EXPECT_TRUE(run->IsAcquiring());

    EXPECT_EQ(sim.Deliver(2), 2);
    // Two and not three: the buffer filled before the stall is gone, as the restart begins with a
    // reset pool.
    EXPECT_EQ(CZarvoLibraryContext::Instance().GetBufferPool()->GetNumFilledBuffers(), 2);
    // A second has passed again, but two halves arrived in between, so the watchdog leaves the
    // card running.
    clock.Advance(1000);
    Tick(run->GetWatchdogTimerId());
    EXPECT_EQ(CountOf(sim.Log(), "Lab_ISCAN_Start"), 1);
}

TEST_F(TivanRunDriverTest, StoppedTransfersAreReportedAndRestarted)
{
    CTestInstrumentDriver other;
    RecordingEngine engine;
    ASSERT_EQ(engine.Initialize(&other), 0);
    ConnectAndInitialize();
    QStringList signalled;
    QObject::connect(run.get(), &CZarvoRunDriverTivan::AcquisitionError,
                     [&](const QString& text) { signalled << text; });
    ASSERT_EQ(run->EnableEventDetection(nullptr), 0);
    ASSERT_EQ(sim.Deliver(2), 2);
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    // Taking the free buffers without returning them leaves the next half with nowhere to go. That
    // is the third call, after the two delivered above, which gives the 3 in the message.
    while (pool->GetFreeBuffer())
    {
    }
    ASSERT_EQ(sim.Deliver(1), 1);
    // The card's delivery itself is accepted; the error reaches the log and the signal when the
    // watchdog ticks.
    Tick(run->GetWatchdogTimerId());
    const QString noBuffer =
        QStringLiteral("No Free buffers available in the ACQ Manager after 3 Calls. DAQ Stopped!!!");
    EXPECT_EQ(engine.errors, QStringList{noBuffer});
    EXPECT_EQ(signalled, QStringList{noBuffer});
    EXPECT_FALSE(run->IsAcquiring());
    EXPECT_EQ(sim.Deliver(1), 0);

    // The next silent second brings the card back, with the pool reset for the new start.
    clock.Advance(1000);
    Tick(run->GetWatchdogTimerId());
    EXPECT_TRUE(run->IsAcquiring());
    EXPECT_EQ(CountOf(sim.Log(), "Lab_ISCAN_Start"), 2);

    sim.SetFault("oversize-transfer", 1);
    ASSERT_EQ(sim.Deliver(1), 1);
    // The oversized transfer is reported from the data timer, so a stop does not have to wait for
    // the watchdog.
    Tick(run->GetDataTimerId());
    ASSERT_EQ(engine.errors.size(), 2);
    EXPECT_EQ(
        engine.errors[1],
        QStringLiteral(
            "Number of Readings returned by NiDAQ card is greater than the buffer size. DAQ Stopped!!!"));
    EXPECT_FALSE(run->IsAcquiring());
    // The driver is destroyed while the engine and the list captured by the signal handler still
    // exist.
    run.reset();
    engine.Shutdown();
}

TEST_F(TivanRunDriverTest, DisablingEventDetectionDetectsTheLastBuffers)
{
    CTestInstrumentDriver other;
    RecordingEngine engine;
    ASSERT_EQ(engine.Initialize(&other), 0);
    ConnectAndInitialize();
    ASSERT_EQ(run->EnableEventDetection(engine.GetEventDetectionEngine()), 0);
    ASSERT_EQ(sim.Deliver(3), 3);
    Tick(run->GetDataTimerId());
    // Of three delivered buffers the tick passes on two, holding back the newest while the card
    // runs. Disabling detection must hand over the third, or the end of a sample would be lost.
    EXPECT_EQ(engine.buffers, 2);
    ASSERT_EQ(run->DisableEventDetection(), 0);
    EXPECT_EQ(engine.buffers, 3);
    EXPECT_EQ(engine.counts, (std::vector<long>{15000, 15000, 15000}));
    run.reset();
    engine.Shutdown();
}

TEST_F(TivanRunDriverTest, RawDataIsCopiedInWholeBuffers)
{
    ConnectAndInitialize();
    // The vector holds 20000 readings, or 40000 bytes: room for one buffer of 15000 readings
    // (30000 bytes) but not two. The -1 filler shows where copying stopped.
    std::vector<short> out(20000, -1);
    long bytes = -1;
    EXPECT_EQ(run->GetRawData(out.data(), 40000, bytes), 1);
    EXPECT_EQ(bytes, 0);
    ASSERT_EQ(run->EnableRawDataCollection(), 0);
    ASSERT_EQ(sim.Deliver(3), 3);
    EXPECT_EQ(run->GetRawData(nullptr, 40000, bytes), 1);
    EXPECT_EQ(run->GetRawData(out.data(), 0, bytes), 1);
    // One byte short of a buffer copies nothing and still returns 0. The buffer is not used up,
    // since two full reads follow from the three delivered.
    EXPECT_EQ(run->GetRawData(out.data(), 29999, bytes), 0);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(run->GetRawData(out.data(), 40000, bytes), 0);
    EXPECT_EQ(bytes, 30000);
    EXPECT_EQ(out[15000], -1);
    EXPECT_EQ(run->GetRawData(out.data(), 40000, bytes), 0);
    EXPECT_EQ(bytes, 30000);
    // The newest buffer waits for the card's next half while it still runs.
    EXPECT_EQ(run->GetRawData(out.data(), 40000, bytes), 0);
    EXPECT_EQ(bytes, 0);
}

TEST_F(TivanRunDriverTest, ShutdownStopsTheAcquisitionForGood)
{
    ConnectAndInitialize();
    ASSERT_EQ(run->EnableEventDetection(nullptr), 0);
    ASSERT_EQ(run->EnableRawDataCollection(), 0);
    EXPECT_EQ(run->Shutdown(), 0);
    EXPECT_FALSE(run->IsAcquiring());
    EXPECT_FALSE(run->IsEventDetectionOn());
    EXPECT_FALSE(run->IsRawDataCollectionOn());
    EXPECT_EQ(run->GetWatchdogTimerId(), 0);
    EXPECT_EQ(run->GetDataTimerId(), 0);
    EXPECT_EQ(run->GetSwitchPollTimerId(), 0);
    // Shutdown leaves 256 alone, without the ready bit, and the zero timer ids show that no timer
    // can start the card again.
    EXPECT_EQ(Status(), 256);
    EXPECT_EQ(sim.Deliver(1), 0);
}

TEST_F(TivanRunDriverTest, SwitchChangesAreAnnouncedOnce)
{
    ConnectAndInitialize();
    std::vector<bool> announced;
    QObject::connect(run.get(), &CZarvoRunDriver::AutoLoaderStateChanged,
                     [&](bool present) { announced.push_back(present); });
    // The first poll finds the switch as it was at initialisation, so nothing is announced. Later
    // polls announce a change and stay silent while the state holds.
    Tick(run->GetSwitchPollTimerId());
    EXPECT_TRUE(announced.empty());
    sim.SetSwitch(1, 1);
    Tick(run->GetSwitchPollTimerId());
    Tick(run->GetSwitchPollTimerId());
    EXPECT_EQ(announced, std::vector<bool>{true});
    EXPECT_EQ(run->GetSwitchStatus(1), 1);
    EXPECT_EQ(run->GetSwitchStatus(0), 0);
    // An index without a switch reads as 0.
    EXPECT_EQ(run->GetSwitchStatus(7), 0);
    sim.SetSwitch(1, 0);
    Tick(run->GetSwitchPollTimerId());
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
}

TEST_F(TivanRunDriverTest, LedsLaserAndTheFixedAnswers)
{
    ConnectAndInitialize();
    // LED 3 sets bit 3, giving 0x08. LED 6 is accepted with 0 but leaves the register as it was.
    EXPECT_EQ(run->SetLEDState(3, 1), 0);
    EXPECT_EQ(sim.GetRegister(6), 0x08);
    EXPECT_EQ(run->SetLEDState(6, 1), 0);
    EXPECT_EQ(sim.GetRegister(6), 0x08);
    bool on = false;
    // The laser bit is inverted: switching the line off sets bit 0 of register 2.
    EXPECT_EQ(run->SetLaserLineState(0, false), 0);
    EXPECT_EQ(sim.GetRegister(2) & 1, 1);
    EXPECT_EQ(run->GetLaserLineState(0, on), 0);
    EXPECT_FALSE(on);
    EXPECT_EQ(run->GetNumBitsPerSample(), 12);
    EXPECT_EQ(run->GetSupportedNumChannels(), 3);
    float constant = 0.0f;
    run->GetFlowConstant(constant);
    EXPECT_FLOAT_EQ(constant, 0.0995f);
    run->SetFlowConstant(0.12f);
    run->GetFlowConstant(constant);
    EXPECT_FLOAT_EQ(constant, 0.12f);
    int current = 7;
    // These calls answer 4. The valve query still writes its output, turning the initial true into
    // false.
    EXPECT_EQ(run->GetLaserLineCurrent(0, current), 4);
    EXPECT_EQ(run->SetIntakeValveStatus(true), 4);
    bool open = true;
    EXPECT_EQ(run->GetWaterValveStatus(open), 4);
    EXPECT_FALSE(open);
}
