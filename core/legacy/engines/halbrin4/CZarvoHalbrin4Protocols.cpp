/*
 * Lays out the ten-step sampling run of one sample: start, purge, steady flow, acquisition and
 * waste. BuildTable sets the step names and times, and Halbrin4Table supplies the matching rows of
 * waits and calls, so both must keep the same count and order.
 */
#include "legacy/engines/halbrin4/CZarvoHalbrin4Protocols.h"

#include "legacy/protocols/ZarvoStepRows.h"

namespace ZarvoLegacy
{
using namespace ZarvoStepRows;

namespace
{
// The table of both instruments; they differ in the purge and waste rates and the pump-reset child.
void Halbrin4Table(std::vector<ZarvoStepRow>& rows, bool plate)
{
    // Whatever ran before, the run starts with detection and collection off and the pump stopped.
    ZarvoStepRow first =
        Row(W::None, Join(LasersAndPMs(), {{C::DisableDetection}, {C::DisableCollection}, {C::Abort},
                                           Ignored(C::RawDataRate, 20000)}));
    // Only the single tube may put a pump reset before the purge; the plate goes straight on.
    if (!plate)
    {
        first.calls.push_back(Ignored(C::MotorPosition));
        first.nextRule = EZarvoStepNext::PumpResetRule;
    }
    // Steps count from 1, so 2 is the purge. The row must be complete here, as the list below
    // copies it.
    first.next = 2;
    rows = {
        first,
        // Plate: never a child, so the purge starts on the next tick.
        Row(W::Child, Join({{C::DropChild}}, Capillary(plate ? 15 : 25))),
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {}, false),
        Row(W::Time, Join(Capillary(kSpeed), {{C::EnableDetection}})),
        Row(W::TubeAcquisitionEnd, {{C::DisableDetection}}),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(plate ? 500 : 250)),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, {{C::Reinitialize}, Text("Halbrin4 Sampling Protocol Completed")}),
    };
}
} // namespace

int CZarvoHalbrin4SamplingProtocol::GetProtocolName(std::string& name) const
{
    name = "Sampling Protocol";
    return 0;
}

int CZarvoHalbrin4SamplingProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoHalbrin4SamplingProtocol::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.sampling = true;
    return traits;
}

void CZarvoHalbrin4SamplingProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    AllocateSteps(10);
    SetStep(1, "Start of Experiment", 1000, false);
    SetStep(2, "Purging System...", 3000, false);
    SetStep(3, "Establishing Steady Flow", 5000, false);
    SetStep(4, "Acquiring", 10, false);
    SetStep(5, "Acquiring...", 240000, true);
    SetStep(6, "Acquisition Complete", 1000, false);
    SetStep(7, "Calculating...", 1000, false);
    SetStep(8, "Waste Cycle", 10000, false);
    SetStep(9, "End of Waste Cycle", 1000, false);
    SetStep(10, "Current Sample Acquired", 0, false);
    Halbrin4Table(rows, false);
}

void CZarvoHalbrin4SamplingProtocolTivan96::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    // Called for the step names and times; the rows it fills are replaced by the plate's on the
    // next line.
    CZarvoHalbrin4SamplingProtocol::BuildTable(rows);
    Halbrin4Table(rows, true);
}
} // namespace ZarvoLegacy
