/*
 * Connects the shared Tramo assay to the blue base by supplying its names, parameter table,
 * channel maps, protocols, regions, gates and compatibility rule. Parameters are addressed by row
 * number in the channel maps and by short name in the result row, so the table's order and
 * spelling both matter. The assay type written into a data set is the one the compatibility rule
 * looks for. The Prepare methods hand fixed tables to shared helpers and return the helpers'
 * result code, with 0 for success.
 */
#include "CZarvoTramoAssayEngine.h"

#include "ZarvoTramoSteps.h"

#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "generations/blue/ZarvoBlueCompatibility.h"
#include "generations/blue/ZarvoBlueDetectorMaps.h"
#include "generations/blue/ZarvoBlueLayout.h"
#include "generations/blue/ZarvoTramoAssay.h"

using namespace ZarvoBlueLayout;

namespace
{
// The caller's second flag asks for the serial check; without a driver nothing can be compared, so the
// data set is taken.
const ZarvoBlueCompatibility::Rule kCompatibility{"TRAMO", ZarvoBlueCompatibility::Check::SerialNumber, 1, 2, true};

// Peaks, widths and logarithms are mixed, so the row numbers used in PrepareEventDetection are not
// consecutive: counted from 0, PM1 has its peak in row 2 and its logarithm in row 8, PM2 in rows 4
// and 9, forward scatter in rows 0 and 7.
const std::vector<ParameterRow> kParameters = {
    {"FSCMax", "FS-P", true, false},       {"FSCWidth", "FS-W", true, true},
    {"PM1Max", "FL1-P", true, false},      {"PM1Width", "FL1-W", true, true},
    {"PM2Max", "FL2-P", true, false},      {"PM2Width", "FL2-W", true, true},
    {"TimeMax", "TIME", true, false},      {"FSCLogMax", "FS-PL", false, false},
    {"PM1LogMax", "FL1-PL", false, false}, {"PM2LogMax", "FL2-PL", false, false},
};
} // namespace

int CZarvoTramoAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Tramo");
    return 0;
}

int CZarvoTramoAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("TRM");
    return 0;
}

int CZarvoTramoAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    return CZarvoAssayEngine::Initialize(driver);
}

void CZarvoTramoAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    // The assay has no warnings to report; both outputs are still set.
    hasErrors = false;
    count = 0;
}

int CZarvoTramoAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool checkInstrument)
{
    return ZarvoBlueCompatibility::Determine(kCompatibility, *this, file, first, checkInstrument);
}

int CZarvoTramoAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    // This text must equal the one in kCompatibility. Its write result is not passed on, so only a
    // failure of the base keywords fails the data set.
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("TRAMO"));
    return 0;
}

int CZarvoTramoAssayEngine::PrepareProtocols()
{
    // Hands over the step tables for both the tube and the blue variant.
    return ZarvoBlueProtocols::Prepare(*this, m_vecProtocols, ZarvoTramoSteps::Steps().TubePair(), ZarvoTramoSteps::Steps().BluePair());
}

int CZarvoTramoAssayEngine::PrepareEventDetection()
{
    // Forward scatter stays on channel 4 when no driver tells the channel count.
    const int fsc = ZarvoBlueDetectorMaps::ForwardScatterChannel(GetInstrumentDriver(), 4);
    // Each entry gives a channel, its peak row and its logarithm row: channel 1 carries PM2 and
    // channel 2 carries PM1. A failure here returns before the detector maps are touched.
    if (const int result = SetParameters(GetActiveEventRepository(), kParameters, {{1, 4, 9}, {2, 2, 8}, {fsc, 0, 7}}))
        return result;
    // Counted by detector the order is the reverse, with detector 0 for PM1 and detector 1 for
    // PM2; forward scatter has a list of its own.
    ZarvoBlueDetectorMaps::Set(GetInstrumentDriver(), {{0, 2, 8}, {1, 4, 9}}, {{0, 0, 7}});
    return 0;
}

int CZarvoTramoAssayEngine::PrepareRegions()
{
    return AddRegions(GetRegionGatingEngine(), ZarvoTramoAssay::kRegions);
}

int CZarvoTramoAssayEngine::PrepareGates()
{
    return AddGates(GetRegionGatingEngine(), ZarvoTramoAssay::kGates);
}

int CZarvoTramoAssayEngine::GetApplicationParams()
{
    const int result = CZarvoAssayEngine::GetApplicationParams();
    // Written after the base has run, so that these two values stand; the list needs at least four
    // entries.
    m_AppParams[2] = 500;
    m_AppParams[3] = 500;
    return result;
}
