/*
 * Configures the blue-generation engine for one assay: its event columns, detector maps, regions,
 * gates, protocols and acquisition settings. The Prepare methods pass constant tables to inherited
 * or shared helpers, and the column numbers in PrepareEventDetection are positions in kParameters,
 * so the two must change together. GetApplicationParams also moves two markers that it looks up by
 * name in the gating engine. The reagent lot and expiration date are plain strings kept in the
 * object.
 */
#include "CZarvoFerrowinAssayEngine.h"

#include "ZarvoFerrowinSteps.h"

#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "generations/blue/ZarvoBlueDetectorMaps.h"
#include "generations/blue/ZarvoBlueLayout.h"
#include "generations/blue/ZarvoFerrowinAssay.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <cmath>
#include <cstring>

using namespace ZarvoBlueLayout;

namespace
{
// The position of a row is its column number, counted from 0: PM2Max is 4 and PM2LogMax is 9.
// Inserting or reordering rows shifts the numbers used in PrepareEventDetection.
const std::vector<ParameterRow> kParameters = {
    {"FSCMax", "FS-P", true, false},       {"FSCWidth", "FS-W", true, true},
    {"PM1Max", "FL1-P", true, false},      {"PM1Width", "FL1-W", true, true},
    {"PM2Max", "FL2-P", true, false},      {"PM2Width", "FL2-W", true, true},
    {"Time", "TIME", true, false},         {"FSCLogMax", "FS-PL", false, false},
    {"PM1LogMax", "FL1-PL", false, false}, {"PM2LogMax", "FL2-PL", false, false},
};

void PlaceMarker(CZarvoRegionGatingEngine* gating, const char* name, double value)
{
    CZarvoRegion* region = nullptr;
    if (!gating || gating->FindRegion(QString::fromLatin1(name), region) != 0)
        return;
    if (auto* marker = dynamic_cast<CZarvoDotPlotMarker*>(region))
        marker->SetIntercept(static_cast<float>(std::log10(value)));
}
} // namespace

CZarvoFerrowinAssayEngine::CZarvoFerrowinAssayEngine()
{
    SetDilutionFactor(20.0f);
}

CZarvoFerrowinAssayEngine::~CZarvoFerrowinAssayEngine() = default;

int CZarvoFerrowinAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Ferrowin");
    return 0;
}

int CZarvoFerrowinAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("FRW");
    return 0;
}

void CZarvoFerrowinAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

int CZarvoFerrowinAssayEngine::PrepareProtocols()
{
    ZarvoBlueProtocols::Prepare(*this, m_vecProtocols, ZarvoFerrowinSteps::Steps().TubePair(), ZarvoFerrowinSteps::Steps().BluePair());
    return 0;
}

int CZarvoFerrowinAssayEngine::PrepareEventDetection()
{
    const int fsc = ZarvoBlueDetectorMaps::ForwardScatterChannel(GetInstrumentDriver());
    // In each triple the last two numbers are a linear column and its logarithmic partner: 4 and 9
    // for PM2, 2 and 8 for PM1, 0 and 7 for forward scatter. The forward-scatter channel comes
    // from the driver. On failure the detector maps are left unset.
    if (const int result = SetParameters(GetActiveEventRepository(), kParameters, {{1, 4, 9}, {2, 2, 8}, {fsc, 0, 7}}))
        return result;
    ZarvoBlueDetectorMaps::Set(GetInstrumentDriver(), {{0, 2, 8}, {1, 4, 9}}, {{0, 0, 7}});
    return 0;
}

int CZarvoFerrowinAssayEngine::PrepareRegions()
{
    return AddRegions(GetRegionGatingEngine(), ZarvoFerrowinAssay::kRegions);
}

int CZarvoFerrowinAssayEngine::PrepareGates()
{
    return AddGates(GetRegionGatingEngine(), ZarvoFerrowinAssay::kGates);
}

// Not the blue base's settings: this assay triggers on PM2 with a lower threshold and takes gain and
// voltages from the stored settings as they are.
int CZarvoFerrowinAssayEngine::GetApplicationParams()
{
    // Clears the whole array first, so entries not assigned below are 0. The stored settings do
    // not keep their positions: 1 and 2 move to 2 and 3, which leaves entry 1 at 0.
    std::memset(m_AppParams, 0, sizeof m_AppParams);
    m_AppParams[0] = m_EEPROMParams[0];
    m_AppParams[2] = m_EEPROMParams[1];
    m_AppParams[3] = m_EEPROMParams[2];
    m_AppParams[13] = 1;
    m_AppParams[14] = 30;
    // Both regions must already be in the gating engine, or these calls have no effect.
    PlaceMarker(GetRegionGatingEngine(), "Nucleated Cells", 122.0);
    PlaceMarker(GetRegionGatingEngine(), "Non Viability", 61.0);
    return 0;
}

int CZarvoFerrowinAssayEngine::GetReagentLotNumber(QString& lot)
{
    lot = m_strReagentLotNumber;
    return 0;
}

int CZarvoFerrowinAssayEngine::SetReagentLotNumber(const QString& lot)
{
    m_strReagentLotNumber = lot;
    return 0;
}

int CZarvoFerrowinAssayEngine::GetReagentExpirationDate(QString& date)
{
    date = m_strReagentExpirationDate;
    return 0;
}

int CZarvoFerrowinAssayEngine::SetReagentExpirationDate(const QString& date)
{
    m_strReagentExpirationDate = date;
    return 0;
}
