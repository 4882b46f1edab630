/*
 * Runs an assay on forward scatter and two dyes, with derived engines supplying the tables and the
 * dyes of a type. Two types are kept apart: the instrument's, set in Initialize, and the data's,
 * which BeginReadFCS takes from a data set and ResetAssayParams sets back. Parameter names and
 * event values follow the data's type, while PrepareRegions and ResetAssayParams bind regions by
 * the instrument's. DeclareParameters and SetEventParameters must agree on the order of the
 * parameters, since they are matched by number alone.
 */
#include "legacy/engines/cfse/CZarvoCFSEAssayEngine.h"

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engines/ZarvoLegacyAssayLayout.h"
#include "legacy/engines/solvane/CZarvoSolvaneAssayEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoSystem.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace ZarvoLegacy
{
bool CZarvoCFSEAssayEngine::Decimal(const std::string& text, long& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    value = std::strtol(begin, &end, 10);
    // end equals begin when no digits were found. "12 " passes as 12 and "12x" fails, but value
    // has been overwritten by then, so callers must not use it after a false.
    if (end == begin || errno != 0)
        return false;
    while (*end == ' ')
        ++end;
    return *end == '\0';
}

int16_t CZarvoCFSEAssayEngine::MarkerInstrumentType()
{
    const QString folder = ZarvoSystem::RootFolder();
    // No folder: no marker to look for, rather than a file of that name wherever the process stands.
    if (folder.isEmpty())
        return 1;
    // Opening the file is the whole test; its content is not read.
    QFile marker(folder + QStringLiteral("/Talvorin.txt"));
    return marker.open(QIODevice::ReadOnly) ? 2 : 1;
}

const char* CZarvoCFSEAssayEngine::Channel(int pm)
{
    switch (pm)
    {
    case 2: return "FL2";
    case 3: return "FL3";
    default: return "FL1";
    }
}

int CZarvoCFSEAssayEngine::DetectionChannel(int pm)
{
    switch (pm)
    {
    case 2: return kPm2Channel;
    case 3: return kPm3Channel;
    default: return kPm1Channel;
    }
}

std::string CZarvoCFSEAssayEngine::LongName(const std::string& shortName)
{
    // "FL3-PL" splits into "FL3" and "PL" and gives "PM3LogMax"; "FS-W" gives "FSCWidth". Without
    // a dash the head is the whole text, which is how "TIME" gets to its own case. A name that
    // fits no pattern comes back unchanged.
    const std::string head = shortName.substr(0, shortName.find('-'));
    const std::string tail = shortName.size() > head.size() ? shortName.substr(head.size() + 1) : std::string();
    std::string detector;
    if (head == "FS")
        detector = "FSC";
    else if (head.size() == 3 && head.compare(0, 2, "FL") == 0)
        detector = "PM" + head.substr(2);
    else
        return shortName == "TIME" ? "TimeMax" : shortName;
    if (tail == "P")
        return detector + "Max";
    if (tail == "PL")
        return detector + "LogMax";
    if (tail == "W")
        return detector + "Width";
    return shortName;
}

bool CZarvoCFSEAssayEngine::Keyword(CZarvoFCSFile* file, const char* keyword, std::string& value)
{
    // Cleared first, so that a missing keyword cannot leave the caller with the text of an earlier
    // one.
    value.clear();
    QString text;
    if (!file || file->GetKeywordValue(QString::fromLatin1(keyword), text) != 0)
        return false;
    value = text.toStdString();
    return true;
}

void CZarvoCFSEAssayEngine::SelectDetectors(int16_t type)
{
    CZarvoRunDriver* run = GetRunDriver();
    // A type other than 1 or 2 leaves the run driver's mask as it was.
    if (!run || (type != 1 && type != 2))
        return;
    run->SetPMTstoUse(DyesOf(type).mask);
}

int CZarvoCFSEAssayEngine::CallDisplayUpdate(int16_t type)
{
    // Hosts register the call-back right after making the engine; one that has not is not told.
    if (!m_pDisplayUpdate)
        return 0;
    return m_pDisplayUpdate(CZarvoLibraryContext::Instance().GetHostContext(), type);
}

int CZarvoCFSEAssayEngine::Initialize(CZarvoInstrumentDriver* driver)
{
    // Both types are set before the base builds the parts, because DeclareParameters and
    // PrepareRegions choose their dyes by them.
    m_nInstrumentType = MarkerInstrumentType();
    m_nDataInstrumentType = m_nInstrumentType;
    CZarvoAssayEngine::Initialize(driver);
    SelectDetectors(m_nInstrumentType);
    if (CZarvoRunDriver* run = GetRunDriver())
        run->SetPM3InUse(DyesOf(m_nInstrumentType).pm3InUse);
    return 0;
}

bool CZarvoCFSEAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion)
{
    if (!IsAssayCompatible(file, "ZRV$ASSAYTYPE", AssayType(), checkVersion))
        return false;
    if (!checkVersion)
        return true;
    const bool t1 = IsAssayCompatible(file, "ZRV$INSTRUMENTTYPE", "1", false);
    const bool t2 = IsAssayCompatible(file, "ZRV$INSTRUMENTTYPE", "2", false);
    std::string value;
    // Data sets written before the keyword existed count as type 1.
    const bool none = !t1 && !t2 && !Keyword(file, "ZRV$INSTRUMENTTYPE", value);
    // A data set whose keyword is there but matches neither type is refused by both kinds of
    // engine: t1, t2 and none are then all false.
    if (m_nInstrumentType == 2)
        return t2;
    return m_nInstrumentType == 1 && (t1 || none);
}

int CZarvoCFSEAssayEngine::ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file)
{
    std::string value;
    Keyword(file, "ZRV$SOLVANEDOTPLOTAXIS", value);
    SetDotPlotAxis(CZarvoSolvaneAssayEngine::ParseDotPlotAxis(value));
    return 0;
}

int CZarvoCFSEAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    if (const int base = CZarvoAssayEngine::BeginReadFCS(file); base != 0)
        return base;
    ReadAdditionalFCSRegionSettings(file);
    ReadOwnKeywords(file);
    std::string value;
    long type = 1;
    // Decimal can leave a number in type even when it fails, as 2 for "2x", hence the reset to 1.
    // The range test comes before the cast, which would turn 70000 into 4464.
    if (!Keyword(file, "ZRV$INSTRUMENTTYPE", value) || !Decimal(value, type) || type < INT16_MIN || type > INT16_MAX)
        type = 1;
    m_nDataInstrumentType = static_cast<int16_t>(type);
    // The parameters again; the trigger stays the one the data set named.
    DeclareParameters();
    SelectDetectors(m_nDataInstrumentType);
    CallDisplayUpdate(m_nDataInstrumentType);
    return EndOwnRead(file);
}

int CZarvoCFSEAssayEngine::DeclareParameters()
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    if (!repository)
        return 1;
    const Dyes dyes = DyesOf(m_nDataInstrumentType);
    const std::vector<ZarvoBlueLayout::ParameterRow>& rows = ParameterRows();
    for (size_t n = 0; n < rows.size(); ++n)
    {
        const std::string shortName = Fill(rows[n].shortName, dyes);
        if (repository->SetParameterName(static_cast<int>(n), LongName(shortName), shortName) != 0)
            return 1;
    }
    // The shared engine list gets the repository once all the names have been accepted, not after
    // a partial declaration.
    CZarvoLegacyEngineList::Instance().parameterRepository = repository;
    return 0;
}

int CZarvoCFSEAssayEngine::PrepareEventDetection()
{
    if (const int result = DeclareParameters())
        return result;
    return ZarvoLegacyAssayLayout::SetForwardScatterTrigger(m_pEventDetection);
}

void CZarvoCFSEAssayEngine::SetEventParameters(const float* linear, const float* logarithm, int channels,
                                               float width, float, float time, CZarvoEvent* event)
{
    if (!event || channels <= kFscChannel)
        return;
    const Dyes dyes = DyesOf(m_nDataInstrumentType);
    const int first = DetectionChannel(dyes.first), second = DetectionChannel(dyes.second);
    // The order is that of the parameter numbers: scatter, first dye and second dye, each followed
    // by the one shared width, then time, then the three logarithms. With dyes on PM 2 and 3,
    // slots 2 and 8 come from PM2 and slots 4 and 9 from PM3.
    const float values[kLegacyParameterCount] = {linear[kFscChannel], width, linear[first], width,
                                                 linear[second], width, time, logarithm[kFscChannel],
                                                 logarithm[first], logarithm[second]};
    for (int n = 0; n < kLegacyParameterCount; ++n)
        event->SetParamValue(n, values[n]);
}

int CZarvoCFSEAssayEngine::PrepareRegions()
{
    if (!m_pRegionGatingEngine)
        return 1;
    SetDotPlotAxis(0);
    ResetRegionSettings();
    const Dyes dyes = DyesOf(m_nInstrumentType);
    std::vector<std::string> names;
    for (const ZarvoBlueLayout::RegionRow& row : RegionRows())
    {
        names.push_back(LongName(Fill(row.x, dyes)));
        names.push_back(LongName(Fill(row.y, dyes)));
    }
    // The rows hold plain pointers, so they are pointed at names after it has stopped growing; a
    // push_back could move the strings and leave the pointers dangling. Row 1 uses names[2] and
    // names[3], and names must outlive the AddRegions call.
    std::vector<ZarvoBlueLayout::RegionRow> rows = RegionRows();
    for (size_t r = 0; r < rows.size(); ++r)
    {
        rows[r].x = names[2 * r].c_str();
        rows[r].y = names[2 * r + 1].c_str();
    }
    return ZarvoLegacyAssayLayout::AddRegions(m_pRegionGatingEngine, rows);
}

int CZarvoCFSEAssayEngine::ResetAssayParams()
{
    // Has to come before DeclareParameters, which picks the dyes by the data's type.
    m_nDataInstrumentType = m_nInstrumentType;
    DeclareParameters();
    SelectDetectors(m_nInstrumentType);
    const Dyes dyes = DyesOf(m_nInstrumentType);
    for (const ZarvoBlueLayout::RegionRow& row : RegionRows())
    {
        CZarvoRegion* region = nullptr;
        // A region that is no longer there is skipped, and the others are still bound again.
        if (FindRegion(row.name, region) != 0 || !region)
            continue;
        const std::string x = LongName(Fill(row.x, dyes)), y = LongName(Fill(row.y, dyes));
        if (auto* rect = dynamic_cast<CZarvoRectRegion*>(region))
            rect->SetParamNames(x, y);
        else if (auto* marker = dynamic_cast<CZarvoDotPlotMarker*>(region))
            marker->SetParameters(x, y);
    }
    return CallDisplayUpdate(m_nInstrumentType);
}
} // namespace ZarvoLegacy
