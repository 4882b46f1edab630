/*
 * Sets up a ten-parameter assay on two fluorescence detectors and carries its settings through
 * data sets and result rows. The short parameter names tie the tables together: regions name their
 * axes by them, and gates combine the regions by number. Initialize lets the base do its work
 * before the detectors are chosen, and reading a data set prepares parameters and detectors again.
 * The dot-plot axis and two display options are the state that BeginWriteFCS stores and
 * BeginReadFCS restores. Compatibility is decided by the stored assay type and, for one foreign
 * assay, by the writer's version taken from the raw file.
 */
#include "CZarvoBrastelAssayEngineTivan96.h"

#include "ZarvoBrastelProtocols.h"

#include "drivers/CZarvoRunDriver.h"
#include "engine/ZarvoWrittenVersion.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFileException.h"
#include "generations/blue/ZarvoBlueLayout.h"
#include "generations/blue/ZarvoBrastelResultRow.h"
#include "generations/early/CZarvoEarlyAssayProtocols.h"
#include "generations/early/ZarvoEarlyRegions.h"
#include "generations/older/CZarvoPumpResetProtocol.h"
#include "generations/older/ZarvoOlderPlateProtocols.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <memory>

namespace
{
struct Parameter
{
    const char* name;
    const char* shortName;
};
// The events are filled by short name; regions and the row's statistics address them so too.
const Parameter kParameters[] = {
    {"FSCMax", "FS-P"},      {"FSCWidth", "FS-W"},      {"PM3Max", "FL3-P"},     {"PM3Width", "FL3-W"},
    {"PM2Max", "FL2-P"},     {"PM2Width", "FL2-W"},     {"TimeMax", "TIME"},     {"FSCLogMax", "FS-PL"},
    {"PM3LogMax", "FL3-PL"}, {"PM2LogMax", "FL2-PL"},
};

enum class Kind
{
    Rectangle,
    DotPlotMarker,
    HistogramMarker,
};
struct Region
{
    const char* name;
    Kind kind;
    const char* x;
    // Null for histogram markers, which have a single axis.
    const char* y;
};
// The position in this table is the number the gate expressions use: R0 is "FSCvsPM1 Orange", R1
// and R2 are the two dot-plot markers, R3 is "FSCvsPM2 Red" and R4 to R6 are the histogram
// markers. Inserting or reordering a row changes what the gates select unless their expressions
// are changed too.
const Region kRegions[] = {
    {"FSCvsPM1 Orange", Kind::Rectangle, "FS-P", "FL3-PL"},  {"Orange PM1", Kind::DotPlotMarker, "FL3-PL", "FL2-PL"},
    {"Red PM2", Kind::DotPlotMarker, "FL2-PL", "FL3-PL"},    {"FSCvsPM2 Red", Kind::Rectangle, "FS-P", "FL2-PL"},
    {"Histogram M1", Kind::HistogramMarker, "FL3-P", nullptr}, {"Histogram M2", Kind::HistogramMarker, "FL3-P", nullptr},
    {"Histogram M3", Kind::HistogramMarker, "FL3-P", nullptr},
};

// The quadrants come from R1 and R2 alone: UL is outside R1 and inside R2, UR is inside both. The
// dot-plot gated forms add R0 or R3, the two rectangles. Rows without an expression hold a place,
// so the rows after them keep their index. GetTerminationCountGateName looks up "FSCvsPM1 Orange"
// and "FSCvsPM2 Red" by these names, so a renaming has to be made there as well.
const std::vector<ZarvoBlueLayout::GateRow> kGates = {
    {"FSCvsPM1 Orange", "R0"},
    {"UL", "(NOT R1) AND R2"},
    {"UL FSCvsPM1 Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
    {"UR", "R1 AND R2"},
    {"UR FSCvsPM1 Dot Plot Gated", "R0 AND R1 AND R2"},
    {"LL", "(NOT R1) AND (NOT R2)"},
    {"LL FSCvsPM1 Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
    {"LR", "R1 AND (NOT R2)"},
    {"LR FSCvsPM1 Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
    {"LR plus LL", "NOT R2"},
    {"LR plus LL FSCvsPM1 Dot Plot Gated", "R0 AND (NOT R2)"},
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
    {"M1 Histogram FSCvsPM1 Dot Plot Gated", "R0 AND R4"},
    {"M2 Histogram", "R5"},
    {"M2 Histogram FSCvsPM1 Dot Plot Gated", "R0 AND R5"},
    {"M3 Histogram", "R6"},
    {"M3 Histogram FSCvsPM1 Dot Plot Gated", "R0 AND R6"},
    {"M1 Histogram FSCvsPM2 Dot Plot Gated", "R3 AND R4"},
    {"M2 Histogram FSCvsPM2 Dot Plot Gated", "R3 AND R5"},
    {"M3 Histogram FSCvsPM2 Dot Plot Gated", "R3 AND R6"},
};

bool Keyword(CZarvoFCSFile* file, const char* keyword, QString& value)
{
    // A null file counts as a missing keyword, so callers need no check of their own.
    return file && file->GetKeywordValue(QLatin1String(keyword), value) == 0;
}

// The leading decimal integer, 0 when the text does not begin with one.
short Leading(const QString& text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    // " 12 abc" gives 12 and "-3" gives -3; for "abc" or a lone sign toInt fails and gives 0.
    return static_cast<short>(trimmed.left(end).toInt());
}

// A missing keyword and a stored 0 give the same answer.
short LeadingOf(CZarvoFCSFile* file, const char* keyword)
{
    QString value;
    return Keyword(file, keyword, value) ? Leading(value) : 0;
}

// The rectangles' forward scatter is a linear height; a parameter whose name says "Log" holds decades.
bool LinearByName(CZarvoAssayEngine& engine, int parameter)
{
    QString name;
    QString shortName;
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    // A parameter that cannot be looked up counts as linear. Of the names set here, "FSCMax" is
    // linear and "FSCLogMax" is not.
    if (!repository || repository->GetParameterName(parameter, name, shortName) != 0)
        return true;
    return !name.contains(QLatin1String("Log"));
}

const ZarvoBrastelResultRow::Form kRow{&LinearByName, true, " "};

bool HoldsAssay(CZarvoFCSFile* file, const char* token, bool versionCheck)
{
    return CZarvoAssayEngine::IsAssayCompatible(file, QStringLiteral("ZRV$ASSAYTYPE"), QLatin1String(token),
                                                versionCheck);
}
} // namespace

int CZarvoBrastelAssayEngineTivan96::GetName(QString& name)
{
    name = QStringLiteral("Brastel");
    return 0;
}

int CZarvoBrastelAssayEngineTivan96::GetExtName(QString& name)
{
    name = QStringLiteral("BRS");
    return 0;
}

void CZarvoBrastelAssayEngineTivan96::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

void CZarvoBrastelAssayEngineTivan96::UsePM2AndPM3()
{
    // Without a run driver there is nothing to set, and the engine can still be used on stored
    // data.
    if (CZarvoRunDriver* run = GetRunDriver())
        run->SetPMTstoUse(6);
}

int CZarvoBrastelAssayEngineTivan96::Initialize(CZarvoInstrumentDriver* driver)
{
    // The base prepares the protocols within this call, and its failure ends the initialization
    // before the detectors are chosen.
    if (const int result = CZarvoAssayEngine::Initialize(driver))
        return result;
    UsePM2AndPM3();
    return 0;
}

int CZarvoBrastelAssayEngineTivan96::PrepareEventDetection()
{
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!repository)
        return 1;
    // A repository that already has ten parameters is not created again and only gets its names.
    // BeginReadFCS comes through here too, so this runs more than once in an engine's life.
    if (repository->GetNumParameters() != 10)
        if (const int result = repository->Create(10, false))
            return result;
    // The bound must stay equal to the number of rows in kParameters and to the count given to
    // Create.
    for (int p = 0; p < 10; ++p)
        repository->SetParameterName(p, QLatin1String(kParameters[p].name), QLatin1String(kParameters[p].shortName),
                                     false, false);
    return 0;
}

int CZarvoBrastelAssayEngineTivan96::PrepareRegions()
{
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating)
        return 1;
    SetDotPlotAxis(0);
    SetDisplayEventsOption(0);
    // Regions are added in table order, because the gate expressions count on it.
    for (const Region& row : kRegions)
    {
        std::unique_ptr<CZarvoRegion> region;
        if (row.kind == Kind::HistogramMarker)
        {
            auto marker = std::make_unique<CZarvoHistogramMarkerEarly>();
            marker->SetName(QLatin1String(row.name));
            // The engine and the short names are given to a region before it is added, so it is
            // already bound to its axes when the gating engine receives it.
            marker->SetEngineAndParameters(gating, QLatin1String(row.x));
            region = std::move(marker);
        }
        else
        {
            std::unique_ptr<CZarvoTwoParameterRegion> two;
            if (row.kind == Kind::Rectangle)
                two = std::make_unique<CZarvoRectRegionEarly>();
            else
                two = std::make_unique<CZarvoDotPlotMarkerEarly>();
            two->SetName(QLatin1String(row.name));
            two->SetEngineAndParameters(gating, QLatin1String(row.x), QLatin1String(row.y));
            region = std::move(two);
        }
        // The gating engine takes ownership only when it answers 0. Only then is the pointer
        // released; a refused region is still owned here and is destroyed at the end of the pass.
        if (gating->AddRegion(region.get()) == 0)
            region.release();
    }
    return 0;
}

int CZarvoBrastelAssayEngineTivan96::PrepareGates()
{
    return ZarvoBlueLayout::AddGates(GetRegionGatingEngine(), kGates);
}

// The worklist sequencer, the own pair and the plate's fluidics with the pump reset before the backflush.
// A protocol whose Create fails (it has no steps then) fails the preparation, and so the engine's
// Initialize: listed it would run nothing.
int CZarvoBrastelAssayEngineTivan96::PrepareProtocols()
{
    return ZarvoOlderPlateProtocols::Prepare(*this, m_vecProtocols, ZarvoBrastelProtocols::AdjustSettings(),
                                             ZarvoBrastelProtocols::Sampling(),
                                             std::make_unique<CZarvoPumpResetProtocol>());
}

int CZarvoBrastelAssayEngineTivan96::BeginWriteFCS(CZarvoFCSFile* file)
{
    // The base writes first, and if it fails none of this assay's keywords are written.
    if (const int result = CZarvoAssayEngine::BeginWriteFCS(file))
        return result;
    // This is the token DetermineFCSAssayCompatibility looks for; changing it would make stored
    // data sets unrecognised.
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$ASSAYTYPE"), QStringLiteral("BRASTEL"));
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$SOLVANEDOTPLOTAXIS"), QString::number(GetDotPlotAxis()));
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$DISPLAYEVENTSOPTION"), QString::number(GetDisplayEventsOption()));
    WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$HISTODISPLAYEVENTSOPTION"),
                             QString::number(GetHistoDisplayEventsOption()));
    return 0;
}

int CZarvoBrastelAssayEngineTivan96::BeginReadFCS(CZarvoFCSFile* file)
{
    CZarvoAssayEngine::BeginReadFCS(file);
    // Without the keyword the axis becomes 0 instead of keeping that of the data set read before.
    SetDotPlotAxis(LeadingOf(file, "ZRV$SOLVANEDOTPLOTAXIS"));
    QString value;
    // The value is converted only after a successful lookup with text in it; a missing or empty
    // keyword resets the option to 0.
    SetDisplayEventsOption(Keyword(file, "ZRV$DISPLAYEVENTSOPTION", value) && !value.isEmpty() ? Leading(value) : 0);
    SetHistoDisplayEventsOption(
        Keyword(file, "ZRV$HISTODISPLAYEVENTSOPTION", value) && !value.isEmpty() ? Leading(value) : 0);
    // Parameter names and detector choice are set again after the base's reading, so the regions
    // and gates find the short names they are bound to.
    PrepareEventDetection();
    UsePM2AndPM3();
    return 0;
}

int CZarvoBrastelAssayEngineTivan96::ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file)
{
    // Only the axis is taken over with region settings; both display options keep their current
    // values.
    SetDotPlotAxis(LeadingOf(file, "ZRV$SOLVANEDOTPLOTAXIS"));
    return 0;
}

int CZarvoBrastelAssayEngineTivan96::WriteCSV(CZarvoCSVFile* file)
{
    // A failed write answers 11 and leaves the file as it was, rather than a part of a row.
    const qint64 length = file ? file->GetLength() : 0;
    try
    {
        return ZarvoBrastelResultRow::Write(*this, file, kRow);
    }
    catch (const CZarvoFileException& error)
    {
        AddLogEntry(ZarvoLogError, QStringLiteral("The result row could not be written: %1").arg(error.GetErrorText()));
        // The length was taken before the first byte of the row, so a file of 1200 bytes whose row
        // breaks off after 80 is cut back to 1200.
        file->resize(length);
        return 11;
    }
}

int CZarvoBrastelAssayEngineTivan96::GetTerminationCountGateName(QString& name, bool gated)
{
    // An ungated count is the base's business; the rectangles matter only for a gated one.
    if (!gated)
        return CZarvoAssayEngine::GetTerminationCountGateName(name, gated);
    name.clear();
    CZarvoRegionGatingEngine* gating = GetRegionGatingEngine();
    if (!gating)
        return 0;
    // The order decides when both gates are active: "FSCvsPM1 Orange" wins. With neither active
    // the name stays empty and the answer is still 0.
    for (const char* candidate : {"FSCvsPM1 Orange", "FSCvsPM2 Red"})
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

// Its own data sets whatever their version; the cytotoxicity assay's on the same terms with the version
// check, and without it only those written by versions 3.1.4 and 3.4.
int CZarvoBrastelAssayEngineTivan96::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool versionCheck, bool)
{
    // The own token is tried first, so these data sets never get as far as the version rules
    // below.
    if (HoldsAssay(file, "BRASTEL", versionCheck))
        return 1;
    if (versionCheck)
        return HoldsAssay(file, "FYNLORE", true) ? 1 : 0;
    if (!HoldsAssay(file, "FYNLORE", false))
        return 0;
    QString version;
    // A file whose version cannot be read is treated as not compatible.
    if (!ReadFileSoftwareVersion(file, version))
        return 0;
    // The first version must match in full, the second by its first three characters: "3.4.1" is
    // accepted, "3.1.5" is not.
    return version == QLatin1String("3.1.4") || version.left(3) == QLatin1String("3.4") ? 1 : 0;
}

bool CZarvoBrastelAssayEngineTivan96::ReadFileSoftwareVersion(CZarvoFCSFile* file, QString& version)
{
    if (!file)
        return false;
    try
    {
        const qint64 size = file->GetLength();
        // An FCS header has the version in 6 bytes, 4 spaces and six offsets of 8 bytes each, 58
        // in all. The first two offsets, at bytes 10 and 18, bound the text segment.
        char header[58];
        if (size < 58)
            return false;
        file->SeekToBegin();
        if (file->ReadBlock(header, 58) != 58 || QByteArray(header, 6) != "FCS3.0")
            return false;
        bool ok1 = false;
        bool ok2 = false;
        const qint64 first = QByteArray(header + 10, 8).trimmed().toLongLong(&ok1);
        const qint64 last = QByteArray(header + 18, 8).trimmed().toLongLong(&ok2);
        // The segment must start behind the header and end inside the file, so the size computed
        // from these offsets stays within what the file holds.
        if (!ok1 || !ok2 || first < 58 || last < first || last >= size)
            return false;
        // The last offset is inclusive, hence the one added: 58 to 1081 is 1024 bytes.
        QByteArray text(last - first + 1, Qt::Uninitialized);
        file->Seek(first, 0);
        if (file->ReadBlock(text.data(), static_cast<quint32>(text.size())) != static_cast<quint32>(text.size()))
            return false;
        // "$CYT", the delimiter, then the value up to the next delimiter.
        const qsizetype at = text.indexOf("$CYT");
        // At least the delimiter has to follow the keyword, since it is read next.
        if (at < 0 || at + 4 >= text.size())
            return false;
        // The file chooses its own delimiter, so it is taken from the byte behind the keyword. In
        // "/$CYT/ABC 3.4.1/" the keyword is at 1, the delimiter at 5, and the value runs from 6 up
        // to the delimiter at 15.
        const char delimiter = text[at + 4];
        const qsizetype from = at + 5;
        const qsizetype to = text.indexOf(delimiter, from);
        const std::optional<QByteArray> written =
            ZarvoWrittenSoftwareVersion(text.mid(from, to < 0 ? -1 : to - from), 5);
        if (!written)
            return false;
        version = QString::fromLatin1(*written);
        return true;
    }
    catch (const CZarvoFileException&)
    {
        // A read error becomes the same answer as a foreign file, so the compatibility check gets
        // a plain false and no exception.
        return false;
    }
}
