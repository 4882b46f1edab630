/*
 * Ties the shared blue-laser helpers to the DNA-content assay by handing them this assay's tables.
 * The preparation methods register protocols, parameters, regions and gates from those tables, and
 * the FCS methods tag a data set and later decide whether it belongs here. Parameter rows are
 * referred to by position in both the repository and the detector maps, so the table and the index
 * triples in PrepareEventDetection must change together.
 */
#include "CZarvoOrbanelAssayEngine.h"

#include "ZarvoOrbanelSteps.h"

#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "generations/blue/ZarvoBlueCompatibility.h"
#include "generations/blue/ZarvoBlueDetectorMaps.h"
#include "generations/blue/ZarvoBlueLayout.h"
#include "generations/blue/ZarvoOrbanelAssay.h"

#include <iterator>

using namespace ZarvoBlueLayout;

namespace
{
// The caller's second flag asks for the serial check; without a driver nothing can be compared, so the
// data set is taken.
const ZarvoBlueCompatibility::Rule kCompatibility{"ORBANEL", ZarvoBlueCompatibility::Check::SerialNumber, 1, 2, true};

// Row order is part of the contract: PrepareEventDetection uses zero-based positions. The peaks of
// forward scatter, PM1 and PM2 are rows 0, 2 and 4, and their logarithmic forms are rows 7, 8 and
// 9.
const std::vector<ParameterRow> kParameters = {
    {"FSCMax", "FS-P", true, false},       {"FSCWidth", "FS-W", true, true},
    {"PM1Max", "FL1-P", true, false},      {"PM1Width", "FL1-W", true, true},
    {"PM2Max", "FL2-P", true, false},      {"PM2Width", "FL2-W", true, true},
    {"Time", "TIME", true, false},         {"FSCLogMax", "FS-PL", false, false},
    {"PM1LogMax", "FL1-PL", false, false}, {"PM2LogMax", "FL2-PL", false, false},
};

const std::vector<RegionRow> kRegions(std::begin(ZarvoOrbanelAssay::kRegions), std::end(ZarvoOrbanelAssay::kRegions));
const std::vector<GateRow> kGates(std::begin(ZarvoOrbanelAssay::kGates), std::end(ZarvoOrbanelAssay::kGates));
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

// No condition is examined; both outputs are still set, so the caller does not read uninitialised
// values.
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
    // The same text stands in kCompatibility, so renaming the assay type means changing both.
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("ORBANEL"));
    return 0;
}

int CZarvoOrbanelAssayEngine::PrepareProtocols()
{
    return ZarvoBlueProtocols::Prepare(*this, m_vecProtocols, ZarvoOrbanelSteps::Steps().TubePair(),
                                       ZarvoOrbanelSteps::Steps().BluePair());
}

// Each triple gives a channel, the row of its peak and the row of its logarithm. {1, 4, 9} thus
// feeds PM2Max and PM2LogMax from channel 1, and {2, 2, 8} feeds PM1 from channel 2. If the
// parameters fail, the detector maps are left unset.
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

// Null is harmless, since the cast then gives null. A sampling protocol passes the cast but fails
// the table test, so its capillary is not restarted; the result is 0 in each case.
int CZarvoOrbanelAssayEngine::UpdateCapillaryRunSpeed(CZarvoProtocol* protocol)
{
    auto* steps = dynamic_cast<CZarvoBlueStepProtocol*>(protocol);
    if (steps && ZarvoOrbanelSteps::IsAdjustSettings(steps->Table()))
        steps->RestartCapillaryRun();
    return 0;
}
