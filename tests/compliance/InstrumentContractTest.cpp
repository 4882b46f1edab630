// The instrument contract every backend keeps: connect, initialise, detectors and gains, pump and valves,
// acquisition of a recording through event detection, raw collection, shutdown.
#include "ComplianceTest.h"

#include "demo/CZarvoDemoAssay.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventRepository.h"

#include <vector>

namespace
{
class InstrumentContractTest : public ComplianceTest
{
protected:
    // Samples per second and channel asked for, as the sampling protocol asks.
    static constexpr long kRate = 40000;

    long Events() const { return assay->GetActiveEventRepository()->GetNumEvents(); }

    // Everything raw collection holds now, as samples; the driver's answer in result.
    std::vector<short> TakeRawData(int& result)
    {
        std::vector<short> samples(400000, 0);
        long bytes = -1;
        result = Run().GetRawData(samples.data(), static_cast<long>(samples.size() * sizeof(short)), bytes);
        samples.resize(bytes > 0 ? static_cast<size_t>(bytes) / sizeof(short) : 0);
        return samples;
    }
};

// A valve's setter and getter, for the table of valves.
struct Valve
{
    const char* name;
    int (CZarvoRunDriver::*set)(bool);
    int (CZarvoRunDriver::*get)(bool&);
};
} // namespace

// Made without I/O, the instrument driver names itself; connected and initialised, it has talked to the
// instrument, hands out its run driver and a load driver exactly when it has a loader, and shuts down and
// disconnects.
TEST_P(InstrumentContractTest, ConnectsInitialisesAndShutsDown)
{
    CZarvoInstrumentDriver& instrument = backend->Instrument();
    char name[64] = {};
    instrument.GetInstrumentName(name, sizeof name);
    EXPECT_STRNE(name, "");
    EXPECT_FALSE(backend->SimulatorTouched()) << "the driver talked to the instrument before Connect";
    EXPECT_TRUE(instrument.CanConnect());
    ASSERT_EQ(instrument.Connect(), 0);
    ASSERT_EQ(instrument.Initialize(), 0);
    EXPECT_TRUE(backend->SimulatorTouched());
    ASSERT_NE(instrument.GetRunDriver(), nullptr);
    EXPECT_EQ(instrument.GetLoadDriver() != nullptr, traits.loader);
    long status = -1;
    EXPECT_EQ(Run().GetStatus(status), 0);
    EXPECT_EQ(Run().GetSupportedNumChannels(), traits.instrumentChannels);
    EXPECT_FALSE(backend->IsAcquiring());
    EXPECT_EQ(instrument.Shutdown(), 0);
    EXPECT_EQ(instrument.Disconnect(), 0);
}

// Gains and high voltages read back as set; a channel the instrument does not have is refused and changes
// nothing.
TEST_P(InstrumentContractTest, DetectorGainsAndVoltagesReadBack)
{
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    CZarvoRunDriver& run = Run();
    ASSERT_GE(run.GetNumPDParameters(), 1);
    ASSERT_GE(run.GetNumPMParameters(), 2);

    ASSERT_EQ(run.SetPDGain(0, traits.pdGainIndex), 0);
    int index = -1;
    ASSERT_EQ(run.GetPDGain(0, index), 0);
    EXPECT_EQ(index, traits.pdGainIndex);

    for (int channel = 0; channel < 2; ++channel)
    {
        const int setting = 400 + 50 * channel;
        ASSERT_EQ(run.SetPMHighVoltage(channel, setting), 0) << "channel " << channel;
        int read = -1;
        ASSERT_EQ(run.GetPMHighVoltage(channel, read), 0);
        EXPECT_EQ(read, setting) << "channel " << channel;
    }

    const int beyond = run.GetNumPMParameters();
    EXPECT_NE(run.SetPMHighVoltage(beyond, 500), 0);
    int untouched = -7;
    EXPECT_NE(run.GetPMHighVoltage(beyond, untouched), 0);
    EXPECT_NE(run.SetPDGain(run.GetNumPDParameters(), traits.pdGainIndex), 0);
}

// The photodiode's gain reaches the signal: forward scatter, measured by the photodiode, comes out
// higher at twice the gain.
TEST_P(InstrumentContractTest, PhotodiodeGainScalesForwardScatter)
{
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    double means[2] = {};
    const int indices[2] = {traits.pdGainLowIndex, traits.pdGainIndex};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(Run().SetPDGain(0, indices[i]), 0);
        assay->GetActiveEventRepository()->ClearAllEvents();
        EXPECT_TRUE(RunProtocol(QStringLiteral("Sampling Protocol")));
        ASSERT_GT(Events(), 50);
        double sum = 0.0;
        for (int event = 0; event < Events(); ++event)
        {
            float* row = nullptr;
            ASSERT_EQ(assay->GetActiveEventRepository()->GetEvent(event, row), 0);
            sum += row[ForwardScatter()];
        }
        means[i] = sum / Events();
    }
    // Twice the gain; cells near the top of the range are clipped.
    EXPECT_GT(means[1], 1.5 * means[0]);
}

// The flow rate reads back; a fluidics run moves the syringe and abort stops it; valves open and close
// where the instrument has them, and answer "not supported" where it has not.
TEST_P(InstrumentContractTest, PumpAndValves)
{
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    CZarvoRunDriver& run = Run();
    int minimum = 0, maximum = 0, step = 0;
    run.GetFlowRateRange(minimum, maximum, step);
    const int rate = maximum > minimum ? (minimum + maximum) / 2 : 1;
    ASSERT_EQ(run.SetFlowRate(rate), 0);
    int read = -1;
    ASSERT_EQ(run.GetFlowRate(read), 0);
    EXPECT_EQ(read, rate);

    // A run away from the end the syringe stands at.
    float before = -1.0f;
    ASSERT_EQ(run.GetMotorPosition(before), 0);
    ASSERT_EQ(run.IsMotorAtHomeEOS() ? run.StartWaste() : run.StartCapillaryRun(), 0);
    backend->Advance(2000);
    float moved = before;
    ASSERT_EQ(run.GetMotorPosition(moved), 0);
    EXPECT_NE(moved, before) << "the syringe did not move";
    EXPECT_EQ(run.Abort(), 0);
    backend->Advance(500);
    float stopped = -1.0f;
    ASSERT_EQ(run.GetMotorPosition(stopped), 0);
    backend->Advance(1000);
    float later = -1.0f;
    ASSERT_EQ(run.GetMotorPosition(later), 0);
    EXPECT_EQ(later, stopped) << "the syringe went on after abort";

    const Valve valves[] = {
        {"intake", &CZarvoRunDriver::SetIntakeValveStatus, &CZarvoRunDriver::GetIntakeValveStatus},
        {"VXL", &CZarvoRunDriver::SetVXLValveStatus, &CZarvoRunDriver::GetVXLValveStatus},
        {"water", &CZarvoRunDriver::SetWaterValveStatus, &CZarvoRunDriver::GetWaterValveStatus}};
    for (const Valve& valve : valves)
        for (bool open : {true, false, true})
        {
            bool now = !open;
            if (traits.settableValves)
            {
                EXPECT_EQ((run.*valve.set)(open), 0) << valve.name;
                EXPECT_EQ((run.*valve.get)(now), 0) << valve.name;
                EXPECT_EQ(now, open) << valve.name;
            }
            else
            {
                // No valves: both directions answer "not supported", and the getter reports closed.
                EXPECT_EQ((run.*valve.set)(open), 4) << valve.name;
                EXPECT_EQ((run.*valve.get)(now), 4) << valve.name;
                EXPECT_FALSE(now) << valve.name;
            }
        }
}

// Laser line state and microstepping: switched where the instrument can, "not supported" and unchanged
// where it cannot.
TEST_P(InstrumentContractTest, OptionalControlsAnswerNotSupportedWhereMissing)
{
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    CZarvoRunDriver& run = Run();
    ASSERT_GE(run.GetNumLaserLines(), 1);
    bool on = false;
    ASSERT_EQ(run.GetLaserLineState(0, on), 0);
    const bool wasOn = on;
    if (traits.settableLaserState)
    {
        EXPECT_EQ(run.SetLaserLineState(0, !wasOn), 0);
        EXPECT_EQ(run.GetLaserLineState(0, on), 0);
        EXPECT_EQ(on, !wasOn);
    }
    else
    {
        EXPECT_EQ(run.SetLaserLineState(0, !wasOn), 4);
        EXPECT_EQ(run.GetLaserLineState(0, on), 0);
        EXPECT_EQ(on, wasOn);
    }

    const bool microstepping = run.GetMicrosteppingStatus();
    if (traits.microstepping)
    {
        EXPECT_EQ(run.SetMicrosteppingStatus(!microstepping), 0);
        EXPECT_EQ(run.GetMicrosteppingStatus(), !microstepping);
    }
    else
    {
        EXPECT_EQ(run.SetMicrosteppingStatus(!microstepping), 4);
        EXPECT_EQ(run.GetMicrosteppingStatus(), microstepping);
    }
}

// Event detection runs the instrument's acquisition while it is on: the flag and the acquisition follow
// enable and disable.
TEST_P(InstrumentContractTest, EventDetectionRunsTheAcquisitionWhileOn)
{
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    EXPECT_FALSE(Run().IsEventDetectionOn());
    Run().SetRawDataRate(kRate);
    ASSERT_EQ(Run().EnableEventDetection(assay->GetEventDetectionEngine()), 0);
    EXPECT_TRUE(Run().IsEventDetectionOn());
    backend->Advance(1000);
    EXPECT_TRUE(backend->IsAcquiring());
    ASSERT_EQ(Run().DisableEventDetection(), 0);
    EXPECT_FALSE(Run().IsEventDetectionOn());
    backend->Advance(300);
    EXPECT_FALSE(backend->IsAcquiring());
}

// The sampling protocol acquires the recording through the engine's detection: its cells arrive at the
// recording's rate, and none after the acquisition has stopped.
TEST_P(InstrumentContractTest, AcquisitionDetectsTheCellsOfTheRecording)
{
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    const long ms = 2000;
    ASSERT_NO_FATAL_FAILURE(StartEngine(ms));
    EXPECT_TRUE(RunProtocol(QStringLiteral("Sampling Protocol")));
    EXPECT_FALSE(backend->IsAcquiring());
    EXPECT_FALSE(Run().IsEventDetectionOn());

    const double expected = kRecordingEventRate * ms / 1000.0;
    // Cells close together merge into one event: some 85 % are found.
    EXPECT_GT(Events(), 0.75 * expected);
    EXPECT_LT(Events(), 1.05 * expected);
    const long detected = Events();
    backend->Advance(1000);
    EXPECT_EQ(Events(), detected) << "cells arrived after the acquisition stopped";
}

// Raw collection gives whole frames of samples while it is on, and nothing before or after.
TEST_P(InstrumentContractTest, RawCollectionGivesSamplesOnlyWhileOn)
{
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    int result = -1;
    EXPECT_TRUE(TakeRawData(result).empty());
    EXPECT_EQ(result, 1) << "collection is off";

    Run().SetRawDataRate(kRate);
    ASSERT_EQ(Run().EnableRawDataCollection(), 0);
    EXPECT_TRUE(Run().IsRawDataCollectionOn());
    backend->Advance(1000);
    EXPECT_TRUE(backend->IsAcquiring());
    const std::vector<short> samples = TakeRawData(result);
    EXPECT_EQ(result, 0);
    const int channels = Run().GetSupportedNumChannels();
    ASSERT_GT(samples.size(), 1000u);
    EXPECT_EQ(samples.size() % size_t(channels), 0u);
    long bytes = -1;
    EXPECT_EQ(Run().GetRawData(nullptr, 1000, bytes), 1);

    ASSERT_EQ(Run().DisableRawDataCollection(), 0);
    EXPECT_FALSE(Run().IsRawDataCollectionOn());
    backend->Advance(300);
    EXPECT_FALSE(backend->IsAcquiring());
    EXPECT_TRUE(TakeRawData(result).empty());
    EXPECT_EQ(result, 1) << "collection is off";
}

// Shutdown after an acquisition leaves the instrument idle, and it disconnects.
TEST_P(InstrumentContractTest, ShutdownAfterAnAcquisitionLeavesTheInstrumentIdle)
{
    ASSERT_NO_FATAL_FAILURE(ConnectInstrument());
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    Run().SetRawDataRate(kRate);
    ASSERT_EQ(Run().EnableEventDetection(assay->GetEventDetectionEngine()), 0);
    backend->Advance(1000);
    ASSERT_TRUE(backend->IsAcquiring());
    ASSERT_EQ(Run().DisableEventDetection(), 0);
    EXPECT_EQ(backend->Instrument().Shutdown(), 0);
    const long detected = Events();
    backend->Advance(1000);
    EXPECT_FALSE(backend->IsAcquiring());
    EXPECT_EQ(Events(), detected);
    EXPECT_EQ(backend->Instrument().Disconnect(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, InstrumentContractTest, ::testing::ValuesIn(ComplianceBackends()),
                         BackendName);
