/*
 * Checks the base run driver: its refusals for operations a backend does not implement, its
 * starting state, and the logic it does carry, which is gain rounding, the two acquisition modes
 * and the calibration voltage flags. Refusal tests fill the caller's variables with marker values
 * first, so a base that writes before it refuses is caught. The five decade tests put driver calls
 * and signals into one list, because the order between them is part of what callers depend on.
 * Most cases build a new driver, so that a mode or flag set in one case cannot affect the next.
 */
#include "drivers/CZarvoRunDriver.h"

#include "events/CZarvoEventDetection.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace
{
// Marker values for output arguments. 7.5 has an exact float form, so it can be compared for
// equality without a tolerance.
constexpr int kSentinelInt = 12345;
constexpr float kSentinelFloat = 7.5f;

// Every optional operation of the base answers 4 and leaves the caller's values alone. The calls are
// qualified so that the base's own answer is tested whatever the stand-in overrides.
TEST(RunDriverBase, OptionalOperationsAreNotSupported)
{
    using Call = std::function<int(CZarvoRunDriver&, int&, float&)>;
    // The lambdas share one signature so that a single loop can run them. Each uses only the
    // output argument that its operation takes, and the loop still checks both.
    const struct
    {
        const char* name;
        Call call;
    } cases[] = {
        {"GetPDGainFloat",
         [](CZarvoRunDriver& d, int&, float& f) { return d.CZarvoRunDriver::GetPDGainFloat(0, f); }},
        {"SetPDGainFloat",
         [](CZarvoRunDriver& d, int&, float& f) { return d.CZarvoRunDriver::SetPDGainFloat(0, 2.0f, f); }},
        {"GetPDGainOffset",
         [](CZarvoRunDriver& d, int& i, float&) { return d.CZarvoRunDriver::GetPDGainOffset(0, i); }},
        {"SetPDGainOffset",
         [](CZarvoRunDriver& d, int&, float&) { return d.CZarvoRunDriver::SetPDGainOffset(0, 3); }},
        {"GetPMGain", [](CZarvoRunDriver& d, int& i, float&) { return d.CZarvoRunDriver::GetPMGain(1, i); }},
        {"SetPMGain", [](CZarvoRunDriver& d, int&, float&) { return d.CZarvoRunDriver::SetPMGain(1, 16); }},
        {"GetPMGainFloat",
         [](CZarvoRunDriver& d, int&, float& f) { return d.CZarvoRunDriver::GetPMGainFloat(1, f); }},
        {"SetPMGainFloat",
         [](CZarvoRunDriver& d, int&, float& f) { return d.CZarvoRunDriver::SetPMGainFloat(1, 2.0f, f); }},
        {"GetPMGainVoltageEquivalent", [](CZarvoRunDriver& d, int& i, float&)
         { return d.CZarvoRunDriver::GetPMGainVoltageEquivalent(1, i); }},
        {"SetPMGainVoltageEquivalent", [](CZarvoRunDriver& d, int&, float&)
         { return d.CZarvoRunDriver::SetPMGainVoltageEquivalent(1, 500); }},
        {"GetPMGainOffset",
         [](CZarvoRunDriver& d, int& i, float&) { return d.CZarvoRunDriver::GetPMGainOffset(1, i); }},
        {"SetPMGainOffset",
         [](CZarvoRunDriver& d, int&, float&) { return d.CZarvoRunDriver::SetPMGainOffset(1, 3); }},
    };
    for (const auto& c : cases)
    {
        // Driver and markers are new for each case, so a value changed by one operation is
        // reported under its own name and not under the next one.
        CTestRunDriver driver;
        int i = kSentinelInt;
        float f = kSentinelFloat;
        EXPECT_EQ(c.call(driver, i, f), 4) << c.name;
        EXPECT_EQ(i, kSentinelInt) << c.name;
        EXPECT_EQ(f, kSentinelFloat) << c.name;
    }
}

// What an instrument may lack the base refuses the same way, so a backend writes only what it has.
TEST(RunDriverBase, InstrumentOperationsAreNotSupportedByDefault)
{
    // One field for each output type used in the table. The flag starts as true because a base
    // that wrote a default would most likely write false, and that would go unseen if it started
    // as false.
    struct Values
    {
        int i = kSentinelInt;
        float f = kSentinelFloat;
        bool b = true;
        long l = kSentinelInt;
    };
    using B = CZarvoRunDriver;
    using Call = std::function<int(B&, Values&)>;
    // A new optional operation of the base belongs in this table. The loop then checks both its
    // return code and that it leaves the caller's values alone.
    const struct
    {
        const char* name;
        Call call;
    } cases[] = {
        {"GetStatus", [](B& d, Values& v) { return d.B::GetStatus(v.l); }},
        {"Connect", [](B& d, Values&) { return d.B::Connect(); }},
        {"Disconnect", [](B& d, Values&) { return d.B::Disconnect(); }},
        {"Initialize", [](B& d, Values&) { return d.B::Initialize(); }},
        {"Shutdown", [](B& d, Values&) { return d.B::Shutdown(); }},
        {"GetLaserLineCurrent", [](B& d, Values& v) { return d.B::GetLaserLineCurrent(0, v.i); }},
        {"SetLaserLineCurrent", [](B& d, Values&) { return d.B::SetLaserLineCurrent(0, 5); }},
        {"GetMeasuredLaserLineCurrent", [](B& d, Values& v) { return d.B::GetMeasuredLaserLineCurrent(0, v.i); }},
        {"GetLaserLinePower", [](B& d, Values& v) { return d.B::GetLaserLinePower(0, v.i); }},
        {"SetLaserLinePower", [](B& d, Values&) { return d.B::SetLaserLinePower(0, 5); }},
        {"GetMeasuredLaserLinePower", [](B& d, Values& v) { return d.B::GetMeasuredLaserLinePower(0, v.i); }},
        {"GetLaserLineState", [](B& d, Values& v) { return d.B::GetLaserLineState(0, v.b); }},
        {"SetLaserLineState", [](B& d, Values&) { return d.B::SetLaserLineState(0, true); }},
        {"GetLaserLineUsageCounter", [](B& d, Values& v) { return d.B::GetLaserLineUsageCounter(0, v.l); }},
        {"GetPDParameterState", [](B& d, Values& v) { return d.B::GetPDParameterState(0, v.b); }},
        {"SetPDParameterState", [](B& d, Values&) { return d.B::SetPDParameterState(0, true); }},
        {"GetPDGain", [](B& d, Values& v) { return d.B::GetPDGain(0, v.i); }},
        {"SetPDGain", [](B& d, Values&) { return d.B::SetPDGain(0, 16); }},
        {"GetPMParameterState", [](B& d, Values& v) { return d.B::GetPMParameterState(1, v.b); }},
        {"SetPMParameterState", [](B& d, Values&) { return d.B::SetPMParameterState(1, true); }},
        {"GetPMHighVoltage", [](B& d, Values& v) { return d.B::GetPMHighVoltage(1, v.i); }},
        {"SetPMHighVoltage", [](B& d, Values&) { return d.B::SetPMHighVoltage(1, 500); }},
        {"GetMeasuredPMHighVoltage", [](B& d, Values& v) { return d.B::GetMeasuredPMHighVoltage(1, v.i); }},
        {"GetFlowRate", [](B& d, Values& v) { return d.B::GetFlowRate(v.i); }},
        {"SetFlowRate", [](B& d, Values&) { return d.B::SetFlowRate(2); }},
        {"GetMotorPosition", [](B& d, Values& v) { return d.B::GetMotorPosition(v.f); }},
        {"GetMotorActualSpeed", [](B& d, Values& v) { return d.B::GetMotorActualSpeed(v.f); }},
        {"SetMicrosteppingStatus", [](B& d, Values&) { return d.B::SetMicrosteppingStatus(true); }},
        {"StartWaste", [](B& d, Values&) { return d.B::StartWaste(); }},
        {"StartCapillaryRun", [](B& d, Values&) { return d.B::StartCapillaryRun(); }},
        {"StartBackFlush", [](B& d, Values&) { return d.B::StartBackFlush(); }},
        {"StartReset", [](B& d, Values&) { return d.B::StartReset(); }},
        {"Abort", [](B& d, Values&) { return d.B::Abort(); }},
        {"EnableEventDetection", [](B& d, Values&) { return d.B::EnableEventDetection(nullptr); }},
        {"DisableEventDetection", [](B& d, Values&) { return d.B::DisableEventDetection(); }},
        {"EnableRawDataCollection", [](B& d, Values&) { return d.B::EnableRawDataCollection(); }},
        {"GetRawData", [](B& d, Values& v) { return d.B::GetRawData(nullptr, 0, v.l); }},
        {"DisableRawDataCollection", [](B& d, Values&) { return d.B::DisableRawDataCollection(); }},
        {"SetLEDState", [](B& d, Values&) { return d.B::SetLEDState(0, 1); }},
        {"SetIntakeValveStatus", [](B& d, Values&) { return d.B::SetIntakeValveStatus(true); }},
        {"GetIntakeValveStatus", [](B& d, Values& v) { return d.B::GetIntakeValveStatus(v.b); }},
        {"SetVXLValveStatus", [](B& d, Values&) { return d.B::SetVXLValveStatus(true); }},
        {"GetVXLValveStatus", [](B& d, Values& v) { return d.B::GetVXLValveStatus(v.b); }},
        {"SetWaterValveStatus", [](B& d, Values&) { return d.B::SetWaterValveStatus(true); }},
        {"GetWaterValveStatus", [](B& d, Values& v) { return d.B::GetWaterValveStatus(v.b); }},
    };
    for (const auto& c : cases)
    {
        CTestRunDriver driver;
        Values v;
        // The return code comes first and the markers after it: a refusal has to leave its output
        // arguments as they were, so a caller can keep its earlier value when an operation is not
        // supported.
        EXPECT_EQ(c.call(driver, v), kDriverNotSupported) << c.name;
        EXPECT_EQ(v.i, kSentinelInt) << c.name;
        EXPECT_EQ(v.f, kSentinelFloat) << c.name;
        EXPECT_TRUE(v.b) << c.name;
        EXPECT_EQ(v.l, kSentinelInt) << c.name;
    }
}

// Counts, yes/no questions and record fills of an instrument that has none of it.
TEST(RunDriverBase, InstrumentQueriesAnswerNothingByDefault)
{
    CTestRunDriver d;
    // The reference alone would not be enough to reach the base: a plain virtual call through it
    // still runs the override. Naming the class in the call is what switches virtual dispatch off.
    CZarvoRunDriver& base = d;
    EXPECT_FALSE(base.CZarvoRunDriver::CanConnect());
    EXPECT_EQ(base.CZarvoRunDriver::GetNumLaserLines(), 0);
    EXPECT_EQ(base.CZarvoRunDriver::GetNumPDParameters(), 0);
    EXPECT_EQ(base.CZarvoRunDriver::GetNumPMParameters(), 0);
    EXPECT_EQ(base.CZarvoRunDriver::GetMotorHalfStepStatus(), 0);
    EXPECT_FALSE(base.CZarvoRunDriver::GetMicrosteppingStatus());
    EXPECT_FALSE(base.CZarvoRunDriver::IsMotorAtHomeEOS());
    EXPECT_FALSE(base.CZarvoRunDriver::IsMotorAtWasteEOS());
    EXPECT_EQ(base.CZarvoRunDriver::GetSwitchStatus(0), 0);

    // The records are filled before the call, so a base that cleared them would show up as a zero.
    // The base has nothing to report and leaves the record alone, which means that a caller has to
    // initialise it.
    CZarvoLaserLineInfo laser{488, 20, 30};
    base.CZarvoRunDriver::GetLaserLineInfo(0, laser);
    EXPECT_EQ(laser.nWavelength, 488);
    CZarvoPMParameterInfo pm{1, 2, 3, 4, 5};
    base.CZarvoRunDriver::GetPMParameterInfo(1, pm);
    EXPECT_EQ(pm.nMaxHighVoltage, 4);
}

TEST(RunDriverBase, FixedAnswersAndInitialState)
{
    CTestRunDriver d;
    // Two kinds of call are mixed below. Those that name the class test the base's own body, and
    // the plain ones read the state of a new driver in the way a caller would.
    CZarvoRunDriver& base = d;
    EXPECT_EQ(base.CZarvoRunDriver::GetPDGainCorrectionFactor(), 0);
    EXPECT_FALSE(base.CZarvoRunDriver::IsBlueLaserOnlyModeAvailable());
    EXPECT_EQ(base.CZarvoRunDriver::GetAnalogPLDMajorVersion(), 0);
    EXPECT_EQ(base.CZarvoRunDriver::ReadDCLevel(0), 0);
    EXPECT_EQ(base.CZarvoRunDriver::ReadDCLevel(5), 0);
    EXPECT_FALSE(base.IsRedLaserAvailable());
    EXPECT_FALSE(base.IsVioletLaserAvailable());
    EXPECT_FALSE(base.CanUseSideScatter());
    EXPECT_EQ(base.GetPDstoUse(), 1);
    EXPECT_FALSE(base.IsFiveDecadeModeEnabled());
    EXPECT_FALSE(base.IsBlueLaserOnlyModeEnabled());
    EXPECT_FALSE(base.IsConnectedToVimo2Instrument());
    // Channels 0 to 12 are the ones that have a flag, and the flags start switched on. A channel
    // from 13 up would read false here.
    for (int channel = 0; channel < 13; ++channel)
        EXPECT_TRUE(base.IsHighCalibrationVoltageSet(channel)) << channel;

    // "Does nothing" operations change nothing that can be seen.
    base.CZarvoRunDriver::StartAutoLoaderTimer(true);
    // The list of recorded calls has to stay empty up to the end, so neither these two operations
    // nor the queries above may lead to a recorded call on the driver.
    base.CZarvoRunDriver::RecordDCLevelValues(true);
    EXPECT_TRUE(d.calls.isEmpty());
}

// The gain is made by a whole divisor of 65535: divide 65535 by the request, add 0.5, cut off the
// fraction, and divide 65535 by the result. For 1000 this gives 65.535, then 66, then an actual
// factor of about 992.95. The larger the factor, the smaller the divisor and the coarser the
// steps, which is why the actual factor is handed back to the caller.
TEST(RunDriverBase, CalculateActualGainFloat)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Both ends of the range 1 to 2048 are accepted. nextafter gives the smallest float above
    // 2048, which has to be refused already. NaN needs its own case because it compares false with
    // everything, so a test for "below 1 or above 2048" would let it through.
    const struct
    {
        float requested;
        int result;
        float actual; // expected when the result is 0
    } cases[] = {
        {1.0f, 0, 1.0f},                // divisor 65535
        {2.0f, 0, 65535.0f / 32768.0f}, // 32767.5 + 0.5 rounds up
        {3.0f, 0, 3.0f},                // divisor 21845 exactly
        {1000.0f, 0, 65535.0f / 66.0f}, // 65.535 + 0.5 truncates to 66
        {2048.0f, 0, 65535.0f / 32.0f}, // the largest accepted factor
        {0.999f, 6, 0},
        {std::nextafter(2048.0f, 4096.0f), 6, 0},
        {0.0f, 6, 0},
        {-2.0f, 6, 0},
        {nan, 6, 0},
        {inf, 6, 0},
    };
    for (const auto& c : cases)
    {
        CTestRunDriver d;
        // A refused request leaves the caller's variable at the marker, so the actual factor may
        // be used only after a result of 0.
        float actual = kSentinelFloat;
        EXPECT_EQ(d.CalculateActualGainFloat(0, c.requested, actual), c.result) << c.requested;
        if (c.result == 0)
            EXPECT_FLOAT_EQ(actual, c.actual) << c.requested;
        else
            EXPECT_EQ(actual, kSentinelFloat) << c.requested;
    }
}

// Records the run driver's calls and its signals in one list, so that their order can be checked.
struct FiveDecade : ::testing::Test
{
    // 40000 is the raw data rate the driver starts with, and the rate the tests expect again once
    // the mode is off.
    CTestRunDriver d{4, 40000, 16};
    void SetUp() override
    {
        // The connection names no receiver, so the lambda runs inside the emit itself. Its entry
        // therefore lands in the list exactly between the calls made before and after the signal.
        // A queued delivery would lose that order.
        QObject::connect(&d, &CZarvoRunDriver::SignalSetLinearScale,
                         [this](int scale) { d.calls << QStringLiteral("LinearScale(%1)").arg(scale); });
        QObject::connect(&d, &CZarvoRunDriver::SignalFiveDecadeStateChanged,
                         [this] { d.calls << QStringLiteral("FiveDecadeStateChanged"); });
    }
};

TEST_F(FiveDecade, OlderAnalogBoardsIgnoreIt)
{
    // 0 and 4 are refused here while 5 works in the tests below, so the mode starts at version 5.
    for (int version : {0, 4})
    {
        d.SetAnalogPLDMajorVersion(version);
        // Detection is running before the request, so a restart made by mistake would show in the
        // list. The entry made by this call is cleared before the request for the same reason.
        d.EnableEventDetection(nullptr);
        d.calls.clear();
        d.SetFiveDecadeAcquisition(true);
        EXPECT_TRUE(d.calls.isEmpty()) << version << ": " << d.calls.join(", ").toStdString();
        EXPECT_FALSE(d.IsFiveDecadeModeEnabled()) << version;
        EXPECT_EQ(d.GetRawDataRate(), 40000) << version;
    }
}

TEST_F(FiveDecade, SwitchesRateAndLinearScaleWhenIdle)
{
    d.SetAnalogPLDMajorVersion(5);
    // The rate for the mode is the driver's maximum raw data rate, not a constant of the mode.
    // Switching the mode off goes back to 40000.
    d.SetMaxRawDataRate(60000);
    d.SetFiveDecadeAcquisition(true);
    EXPECT_TRUE(d.IsFiveDecadeModeEnabled());
    EXPECT_EQ(d.GetRawDataRate(), 60000);
    // The linear scale is 100000 with the mode on and 10000 with it off, a factor of ten and so
    // one decade more. The state signal comes last, so a listener that reads the driver back finds
    // the new rate already in place.
    EXPECT_EQ(d.calls,
              QStringList({"SetRawDataRate(60000)", "LinearScale(100000)", "FiveDecadeStateChanged"}));

    d.calls.clear();
    d.SetFiveDecadeAcquisition(false);
    EXPECT_FALSE(d.IsFiveDecadeModeEnabled());
    EXPECT_EQ(d.GetRawDataRate(), 40000);
    EXPECT_EQ(d.calls,
              QStringList({"SetRawDataRate(40000)", "LinearScale(10000)", "FiveDecadeStateChanged"}));
}

// The stand-in forgets its detection on disable, as a real driver may: the restart must still hand
// the same detection back.
TEST_F(FiveDecade, RestartsRunningAcquisitionWithTheSameDetection)
{
    // The driver is given only the address. The object has to live through every restart, and the
    // test compares that address at the end.
    CZarvoEventDetection detection;
    d.SetAnalogPLDMajorVersion(6);
    d.EnableEventDetection(&detection);
    d.EnableRawDataCollection();
    d.calls.clear();

    d.SetFiveDecadeAcquisition(true);
    // The rate is set while acquisition still runs, and the restart comes after it, so both
    // streams start again under the new rate. Each stream is disabled and enabled before the next
    // one is touched, event detection first and raw data second.
    EXPECT_EQ(d.calls, QStringList({"SetRawDataRate(60000)", "LinearScale(100000)", "DisableEventDetection",
                                    "EnableEventDetection", "DisableRawDataCollection",
                                    "EnableRawDataCollection", "FiveDecadeStateChanged"}));
    EXPECT_TRUE(d.IsEventDetectionOn());
    EXPECT_TRUE(d.IsRawDataCollectionOn());
    // The address has to be fetched before detection is disabled. Asked for afterwards, it would
    // already be gone from the driver and the restart would pass on nothing.
    EXPECT_EQ(d.GetEventDetection(), &detection);
}

TEST_F(FiveDecade, RestartsOnlyWhatRuns)
{
    d.SetAnalogPLDMajorVersion(5);
    d.EnableRawDataCollection();
    d.calls.clear();
    // The mode is off already, yet the whole sequence still runs: rate, scale, restart and signal.
    // There is no shortcut for an unchanged state here, unlike in the blue laser only mode below.
    d.SetFiveDecadeAcquisition(false);
    EXPECT_EQ(d.calls, QStringList({"SetRawDataRate(40000)", "LinearScale(10000)", "DisableRawDataCollection",
                                    "EnableRawDataCollection", "FiveDecadeStateChanged"}));
    EXPECT_FALSE(d.IsEventDetectionOn());
}

TEST(RunDriverBase, BlueLaserOnlyModeChangesOnlyWhenAvailableAndDifferent)
{
    // A request counts only if the mode is available and differs from the current state. In the
    // last case the mode is on and then stops being available: the request to switch it off is
    // ignored, so it stays on and no signal is sent.
    const struct
    {
        bool availableBefore; // while switching it on first
        bool availableNow;
        bool startOn;
        bool request;
        bool expected;
        int emitted;
    } cases[] = {
        {false, false, false, true, false, 0}, {true, true, false, true, true, 1},
        {true, true, true, true, true, 0},     {true, true, true, false, false, 1},
        {true, true, false, false, false, 0},  {true, false, true, false, true, 0},
    };
    for (const auto& c : cases)
    {
        CTestRunDriver d;
        // The mode can be switched on only while it is available, so the first availability serves
        // the set-up and the second one the request under test.
        d.SetBlueLaserOnlyModeAvailable(c.availableBefore);
        if (c.startOn)
            d.SetBlueLaserOnlyAcquisition(true);
        // Stops the case if the set-up did not reach its starting state, since the checks below
        // would then say nothing about the request.
        ASSERT_EQ(d.IsBlueLaserOnlyModeEnabled(), c.startOn);
        d.SetBlueLaserOnlyModeAvailable(c.availableNow);
        // The spy is made after the set-up, so the signal sent by switching the mode on is not
        // counted.
        QSignalSpy spy(&d, &CZarvoRunDriver::SignalBlueLaserOnlyStateChanged);
        d.SetBlueLaserOnlyAcquisition(c.request);
        EXPECT_EQ(d.IsBlueLaserOnlyModeEnabled(), c.expected) << c.startOn << "->" << c.request;
        EXPECT_EQ(spy.count(), c.emitted) << c.startOn << "->" << c.request;
    }
}

// Switching one channel's flag off shows which channels share its detector slot; a channel without a
// slot (negative ones included) reads false and touches no flag.
TEST(RunDriverBase, HighCalibrationVoltageSlots)
{
    // Four pairs share a slot, 0 with 8, 1 with 9, 2 with 7 and 4 with 6, while 3, 5, 10, 11 and
    // 12 have one each. The thirteen channels therefore use nine slots. Writing channel 8 changes
    // what channel 0 reads, so code that sets flags channel by channel ends with the last value
    // written for each pair.
    const struct
    {
        int channel;
        std::set<int> sharing;
    } cases[] = {
        {0, {0, 8}}, {1, {1, 9}}, {2, {2, 7}}, {3, {3}},    {4, {4, 6}}, {5, {5}},
        {6, {4, 6}}, {7, {2, 7}}, {8, {0, 8}}, {9, {1, 9}}, {10, {10}},  {11, {11}},
        {12, {12}},  {13, {}},    {14, {}},    {-1, {}},    {-100, {}},
    };
    for (const auto& c : cases)
    {
        CTestRunDriver d;
        // The flags start switched on, so the channels that read false after this one write are
        // just those that share its slot.
        d.SetHighCalibrationVoltage(c.channel, false);
        std::set<int> off;
        for (int channel = 0; channel < 13; ++channel)
            if (!d.IsHighCalibrationVoltageSet(channel))
                off.insert(channel);
        EXPECT_EQ(off, c.sharing) << c.channel;
        EXPECT_FALSE(d.IsHighCalibrationVoltageSet(c.channel)) << c.channel;
        d.SetHighCalibrationVoltage(c.channel, true);
        // Switching on is undone by nothing for a real channel, but 13, 14 and the negative ones
        // still read false. They have no flag that could be set, and the write is dropped without
        // an error.
        EXPECT_EQ(d.IsHighCalibrationVoltageSet(c.channel), !c.sharing.empty()) << c.channel;
    }
}
} // namespace
