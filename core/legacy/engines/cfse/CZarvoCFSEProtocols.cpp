#include "legacy/engines/cfse/CZarvoCFSEProtocols.h"

#include "legacy/protocols/ZarvoStepRows.h"

namespace ZarvoLegacy
{
using namespace ZarvoStepRows;

namespace
{
// The laser, PM1 and PM2, each photomultiplier only when it is in the run driver's mask: the type-2
// instrument's mask (PM2, PM3) has no PM1, which a driver that keeps to its mask refuses, and every run would
// end at its first step.
const std::vector<ZarvoStepCall>& LaserAndDyePMs()
{
    static const std::vector<ZarvoStepCall> calls = {{C::LaserOn, 0}, {C::MaskPMsOn, 0}, {C::MaskPMsOn, 1}};
    return calls;
}

// The last row of a table: made current on the clock of the step before, its calls in order.
ZarvoStepRow Last(std::vector<ZarvoStepCall> calls, bool logged)
{
    ZarvoStepRow row = Row(W::Time, std::move(calls), logged);
    row.keepClock = true;
    return row;
}
} // namespace

// ---- single-tube adjustment ----

void CZarvoCFSEVelloxAdjustSettingsProtocolTivan::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // The single-pair expression adjustment's steps with texts of their own, the dyes' photomultipliers and
    // the last step made current on the clock of the one before.
    CZarvoSolvaneAdjustSettingsProtocol::BuildTable(rows);
    for (int step : {2, 11})
        SetStep(step, "Waste Cycle...", 10000, false);
    for (int step : {3, 12})
        SetStep(step, "Waste Cycle Complete", 1000, false);
    SetStep(4, "Establishing Steady Flow...", 5000, false);
    for (int step : {9, 10})
        SetStep(step, "Settings Adjusted", 1000, false);
    rows[0].calls = Join(Join({Text("Ready for Control Sample")}, LaserAndDyePMs()),
                         {{C::DisableDetection}, {C::DisableCollection}, {C::Abort}, Ignored(C::RawDataRate, 3000)});
    rows[16] = Last({Ignored(C::Abort), {C::ClearLatch}, Text("AdjustSettings Protocol Completed"), {C::Reinitialize}},
                    true);
}

// ---- plate adjustment ----

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoCFSEVelloxAdjustSettingsProtocolTivan96::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.baselineBytes = kBaselineBytes;
    return traits;
}

void CZarvoCFSEVelloxAdjustSettingsProtocolTivan96::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // The single-pair expression plate adjustment's steps without the laser and photomultiplier calls, the
    // raw rate at the start and 3,000 after the second waste cycle, the second baseline's start reading the
    // status, and the last step made current on the clock of the one before, logged after the abort.
    CZarvoSolvaneAdjustSettingsProtocolKemwa::BuildTable(rows);
    SetStep(2, "Waste Cycle Complete", 1000, false);
    rows[0].calls = Join({{C::Abort}, Ignored(C::RawDataRate, 20000)}, Waste(500));
    rows[10].calls = {{C::Abort}, Ignored(C::RawDataRate, 3000)};
    rows[12].wait = W::TimeStatus;
    rows[15] = Last({Ignored(C::Abort), {C::LogDescription}, {C::Reinitialize}, {C::AdjustCompleteCallback},
                     Text("AdjustSettings Protocol Completed")},
                    false);
}

// ---- single-tube sampling ----

int CZarvoCFSEVelloxSamplingProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoCFSEVelloxSamplingProtocol::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.sampling = true;
    traits.pumpResetText = "Pump Reset protocol to start";
    return traits;
}

void CZarvoCFSEVelloxSamplingProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // The single-pair expression sampling run's steps with this assay's acquisition time and last text, the
    // dyes' photomultipliers and the last step made current on the clock of the one before.
    CZarvoSolvaneSamplingProtocol::BuildTable(rows);
    SetStep(5, "Acquiring...", static_cast<int>(AcquiringMs()), true);
    SetStep(10, "Ready for Next Sample", 0, false);
    rows[0].calls = Join(LaserAndDyePMs(), {{C::DisableDetection}, {C::DisableCollection}, {C::Abort},
                                            Ignored(C::RawDataRate, 20000), Ignored(C::MotorPosition)});
    rows[9] = Last({{C::Reinitialize}, Text("Sampling Protocol Completed")}, true);
}

// ---- plate sampling ----

int CZarvoCFSEVelloxSamplingProtocolTivan96::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoCFSEVelloxSamplingProtocolTivan96::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.sampling = true;
    traits.sampleNumberOffset = 1;
    return traits;
}

void CZarvoCFSEVelloxSamplingProtocolTivan96::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    AllocateSteps(10);
    SetStep(1, "Loading Sample...", 1000, false);
    SetStep(2, "Purging System...", 3000, false);
    SetStep(3, "Establishing Steady Flow...", 5000, false);
    SetStep(4, "Acquiring...", 10, false);
    SetStep(5, "Acquiring...", static_cast<int>(AcquiringMs()), true);
    SetStep(6, "Acquisition Complete", 1000, false);
    SetStep(7, "Calculating...", 1000, false);
    SetStep(8, "Waste Cycle...", 10000, false);
    SetStep(9, "Waste Cycle Complete", 1000, false);
    SetStep(10, "Current Sample Acquired", 0, false);

    rows = {
        Row(W::None, {{C::Abort}, Ignored(C::RawDataRate, 20000)}),
        Row(W::Child, Join({{C::DropChild}}, Capillary(15))), // never a child: starts on the tick after step 1
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {}, false),
        Row(W::Time, Join(Capillary(kSpeed), {{C::EnableDetection}})),
        Row(W::PlateAcquisitionEndLogged, {{C::DisableDetection}}),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(500)),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Last({Text("Sampling Protocol Completed"), {C::Reinitialize}}, true),
    };
}
} // namespace ZarvoLegacy
