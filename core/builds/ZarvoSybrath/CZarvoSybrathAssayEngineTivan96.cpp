/*
 * Supplies the plate engine's assay-specific answers to the base engine: names, detector mask,
 * parameters, regions, gates, protocols, data-file keywords and the result row. Regions, gates and
 * the report come from the shared Sybrath assay code, and the local tables adapt them to this
 * engine. The parameter table ties them together, since the report form names its parameters by
 * entries of that table. The assay keyword written with a data set is the one looked for when a
 * data set is checked, so both places must keep the same text.
 */
#include "CZarvoSybrathAssayEngineTivan96.h"

#include "ZarvoSybrathProtocols.h"

#include "drivers/CZarvoRunDriver.h"
#include "generations/blue/ZarvoSybrathAssay.h"
#include "generations/early/CZarvoEarlyAssayProtocols.h"
#include "generations/older/ZarvoOlderPlateProtocols.h"

using namespace ZarvoBlueLayout;

namespace
{
// Bits 0 to 2 set, 1 + 2 + 4 = 7: one bit for each of PM1 to PM3.
constexpr short kPMTMask = 0x7;

// Names first, short names second: regions, statistics and the row find a parameter by its short name,
// data files carry both.
const std::vector<ParameterRow> kParameters = {
    {"FSCMax", "FS-P", true, false},       {"PM1Max", "FL1-P", true, false},      {"PM2Max", "FL2-P", true, false},
    {"PM3Max", "FL3-P", true, false},      {"FSCWidth", "FS-W", true, true},      {"TimeMax", "TIME", true, false},
    {"FSCLogMax", "FS-PL", false, false},  {"PM1LogMax", "FL1-PL", false, false}, {"PM2LogMax", "FL2-PL", false, false},
    {"PM3LogMax", "FL3-PL", false, false},
};

// The report looks its parameters up by the long names, so these four must stay spelled as in
// kParameters.
const ZarvoSybrathAssay::ReportForm kReport{"FSCMax",
                                            "PM1Max",
                                            "PM2Max",
                                            "PM3Max",
                                            ZarvoSybrathAssay::AxisWord::LogInLongName,
                                            ZarvoSybrathAssay::ForwardScatterGate::CountingGate};
} // namespace

int CZarvoSybrathAssayEngineTivan96::GetName(QString& name)
{
    name = QStringLiteral("Sybrath");
    return 0;
}

int CZarvoSybrathAssayEngineTivan96::GetExtName(QString& name)
{
    name = QStringLiteral("SYB");
    return 0;
}

int CZarvoSybrathAssayEngineTivan96::Initialize(CZarvoInstrumentDriver* driver)
{
    // The base goes first, and its failure leaves the mask untouched.
    if (const int result = CZarvoAssayEngine::Initialize(driver))
        return result;
    m_nPMTMask = kPMTMask;
    // Without a run driver the mask is kept in the engine alone, and initialisation still
    // succeeds.
    if (CZarvoRunDriver* run = GetRunDriver())
        run->SetPMTstoUse(kPMTMask);
    return 0;
}

void CZarvoSybrathAssayEngineTivan96::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    // This assay reports no errors or warnings; both outputs are set so that the caller never
    // reads old values.
    hasErrors = false;
    count = 0;
}

int CZarvoSybrathAssayEngineTivan96::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool /*second*/)
{
    // The answer is 1 for a matching assay type and 0 otherwise; the second flag has no influence.
    return IsAssayCompatible(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("SYBRATH"), first) ? 1 : 0;
}

int CZarvoSybrathAssayEngineTivan96::BeginReadFCS(CZarvoFCSFile* file)
{
    const int result = CZarvoAssayEngine::BeginReadFCS(file);
    // The compensation matrix is read whatever the base returned, and the base's result is the one
    // handed back.
    ReadCompensationMatrixFCS(file);
    return result;
}

int CZarvoSybrathAssayEngineTivan96::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    // The data set is recognised by this keyword later, so failing to write it fails the whole
    // start of writing; the matrix after it has no say in the result.
    if (!WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("SYBRATH")))
        return 1;
    WriteCompensationMatrixFCS(file);
    return 0;
}

int CZarvoSybrathAssayEngineTivan96::WriteCSV(CZarvoCSVFile* file)
{
    return ZarvoSybrathAssay::Write(*this, file, kReport);
}

int CZarvoSybrathAssayEngineTivan96::PrepareProtocols()
{
    // Both protocols are made anew for each call and handed over as owning pointers.
    return ZarvoOlderPlateProtocols::Prepare(*this, m_vecProtocols, ZarvoSybrathProtocols::AdjustSettings(),
                                             ZarvoSybrathProtocols::Sampling());
}

int CZarvoSybrathAssayEngineTivan96::PrepareEventDetection()
{
    // No channel map is passed: the list is empty.
    return SetParameters(GetActiveEventRepository(), kParameters, {});
}

int CZarvoSybrathAssayEngineTivan96::PrepareRegions()
{
    return AddRegions(GetRegionGatingEngine(), ZarvoSybrathAssay::Regions());
}

int CZarvoSybrathAssayEngineTivan96::PrepareGates()
{
    return AddGates(GetRegionGatingEngine(), ZarvoSybrathAssay::Gates());
}
