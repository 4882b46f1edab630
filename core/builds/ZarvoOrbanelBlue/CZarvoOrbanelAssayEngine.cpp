#include "CZarvoOrbanelAssayEngine.h"

#include "ZarvoOrbanelSteps.h"

#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "generations/blue/ZarvoBlueCompatibility.h"
#include "generations/blue/ZarvoBlueDetectorMaps.h"
#include "generations/blue/ZarvoBlueLayout.h"

using namespace ZarvoBlueLayout;

namespace
{
// The caller's second flag asks for the serial check; without a driver nothing can be compared, so the
// data set is taken.
const ZarvoBlueCompatibility::Rule kCompatibility{"ORBANEL", ZarvoBlueCompatibility::Check::SerialNumber, 1, 2, true};

const std::vector<ParameterRow> kParameters = {
    {"FSCMax", "FS-P", true, false},       {"FSCWidth", "FS-W", true, true},
    {"PM1Max", "FL1-P", true, false},      {"PM1Width", "FL1-W", true, true},
    {"PM2Max", "FL2-P", true, false},      {"PM2Width", "FL2-W", true, true},
    {"Time", "TIME", true, false},         {"FSCLogMax", "FS-PL", false, false},
    {"PM1LogMax", "FL1-PL", false, false}, {"PM2LogMax", "FL2-PL", false, false},
};

// The markers are R1 to R4 but named from "PM2 R2"; the report finds them by these names.
const std::vector<RegionRow> kRegions = {
    {"Events of Interest", RegionKind::Rectangle, "FS-PL", "FL2-P"},
    {"PM2 R2", RegionKind::HistogramMarker, "FL2-P", nullptr},
    {"PM2 R3", RegionKind::HistogramMarker, "FL2-P", nullptr},
    {"PM2 R4", RegionKind::HistogramMarker, "FL2-P", nullptr},
    {"PM2 R5", RegionKind::HistogramMarker, "FL2-P", nullptr},
};

const std::vector<GateRow> kGates = {
    {"Events of Interest", "R0"},    {"Marker 1", "R0 AND R1"},       {"Marker 2", "R0 AND R2"},
    {"Marker 3", "R0 AND R3"},       {"Ungated Marker 1", "R1"},      {"Ungated Marker 2", "R2"},
    {"Ungated Marker 3", "R3"},      {"Marker 4", "R0 AND R4"},       {"Ungated Marker 4", "R4"},
};
} // namespace

int CZarvoOrbanelAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Orbanel");
    return 0;
}

int CZarvoOrbanelAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("ORB");
    return 0;
}

int CZarvoOrbanelAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    return CZarvoAssayEngine::Initialize(driver);
}

void CZarvoOrbanelAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

int CZarvoOrbanelAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool checkInstrument)
{
    return ZarvoBlueCompatibility::Determine(kCompatibility, *this, file, first, checkInstrument);
}

int CZarvoOrbanelAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("ORBANEL"));
    return 0;
}

int CZarvoOrbanelAssayEngine::PrepareProtocols()
{
    return ZarvoBlueProtocols::Prepare(*this, m_vecProtocols, ZarvoOrbanelSteps::TubePair(),
                                       ZarvoOrbanelSteps::BluePair());
}

int CZarvoOrbanelAssayEngine::PrepareEventDetection()
{
    // Forward scatter stays on channel 4 when no driver tells the channel count.
    const int fsc = ZarvoBlueDetectorMaps::ForwardScatterChannel(GetInstrumentDriver(), 4);
    if (const int result = SetParameters(GetActiveEventRepository(), kParameters, {{1, 4, 9}, {2, 2, 8}, {fsc, 0, 7}}))
        return result;
    ZarvoBlueDetectorMaps::Set(GetInstrumentDriver(), {{0, 2, 8}, {1, 4, 9}}, {{0, 0, 7}});
    return 0;
}

int CZarvoOrbanelAssayEngine::PrepareRegions()
{
    return AddRegions(GetRegionGatingEngine(), kRegions);
}

int CZarvoOrbanelAssayEngine::PrepareGates()
{
    return AddGates(GetRegionGatingEngine(), kGates);
}

int CZarvoOrbanelAssayEngine::UpdateCapillaryRunSpeed(CZarvoProtocol* protocol)
{
    auto* steps = dynamic_cast<CZarvoBlueStepProtocol*>(protocol);
    if (steps && ZarvoOrbanelSteps::IsAdjustSettings(steps->Table()))
        steps->RestartCapillaryRun();
    return 0;
}
