#include "worklist/CZarvoWorklistFile.h"

#include "worklist/CZarvoWorklist.h"
#include "worklist/ZarvoBinaryReader.h"
#include "worklist/ZarvoNarrowToFloat.h"

#include "platform/ZarvoSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>
#include <iterator>

namespace
{
const char kMagic[8] = {'Z', 'B', 'i', 'n', '0', '.', '9', '3'};
// Far above any real worklist (a 384-well plate with long texts is well under 1 MiB); a bigger file is
// refused rather than read into memory.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
constexpr int kFileTubes = 10;
constexpr int kWashPositions = 6;

// Reader column of the code table, indexed by code.
const char* const kReaderNames[] = {"Ferrowin",     "Solvane",    "Tramo",
                                    "MultiDrevane", "Marlo",      "Orbanel",
                                    "SolvaneZOD",   "SolvaneSSc", "6-Parameter Tivan-96",
                                    "Check",        "CheckZOD",   "Quenmor",
                                    "Fynlore",      "Brastel",    "Halbrin4",
                                    "SolvanePlus",  "Lunfer",     "Sybrath",
                                    "SolvanePro",   "Kelvara"};

static_assert(std::size(kReaderNames) == 20);

struct WriterCode
{
    const char* name;
    int code;
};
// Names the writer takes besides those of the reader column: files of the former 4-parameter name were
// always written with the code the reader gives the 6-parameter name.
const WriterCode kWriterAliases[] = {{"4-Parameter Tivan-96", 8}};

// Assays whose limits block holds the high-concentration warning limits instead of the clustering words.
bool HasLimitsBlock(const QString& assayName)
{
    return assayName == QLatin1String("SolvanePlus") || assayName == QLatin1String("SolvanePro") ||
           assayName == QLatin1String("Kelvara");
}

bool LimitInRange(int limit)
{
    return limit >= 50 && limit <= 9999;
}

using Reader = CZarvoBinaryReader;

class Writer
{
public:
    void Int16(qint16 value)
    {
        char raw[2];
        qToLittleEndian<qint16>(value, raw);
        m_bytes.append(raw, 2);
    }
    void Int32(qint32 value)
    {
        char raw[4];
        qToLittleEndian<qint32>(value, raw);
        m_bytes.append(raw, 4);
    }
    void Double(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof(value));
        char raw[8];
        qToLittleEndian<quint64>(bits, raw);
        m_bytes.append(raw, 8);
    }
    void Flag(bool value) { Int16(value ? 1 : 0); }
    void Text(const QString& text)
    {
        const QByteArray latin1 = text.toLatin1();
        Int32(qint32(latin1.size()));
        m_bytes.append(latin1);
    }
    void Raw(const char* data, int n) { m_bytes.append(data, n); }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

struct PositionRecord
{
    qint32 row = 0;
    qint32 number = 0;
    bool acquire = false;
    qint32 events = 0;
    qint32 time = 0;
    QString sampleID;
    bool autoSave = false;
    qint32 replicates = 0;
    qint32 mixSpeed = 0;
    qint32 mixTime = 0;
    double dilution = 0.0;
    double volume = 0.0;
    bool isotype = false;
    bool positive = false;
};

bool ReadRecord(Reader& in, PositionRecord& record)
{
    qint32 reserved = 0;
    return in.Int32(record.row) && in.Int32(record.number) && in.Flag(record.acquire) &&
           in.Int32(record.events) && in.Int32(record.time) && in.Text(record.sampleID) &&
           in.Flag(record.autoSave) && in.Int32(record.replicates) && in.Int32(record.mixSpeed) &&
           in.Int32(record.mixTime) && in.Int32(reserved) && in.Int32(reserved) &&
           in.Double(record.dilution) && in.Double(record.volume) && in.Flag(record.isotype) &&
           in.Flag(record.positive);
}

void WriteRecord(Writer& out, const PositionRecord& record)
{
    out.Int32(record.row);
    out.Int32(record.number);
    out.Flag(record.acquire);
    out.Int32(record.events);
    out.Int32(record.time);
    out.Text(record.sampleID);
    out.Flag(record.autoSave);
    out.Int32(record.replicates);
    out.Int32(record.mixSpeed);
    out.Int32(record.mixTime);
    out.Int32(0);
    out.Int32(0);
    out.Double(record.dilution);
    out.Double(record.volume);
    out.Flag(record.isotype);
    out.Flag(record.positive);
}

PositionRecord RecordOf(const CZarvoSampleContainer& container, int row, int number)
{
    PositionRecord record;
    record.row = row;
    record.number = number;
    record.acquire = container.GetAcquisitionState();
    record.events = container.GetEventsToAcquire();
    record.time = container.GetTimeToAcquire();
    container.GetSampleID(record.sampleID);
    record.autoSave = container.GetAutoSaveFCS20Flag();
    record.replicates = container.GetNumReplicates();
    record.mixSpeed = container.GetMixSpeed();
    record.mixTime = container.GetMixTime();
    record.dilution = container.GetDilutionFactor();
    record.volume = container.GetOriginalVolume();
    record.isotype = container.GetSampleType() == CZarvoSampleContainer::ZarvoIsotypeControl;
    record.positive = container.GetSampleType() == CZarvoSampleContainer::ZarvoPositiveControl;
    return record;
}

void StoreRecord(const PositionRecord& record, CZarvoSampleContainer& container)
{
    container.SetAcquisitionState(record.acquire);
    container.SetEventsToAcquire(record.events);
    container.SetTimeToAcquire(record.time);
    container.SetSampleID(record.sampleID);
    container.SetAutoSaveFCS20Flag(record.autoSave);
    container.SetNumReplicates(record.replicates);
    container.SetMixSpeed(record.mixSpeed);
    container.SetMixTime(record.mixTime);
    container.SetDilutionFactor(ZarvoNarrowToFloat(record.dilution));
    container.SetOriginalVolume(ZarvoNarrowToFloat(record.volume));
    CZarvoSampleContainer::ZarvoSampleType type = CZarvoSampleContainer::ZarvoSample;
    if (record.isotype)
        type = CZarvoSampleContainer::ZarvoIsotypeControl;
    if (record.positive)
        type = CZarvoSampleContainer::ZarvoPositiveControl;
    container.SetSampleType(type);
}
} // namespace

int CZarvoWorklistFile::AssayCodeForName(const QString& name)
{
    // Every name the reader gives is written with its own code, so a file reads back as the assay saved.
    for (int code = 0; code < int(std::size(kReaderNames)); ++code)
    {
        if (name.compare(QLatin1String(kReaderNames[code]), Qt::CaseInsensitive) == 0)
            return code;
    }
    for (const WriterCode& entry : kWriterAliases)
    {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.code;
    }
    return -1;
}

QString CZarvoWorklistFile::AssayNameForCode(int code)
{
    if (code < 0 || code >= int(std::size(kReaderNames)))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(kReaderNames[code]);
}

// The parts of the file in their order, each read into the copy being filled; false where the file is not
// sound. The version read with the general settings decides which later parts the file has.
struct CZarvoWorklistFile::Parser
{
    Reader& in;
    CZarvoWorklist& w;

    bool GeneralSettings();
    bool AssayBlock();
    bool FormerSettings();
    bool Positions();
    bool LaterSettings();
    bool Trailer();
};

bool CZarvoWorklistFile::Parser::GeneralSettings()
{
    char magic[sizeof(kMagic)];
    if (!in.Bytes(magic, sizeof(magic)) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0)
        return false;
    qint32 assayCode = 0;
    if (!in.Int32(assayCode))
        return false;
    w.m_strAssayName = AssayNameForCode(assayCode);

    qint32 order = 0;
    if (!in.Int32(order) || (order != 0 && order != 1))
        return false;
    w.m_eAcquisitionOrder = CZarvoWorklist::ZarvoAcquisitionOrder(order);
    if (!in.Text(w.m_strSampleGroupName) || !in.Flag(w.m_bCapillaryWashState))
        return false;
    qint32 washTime = 0;
    if (!in.Int32(washTime) || washTime < 0 || washTime > 9)
        return false;
    w.m_eCapillaryWashTime = CZarvoWorklist::ZarvoCapillaryWashTime(washTime);
    if (!in.Flag(w.m_bMixerWashState))
        return false;
    if (w.m_bMixerWashState && w.m_bCapillaryWashState)
        w.m_bCapillaryWashState = false;
    if (!in.Flag(w.m_bMixerState))
        return false;
    qint32 mixTime = 0;
    if (!in.Int32(mixTime) || mixTime < 0 || mixTime > 9)
        return false;
    w.m_eMixTime = CZarvoWorklist::ZarvoMixTime(mixTime);
    qint32 mixSpeed = 0;
    if (!in.Int32(mixSpeed) || mixSpeed < 0 || mixSpeed > 5)
        return false;
    w.m_eMixSpeed = CZarvoWorklist::ZarvoMixSpeed(mixSpeed);
    qint32 maxTimeAfterMix = 0;
    if (!in.Int32(maxTimeAfterMix))
        return false;
    w.m_nMaxAllowedTimeAfterMix = 120;
    for (int& reserved : w.m_anReserved)
    {
        qint32 value = 0;
        if (!in.Int32(value))
            return false;
        reserved = value;
    }
    qint32 version = 0;
    qint32 quickClean = 0;
    if (!in.Int32(version) || !in.Int32(quickClean))
        return false;
    w.m_nDocVersion = version;
    w.m_nQuickCleanFrequency = quickClean;
    return true;
}

// The block holds four 16-bit limits (the third is the one kept) or, for assays without limits, the
// clustering word and the integer after it. Both readings are taken so that either survives a save.
bool CZarvoWorklistFile::Parser::AssayBlock()
{
    char block[8];
    if (!in.Bytes(block, sizeof(block)))
        return false;
    const int limit = qFromLittleEndian<qint16>(block + 4);
    w.m_shHighConcWarningLimit = short(LimitInRange(limit) ? limit : 500);
    if (HasLimitsBlock(w.m_strAssayName))
    {
        w.m_nClusteringWord = 0;
        // The editor's limits for the three slowest capillary speeds, which the five-parameter build
        // takes as its per-speed triggers.
        for (int i = 0; i < 3; ++i)
            w.SetHighConcentrationTrigger(i, qFromLittleEndian<qint16>(block + 2 * i));
    }
    else
    {
        w.m_nClusteringWord = qFromLittleEndian<qint32>(block);
        w.m_nReservedAfterClustering = qFromLittleEndian<qint32>(block + 4);
    }
    if (w.m_nDocVersion >= 4)
        w.m_bViabilityClustering = w.m_nClusteringWord == 1;
    return true;
}

// Only version 3 carries these before the tray.
bool CZarvoWorklistFile::Parser::FormerSettings()
{
    if (w.m_nDocVersion != 3)
        return true;
    qint32 clog = 0;
    if (!in.Text(w.m_strSettingsFileName) || !in.Int32(clog) || !in.Text(w.m_strAdjustSettingsWell))
        return false;
    w.m_eAutomaticClog = CZarvoWorklist::ZarvoAutomaticClog(clog);
    return true;
}

// The tray: its format, then every well, every tube and the wash positions, which are not kept.
bool CZarvoWorklistFile::Parser::Positions()
{
    qint32 format = 0;
    if (!in.Int32(format) || (format != 0 && format != 1))
        return false;
    w.m_tray.tray = std::make_unique<CZarvoTray>();
    CZarvoTray& newTray = *w.m_tray.tray;
    newTray.Create(CZarvoTray::ZarvoPlateFormat(format), kFileTubes);
    w.m_nTubeCount = kFileTubes;
    if (!in.Bytes(nullptr, 16))
        return false;

    PositionRecord record;
    const int wells = newTray.GetNumRows() * newTray.GetNumColumns();
    for (int i = 0; i < wells; ++i)
    {
        // The record names its own well, which need not be the one of the loop.
        CZarvoWell* well = nullptr;
        if (!ReadRecord(in, record) || newTray.GetWell(record.row, record.number, well) != 0)
            return false;
        StoreRecord(record, *well);
    }
    for (int i = 0; i < kFileTubes; ++i)
    {
        CZarvoTube* tube = nullptr;
        if (!ReadRecord(in, record) || newTray.GetTube(record.number, tube) != 0)
            return false;
        StoreRecord(record, *tube);
    }
    for (int i = 0; i < kWashPositions; ++i)
    {
        if (!ReadRecord(in, record))
            return false;
    }
    return true;
}

// What later versions added after the tray.
bool CZarvoWorklistFile::Parser::LaterSettings()
{
    const int version = w.m_nDocVersion;
    // A version-3 file carries these three before the tray; their values are kept rather than reset.
    if (version != 3)
    {
        w.m_strSettingsFileName.clear();
        w.m_eAutomaticClog = CZarvoWorklist::ZarvoClogOff;
        w.m_strAdjustSettingsWell = QStringLiteral("A1");
    }
    // An empty text in the file keeps the value the worklist has.
    auto readText = [this](QString& target)
    {
        QString text;
        if (!in.Text(text))
            return false;
        if (!text.isEmpty())
            target = text;
        return true;
    };
    if (version > 4)
    {
        qint32 clog = 0;
        if (!readText(w.m_strSettingsFileName) || !in.Int32(clog) || !readText(w.m_strAdjustSettingsWell))
            return false;
        w.m_eAutomaticClog = CZarvoWorklist::ZarvoAutomaticClog(clog);
        w.m_strBackflushWell = QStringLiteral("w1");
        w.m_strQuickCleanWell = QStringLiteral("w4");
        w.m_dClogThreshold = 1.0;
        qint32 particles = 0;
        if (!readText(w.m_strBackflushWell) || !readText(w.m_strQuickCleanWell) ||
            !in.Double(w.m_dClogThreshold) || !readText(w.m_strBeadlotNumber) ||
            !readText(w.m_strExpirationDate) || !in.Int32(particles))
            return false;
        w.m_nExpectedParticles = particles;
    }
    if (version >= 8)
    {
        qint32 washTube = 0;
        if (!in.Flag(w.m_bAppendAllowed) || !in.Int32(washTube))
            return false;
        w.m_nCapillaryWashTube = washTube;
    }
    w.m_shCleanType = 1;
    if (version >= 9)
    {
        qint16 cleanType = 0;
        if (!in.Int16(cleanType))
            return false;
        w.m_shCleanType = cleanType;
    }
    w.m_shCleanAndShutdownTube = -1;
    if (version >= 11)
    {
        qint16 tube = 0;
        if (!in.Int16(tube))
            return false;
        w.m_shCleanAndShutdownTube = tube;
    }
    return true;
}

// The trailer is optional, but a count that is there must be a sound one.
bool CZarvoWorklistFile::Parser::Trailer()
{
    QString text;
    return in.Left() < 4 || in.Text(text);
}

// The file is parsed into a copy that replaces the worklist only when every field was read, so a bad file
// never leaves a half-overwritten worklist behind.
int CZarvoWorklistFile::Read(const QString& path, CZarvoWorklist& worklist)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    // Only plain files of a sane size: a device or pipe could deliver bytes without end.
    const qint64 size = file.size();
    if (file.isSequential() || size > kMaxFileSize)
        return 1;
    const QByteArray bytes = file.read(size);
    file.close();

    // The copy leaves out the tray, which a successful read replaces anyway.
    std::unique_ptr<CZarvoTray> tray = std::move(worklist.m_tray.tray);
    CZarvoWorklist w(worklist);
    worklist.m_tray.tray = std::move(tray);
    w.m_strWorklistFileName = path;
    Reader in(bytes);
    Parser parser{in, w};
    if (!parser.GeneralSettings() || !parser.AssayBlock() || !parser.FormerSettings() || !parser.Positions() ||
        !parser.LaterSettings() || !parser.Trailer())
        return 1;
    w.m_bLoaded = true;
    worklist = std::move(w);
    return 0;
}

// Written through a temporary file that replaces the target only once everything is on disk. The
// replacements of out-of-range values go back into the worklist only when the save succeeded.
int CZarvoWorklistFile::Write(const QString& path, CZarvoWorklist& worklist)
{
    CZarvoTray* tray = worklist.m_tray.tray.get();
    if (path.isEmpty() || !worklist.m_bLoaded || !tray)
        return 1;
    // An assay without a code is refused: any code written would make it another assay's worklist.
    const int assayCode = AssayCodeForName(worklist.m_strAssayName);
    if (assayCode < 0)
        return 1;

    int washTime = worklist.m_eCapillaryWashTime;
    if (washTime < 0 || washTime > 5)
        washTime = 6;
    const int version = worklist.m_nDocVersion < 4 ? 4 : worklist.m_nDocVersion;
    const short limit =
        LimitInRange(worklist.m_shHighConcWarningLimit) ? worklist.m_shHighConcWarningLimit : 500;
    int clusteringWord = worklist.m_nClusteringWord;
    if (version == 4 && worklist.m_bViabilityClustering)
        clusteringWord = 1;

    Writer out;
    out.Raw(kMagic, sizeof(kMagic));
    out.Int32(assayCode);
    out.Int32(worklist.m_eAcquisitionOrder == CZarvoWorklist::ZarvoByColumn ? 1 : 0);
    out.Text(worklist.m_strSampleGroupName);
    out.Flag(worklist.m_bCapillaryWashState);
    out.Int32(washTime);
    out.Flag(worklist.m_bMixerWashState);
    out.Flag(worklist.m_bMixerState);
    const int mixTime = worklist.m_eMixTime;
    out.Int32(mixTime >= 0 && mixTime <= 9 ? mixTime : 0);
    const int mixSpeed = worklist.m_eMixSpeed;
    out.Int32(mixSpeed >= 0 && mixSpeed <= 5 ? mixSpeed : 0);
    out.Int32(worklist.m_nMaxAllowedTimeAfterMix);
    for (int reserved : worklist.m_anReserved)
        out.Int32(reserved);
    out.Int32(version);
    out.Int32(worklist.m_nQuickCleanFrequency);
    if (HasLimitsBlock(worklist.m_strAssayName))
    {
        out.Int16(limit);
        out.Int16(limit);
        out.Int16(limit);
        out.Int16(0);
    }
    else
    {
        out.Int32(clusteringWord);
        out.Int32(worklist.m_nReservedAfterClustering);
    }
    if (version == 3)
    {
        out.Text(worklist.m_strSettingsFileName);
        out.Int32(worklist.m_eAutomaticClog);
        out.Text(worklist.m_strAdjustSettingsWell);
    }

    // The grid written is the one of the format written, so the file always reads back; positions the
    // tray lacks go out as a freshly built tray has them.
    const int format = tray->GetPlateFormat() == CZarvoTray::ZarvoPlate96 ? 0 : 1;
    CZarvoTray blank;
    blank.Create(CZarvoTray::ZarvoPlateFormat(format), kFileTubes);
    out.Int32(format);
    out.Int32(format);
    out.Int32(blank.GetNumRows());
    out.Int32(blank.GetNumColumns());
    out.Int32(kFileTubes);
    for (int r = 1; r <= blank.GetNumRows(); ++r)
    {
        for (int c = 1; c <= blank.GetNumColumns(); ++c)
        {
            CZarvoWell* well = nullptr;
            if (tray->GetWell(r, c, well) != 0)
                blank.GetWell(r, c, well);
            WriteRecord(out, RecordOf(*well, r, c));
        }
    }
    for (int n = 1; n <= kFileTubes; ++n)
    {
        CZarvoTube* tube = nullptr;
        if (tray->GetTube(n, tube) != 0)
            blank.GetTube(n, tube);
        WriteRecord(out, RecordOf(*tube, 0, n));
    }
    for (int n = 1; n <= kWashPositions; ++n)
    {
        PositionRecord wash;
        wash.number = n;
        wash.sampleID = QStringLiteral("000");
        WriteRecord(out, wash);
    }
    if (version > 4)
    {
        out.Text(worklist.m_strSettingsFileName);
        out.Int32(worklist.m_eAutomaticClog);
        out.Text(worklist.m_strAdjustSettingsWell);
        out.Text(worklist.m_strBackflushWell);
        out.Text(worklist.m_strQuickCleanWell);
        out.Double(worklist.m_dClogThreshold);
        out.Text(worklist.m_strBeadlotNumber);
        out.Text(worklist.m_strExpirationDate);
        out.Int32(worklist.m_nExpectedParticles);
    }
    if (version >= 8)
    {
        out.Flag(worklist.m_bAppendAllowed);
        out.Int32(worklist.m_nCapillaryWashTube);
    }
    if (version >= 9)
        out.Int16(worklist.m_shCleanType);
    if (version >= 11)
        out.Int16(worklist.m_shCleanAndShutdownTube);
    out.Text(worklist.m_strAssayName + QLatin1Char(' ') + QCoreApplication::applicationVersion());

    // Unbuffered, so that a short write (disk full, file-size limit) shows in the count: through the buffer
    // the commit succeeds on a truncated file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    const QByteArray& bytes = out.Bytes();
    // The disk takes what the system's disk switch allows (all of it unless a test fills the disk): a short
    // write is not committed, and the file on disk stays as it was.
    const qint64 allowed = ZarvoSystem::WriteAllowance(path, bytes.size());
    if (allowed < bytes.size())
    {
        file.write(bytes.constData(), allowed);
        file.cancelWriting();
        return 1;
    }
    if (file.write(bytes) != bytes.size() || !ZarvoSystem::CommitWhole(file))
        return 1;

    worklist.m_eCapillaryWashTime = CZarvoWorklist::ZarvoCapillaryWashTime(washTime);
    worklist.m_nDocVersion = version;
    worklist.m_shHighConcWarningLimit = limit;
    worklist.m_nClusteringWord = clusteringWord;
    return 0;
}
