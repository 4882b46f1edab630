// The plate run driver over the simulated instrument: start-up, detectors, pump, and the raw-data path from
// the bulk pipe through the buffer pool to the engine and the raw-data consumer, with its faults.
#include "PlateTestRig.h"

#include "acq/CAcqBuffMgr.h"
#include "drivers/IZarvoAcquisitionSink.h"
#include "engine/CZarvoAssayEngine.h"

#include <QSignalSpy>

#include <cmath>

namespace
{
// Filled through a callback that knows nothing of the fixture, so it lives outside the test object
// and keeps its entries until someone clears it. A test that reads it clears it first.
std::vector<bool> g_autoLoaderCalls;
void RecordAutoLoader(intptr_t, bool present)
{
    g_autoLoaderCalls.push_back(present);
}

// Changes just the two settings that choose the instrument model; the firmware, version words and
// the rest keep the simulator's defaults.
ZarvoSimPlateConfig TypeConfig(int type, int option = 0)
{
    ZarvoSimPlateConfig config;
    config.settings.instrumentType = type;
    config.settings.channelOption = option;
    return config;
}

class PlateRunTest : public PlateTest
{
protected:
    // Replaces the simulated instrument in the middle of a test. The driver side is released
    // before the device it talks to, and the tray and stream come off the device because they
    // belong to the fixture and outlive it. On the first call of a test there is no device yet,
    // hence the null check. Afterwards run and device are new objects, so settings made on the old
    // driver have to be made again.
    void Reconnect(const ZarvoSimPlateConfig& config)
    {
        instrument.reset();
        if (device)
        {
            device->RemoveExtension(&tray);
            device->RemoveExtension(&stream);
        }
        device.reset();
        ConnectAndInitializeRun(config);
    }

    // Everything the raw-data consumer can take now, as samples.
    std::vector<short> TakeRawData()
    {
        // Room for 400,000 bytes, which is 12 whole blocks of 32,768 bytes; a thirteenth would
        // need 425,984. Tests that produce more than that have to call this repeatedly.
        std::vector<short> samples(200000);
        long bytes = 0;
        EXPECT_EQ(run->GetRawData(samples.data(), static_cast<long>(samples.size() * sizeof(short)), bytes),
                  0);
        // The driver reports bytes, so the vector is cut to the samples really delivered. The ramp
        // checks would otherwise run into the zeros behind them.
        samples.resize(static_cast<size_t>(bytes) / sizeof(short));
        return samples;
    }

    // A source whose sample i has the value i % 30000, counted on across blocks. A lost, repeated
    // or swapped piece therefore shifts every value after it, and the tests can find the exact
    // sample where it went wrong.
    CZarvoRampSampleSource ramp;
};

// Stands in front of the raw stream and lets it queue data only at the second poll of each instant of the
// project clock: a read pending at the driver's first look ends at the poll after it.
class CLateStreamGate : public IZarvoSimPlateExtension
{
public:
    // Takes the place of the stream on the device, so that the device services the gate and the
    // gate decides when the stream may run. If both stayed registered, the stream would queue data
    // at the first poll as well.
    CLateStreamGate(CZarvoSimPlateDevice& device, CZarvoSimRawStream& stream)
        : m_device(device), m_stream(stream)
    {
        m_device.RemoveExtension(&m_stream);
        m_device.AddExtension(this);
    }
    // Puts the stream back, leaving the device as the fixture set it up. The gate holds plain
    // references, so it has to go before the device and the stream do.
    ~CLateStreamGate() override
    {
        m_device.RemoveExtension(this);
        m_device.AddExtension(&m_stream);
    }
    bool HandleCommand(CZarvoSimPlateDevice& device, quint16 code, const QByteArray& data,
                       QByteArray& replyData) override
    {
        // Commands pass through without delay; what the gate holds back is the data.
        return m_stream.HandleCommand(device, code, data, replyData);
    }
    void Service(CZarvoSimPlateDevice& device, qint64 nowMs) override
    {
        // Counts the polls within one instant and starts again at 1 when the clock has moved.
        // Polls at 10, 10, 10 and 15 ms count 1, 2, 3 and 1, so the stream runs at the second one
        // alone. The initial -1 makes the very first poll count as a new instant.
        m_polls = nowMs == m_lastMs ? m_polls + 1 : 1;
        m_lastMs = nowMs;
        if (m_polls != 2)
            return;
        // Both levels are taken before the stream runs, because afterwards the blocks it added
        // can't be told from those already there. If it adds one block and the pipe grows by a
        // full block, no read was waiting; if the pipe grows by less, a pending read took the
        // data.
        const qint64 blocks = m_stream.BlocksQueued();
        const qsizetype queued = device.BulkInQueued();
        m_stream.Service(device, nowMs);
        // Less left in the pipe than was queued: the pending read took it there and then.
        if (m_stream.BlocksQueued() > blocks &&
            device.BulkInQueued() - queued < (m_stream.BlocksQueued() - blocks) * CZarvoSimRawStream::kBlockBytes)
            ++lateReads;
    }

    // Counts services in which a pending read ended, not blocks. The test needs it to prove that
    // the situation it is about came up at all.
    int lateReads = 0;

private:
    CZarvoSimPlateDevice& m_device;
    CZarvoSimRawStream& m_stream;
    qint64 m_lastMs = -1;
    int m_polls = 0;
};

// The acquisition faults the run driver reports, in place of the library's sink while it lives.
class CFaultLog final : public IZarvoAcquisitionSink
{
public:
    // The sink is shared by all run drivers, so the earlier one is remembered before this one is
    // set, and the destructor puts it back. Several of these have to end in the reverse order of
    // their creation, or a sink that is gone would be restored.
    CFaultLog() : m_previous(CZarvoRunDriver::GetAcquisitionSink()) { CZarvoRunDriver::SetAcquisitionSink(this); }
    ~CFaultLog() override { CZarvoRunDriver::SetAcquisitionSink(m_previous); }
    void OnAcquisitionStarting() override {}
    void OnRecordingStart() override {}
    void OnBuffersFilled(unsigned) override {}
    void OnAcquisitionFault(const QString& text) override { errors << text; }

    QStringList errors;

private:
    IZarvoAcquisitionSink* m_previous;
};
} // namespace

// Two different refusals: a connected instrument with too old a firmware gives 5, a driver with no
// connection gives 1.
TEST_F(PlateRunTest, OldFirmwareIsRefusedAndNothingWorksWithoutAConnection)
{
    ZarvoSimPlateConfig config;
    config.firmwareByte = 0x21;
    Connect(config);
    EXPECT_EQ(run->Initialize(), 5);

    // This driver is built directly instead of by the rig, so no simulated device is attached to
    // it. Asking for the status still succeeds with 0; the missing connection shows in the status
    // value, which is 1.
    CZarvoRunDriverTivan96 unconnected;
    EXPECT_EQ(unconnected.Initialize(), 1);
    EXPECT_EQ(unconnected.EnableEventDetection(nullptr), 1)
        << "no acquisition can start without the instrument";
    EXPECT_EQ(unconnected.EnableRawDataCollection(), 1);
    long status = 0;
    EXPECT_EQ(unconnected.GetStatus(status), 0);
    EXPECT_EQ(status, 1);
}

TEST_F(PlateRunTest, InitializeReadsTheInstrumentAndSwitchesTheLasers)
{
    ZarvoSimPlateConfig config = TypeConfig(15, 0);
    config.settings.redLaserAbsent = false;
    config.settings.flowConstant = 0.25f;
    ConnectAndInitializeRun(config);
    EXPECT_EQ(run->GetSupportedNumChannels(), 8);
    EXPECT_EQ(run->GetNumBitsPerSample(), 16);
    EXPECT_TRUE(run->IsRedLaserAvailable());
    EXPECT_FALSE(run->IsVioletLaserAvailable()) << "violet needs its image word and DSP version 1000";
    EXPECT_TRUE(run->IsBlueLaserOnlyModeAvailable());
    float flow = 0.0f;
    run->GetFlowConstant(flow);
    EXPECT_FLOAT_EQ(flow, 0.25f);
    // Lines 0 and 1 on, each with its combined bit, and the two-lines bit.
    EXPECT_EQ(device->Register(24), 0x4F);
    EXPECT_EQ(device->Register(25) & 1, 1);

    // Off with one other line on: the other line's combined bit and the two-lines bit go too.
    EXPECT_EQ(run->SetLaserLineState(1, false), 0);
    EXPECT_EQ(device->Register(24), 0x01);
    // Starts as true so that the false below can come from nowhere but the call.
    bool on = true;
    EXPECT_EQ(run->GetLaserLineState(1, on), 0);
    EXPECT_FALSE(on);
}

TEST_F(PlateRunTest, AcquisitionParametersCarryTheChannelMask)
{
    // The channel count can't be worked out from the mask: 0x63 serves both 3 and 4 channels, and
    // 0x0E stands for 14. Type 15 appears twice because its option chooses between 8 and 14
    // channels.
    const struct
    {
        int type;
        int option;
        int channels;
        int mask;
    } cases[] = {
        {11, 0, 3, 0x63}, {12, 0, 4, 0x63},  {13, 0, 5, 0x67},  {14, 0, 6, 0x6F},
        {15, 0, 8, 0xFF}, {15, 1, 14, 0x0E}, {17, 0, 14, 0x0E},
    };
    for (const auto& c : cases)
    {
        Reconnect(TypeConfig(c.type, c.option));
        ASSERT_EQ(run->GetSupportedNumChannels(), c.channels) << c.type;
        ASSERT_EQ(run->EnableRawDataCollection(), 0) << c.type;
        // The parameters and the stream's channel count are looked at after a tick, when the
        // acquisition is running.
        DataTick();
        const auto parameters = device->Acquisition();
        EXPECT_EQ(parameters.a, 1) << c.type;
        EXPECT_EQ(parameters.channelMask, c.mask) << c.type;
        EXPECT_EQ(parameters.rate, 40000u) << c.type;
        // 32,768 bytes are 16,384 samples of two bytes. With 8 channels that is 2,048 full scans;
        // with 14 channels it is 1,170 scans, or 16,380 samples, and four words over. Those four
        // are the trailing words other tests expect to be dropped.
        EXPECT_EQ(parameters.blockSize, 32768u) << c.type;
        EXPECT_EQ(stream.Channels(), c.channels) << c.type << ": the instrument streams as many channels";
        EXPECT_EQ(run->DisableRawDataCollection(), 0);
        EXPECT_FALSE(device->IsAcquisitionRunning()) << c.type;
    }
}

TEST_F(PlateRunTest, HighVoltageGoesToTheChannelsSupplyOnceAndFromZeroUp)
{
    ConnectAndInitializeRun(TypeConfig(17));
    // Bits 0 to 12 are set, so channel 13 is the one left out, which the last check of this test
    // relies on.
    run->SetPMTstoUse(0x1FFF);
    device->ClearLog();

    // Channel 6 of a 14-channel instrument is on supply slot 4 (device channel 5).
    EXPECT_EQ(run->SetPMHighVoltage(6, 700), 0);
    // 700 * 2048 / 5000 is 286 in whole numbers, less one gives 285, and with the top bit set the
    // code is 0x811D.
    EXPECT_EQ(device->HighVoltageCode(5), 0x8000 | (700 * 2048 / 5000 - 1));
    EXPECT_EQ(run->SetPMHighVoltage(6, 700), 0);
    EXPECT_EQ(device->CommandCodes().count(8), 1) << "the same setting twice sends one command";
    int setting = 0;
    EXPECT_EQ(run->GetPMHighVoltage(6, setting), 0);
    EXPECT_EQ(setting, 700);
    int measured = 0;
    EXPECT_EQ(run->GetMeasuredPMHighVoltage(6, measured), 0);
    // One step of the code is 5000 / 2048, about 2.44, and the division drops the remainder. 286
    // steps make about 698, so the reading can't be held to exactly 700.
    EXPECT_NEAR(measured, 700, 3) << "measured on the supply it was set on";

    // A setting of 0 is code 0, not every bit set; and it is sent although nothing was sent before.
    EXPECT_EQ(run->SetPMHighVoltage(1, 0), 0);
    // The formula alone would give 0 - 1 for this setting, and -1 has all its bits set, which
    // would ask for the highest voltage instead of none.
    EXPECT_EQ(device->HighVoltageCode(2), 0x8000);

    // A send that failed is not remembered as sent.
    device->SetFault(EZarvoSimFault::NoReply);
    EXPECT_EQ(run->SetPMHighVoltage(2, 500), 1);
    // The log is cleared after the failed attempt, so the one command counted below is the retry.
    // Had the failed value been stored, the retry would look like a repeat and send nothing.
    device->ClearLog();
    EXPECT_EQ(run->SetPMHighVoltage(2, 500), 0);
    EXPECT_EQ(device->CommandCodes().count(8), 1);

    EXPECT_EQ(run->SetPMHighVoltage(13, 500), 1) << "outside the mask";
}

TEST_F(PlateRunTest, GainIndexAndFactorAgreeWhateverSetThemLast)
{
    ConnectAndInitializeRun(); // PLD version 4: dividers
    // Every index has to survive the way to a divider and back. A rounding error in either
    // direction would show as a neighbouring index.
    for (int index = 0; index <= 255; ++index)
    {
        ASSERT_EQ(run->SetPMGain(3, index), 0);
        int back = -1;
        ASSERT_EQ(run->GetPMGain(3, back), 0);
        EXPECT_EQ(back, index);
        ASSERT_EQ(run->SetPDGain(0, index), 0);
        ASSERT_EQ(run->GetPDGain(0, back), 0);
        EXPECT_EQ(back, index);
    }

    float actual = 0.0f;
    // The loop left channel 3 at index 255. Setting a factor now has to replace that index too, or
    // the two getters would describe different gains.
    ASSERT_EQ(run->SetPMGainFloat(3, 4.0f, actual), 0);
    // The divider works inversely: a factor of 4 leaves a quarter of the 16-bit range, and a
    // larger factor gives a smaller divider.
    EXPECT_EQ(device->GainDivider(1), 16384);
    float factor = 0.0f;
    ASSERT_EQ(run->GetPMGainFloat(3, factor), 0);
    EXPECT_FLOAT_EQ(factor, actual);
    int cachedIndex = -1;
    ASSERT_EQ(run->GetPMGain(3, cachedIndex), 0);
    EXPECT_LE(cachedIndex, 255) << "an index, not the divider";

    // The opposite direction: the index is set last and the factor has to follow. Sixteen index
    // steps double the gain, so index 16 is 2^(16/16) = 2.
    ASSERT_EQ(run->SetPMGain(3, 16), 0);
    ASSERT_EQ(run->GetPMGainFloat(3, factor), 0);
    EXPECT_NEAR(factor, 2.0f, 0.001f) << "a factor, not the index";

    // The cached answers are what the instrument itself holds.
    ASSERT_EQ(run->SetPMGainFloat(3, 4.0f, actual), 0);
    // After a new connection the driver has to ask the instrument again, so this index is worked
    // out from the divider the device holds. It must equal the one remembered earlier for the same
    // factor. The PMT mask is set once more because channel 3 has to be in use before its gain can
    // be read.
    run->Disconnect();
    ASSERT_EQ(run->Connect(), 0);
    run->SetPMTstoUse(15);
    int readIndex = -1;
    ASSERT_EQ(run->GetPMGain(3, readIndex), 0);
    EXPECT_EQ(readIndex, cachedIndex);
}

TEST_F(PlateRunTest, GainRegistersBelowPldFourAndTheFscConversion)
{
    ZarvoSimPlateConfig config;
    // This firmware byte puts the instrument below PLD version 4, where the gain index goes into a
    // register as it is and there is no divider. The calls that take or return a factor answer 4
    // there, while an index outside 0 to 255 answers 1.
    config.firmwareByte = 0x32;
    ConnectAndInitializeRun(config);
    EXPECT_EQ(run->SetPMGain(3, 20), 0);
    EXPECT_EQ(device->Register(17), 20);
    int index = 0;
    EXPECT_EQ(run->GetPMGain(3, index), 0);
    EXPECT_EQ(index, 20);
    float factor = 0.0f;
    EXPECT_EQ(run->GetPMGainFloat(3, factor), 4);
    EXPECT_EQ(run->SetPMGainFloat(3, 2.0f, factor), 4);
    EXPECT_EQ(run->SetPMGain(3, 256), 1);
    EXPECT_EQ(run->SetPMGain(3, -1), 1);

    // With the flag on, photodiode index 3 is written to the register as 32 and turned back into 3
    // when read, so callers see just their own scale. Another photodiode is refused with 6.
    run->SetConvertFSCGainFlag(true);
    EXPECT_EQ(run->SetPDGain(0, 3), 0);
    EXPECT_EQ(device->Register(16), 32);
    EXPECT_EQ(run->GetPDGain(0, index), 0);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(run->SetPDGain(1, 3), 6) << "only photodiode 0";
}

TEST_F(PlateRunTest, GainVoltageEquivalentIsClampedAndSetsTheIndex)
{
    ConnectAndInitializeRun();
    // Requests are held between 342 and 900, and the stored value is the clamped one, not the one
    // asked for. The lower end gives index 0 and the upper end index 160.
    const struct
    {
        int volts;
        int stored;
        int index;
    } cases[] = {{1000, 900, 160}, {500, 500, 63}, {100, 342, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(run->SetPMGainVoltageEquivalent(0, c.volts), 0) << c.volts;
        int stored = 0;
        EXPECT_EQ(run->GetPMGainVoltageEquivalent(0, stored), 0);
        EXPECT_EQ(stored, c.stored) << c.volts;
        int index = -1;
        EXPECT_EQ(run->GetPMGain(0, index), 0);
        EXPECT_EQ(index, c.index) << c.volts;
        // The divider is 65535 / 2^(index / 16), cut to a whole number: index 0 gives 65535, and
        // index 160 gives 65535 / 1024, which is 63. PMT channel 0 is on divider 3 here, while
        // channel 3 is on divider 1 in the test above.
        EXPECT_EQ(device->GainDivider(3), static_cast<int>(65535.0f / std::pow(2.0f, c.index / 16.0f)))
            << c.volts;
    }
}

TEST_F(PlateRunTest, CapillaryRunStopsAtTheHomeEndAndIsRefusedPastIt)
{
    // In one second the pump covers half the flow rate, so the two rates end at 1000.5 and 1000.0,
    // on either side of the point where the home end is reported. Exactly 1000 is still short of
    // it.
    for (const int flow : {2001, 2000})
    {
        ConnectAndInitializeRun();
        run->SetFlowRate(flow);
        ASSERT_EQ(run->StartCapillaryRun(), 0);
        long status = 0;
        run->GetStatus(status);
        EXPECT_EQ(status, 4) << flow;
        EXPECT_NE(run->GetMotorTimerId(), 0);
        // Moving the clock moves the simulated pump, but the driver learns of it when its timer
        // procedure runs, so the test calls that by hand.
        clock.Advance(1000);
        run->MotorTimerProc();
        float position = 0.0f;
        run->GetMotorPosition(position);
        // Cleared here so that the divider commands counted below belong to the second start
        // alone.
        device->ClearLog();
        if (flow == 2001)
        {
            EXPECT_FLOAT_EQ(position, 1000.5f);
            EXPECT_TRUE(run->IsMotorAtHomeEOS());
            run->GetStatus(status);
            EXPECT_EQ(status, 513) << "stopped at the end";
            EXPECT_FALSE(run->IsPumpMoving());
            // The refused start still returns 0, so a caller can't learn from the result whether
            // the pump moves; IsPumpMoving tells it.
            EXPECT_EQ(run->StartCapillaryRun(), 0);
            EXPECT_FALSE(run->IsPumpMoving());
            EXPECT_EQ(device->CommandCodes().count(17), 0) << "no move past the end";
        }
        else
        {
            EXPECT_FLOAT_EQ(position, 1000.0f);
            EXPECT_FALSE(run->IsMotorAtHomeEOS());
            EXPECT_EQ(run->StartCapillaryRun(), 0);
            EXPECT_TRUE(run->IsPumpMoving());
            EXPECT_EQ(device->CommandCodes().count(17), 1);
        }
        // The next rate has to begin with the pump at its starting position, so the whole
        // instrument is built anew.
        run->Abort();
        instrument.reset();
        device.reset();
    }
}

TEST_F(PlateRunTest, WasteRunEndsAtTheSensor)
{
    ConnectAndInitializeRun();
    run->SetFlowRate(100);
    ASSERT_EQ(run->StartCapillaryRun(), 0);
    // The pump must first leave the waste end, or there would be no way back to travel. Four
    // seconds at rate 100 bring it to about 200.
    clock.Advance(4000);
    run->MotorTimerProc();
    ASSERT_GT(device->PumpPosition(), 0.0);
    ASSERT_EQ(run->StartWaste(), 0);
    long status = 0;
    run->GetStatus(status);
    EXPECT_EQ(status & 8, 8);
    // The limit of 100 steps, 20 seconds of simulated time, turns a run that misses the sensor
    // into a failed check instead of an endless loop.
    for (int i = 0; i < 100 && run->IsPumpMoving(); ++i)
    {
        clock.Advance(200);
        run->MotorTimerProc();
    }
    EXPECT_TRUE(run->IsMotorAtWasteEOS());
    EXPECT_FALSE(run->IsPumpMoving());
    run->GetStatus(status);
    EXPECT_EQ(status, 513);
    EXPECT_EQ(run->StartWaste(), 0) << "already at the waste end";
}

TEST_F(PlateRunTest, FiveDecadeModeNeedsPldFive)
{
    // The default instrument has PLD version 4, so the request is dropped without an error and the
    // maximum rate stays at 40000.
    ConnectAndInitializeRun();
    run->SetFiveDecadeAcquisition(true);
    EXPECT_FALSE(run->IsFiveDecadeModeEnabled());
    EXPECT_EQ(run->GetMaxRawDataRate(), 40000);

    ZarvoSimPlateConfig config;
    config.firmwareByte = 0x52;
    Reconnect(config);
    // Asked for again because Reconnect made a new driver. Now the rate in use rises together with
    // the maximum.
    run->SetFiveDecadeAcquisition(true);
    EXPECT_EQ(run->GetMaxRawDataRate(), 60000);
    EXPECT_EQ(run->GetRawDataRate(), 60000);
}

TEST_F(PlateRunTest, SmallTubeInstrumentWithoutAutoloaderDoesNotAcquire)
{
    ZarvoSimPlateConfig config = TypeConfig(18);
    config.autoloaderPresent = false;
    ConnectAndInitializeRun(config);
    ASSERT_TRUE(run->IsConnectedToVimo2Instrument());
    // Cleared after the connection, so that calls made during start-up don't count.
    g_autoLoaderCalls.clear();
    ZarvoDriverCallbacks::Instance().autoLoaderStateChanged = RecordAutoLoader;

    EXPECT_EQ(run->EnableEventDetection(nullptr), 5) << "nothing was started";
    EXPECT_EQ(run->EnableRawDataCollection(), 5);
    EXPECT_FALSE(device->IsAcquisitionRunning());
    EXPECT_EQ(device->CommandCodes().count(18), 0);
    // Each refused start reports the missing loader by itself, which makes two entries for two
    // attempts.
    EXPECT_EQ(g_autoLoaderCalls, (std::vector<bool>{false, false}));
    EXPECT_EQ(run->GetDataTimerId(), 0);

    // The watch reports the loader's arrival once.
    QSignalSpy spy(run, &CZarvoRunDriver::AutoLoaderStateChanged);
    run->StartAutoLoaderTimer(true);
    EXPECT_NE(run->GetAutoLoaderTimerId(), 0);
    device->SetAutoloaderPresent(true);
    // The first call sees the change from absent to present and signals it; the second sees the
    // same state and has to stay silent.
    run->AutoLoaderTimerProc();
    run->AutoLoaderTimerProc();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy[0][0].toBool());
    EXPECT_EQ(run->EnableRawDataCollection(), 0);
    EXPECT_TRUE(device->IsAcquisitionRunning());
    EXPECT_EQ(run->GetAutoLoaderTimerId(), 0) << "the watch rests while acquiring";
    run->DisableRawDataCollection();
    EXPECT_NE(run->GetAutoLoaderTimerId(), 0);
}

TEST_F(PlateRunTest, EventDetectionFeedsTheEngineWithoutTheTrailingWords)
{
    ConnectAndInitializeRun();
    stream.SetSource(&ramp);
    StartEngine();
    // Values other than zero, so that the reset at the start of event detection can be seen.
    engine->SetTerminationProgress(12, 7);
    ASSERT_EQ(run->EnableEventDetection(engine->GetEventDetectionEngine()), 0);
    EXPECT_EQ(engine->TerminationProgress(), 0) << "the termination counters start afresh";
    long status = 0;
    run->GetStatus(status);
    EXPECT_EQ(status & 32, 32);
    EXPECT_FALSE(run->GetDataAcquisitionStartTime().isEmpty());

    DataTick(50);
    // Taken before the stop, because the driver holds the newest filled buffer back until another
    // one follows. Stopping has to hand that last one over, which adds exactly one count.
    const size_t during = engine->counts.size();
    EXPECT_GE(during, 12u);
    EXPECT_EQ(Pool()->GetNumFilledBuffers(), 1) << "the newest waits for the next";
    ASSERT_EQ(run->DisableEventDetection(), 0);
    EXPECT_EQ(engine->counts.size(), during + 1)
        << "the last buffer reaches the engine once acquisition stops";
    for (long count : engine->counts)
        EXPECT_EQ(count, 16380);
    EXPECT_TRUE(engine->errors.isEmpty()) << engine->errors.join("\n").toStdString();
    EXPECT_FALSE(device->IsAcquisitionRunning());
    EXPECT_FALSE(run->GetDataAcquisitionEndTime().isEmpty());
    EXPECT_EQ(run->GetDataTimerId(), 0);
}

TEST_F(PlateRunTest, ShortReadsAreCompletedIntoTheSameBlock)
{
    ConnectAndInitializeRun(TypeConfig(15, 0)); // 8 channels: no trailing words
    stream.SetSource(&ramp);
    ASSERT_EQ(run->EnableRawDataCollection(), 0);
    // Set once the collection has started, so that the three short reads hit the raw data. The
    // rest of a block has to be read into the same buffer right behind the first part.
    device->SetFault(EZarvoSimFault::ShortBulkRead, 3);
    DataTick(100);
    const std::vector<short> samples = TakeRawData();
    ASSERT_GE(samples.size(), 10u * 16384);
    EXPECT_EQ(samples.size() % 16384, 0u) << "whole blocks only";
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], static_cast<short>(i % 30000)) << "sample " << i;
}

TEST_F(PlateRunTest, TwelveBitSamplesAreShiftedDown)
{
    ZarvoSimPlateConfig config;
    config.versionWords[0] = 620;
    ConnectAndInitializeRun(config); // 14 channels by the image, 12 bits by the DSP version
    ASSERT_EQ(run->GetNumBitsPerSample(), 12);
    stream.SetSource(&ramp);
    ASSERT_EQ(run->EnableRawDataCollection(), 0);
    DataTick(30);
    const std::vector<short> samples = TakeRawData();
    ASSERT_GE(samples.size(), 5u * 16380);
    EXPECT_EQ(samples.size() % 16380, 0u) << "the four trailing words are left out";
    // The samples arrive shifted by three bits, so a source value of 8 is read as 1 and 29999 as
    // 3749. The ramp goes on from one block to the next without a gap, as the trailing words take
    // no values from it.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], static_cast<short>((i % 30000) / 8)) << "sample " << i;
}

TEST_F(PlateRunTest, RawDataStopsAtTheCallersSize)
{
    ConnectAndInitializeRun(TypeConfig(15, 0));
    ASSERT_EQ(run->EnableRawDataCollection(), 0);
    DataTick(30);
    // Room for one block and 200 bytes more. Buffers are handed out whole, so the second one stays
    // in the queue instead of being split.
    std::vector<short> samples(16384 + 100);
    long bytes = -1;
    EXPECT_EQ(run->GetRawData(samples.data(), static_cast<long>(samples.size() * 2), bytes), 0);
    EXPECT_EQ(bytes, 32768) << "a second buffer does not fit";
    EXPECT_EQ(run->GetRawData(nullptr, 100, bytes), 1);
    run->DisableRawDataCollection();
    EXPECT_EQ(run->GetRawData(samples.data(), 100, bytes), 1) << "collection is off";
}

TEST_F(PlateRunTest, OneUserStoppingLeavesTheOtherAcquiring)
{
    ConnectAndInitializeRun(TypeConfig(15, 0));
    StartEngine();
    ASSERT_EQ(run->EnableEventDetection(engine->GetEventDetectionEngine()), 0);
    ASSERT_EQ(run->EnableRawDataCollection(), 0);
    // The second user joins the running stream; another command 18 would start the acquisition
    // anew under the first one.
    EXPECT_EQ(device->CommandCodes().count(18), 1) << "one stream for both";
    DataTick(10);
    ASSERT_EQ(run->DisableEventDetection(), 0);
    EXPECT_TRUE(device->IsAcquisitionRunning());
    EXPECT_NE(run->GetDataTimerId(), 0);
    long status = 0;
    run->GetStatus(status);
    // Bit 32 stands for event detection and bit 64 for raw data, so the value 64 says that the
    // first has ended and the second goes on.
    EXPECT_EQ(status & (32 | 64), 64);
    // Empties the queue, so that what is found after the next ticks must have been acquired after
    // event detection stopped.
    TakeRawData();
    DataTick(20);
    EXPECT_FALSE(TakeRawData().empty()) << "raw data still come";
    ASSERT_EQ(run->DisableRawDataCollection(), 0);
    EXPECT_FALSE(device->IsAcquisitionRunning());
    EXPECT_EQ(run->GetDataTimerId(), 0);
}

// Each way the acquisition can break ends it with an ERROR in the engine's log and the signal, and
// neither the tick nor the disable that follows waits for the instrument.
TEST_F(PlateRunTest, AcquisitionFaultsEndItAndTellTheHost)
{
    // The ticks are an upper limit for each case. A lost device has to be noticed within two
    // ticks, while a silent pipe or a pool that runs dry takes hundreds to show.
    const struct
    {
        const char* name;
        std::function<void()> fault;
        int ticks;
        const char* text;
    } cases[] = {
        {"device removed at the next command", [this] { device->SetFault(EZarvoSimFault::DeviceRemoval); }, 2,
         "request"},
        {"device removed with a read pending", [this] { device->Unplug(); }, 2, "DAQ Stopped!!!"},
        {"no data any more", [this] { device->RemoveExtension(&stream); }, 520, "No raw data"},
        {"no free buffer", [] {}, 400, "No Free buffers available in the ACQ Manager after"},
    };
    for (const auto& c : cases)
    {
        ConnectAndInitializeRun();
        StartEngine();
        QSignalSpy spy(run, &CZarvoRunDriverTivan96::AcquisitionError);
        ASSERT_EQ(run->EnableEventDetection(engine->GetEventDetectionEngine()), 0) << c.name;
        if (QString(c.name) == "no free buffer")
        {
            // Nobody takes the buffers: raw-data collection holds them.
            ASSERT_EQ(run->EnableRawDataCollection(), 0);
        }
        // Five good ticks first, so that the fault meets an acquisition that is already running.
        DataTick(5);
        c.fault();
        for (int i = 0; i < c.ticks && spy.isEmpty(); ++i)
            DataTick();
        // Exactly one signal: the driver has to stop its timer with the first report and not
        // repeat the fault at later ticks.
        ASSERT_EQ(spy.count(), 1) << c.name;
        EXPECT_TRUE(spy[0][0].toString().contains(c.text))
            << c.name << ": " << spy[0][0].toString().toStdString();
        EXPECT_TRUE(engine->errors.contains(spy[0][0].toString())) << c.name;
        EXPECT_EQ(run->GetDataTimerId(), 0) << c.name;
        EXPECT_FALSE(run->GetDataAcquisitionEndTime().isEmpty()) << c.name;
        EXPECT_GE(Pool()->GetNumFreeBuffers(), 1) << c.name;
        // Both disables have to succeed after the fault has ended the acquisition, even for
        // raw-data collection, which most of the cases didn't enable.
        EXPECT_EQ(run->DisableRawDataCollection(), 0) << c.name;
        EXPECT_EQ(run->DisableEventDetection(), 0) << c.name;
        // The engine goes before the instrument. The pool is shared and outlives both, so buffers
        // still held from this case are given back, or the next one would start with too few.
        engine->Shutdown();
        engine.reset();
        instrument.reset();
        device.reset();
        Pool()->ResetAllBuffers();
    }
}

// A read the driver finds pending may end at its next look, the one that asks whether it is still in flight:
// that read was a success and its data belong to the block, so the acquisition goes on.
TEST_F(PlateRunTest, AReadEndingBetweenTheDriversTwoLooksIsTaken)
{
    ConnectAndInitializeRun(TypeConfig(15, 0)); // 8 channels: whole blocks of 16,384 samples
    stream.SetSource(&ramp);
    CLateStreamGate gate(*device, stream);
    // Stands for the engine's log (the engine's detector settings would scale the ramp).
    CFaultLog log;
    QSignalSpy spy(run, &CZarvoRunDriverTivan96::AcquisitionError);
    ASSERT_EQ(run->EnableRawDataCollection(), 0);
    std::vector<short> samples;
    // The queue is emptied every ten ticks, so the pool doesn't run out of free buffers and end
    // the acquisition for a reason this test isn't about.
    for (int i = 0; i < 10 && spy.isEmpty(); ++i)
    {
        DataTick(10);
        const std::vector<short> taken = TakeRawData();
        samples.insert(samples.end(), taken.begin(), taken.end());
    }
    EXPECT_TRUE(spy.isEmpty()) << spy.value(0).value(0).toString().toStdString();
    EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join("\n").toStdString();
    EXPECT_NE(run->GetDataTimerId(), 0);
    EXPECT_TRUE(device->IsAcquisitionRunning());
    // Without this check the test could pass with each read ending at the driver's first look, and
    // the case in question would go untested.
    EXPECT_GE(gate.lateReads, 5) << "reads that ended at the driver's second look";
    ASSERT_GE(samples.size(), 10u * 16384);
    EXPECT_EQ(samples.size() % 16384, 0u) << "whole blocks only";
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], static_cast<short>(i % 30000)) << "sample " << i;
    ASSERT_EQ(run->DisableRawDataCollection(), 0);
    EXPECT_FALSE(device->IsAcquisitionRunning());
}
