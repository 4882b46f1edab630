/*
 * Adapts the shared Sybrath assay to the blue base: regions, gates and the report come from the
 * assay code, while this engine adds its parameter table, channel maps, compatibility rule and
 * step tables. The channel maps address parameters by their row in the table, and the report finds
 * them by short name, so a change to the table reaches both. A change of capillary speed is stored
 * in the base first and then passed on to the protocols.
 */
#include "CZarvoSybrathAssayEngine.h"

#include "ZarvoSybrathSteps.h"

#include "generations/blue/ZarvoBlueCompatibility.h"
#include "generations/blue/ZarvoBlueDetectorMaps.h"
#include "generations/blue/ZarvoSybrathAssay.h"

using namespace ZarvoBlueLayout;

namespace
{
// With the check flag the data set must come from the connected instrument; without a driver there is
// nothing to compare, and the data set is taken.
const ZarvoBlueCompatibility::Rule kCompatibility{"SYBRATH", ZarvoBlueCompatibility::Check::SerialNumber, 1, 2, true};

// The row positions, counted from 0, are used as numbers in PrepareEventDetection: rows 0 to 3 are
// the peaks of FSC and PM1 to PM3, rows 6 to 9 their logarithmic twins. Inserting or moving a row
// means changing those maps as well.
const std::vector<ParameterRow> kParameters = {
    {"FSCMax", "FS-P", true, false},       {"PM1Max", "FL1-P", true, false},      {"PM2Max", "FL2-P", true, false},
    {"PM3Max", "FL3-P", true, false},      {"FSCWidth", "FS-W", true, true},      {"Time", "TIME", true, false},
    {"FSCLogMax", "FS-PL", false, false},  {"PM1LogMax", "FL1-PL", false, false}, {"PM2LogMax", "FL2-PL", false, false},
    {"PM3LogMax", "FL3-PL", false, false},
};

// This form names the parameters by their short names, which must match the second column of
// kParameters.
const ZarvoSybrathAssay::ReportForm kReport{"FS-P",
                                            "FL1-P",
                                            "FL2-P",
                                            "FL3-P",
                                            ZarvoSybrathAssay::AxisWord::LinearFlag,
                                            ZarvoSybrathAssay::ForwardScatterGate::RegionGate};
} // namespace

int CZarvoSybrathAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Sybrath");
    return 0;
}

int CZarvoSybrathAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("SYB");
    return 0;
}

int CZarvoSybrathAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    return CZarvoAssayEngine::Initialize(driver);
}

void CZarvoSybrathAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

int CZarvoSybrathAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second)
{
    // The fixed rule above carries the assay type and the serial-number check; both caller flags
    // are passed on.
    return ZarvoBlueCompatibility::Determine(kCompatibility, *this, file, first, second);
}

int CZarvoSybrathAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    const int result = CZarvoAssayEngine::BeginReadFCS(file);
    // The matrix is read even after a failure of the base, whose result is still the one returned.
    ReadCompensationMatrixFCS(file);
    return result;
}

int CZarvoSybrathAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    // The text must equal the assay type in kCompatibility, or the engine would not recognise its
    // own data sets. The results of this keyword and of the matrix do not change the return value.
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("SYBRATH"));
    WriteCompensationMatrixFCS(file);
    return 0;
}

int CZarvoSybrathAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    return ZarvoSybrathAssay::Write(*this, file, kReport);
}

int CZarvoSybrathAssayEngine::SetCapillaryRunSpeed(int speed)
{
    // The speed is stored before the protocols are told, so that they follow the new value; for
    // example 0 or -1 is stored as 5. The base's result is dropped.
    CZarvoAssayEngine::SetCapillaryRunSpeed(speed > 0 ? speed : 5);
    ZarvoBlueProtocols::FollowSpeedChange(*this);
    return 0;
}

int CZarvoSybrathAssayEngine::PrepareProtocols()
{
    // Both pairs come from one static table object, which stays in place between calls.
    return ZarvoBlueProtocols::Prepare(*this, m_vecProtocols, ZarvoSybrathSteps::Steps().TubePair(),
                                       ZarvoSybrathSteps::Steps().BluePair());
}

int CZarvoSybrathAssayEngine::PrepareEventDetection()
{
    const int fsc = ZarvoBlueDetectorMaps::ForwardScatterChannel(GetInstrumentDriver());
    // Each entry is a channel, then the row of the peak, then the row of its logarithm. The
    // fluorescence channels run backwards here: channel 0 feeds PM3 (rows 3 and 9) and channel 2
    // feeds PM1 (rows 1 and 7). Forward scatter takes the channel found for the driver.
    if (const int result =
            SetParameters(GetActiveEventRepository(), kParameters, {{0, 3, 9}, {1, 2, 8}, {2, 1, 7}, {fsc, 0, 6}}))
        return result;
    // The detector maps run forwards instead, detector 0 being PM1 with rows 1 and 7. They are set
    // only once the parameters are in place.
    ZarvoBlueDetectorMaps::Set(GetInstrumentDriver(), {{0, 1, 7}, {1, 2, 8}, {2, 3, 9}}, {{0, 0, 6}});
    return 0;
}

int CZarvoSybrathAssayEngine::PrepareRegions()
{
    return AddRegions(GetRegionGatingEngine(), ZarvoSybrathAssay::Regions());
}

int CZarvoSybrathAssayEngine::PrepareGates()
{
    return AddGates(GetRegionGatingEngine(), ZarvoSybrathAssay::Gates());
}

int CZarvoSybrathAssayEngine::GetApplicationParams()
{
    const int result = CZarvoAssayEngine::GetApplicationParams();
    // Set after the base call so that the base cannot overwrite them; the list must hold at least
    // five entries.
    m_AppParams[2] = 500;
    m_AppParams[3] = 500;
    m_AppParams[4] = 500;
    return result;
}
