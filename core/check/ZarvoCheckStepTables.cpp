#include "check/ZarvoCheckStepTables.h"

namespace ZarvoCheckStepTables
{
namespace
{
// The small instrument wastes at half the plate's speed.
const char* const kPlateWaste = "<Step><AssayLog str='' /><Motor speed='500' action='Waste' /></Step>";
const char* const kTubeWaste = "<Step><AssayLog str='' /><Motor speed='250' action='Waste' /></Step>";
const char* const kStopMotor = "<Step><AssayLog str='' /><Motor action='Stop' /></Step>";
const char* const kCapillary = "<Step><AssayLog str='' /><Motor speed='5' action='Capillary' /></Step>";
const char* const kRawStart = "<Step><AssayLog str='' /><RawDataColl state='Start' /></Step>";
const char* const kNextRate = "<Step><RawDataRate freq='40000' /></Step>";
const char* const kBaseline =
    "<Step><AssayLog str='' /><RawDataColl state='Stop' /><ComputeBaseline /><AssayLog str='Baseline Calculated.' "
    "/></Step>";
const char* const kAdjustBaseline =
    "<Step><AssayLog str='' /><RawDataColl state='Stop' /><ComputeBaseline /><Motor action='Stop' /></Step>";
const char* const kAcquire = "<Step><AssayLog str='' /><DataAcq state='Start' /></Step>";
const char* const kAcquired = "<Step><AssayLog str='' /><DataAcq state='Stop' /></Step>";

using Kind = SamplingStepKind;
} // namespace

const std::array<AdjustStep, kNumAdjustSteps> kAdjustSteps = {{
    {"Ready to Start", "", 0,
     "<Step><AssayLog str='AdjustSettings Protocol Started' /><AssayLog str='' /><RawDataRate freq='40000' "
     "/><Motor action='Stop' /></Step>",
     "<Step><AssayLog str='AdjustSettings Protocol Started' /><AssayLog str='Ready for Merivolta Test' /><Dialog "
     "text='MSG::Please Load Merivolta Beads. ##TITLE::Ready for Merivolta Test ' /><DataAcq state='Stop' "
     "/><RawDataColl state='Stop' /><Motor action='Stop' /><RawDataRate freq='40000' /></Step>"},
    {"Waste Cycle", "Waste Cycle", 10000, kPlateWaste, kTubeWaste},
    {"End of Waste Cycle", "End of Waste Cycle", 1000, kStopMotor, kStopMotor},
    {"Establishing Steady Flow", "Establishing Steady Flow", 10000, kCapillary, kCapillary},
    {"Setting Thresholds...", "Setting Thresholds...", 3000, kRawStart, kRawStart},
    {"Thresholds Set", "Thresholds Set", 100, kAdjustBaseline, kAdjustBaseline},
    {"Waste Cycle", "Waste Cycle", 10000, kPlateWaste, kTubeWaste},
    {"Ready for 1st Replicate", "Ready for 1st Replicate", 0, "<Step><Motor action='Stop' /></Step>",
     "<Step><AssayLog str='AdjustSettings Protocol completed' /><Motor action='Stop' /></Step>"},
}};

// "Acquisition Complete" of the first and third replicates has no time on the plate instrument.
const std::array<SamplingStep, kNumSamplingSteps> kSamplingSteps = {{
    {Kind::Start, "Ready for the 1st Replicate", 1000, 1000, false,
     "<Step><AssayLog str='' /><DataAcq state='Stop' /><RawDataColl state='Stop' /><RawDataRate freq='40000' "
     "/><AssayLog str='Sampling Protocol Started' /></Step>"},
    {Kind::Flow, "Establish Steady Flow", 7000, 7000, false, kCapillary},
    {Kind::Threshold, "Setting Thresholds...", 3000, 3000, false, kRawStart},
    {Kind::Baseline, "Thresholds Set", 100, 100, false, kBaseline},
    {Kind::Acquire, "Acquiring...", 60000, 60000, true, kAcquire},
    {Kind::Acquired, "Acquisition Complete", 1000, 0, false, kAcquired},
    {Kind::Calculate, "Calculating...", 1000, 1000, false, kStopMotor},
    {Kind::Waste, "Waste Cycle", 10000, 10000, false, kTubeWaste},
    {Kind::WasteDone, "Ready for the 2nd Replicate", 0, 0, false,
     "<Step><AssayLog str='' /><Motor action='Stop' /><ExportCheckDataToFCS replicate='1' /></Step>"},

    {Kind::NextTube, "Ready for the 2nd Replicate", 1000, 1000, false, kNextRate},
    {Kind::Flow, "Establish Steady Flow", 7000, 7000, false, kCapillary},
    {Kind::Threshold, "Setting Thresholds...", 3000, 3000, false, kRawStart},
    {Kind::Baseline, "Thresholds Set", 100, 100, false, kBaseline},
    {Kind::Acquire, "Acquiring...", 60000, 60000, true, kAcquire},
    {Kind::Acquired, "Acquisition Complete", 1000, 1000, false, kAcquired},
    {Kind::Calculate, "Calculating...", 1000, 1000, false, kStopMotor},
    {Kind::Waste, "Waste Cycle", 10000, 10000, false, kTubeWaste},
    {Kind::WasteDone, "Ready for the 3rd Replicate", 0, 0, false,
     "<Step><AssayLog str='' /><Motor action='Stop' /><ExportCheckDataToFCS replicate='2' /></Step>"},

    {Kind::NextTube, "Ready for the 3rd Replicate", 1000, 1000, false, kNextRate},
    {Kind::Flow, "Establish Steady Flow", 7000, 7000, false,
     "<Step><AssayLog str='' /><CaliberationVoltage high='false' /><Motor speed='5' action='Capillary' /></Step>",
     DetectorSetting::LowCalibrationVoltage},
    {Kind::Threshold, "Setting Thresholds...", 3000, 3000, false,
     "<Step><AssayLog str='' /><ApplyGain gain='10x' /><RawDataColl state='Start' /></Step>",
     DetectorSetting::TenTimesGain},
    {Kind::Baseline, "Thresholds Set", 100, 100, false, kBaseline},
    {Kind::Acquire, "Acquiring...", 60000, 60000, true, kAcquire},
    {Kind::Acquired, "Acquisition Complete", 1000, 0, false, kAcquired},
    {Kind::Calculate, "Calculating...", 1000, 1000, false, kStopMotor},
    {Kind::Waste, "Waste Cycle", 10000, 10000, false, kTubeWaste},
    {Kind::End, "End of 3rd Replicate", 0, 0, false,
     "<Step><AssayLog str='Sampling Protocol completed' /><Motor action='Stop' /><ExportCheckDataToFCS "
     "replicate='3' /></Step>"},
}};

std::vector<CZarvoProtocol::ProtocolStep> AdjustSteps(bool plate)
{
    std::vector<CZarvoProtocol::ProtocolStep> steps;
    int number = 1;
    for (const AdjustStep& row : kAdjustSteps)
        steps.push_back({number++, QLatin1String(plate ? row.plateDescription : row.tubeDescription), row.ms,
                         false, QLatin1String(plate ? row.plateXML : row.tubeXML)});
    return steps;
}

// The plate form performs its sampling steps in code: they carry no XML.
std::vector<CZarvoProtocol::ProtocolStep> SamplingSteps(bool plate)
{
    std::vector<CZarvoProtocol::ProtocolStep> steps;
    int number = 1;
    for (const SamplingStep& row : kSamplingSteps)
        steps.push_back({number++, QLatin1String(row.description), plate ? row.plateMs : row.tubeMs, row.force,
                         plate ? QString() : QString(QLatin1String(row.tubeXML))});
    return steps;
}
} // namespace ZarvoCheckStepTables
