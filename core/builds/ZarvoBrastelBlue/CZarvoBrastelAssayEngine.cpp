/*
 * Defines the proliferation assay for the blue generation: its parameters, regions, gates,
 * detector mapping, protocols and the keywords it keeps in FCS files. The Prepare methods hand the
 * constant tables below to the base's helpers, and those tables refer to each other by position,
 * so their order is part of the data format. Reading a file restores the display options and
 * instrument type first and then sets up detection again. Once the base has finished reading,
 * older region and gate names are brought to the present naming.
 */
#include "CZarvoBrastelAssayEngine.h"

#include "ZarvoBrastelSteps.h"

#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/CZarvoBlueStepProtocol.h"
#include "generations/blue/ZarvoBlueCompatibility.h"
#include "generations/blue/ZarvoBlueDetectorMaps.h"
#include "generations/blue/ZarvoBlueLayout.h"
#include "generations/blue/ZarvoBrastelResultRow.h"
#include "gating/CZarvoRegionGatingEngine.h"

namespace
{
using namespace ZarvoBlueLayout;

// Files of the sibling cytotoxicity assay open here on the same terms; the second flag plays no part.
const ZarvoBlueCompatibility::Rule kCompatibility{"BRASTEL, FYNLORE", ZarvoBlueCompatibility::Check::AssayTypeOnly,
                                                   1, 1};

// Other code uses the row positions: 0, 2 and 4 are the FSC, PM3 and PM2 peaks, and 7, 8 and 9
// their logarithmic forms. Inserting a row would shift the indexes in MapDetectors and
// PrepareEventDetection.
const std::vector<ParameterRow> kParameters = {
    {"FSCMax", "FS-P", true, false},     {"FSCWidth", "FS-W", true, true},  {"PM3Max", "FL3-P", true, false},
    {"PM3Width", "FL3-W", true, true},   {"PM2Max", "FL2-P", true, false},  {"PM2Width", "FL2-W", true, true},
    {"TimeMax", "TIME", true, false},    {"FSCLogMax", "FS-PL", false, false},
    {"PM3LogMax", "FL3-PL", false, false}, {"PM2LogMax", "FL2-PL", false, false},
};

// The gate expressions name these rows by position, R0 for the first and R6 for the last. R1 is
// the green marker, R2 the red one, R0 and R3 the two rectangles.
const std::vector<RegionRow> kRegions = {
    {"FSCvsPM3 Green", RegionKind::Rectangle, "FS-P", "FL3-PL"},
    {"Green PM3", RegionKind::DotPlotMarker, "FL3-PL", "FL2-PL"},
    {"Red PM2", RegionKind::DotPlotMarker, "FL2-PL", "FL3-PL"},
    {"FSCvsPM2 Red", RegionKind::Rectangle, "FS-P", "FL2-PL"},
    {"Histogram M1", RegionKind::HistogramMarker, "FL3-P", nullptr},
    {"Histogram M2", RegionKind::HistogramMarker, "FL3-P", nullptr},
    {"Histogram M3", RegionKind::HistogramMarker, "FL3-P", nullptr},
};

// R1 is green and R2 is red, so UL, red without green, reads (NOT R1) AND R2. The NOT USED rows
// hold their places so that later gates keep their index. There are 29 rows, 0 to 28, the same
// number that EndReadFCS walks through.
const std::vector<GateRow> kGates = {
    {"FSCvsPM3 Green", "R0"},
    {"UL", "(NOT R1) AND R2"},
    {"UL FSCvsPM3 Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
    {"UR", "R1 AND R2"},
    {"UR FSCvsPM3 Dot Plot Gated", "R0 AND R1 AND R2"},
    {"LL", "(NOT R1) AND (NOT R2)"},
    {"LL FSCvsPM3 Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
    {"LR", "R1 AND (NOT R2)"},
    {"LR FSCvsPM3 Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
    {"LR plus LL", "NOT R2"},
    {"LR plus LL FSCvsPM3 Dot Plot Gated", "R0 AND (NOT R2)"},
    {"NOT USED", nullptr},
    {"NOT USED", nullptr},
    {"FSCvsPM2 Red", "R3"},
    {"UL FSCvsPM2 Dot Plot Gated", "R3 AND (NOT R1) AND R2"},
    {"UR FSCvsPM2 Dot Plot Gated", "R3 AND R1 AND R2"},
    {"LL FSCvsPM2 Dot Plot Gated", "R3 AND (NOT R1) AND (NOT R2)"},
    {"LR FSCvsPM2 Dot Plot Gated", "R3 AND R1 AND (NOT R2)"},
    {"LR plus LL FSCvsPM2 Dot Plot Gated", "R3 AND (NOT R2)"},
    {"NOT USED", nullptr},
    {"M1 Histogram", "R4"},
    {"M1 Histogram FSCvsPM3 Dot Plot Gated", "R0 AND R4"},
    {"M2 Histogram", "R5"},
    {"M2 Histogram FSCvsPM3 Dot Plot Gated", "R0 AND R5"},
    {"M3 Histogram", "R6"},
    {"M3 Histogram FSCvsPM3 Dot Plot Gated", "R0 AND R6"},
    {"M1 Histogram FSCvsPM2 Dot Plot Gated", "R3 AND R4"},
    {"M2 Histogram FSCvsPM2 Dot Plot Gated", "R3 AND R5"},
    {"M3 Histogram FSCvsPM2 Dot Plot Gated", "R3 AND R6"},
};

// True only when there is a file and the lookup returns 0; without a file the value stays as it
// was.
bool Keyword(CZarvoFCSFile* file, const char* keyword, QString& value)
{
    return file && file->GetKeywordValue(QLatin1String(keyword), value) == 0;
}

// Text that is not a whole number reads as 0: " 12 " gives 12, while "1.5" gives 0.
int Decimal(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// An option keyword present and not empty replaces the option, else it reads 0.
short Option(CZarvoFCSFile* file, const char* keyword)
{
    QString value;
    return Keyword(file, keyword, value) && !value.isEmpty() ? static_cast<short>(Decimal(value)) : 0;
}

// No 2011 repository, a failed lookup or a flag other than 1 all count as not linear.
bool LinearParameter(CZarvoAssayEngine& engine, int parameter)
{
    int linear = 0;
    int kind = 0;
    CZarvoEventRepository2011* pairs = CZarvoEventRepository2011::Of(engine.GetActiveEventRepository());
    return pairs && pairs->GetParamType(parameter, linear, kind) == 0 && linear == 1;
}

// WriteCSV passes this form to the shared row writer, which gets LinearParameter as a function
// pointer.
const ZarvoBrastelResultRow::Form kRow{&LinearParameter, false, ""};
} // namespace

int CZarvoBrastelAssayEngine::GetName(QString& name)
{
    name = QStringLiteral("Brastel");
    return 0;
}

int CZarvoBrastelAssayEngine::GetExtName(QString& name)
{
    name = QStringLiteral("BRS");
    return 0;
}

int CZarvoBrastelAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    return CZarvoAssayEngine::Initialize(driver);
}

// This engine reports no errors or warnings of its own, so both outputs are cleared.
void CZarvoBrastelAssayEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

int CZarvoBrastelAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second)
{
    return ZarvoBlueCompatibility::Determine(kCompatibility, *this, file, first, second);
}

// The last two numbers of a triple are the peak and logarithmic rows of kParameters: 4 and 9 for
// PM2, 2 and 8 for PM3, 0 and 7 for forward scatter.
void CZarvoBrastelAssayEngine::MapDetectors()
{
    ZarvoBlueDetectorMaps::Set(GetInstrumentDriver(), {{1, 4, 9}, {2, 2, 8}}, {{0, 0, 7}});
}

int CZarvoBrastelAssayEngine::PrepareEventDetection()
{
    const int fsc = ZarvoBlueDetectorMaps::ForwardScatterChannel(GetInstrumentDriver());
    // The forward-scatter channel is asked of the driver, while PM3 and PM2 have fixed ones. The
    // first numbers are not those of MapDetectors: PM3 has 0 here and 2 there. A failure returns
    // before the detectors are mapped.
    if (const int result = SetParameters(GetActiveEventRepository(), kParameters, {{fsc, 0, 7}, {0, 2, 8}, {1, 4, 9}}))
        return result;
    MapDetectors();
    return 0;
}

int CZarvoBrastelAssayEngine::PrepareRegions()
{
    if (!GetRegionGatingEngine())
        return 1;
    // Preparing the regions also puts the dot-plot display option back to 0; the histogram option
    // is left alone.
    SetDisplayEventsOption(0);
    return AddRegions(GetRegionGatingEngine(), kRegions);
}

int CZarvoBrastelAssayEngine::PrepareGates()
{
    return AddGates(GetRegionGatingEngine(), kGates);
}

int CZarvoBrastelAssayEngine::PrepareProtocols()
{
    // Both table pairs are handed over, the tube pair first. The tables are shared constants, so
    // they outlive the protocols made from them.
    return ZarvoBlueProtocols::Prepare(*this, m_vecProtocols, ZarvoBrastelSteps::Steps().TubePair(),
                                       ZarvoBrastelSteps::Steps().BluePair());
}

int CZarvoBrastelAssayEngine::GetApplicationParams()
{
    // The base runs first so that the two voltages below replace whatever it put there. They are
    // set even when it reports a failure, and its result is still returned.
    const int result = CZarvoAssayEngine::GetApplicationParams();
    // PM2 and PM3 at 500 V.
    m_AppParams[3] = 500;
    m_AppParams[4] = 500;
    return result;
}

int CZarvoBrastelAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::BeginReadFCS(file);
    SetDisplayEventsOption(Option(file, "ZRV$DISPLAYEVENTSOPTION"));
    SetHistoDisplayEventsOption(Option(file, "ZRV$HISTODISPLAYEVENTSOPTION"));
    QString value;
    // A missing keyword means type 1, but a keyword that is there without a readable number gives
    // 0. The type is set before detection is prepared, so the setup runs with the file's type in
    // place.
    m_shInstrumentType = Keyword(file, "ZRV$INSTRUMENTTYPE", value) ? static_cast<short>(Decimal(value)) : 1;
    PrepareEventDetection();
    if (CZarvoRunDriver* run = GetRunDriver())
    {
        run->SetPMTstoUse(6);
        // PrepareEventDetection has already mapped the detectors, but SetPMTstoUse comes after it,
        // so the mapping is applied once more on top.
        MapDetectors();
    }
    return 0;
}

// Returns 3 when there is no gating engine or when either scatter rectangle is still missing after
// the renaming.
int CZarvoBrastelAssayEngine::EndReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::EndReadFCS(file);
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating)
        return 3;
    // Data sets of the orange PM1 naming read in the green PM3 naming.
    for (auto [from, to] : {std::pair{"FSCvsPM1 Orange", "FSCvsPM3 Green"}, std::pair{"Orange PM1", "Green PM3"}})
    {
        CZarvoRegion* region = nullptr;
        if (gating->FindRegion(QLatin1String(from), region) == 0 && region)
            region->SetName(QLatin1String(to));
    }
    // Looked up only after the renaming, so a data set with the orange rectangle passes this check
    // under its green name.
    CZarvoRegion* green = nullptr;
    CZarvoRegion* red = nullptr;
    if (gating->FindRegion(QStringLiteral("FSCvsPM3 Green"), green) != 0 || !green ||
        gating->FindRegion(QStringLiteral("FSCvsPM2 Red"), red) != 0 || !red)
        return 3;
    // Covers the 29 rows of kGates and skips places without a gate. "UL FSCvsPM1 Dot Plot Gated"
    // becomes "UL FSCvsPM3 Dot Plot Gated"; names without PM1 or Orange are left as they are.
    for (int g = 0; g < 29; ++g)
    {
        CZarvoGate* gate = nullptr;
        if (gating->GetGateAt(g, gate) != 0 || !gate)
            continue;
        QString name;
        gate->GetName(name);
        if (!name.contains(QLatin1String("PM1")) && !name.contains(QLatin1String("Orange")))
            continue;
        name.replace(QLatin1String("PM1"), QLatin1String("PM3")).replace(QLatin1String("Orange"), QLatin1String("Green"));
        gate->SetName(name);
    }
    return 0;
}

int CZarvoBrastelAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // The base writes the data instrument type; it is not written a second time.
    // A base keyword that could not be written fails the data set.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("BRASTEL"));
    // BeginReadFCS looks for these two option keywords by the same spelling, so both sides have to
    // change together.
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$DISPLAYEVENTSOPTION"), QString::number(GetDisplayEventsOption()));
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$HISTODISPLAYEVENTSOPTION"),
                             QString::number(GetHistoDisplayEventsOption()));
    return 0;
}

int CZarvoBrastelAssayEngine::WriteCSV(CZarvoCSVFile* file)
{
    return ZarvoBrastelResultRow::Write(*this, file, kRow);
}

int CZarvoBrastelAssayEngine::ReadAdditionalFCSRegionSettings(CZarvoFCSFile* /*file*/)
{
    return 0;
}

int CZarvoBrastelAssayEngine::SetCapillaryRunSpeed(int speed)
{
    // The base takes the new speed first, so that the protocols follow a speed the engine already
    // has.
    CZarvoAssayEngine::SetCapillaryRunSpeed(speed);
    ZarvoBlueProtocols::FollowSpeedChange(*this);
    return 0;
}

int CZarvoBrastelAssayEngine::GetTerminationCountGateName(QString& name, bool gated)
{
    if (!gated)
        return CZarvoAssayEngine::GetTerminationCountGateName(name, gated);
    name.clear();
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating)
        return 0;
    // The green rectangle comes first, so it wins when both gates are active. With neither active
    // the name stays empty.
    for (const char* candidate : {"FSCvsPM3 Green", "FSCvsPM2 Red"})
    {
        CZarvoGate* gate = nullptr;
        if (gating->FindGate(QLatin1String(candidate), gate) == 0 && gate && gate->IsActive())
        {
            name = QLatin1String(candidate);
            break;
        }
    }
    return 0;
}
