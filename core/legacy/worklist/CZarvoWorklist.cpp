/*
 * Loads a binary worklist file into the run settings and a tray, and interprets stored settings
 * such as well names for the callers. CreateFromFile reads the bytes, lets either the current
 * layout object or the Parser here fill a scratch worklist, and takes that over only on success.
 * The Parser reads strictly in file order, general settings, then wells and tubes, then fields
 * that depend on the document version, so a field skipped or added in one place shifts everything
 * after it.
 */
#include "legacy/worklist/CZarvoWorklist.h"

#include "legacy/worklist/CZarvoWorklistFile.h"
#include "worklist/ZarvoBinaryReader.h"

#include <QFile>

#include <cctype>
#include <cstring>
#include <iterator>

namespace ZarvoLegacy
{
namespace
{
// Eight characters without a terminating zero, so it is compared by size and not as a string.
const char kMagic[8] = {'Z', 'B', 'i', 'n', '0', '.', '9', '3'};
// Far above any real worklist; a bigger file is refused rather than read into memory.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
constexpr int kFileTubes = 10;
constexpr int kFileTubeRecords = 16;

// The file stores an index into this table, so the order is part of the format.
const char* const kAssayNames[] = {"Ferrowin",   "Solvane",  "Tramo",      "MultiDrevane",
                                   "Marlo",      "Orbanel",  "SolvaneZOD", "SolvaneSSc",
                                   "6-Parameter Tivan-96", "Check", "CheckZOD", "Quenmor",
                                   "Fynlore",    "Vossmar",  "Halbrin4",   "SolvanePlus"};
static_assert(std::size(kAssayNames) == 16);

// Characters outside Latin-1 do not survive this conversion.
std::string Latin1(const QString& text)
{
    return text.toLatin1().toStdString();
}

// The decimal number at the start of the text, 0 without one; at most four digits count, so a long run of
// digits cannot overflow.
int LeadingNumber(const std::string& text, size_t from)
{
    // From index 1, "A05" gives 5 and "A12345" gives 1234. A start at or past the end gives 0.
    int value = 0;
    for (size_t i = from; i < text.size() && i < from + 4 && std::isdigit((unsigned char)text[i]); ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Row and column of a position name: "T" is a tube (row 0), a letter its place in the alphabet; with
// washLetters "w" or "W" is a wash tube, numbered from 11.
void ParsePosition(const std::string& name, bool washLetters, int& row, int& column)
{
    // The name must not be empty; the callers test for at least two characters first. "B07" gives
    // row 2, column 7, and "w4" with washLetters gives row 0, column 14. Without washLetters a "w"
    // is an ordinary letter, row 23.
    const unsigned char first = (unsigned char)name[0];
    column = LeadingNumber(name, 1);
    if (first == 'T' || first == 't')
        row = 0;
    else if (washLetters && (first == 'w' || first == 'W'))
    {
        row = 0;
        column += 10;
    }
    else if (std::isalpha(first))
        row = std::toupper(first) - 'A' + 1;
    else
        row = 0;
}

// A CD3/CD4 worklist's sample-ID field is "ID~@lot~@expiry"; the first spare integer is the reagent type
// (0 CD4, 1 CD8). A field without "~@" is the sample ID alone.
void StoreReagentFields(const ZarvoWorklistRecord& r, CZarvoSampleContainer& c)
{
    // "S7~@L42~@E9" splits into "S7", "L42" and "E9". The third part takes the whole rest, even if
    // it holds another separator, and missing parts are stored as empty texts. It has to run after
    // StoreWorklistRecord, which puts the undivided field into the sample ID.
    static const std::string kSeparator = "~@";
    const std::string field = Latin1(r.sampleID);
    std::string parts[3];
    size_t at = 0;
    for (int i = 0; i < 3; ++i)
    {
        const size_t next = i < 2 ? field.find(kSeparator, at) : std::string::npos;
        parts[i] = field.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (next == std::string::npos)
            break;
        at = next + kSeparator.size();
    }
    c.SetSampleID(parts[0]);
    c.SetLotno(parts[1]);
    c.SetExpdate(parts[2]);
    c.SetReagentType(r.spare[0]);
}
} // namespace

// The chain is the field order of the file, evaluated left to right and stopped by the first
// failed read. On false the record may be partly overwritten and must not be stored.
bool ReadWorklistRecord(CZarvoBinaryReader& in, ZarvoWorklistRecord& r)
{
    return in.Int32(r.row) && in.Int32(r.number) && in.Flag(r.acquire) && in.Int32(r.events) &&
           in.Int32(r.time) && in.Text(r.sampleID) && in.Flag(r.autoSave) && in.Int32(r.replicates) &&
           in.Int32(r.mixSpeed) && in.Int32(r.mixTime) && in.Int32(r.spare[0]) && in.Int32(r.spare[1]) &&
           in.Double(r.dilution) && in.Double(r.volume) && in.Flag(r.isotype) && in.Flag(r.positive);
}

// The mixing speed, mixing time and spare integers of the record are not carried into the
// container.
void StoreWorklistRecord(const ZarvoWorklistRecord& r, CZarvoSampleContainer& c)
{
    c.SetAcquisitionState(r.acquire);
    c.SetEventsToAcquire(r.events);
    c.SetTimeToAcquire(r.time);
    c.SetSampleID(Latin1(r.sampleID));
    c.SetAutoSaveFCS20Flag(r.autoSave);
    c.SetNumReplicates(r.replicates);
    c.SetDilutionFactor(float(r.dilution));
    c.SetOriginalVolume(float(r.volume));
    CZarvoSampleContainer::ZarvoSampleType type = CZarvoSampleContainer::ZarvoSample;
    if (r.isotype)
        type = CZarvoSampleContainer::ZarvoIsotypeControl;
    // Tested last, so a record with both flags set becomes a positive control.
    if (r.positive)
        type = CZarvoSampleContainer::ZarvoPositiveControl;
    c.SetSampleType(type);
}

// Reads Zarvo30's layout into w. A failed read leaves w half filled, which is harmless only
// because CreateFromFile passes a scratch worklist.
struct CZarvoWorklist::Parser
{
    CZarvoBinaryReader& in;
    CZarvoWorklist& w;

    bool Text(std::string& out)
    {
        QString text;
        if (!in.Text(text))
            return false;
        out = Latin1(text);
        return true;
    }
    // A text of length 0 keeps what the worklist has.
    bool TextOrKeep(std::string& out)
    {
        std::string text;
        if (!Text(text))
            return false;
        if (!text.empty())
            out = text;
        return true;
    }
    // Both bounds are allowed, and out keeps its value when the read or the range test fails.
    bool Ranged(int& out, int low, int high)
    {
        qint32 value = 0;
        if (!in.Int32(value) || value < low || value > high)
            return false;
        out = value;
        return true;
    }
    bool Int(int& out)
    {
        qint32 value = 0;
        if (!in.Int32(value))
            return false;
        out = value;
        return true;
    }

    bool Read();
    bool Positions();
};

bool CZarvoWorklist::Parser::Read()
{
    char magic[sizeof(kMagic)];
    if (!in.Bytes(magic, sizeof(magic)) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0)
        return false;
    qint32 assay = 0;
    if (!in.Int32(assay))
        return false;
    // An unknown assay number does not refuse the file but falls back to entry 1, "Solvane".
    w.m_assayName = kAssayNames[assay >= 0 && assay < int(std::size(kAssayNames)) ? assay : 1];
    if (!Ranged(w.m_acquisitionOrder, 0, 1) || !Text(w.m_sampleGroupName) || !in.Flag(w.m_capillaryWashState) ||
        !Ranged(w.m_capillaryWashTime, 0, 9) || !in.Flag(w.m_mixerWashState))
        return false;
    // The two washes exclude each other when loaded: with both flags set in the file, the mixer
    // wash stays on and the capillary wash is turned off.
    if (w.m_mixerWashState)
        w.m_capillaryWashState = false;
    // The stored limit is read only to move past it; the worklist gets the fixed 120 below.
    int ignoredMaxTime = 0;
    if (!in.Flag(w.m_mixerState) || !Ranged(w.m_mixTime, 0, 9) || !Ranged(w.m_mixSpeed, 0, 5) ||
        !Int(ignoredMaxTime))
        return false;
    w.m_maxAllowedTimeAfterMix = 120;
    for (int& spare : w.m_spare)
    {
        if (!Int(spare))
            return false;
    }
    if (!Int(w.m_docVersion) || !Int(w.m_quickCleanFrequency) || !Int(w.m_assayIntegers[0]) ||
        !Int(w.m_assayIntegers[1]))
        return false;
    // Only from version 4 on does the first assay integer carry this switch; for older files the
    // flag keeps the value the worklist had before.
    if (w.m_docVersion > 3)
        w.m_rcsEnable = w.m_assayIntegers[0] == 1;

    // Version 3 carries these before the tray; they are kept, as the later defaults are for files
    // without them.
    w.m_settingsFileName.clear();
    w.m_operationAfterClog = ZarvoClogNone;
    w.m_adjustSettingsWell = "A1";
    if (w.m_docVersion == 3)
    {
        std::string settings;
        std::string adjust;
        if (!Text(settings) || !Int(w.m_operationAfterClog) || !Text(adjust))
            return false;
        w.m_settingsFileName = settings;
        if (!adjust.empty())
            w.m_adjustSettingsWell = adjust;
    }
    if (!Positions())
        return false;

    // These defaults are set before the version blocks, since an empty text in the file keeps what
    // is there.
    w.m_backflushWell = "w1";
    w.m_quickCleanWell = "w4";
    w.m_clogThreshold = 1.0;
    // The blocks add up: version 4 reads none of them, version 6 the first two, version 7 all
    // three. Their order must stay as it is, because each starts where the one before ended.
    if (w.m_docVersion > 4)
    {
        if (!TextOrKeep(w.m_settingsFileName) || !Int(w.m_operationAfterClog) ||
            !TextOrKeep(w.m_adjustSettingsWell))
            return false;
    }
    if (w.m_docVersion > 5)
    {
        if (!TextOrKeep(w.m_backflushWell) || !TextOrKeep(w.m_quickCleanWell) || !in.Double(w.m_clogThreshold))
            return false;
    }
    if (w.m_docVersion > 6)
    {
        // Unlike the well names above, an empty text here does replace the old value.
        if (!Text(w.m_beadLotNumber) || !Text(w.m_expirationDate) || !Int(w.m_expectedParticles))
            return false;
    }
    return true;
}

// The plate format, the array header, every well in its place, then the 16 tube records of which only the
// ten sample tubes are kept.
bool CZarvoWorklist::Parser::Positions()
{
    int format = 0;
    // Only formats 0 and 1 pass, so Create below always sets a known grid. The 16 header bytes are
    // consumed without being kept.
    if (!Ranged(format, 0, 1) || !in.Bytes(nullptr, 16))
        return false;
    w.m_tray = std::make_unique<CZarvoTray>();
    w.m_tray->Create(format, kFileTubes);
    w.m_tubeCount = kFileTubes;
    const int rows = w.m_tray->GetNumRows();
    const int columns = w.m_tray->GetNumColumns();
    ZarvoWorklistRecord record;
    for (int r = 1; r <= rows; ++r)
    {
        for (int c = 1; c <= columns; ++c)
        {
            CZarvoWell* well = nullptr;
            // Each record names its own row and column, which must match the place the loop has
            // reached. A record out of order therefore refuses the whole file instead of filling
            // the wrong well.
            if (!ReadWorklistRecord(in, record) || record.row != r || record.number != c ||
                w.m_tray->GetWell(r, c, well) != 0)
                return false;
            StoreWorklistRecord(record, *well);
            if (w.m_assayName == "Halbrin4")
                StoreReagentFields(record, *well);
        }
    }
    // All 16 records are read although only ten are stored, because the version-dependent fields
    // follow them. Their row and number are not compared with n.
    for (int n = 1; n <= kFileTubeRecords; ++n)
    {
        if (!ReadWorklistRecord(in, record))
            return false;
        CZarvoTube* tube = nullptr;
        if (n <= kFileTubes && w.m_tray->GetTube(n, tube) == 0)
        {
            StoreWorklistRecord(record, *tube);
            if (w.m_assayName == "Halbrin4")
                StoreReagentFields(record, *tube);
        }
    }
    return true;
}

// Replaces only the tray and the tube count; the other settings stay. The old tray is destroyed,
// and with it any pointer GetTray handed out.
int CZarvoWorklist::Create(int plateFormat, int tubeCount)
{
    m_tray = std::make_unique<CZarvoTray>();
    m_tray->Create(plateFormat, tubeCount);
    m_tubeCount = tubeCount;
    return 0;
}

// Moves the tray, which has a single owner, and copies everything else, leaving o without a tray.
// A new data member must be added here too, or its value is lost at each load.
void CZarvoWorklist::TakeFrom(CZarvoWorklist& o)
{
    m_tray = std::move(o.m_tray);
    m_tubeCount = o.m_tubeCount;
    m_acquisitionOrder = o.m_acquisitionOrder;
    m_capillaryWashTime = o.m_capillaryWashTime;
    m_mixTime = o.m_mixTime;
    m_mixSpeed = o.m_mixSpeed;
    m_assayName = o.m_assayName;
    m_sampleGroupName = o.m_sampleGroupName;
    m_worklistFileName = o.m_worklistFileName;
    m_capillaryWashState = o.m_capillaryWashState;
    m_mixerWashState = o.m_mixerWashState;
    m_mixerState = o.m_mixerState;
    m_maxAllowedTimeAfterMix = o.m_maxAllowedTimeAfterMix;
    std::memcpy(m_spare, o.m_spare, sizeof(m_spare));
    m_docVersion = o.m_docVersion;
    m_quickCleanFrequency = o.m_quickCleanFrequency;
    std::memcpy(m_assayIntegers, o.m_assayIntegers, sizeof(m_assayIntegers));
    m_settingsFileName = o.m_settingsFileName;
    m_operationAfterClog = o.m_operationAfterClog;
    m_adjustSettingsWell = o.m_adjustSettingsWell;
    m_backflushWell = o.m_backflushWell;
    m_quickCleanWell = o.m_quickCleanWell;
    m_clogThreshold = o.m_clogThreshold;
    m_rcsEnable = o.m_rcsEnable;
    m_beadLotNumber = o.m_beadLotNumber;
    m_expirationDate = o.m_expirationDate;
    m_expectedParticles = o.m_expectedParticles;
}

// Read into a copy of the settings that replaces them only when every field was sound.
int CZarvoWorklist::CreateFromFile(const std::string& path)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const qint64 size = file.size();
    // A sequential device cannot tell its size in advance, so it is refused together with files
    // over the limit.
    if (file.isSequential() || size > kMaxFileSize)
        return 1;
    const QByteArray bytes = file.read(size);
    file.close();

    // The scratch worklist starts with the present settings, so a field the file lacks keeps its
    // value. The tray is set aside during the copy, since TakeFrom would move it away, and is put
    // back before parsing so that a failed load still has it.
    CZarvoWorklist w;
    std::unique_ptr<CZarvoTray> tray = std::move(m_tray);
    w.TakeFrom(*this);
    m_tray = std::move(tray);
    w.m_worklistFileName = path;
    CZarvoBinaryReader in(bytes, kMaxText);
    // A form with a layout of its own reads it; Zarvo30's layout otherwise.
    const CZarvoWorklistFile* layout = CZarvoWorklistFile::Current();
    Parser parser{in, w};
    if (layout ? !layout->Read(in, w) : !parser.Read())
        return 1;
    // From here the old tray is gone; pointers to it, its wells or its tubes must be fetched
    // again.
    TakeFrom(w);
    return 0;
}

int CZarvoWorklist::GetQuickCleanFrequency()
{
    // An unsupported value is overwritten in the worklist itself, which is why this getter is not
    // const: a stored 36 returns 0 and stays 0.
    const int f = m_quickCleanFrequency;
    if (f != 12 && f != 24 && f != 48 && f != 96)
        m_quickCleanFrequency = 0;
    return m_quickCleanFrequency;
}

int CZarvoWorklist::GetOperationAfterClog() const
{
    // ZarvoClogNone is not passed through either: a stored 0 is reported as ZarvoClogAbort, 3.
    if (m_operationAfterClog == ZarvoClogBackflush || m_operationAfterClog == ZarvoClogQuickClean)
        return m_operationAfterClog;
    return ZarvoClogAbort;
}

int CZarvoWorklist::GetAdjustSettingsWellName(int& row, int& column) const
{
    // A layout object, when one is current, decides how the name is read, including names too
    // short for the rule below.
    if (const CZarvoWorklistFile* layout = CZarvoWorklistFile::Current())
        return layout->WellName(m_adjustSettingsWell, row, column);
    if (m_adjustSettingsWell.size() < 2)
    {
        row = 1;
        column = 1;
        return 0;
    }
    ParsePosition(m_adjustSettingsWell, false, row, column);
    return 0;
}

int CZarvoWorklist::GetBackflushWell(int& row, int& column) const
{
    // A name too short to hold a letter and a digit gives wash tube 11, the same place as "w1".
    if (m_backflushWell.size() < 2)
    {
        row = 0;
        column = 11;
        return 0;
    }
    ParsePosition(m_backflushWell, true, row, column);
    return 0;
}

int CZarvoWorklist::GetQuickCleanWell(int& row, int& column) const
{
    // Column 14 is what "w4" would give, 10 + 4.
    if (m_quickCleanWell.size() < 2)
    {
        row = 0;
        column = 14;
        return 0;
    }
    ParsePosition(m_quickCleanWell, true, row, column);
    return 0;
}
} // namespace ZarvoLegacy
