#include "legacy/engines/marlo/CZarvoMarloProtocols.h"

#include "legacy/protocols/ZarvoStepRows.h"

namespace ZarvoLegacy
{
using namespace ZarvoStepRows;

namespace
{
ZarvoAdjustDeltas TubeDeltas()
{
    ZarvoAdjustDeltas deltas;
    deltas.prompt = "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample ";
    deltas.startedText = "AdjustSettings Protocol Staretd";
    return deltas;
}

ZarvoAdjustDeltas PlateDeltas()
{
    ZarvoAdjustDeltas deltas;
    deltas.plateRateAtStart = false;
    deltas.plateLogBeforeCallback = true;
    return deltas;
}
} // namespace

CZarvoMarloAdjustSettingsProtocol::CZarvoMarloAdjustSettingsProtocol() : CZarvoTramoAdjustSettingsProtocol(TubeDeltas())
{
}

CZarvoMarloAdjustSettingsProtocolTivan96::CZarvoMarloAdjustSettingsProtocolTivan96()
    : CZarvoTramoAdjustSettingsProtocolTivan96(PlateDeltas())
{
}

int CZarvoMarloSamplingProtocol::GetProtocolName(std::string& name) const
{
    name = "Sampling Protocol";
    return 0;
}

int CZarvoMarloSamplingProtocol::GetProtocolVersion(std::string& version) const
{
    version = "1.3";
    return 0;
}

CZarvoStepProtocol::ZarvoStepTableTraits CZarvoMarloSamplingProtocol::Traits() const
{
    ZarvoStepTableTraits traits;
    traits.sampling = true;
    traits.sampleNumberOffset = m_bPlate ? 1 : 0;
    if (!m_bPlate)
        traits.pumpResetText = "Pump Reset protocol to start";
    return traits;
}

void CZarvoMarloSamplingProtocol::BuildTable(std::vector<ZarvoStepRow>& rows)
{
    AllocateSteps(10);
    SetStep(1, "Start of Experiment", 1000, false);
    SetStep(2, "Purging System...", 3000, false);
    SetStep(3, "Establishing Steady Flow", 5000, false);
    SetStep(4, "Acquiring", 10, false);
    SetStep(5, "Acquiring...", kAcquireMs, true);
    SetStep(6, "Acquisition Complete", 1000, false);
    SetStep(7, "Calculating...", 1000, false);
    SetStep(8, "Waste Cycle", 10000, false);
    SetStep(9, "End of Waste Cycle", 1000, false);
    SetStep(10, "Ready for Next Sample", 0, false);

    std::vector<ZarvoStepCall> start = Join(LasersAndPMs(), {{C::DisableDetection}, {C::DisableCollection},
                                                             {C::Abort}, Ignored(C::RawDataRate, 20000)});
    if (!m_bPlate)
        start.push_back(Ignored(C::MotorPosition));
    ZarvoStepRow first = Row(W::None, start);
    if (!m_bPlate)
    {
        first.nextRule = EZarvoStepNext::PumpResetRule;
        first.next = 2;
    }
    rows = {
        first,
        Row(W::Child, Join({{C::DropChild}}, Capillary(m_bPlate ? 15 : 25))), // no child: 0, starts at once
        Row(W::Time, Capillary(kSpeed)),
        Row(W::Time, {}, false),
        Row(W::Time, Join(Capillary(kSpeed), {{C::EnableDetection}})),
        Row(W::TubeAcquisitionEnd, {{C::DisableDetection}}),
        Row(W::Time, {{C::Abort}}),
        Row(W::Time, Waste(m_bPlate ? 500 : 250)),
        Row(W::StatusBit, {{C::Abort}}, true, kWasteBit),
        Row(W::Time, {{C::Reinitialize}, Text("Samplings Protocol Completed")}),
    };
}
} // namespace ZarvoLegacy
