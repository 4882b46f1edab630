/*
 * Sets up the MARLO assay on the shared blue-generation helpers: it hands them its own steps,
 * parameters, regions, gates and compatibility rule. The Prepare methods fill the protocols, the
 * event repository with its detector maps, and the gating engine. Data sets are marked with the
 * assay type when written, and the acquired volume is worked out from the readings processed so
 * far.
 */
#include "CZarvoMarloAssayEngine.h"

#include "ZarvoMarloSteps.h"

#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventRepository.h"
#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "generations/blue/ZarvoBlueCompatibility.h"
#include "generations/blue/ZarvoBlueDetectorMaps.h"
#include "generations/blue/ZarvoBlueLayout.h"
#include "generations/blue/ZarvoMarloAssay.h"

using namespace ZarvoBlueLayout;

namespace
{
const ZarvoBlueCompatibility::Rule kCompatibility{"MARLO", ZarvoBlueCompatibility::Check::AssayTypeOnly, 1, 1};

// The order of the rows matters: the number triples in PrepareEventDetection match positions in
// this table, counted from 0.
const std::vector<ParameterRow> kParameters = {
    {"FSCMax", "FS-P", true, false},         {"FSCWidth", "FS-W", true, true},
    {"PM1Max", "FL1-P", true, false},        {"PM1Width", "FL1-W", true, true},
    {"PM2Max", "FL2-P", true, false},        {"PM2Width", "FL2-W", true, true},
    {"TimeMax", "TIME", true, false},        {"FSCLogMax", "FS-PL", false, false},
    {"PM1LogMax", "FL1-PL", false, false},   {"PM2LogMax", "FL2-PL", false, false},
};
} // namespace

int CZarvoMarloAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("MARLO");
    return 0;
}

int CZarvoMarloAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("MRL");
    return 0;
}

int CZarvoMarloAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    return CZarvoAssayEngine::Initialize(driver);
}

void CZarvoMarloAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

int CZarvoMarloAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second)
{
    return ZarvoBlueCompatibility::Determine(kCompatibility, *this, file, first, second);
}

int CZarvoMarloAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("MARLO"));
    return 0;
}

int CZarvoMarloAssayEngine::SetCapillaryRunSpeed(int speed)
{
    CZarvoAssayEngine::SetCapillaryRunSpeed(speed);
    // Runs after the base class has taken the new speed, so the protocols follow a change that has
    // already been made.
    ZarvoBlueProtocols::FollowSpeedChange(*this);
    return 0;
}

int CZarvoMarloAssayEngine::PrepareProtocols()
{
    ZarvoBlueProtocols::Prepare(*this, m_vecProtocols, ZarvoMarloSteps::Steps().TubePair(), ZarvoMarloSteps::Steps().BluePair());
    return 0;
}

int CZarvoMarloAssayEngine::PrepareEventDetection()
{
    const int fsc = ZarvoBlueDetectorMaps::ForwardScatterChannel(GetInstrumentDriver());
    // The last two numbers of each triple match a Max row and its LogMax row in kParameters: 2 and
    // 8 are PM1Max and PM1LogMax. A failure returns before the driver's detector maps are changed.
    if (const int result = SetParameters(GetActiveEventRepository(), kParameters, {{fsc, 0, 7}, {2, 2, 8}, {1, 4, 9}}))
        return result;
    ZarvoBlueDetectorMaps::Set(GetInstrumentDriver(), {{1, 4, 9}, {0, 2, 8}}, {{0, 0, 7}});
    return 0;
}

int CZarvoMarloAssayEngine::PrepareRegions()
{
    return AddRegions(GetRegionGatingEngine(), ZarvoMarloAssay::kRegions);
}

int CZarvoMarloAssayEngine::PrepareGates()
{
    return AddGates(GetRegionGatingEngine(), ZarvoMarloAssay::kGates);
}

int CZarvoMarloAssayEngine::GetApplicationParams()
{
    const int result = CZarvoAssayEngine::GetApplicationParams();
    // Set after the base call, so that the values it fills in cannot replace these two.
    m_AppParams[2] = 500;
    m_AppParams[3] = 500;
    return result;
}

double CZarvoMarloAssayEngine::AcquisitionSeconds()
{
    CZarvoRunDriver* run = GetRunDriver();
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!GetEventDetectionEngine() || !run || !repository)
        return 0.0;
    const long rate = run->GetRawDataRate();
    // A run driver that knows no rate gives no time rather than a division by zero.
    if (rate <= 0)
        return 0.0;
    // Readings divided by readings per second: 15000 at a rate of 10000 give 1.5 seconds. Both are
    // cast first, since an integer division would drop the half second.
    return static_cast<double>(repository->GetNumReadingsProcessed()) / static_cast<double>(rate);
}

double CZarvoMarloAssayEngine::AcquiredVolume()
{
    // Volume is flow rate times time, so the cases in which AcquisitionSeconds returns 0 give a
    // volume of 0 as well.
    return CalculateFlowRate() * AcquisitionSeconds();
}
