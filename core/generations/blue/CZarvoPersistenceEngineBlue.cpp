/*
 * Serves the host's session calls through handles that each wrap a blue session doing the file
 * work. For a write, the core's keyword writers run into a temporary file, whose text is split
 * into pairs, given the blue forms and passed on with the active repository. For a read, the data
 * set is located and parsed, then the engine, blue session, driver and gating readers run in a
 * fixed order. The engine owns the handles in one list; opening a data session also makes it the
 * active one, and that pointer is cleared before its handle is freed.
 */
#include "generations/blue/CZarvoPersistenceEngineBlue.h"

#include "base/ZarvoAccessRights.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "files/CZarvoFileException.h"
#include "files/ZarvoFcsFormat.h"
#include "files/ZarvoWorkingCopies.h"
#include "events/CZarvoEventDetection.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/blue/ZarvoBlueFcsLayout.h"
#include "worklist/CZarvoWorklist.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

namespace Layout = ZarvoBlueFcsLayout;

// The handle the exports and the engine hold: a core session object that is never opened, carrying the
// blue session that does the work.
namespace
{
// Parses the TEXT of the data set that starts at start into the file's keyword table: 0, 1 when the file
// cannot be opened, 10 when no data set of its chain starts there or it cannot be parsed.
int ParseDatasetAt(CZarvoFCSFile& file, const QString& path, qint64 start)
{
    if (file.Open(path, ZarvoRead) != 0)
        return 1;
    // The caller knows a start offset, not a position in this file's chain, so the chain is
    // searched for it. An offset that falls between two data sets is refused with 10 instead of
    // being parsed as one.
    for (int i = 0; i < file.GetNumDatasets(); ++i)
        if (qint64 offset = -1; file.GetDatasetOffset(i, offset) == 0 && offset == start)
            return file.ParseDataset(i) == 0 ? 0 : 10;
    return 10;
}
} // namespace

// The session handed to the host: the exports that take only a session ask the blue session behind it.
struct CZarvoPersistenceEngineBlue::Handle : CZarvoFCSSession
{
    CZarvoBlueFcsSession blue;
    bool settings = false;

    int GetNumDatasets() const override { return blue.GetNumDatasets(); }
    int GetParentFileName(QString& name) const override
    {
        if (blue.FileName().isEmpty())
            return 1;
        name = blue.FileName();
        return 0;
    }
    // 1 for a data set out of range or unreadable; the file's answer otherwise (0, or 3 not present).
    int GetKeywordValue(int index, const QString& keyword, QString& value) override
    {
        QString path;
        qint64 start = 0;
        CZarvoFCSFile file;
        // DatasetSource goes first because path and start mean nothing until it succeeds. The file
        // is opened and parsed again on each call and nothing is kept from an earlier one, so
        // asking for many keywords repeats the whole parse.
        if (!blue.DatasetSource(index, path, start) || ParseDatasetAt(file, path, start) != 0)
            return 1;
        return file.GetKeywordValue(keyword, value);
    }
};

namespace
{
// Keywords the blue layout writes itself (prefix, parameter block, data offsets).
bool WrittenByLayout(const QByteArray& keyword)
{
    // Anchored at both ends: $P12R is the layout's own and is dropped, while $P12V does not match
    // and is kept from the core's text.
    static const QRegularExpression own(
        QStringLiteral("^(\\$(NEXTDATA|SYS|FIL|PAR|TOT|BYTEORD|DATATYPE|MODE|BEGINDATA|ENDDATA|DATE|ETIM|"
                       "BEGINANALYSIS|ENDANALYSIS|BEGINSTEXT|ENDSTEXT)|ZRV\\$DATASETNAME|\\$P\\d+[BRSNE])$"),
        QRegularExpression::CaseInsensitiveOption);
    return own.match(QString::fromLatin1(keyword)).hasMatch();
}

// Null becomes an empty string, which the callers test for: an open refuses it, and a close takes
// it as no new name given.
QString Utf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}
} // namespace

CZarvoPersistenceEngineBlue::CZarvoPersistenceEngineBlue() = default;

CZarvoPersistenceEngineBlue::~CZarvoPersistenceEngineBlue()
{
    // The engine holds a plain pointer to the active session, and the handles are freed right
    // after this body, so a pointer to one of them has to be cleared here.
    if (GetEngine())
        for (const auto& handle : m_handles)
            if (GetEngine()->GetActiveFCSSession() == handle.get())
                GetEngine()->SetActiveFCSSession(nullptr);
}

// Compares addresses without looking into the argument, so a null pointer or another engine's
// session simply gives null. The methods that take a handle rely on this as their argument check.
CZarvoPersistenceEngineBlue::Handle* CZarvoPersistenceEngineBlue::Find(const CZarvoFCSSession* session) const
{
    const auto it = std::find_if(m_handles.begin(), m_handles.end(),
                                 [session](const auto& handle) { return handle.get() == session; });
    return it != m_handles.end() ? it->get() : nullptr;
}

// The pointer leads into the handle itself and ends with it, so it must not be kept beyond the
// session's close.
CZarvoBlueFcsSession* CZarvoPersistenceEngineBlue::BlueSession(const CZarvoFCSSession* session) const
{
    Handle* handle = Find(session);
    return handle ? &handle->blue : nullptr;
}

bool CZarvoPersistenceEngineBlue::IsSessionUsable(const CZarvoFCSSession* session) const
{
    return Find(session) != nullptr;
}

// An unknown handle gives 0, the same answer as an open session without data sets; IsSessionUsable
// tells the two apart.
int CZarvoPersistenceEngineBlue::GetNumDatasets(const CZarvoFCSSession* session) const
{
    const Handle* handle = Find(session);
    return handle ? handle->blue.GetNumDatasets() : 0;
}

bool CZarvoPersistenceEngineBlue::AskOperator(const QString& message, const QString& first,
                                              const QString& second) const
{
    CZarvoAssayEngine* engine = GetEngine();
    // Without an engine or a registered callback nobody is asked and the answer is false, the same
    // as when the callback itself returns false.
    ZarvoDisplayFileWriteErrorCallback callback = engine ? engine->CallDisplayFileWriteError() : nullptr;
    if (!callback)
        return false;
    // The callback gets raw pointers into these arrays, so they have to be named locals that last
    // for the call. An empty choice arrives as an empty string, not as null.
    const QByteArray text = message.toLatin1();
    const QByteArray a = first.toLatin1();
    const QByteArray b = second.toLatin1();
    return callback(text.constData(), a.constData(), b.constData());
}

void CZarvoPersistenceEngineBlue::Connect(CZarvoBlueFcsSession& session)
{
    // Both callbacks capture this engine, so the session must not outlive it; keeping the handles
    // in m_handles ensures that. They have to be set before the session's Open, or a failure there
    // would reach neither the operator nor the log.
    session.SetDialog([this](const QString& message, const QString& first, const QString& second)
                      { return AskOperator(message, first, second); });
    session.SetLog(
        [this](EZarvoLogType type, const QString& text)
        {
            if (GetEngine())
                GetEngine()->AddLogEntry(type, text);
        });
}

int CZarvoPersistenceEngineBlue::OpenFCSSession(const char* fileName, ZarvoAccessMode mode,
                                                CZarvoFCSSession*& session, bool settingsSession, bool)
{
    // Cleared before any check, so that each failing return leaves the caller with null and not
    // with an old handle.
    session = nullptr;
    CZarvoAssayEngine* engine = GetEngine();
    const QString name = Utf8(fileName);
    if (!engine || mode < ZarvoCreate || mode > ZarvoAppend || name.isEmpty())
        return 1;
    // Either the caller's flag or the file itself makes this a settings session. Such a session
    // leaves the log, the active session, the noted name and the recorder alone, here and at its
    // close.
    const bool settings = settingsSession || CZarvoBlueFcsSession::IsSettingsFile(name);
    if (!settings)
    {
        // The log is made ready before the file is opened: a new file starts with an empty one,
        // any other mode first takes over the log stored in the file, and if that cannot be
        // extracted the open ends with 1.
        if (mode == ZarvoCreate)
        {
            engine->ResetLogFile();
            engine->LogSessionInfo(false);
        }
        else
        {
            if (engine->ExtractLog(name) != 0)
                return 1;
            engine->LogSessionInfo(mode != ZarvoAppend);
        }
        if (CZarvoWorklist* worklist = engine->GetActiveWorklist())
        {
            QString worklistName;
            worklist->GetWorklistFileName(worklistName);
            engine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Worklist Filename: %1").arg(worklistName));
        }
    }
    auto handle = std::make_unique<Handle>();
    handle->settings = settings;
    Connect(handle->blue);
    // Until this succeeds the handle belongs only to the local pointer. A failed open therefore
    // frees it on return, and neither m_handles nor the engine ever sees it.
    if (const int result = handle->blue.Open(name, int(mode)))
        return result;
    if (!settings)
    {
        // Append mode on a file that holds no data sets yet is logged as a creation; with two
        // already in it, the line says appended.
        const bool created = mode == ZarvoCreate || (mode == ZarvoAppend && handle->blue.GetNumDatasets() == 0);
        const QString line = mode == ZarvoCreate || mode == ZarvoAppend
                                 ? (created ? QStringLiteral("Data File Created: %1")
                                            : QStringLiteral("Data File Appended: %1"))
                                 : QStringLiteral("Data File Opened: %1");
        engine->AddLogEntry(ZarvoLogAction, line.arg(name));
        engine->SetActiveFCSSession(handle.get());
        // The samples go into the data file itself: should the process die before the close, the next start
        // finds the file, and its result rows, by this note.
        if (mode == ZarvoCreate || mode == ZarvoAppend)
        {
            ZarvoWorkingCopies::ClaimInPlace(name);
            SetNotedSession(name);
        }
        if ((mode == ZarvoCreate || mode == ZarvoAppend) && IsRecording())
            SetRAWDataBaseName(name);
    }
    // Taken before the move below, after which the local pointer would give null.
    session = handle.get();
    m_handles.push_back(std::move(handle));
    return 0;
}

// Frees the handle together with its blue session and sets the caller's pointer to null. Anything
// still needed from the handle, such as its file name, has to be read before this call.
void CZarvoPersistenceEngineBlue::Destroy(CZarvoFCSSession*& session)
{
    CZarvoAssayEngine* engine = GetEngine();
    if (engine && engine->GetActiveFCSSession() == session)
        engine->SetActiveFCSSession(nullptr);
    m_handles.erase(std::remove_if(m_handles.begin(), m_handles.end(),
                                   [session](const auto& handle) { return handle.get() == session; }),
                    m_handles.end());
    session = nullptr;
}

// The order matters: the log is completed and copied first because the close stores it in the
// file, then the file is closed, and only then are the log reset and the handle freed. An unknown
// handle gives 1, but the raw data file is closed even then.
int CZarvoPersistenceEngineBlue::CloseFCSSession(CZarvoFCSSession*& session, const char* targetName)
{
    Handle* handle = Find(session);
    CZarvoAssayEngine* engine = GetEngine();
    if (!handle || !engine)
    {
        CloseRAWDataFile();
        return 1;
    }
    const QString file = handle->blue.FileName();
    const QString newName = Utf8(targetName);
    QByteArray logText;
    if (!handle->settings)
    {
        // The closing lines are added before the log is collected, so that the copy stored in the
        // file contains them.
        if (!newName.isEmpty() && newName != file)
            engine->AddLogEntry(ZarvoLogAction, QStringLiteral("Data File Created: %1").arg(newName));
        engine->AddLogEntry(ZarvoLogAction, QStringLiteral("Data File Closed: %1").arg(file));
        engine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Session Closed"));
        QString text;
        engine->GetAllLogEntries(15, text);
        logText = text.toLatin1();
    }
    // Names compare exactly: on this system a name in another letter case is another file. The name goes to
    // the session as given: a file opened for analysis is written only when the operator named one.
    const bool inPlace = newName.isEmpty() || newName == file;
    // Asked ahead of the close, since it tells what the close is about to do; the answer decides
    // below whether the file's permissions are touched.
    const bool written = handle->blue.WritesAtClose(newName);
    const int result = handle->blue.CloseChecked(newName, logText);
    // After a failed close the claim stays, so the next start can still find the file by it. The
    // noted session name is dropped in either case.
    if (result == 0 && !handle->settings)
        ZarvoWorkingCopies::ReleaseInPlace(file);
    if (!handle->settings)
        SetNotedSession(QString());
    // A file rewritten in place becomes read-only for users whose rights say so.
    if (result == 0 && inPlace && written && QFileInfo::exists(file))
    {
        const int role = GetAccessRights();
        // Only the write bits are cleared, for everyone: rw-r--r-- becomes r--r--r--. Read and
        // execute bits stay as they were, and both attributes must be set for the role before
        // anything changes.
        if (GetUserAttributePermission(role, 1) && GetUserAttributePermission(role, 2))
            QFile::setPermissions(file, QFile::permissions(file) &
                                            ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup |
                                              QFile::WriteOther));
    }
    if (!handle->settings)
    {
        engine->ResetLogFile();
        engine->SetCurrentDatasetNum(-1);
    }
    // Done after a failed close too: the caller's pointer is null afterwards, so the close cannot
    // be repeated with it and the returned code is all that tells of the failure.
    Destroy(session);
    CloseRAWDataFile();
    return result;
}

// Hands the session neither a target name nor a log text. The return value speaks only of the
// handle: 1 when it is unknown, 0 once the session has been closed and destroyed.
int CZarvoPersistenceEngineBlue::CloseFCSSessionWithoutChanges(CZarvoFCSSession*& session)
{
    Handle* handle = Find(session);
    if (!handle)
        return 1;
    handle->blue.Close(QString(), QByteArray(), true);
    if (!handle->settings)
    {
        ZarvoWorkingCopies::ReleaseInPlace(handle->blue.FileName());
        SetNotedSession(QString());
    }
    if (GetEngine() && !handle->settings)
    {
        GetEngine()->ResetLogFile();
        GetEngine()->SetCurrentDatasetNum(-1);
    }
    Destroy(session);
    return 0;
}

// The core's writers can only write into an FCS file, so they are given a throwaway one whose text
// is then read back. The result keeps the order in which they wrote, with the blue forms placed
// where the core's stood. On a failure the output may be empty or hold nothing usable, so it
// counts only when 0 is returned.
int CZarvoPersistenceEngineBlue::CollectKeywords(QByteArray& keywords, int parameters)
{
    keywords.clear();
    CZarvoAssayEngine* engine = GetEngine();
    if (!engine)
        return 1;
    // Declared before the file, so it is destroyed after it: the file is closed first, then the
    // folder is removed with its contents.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    CZarvoFCSFile file;
    if (file.Open(folder.filePath(QStringLiteral("keywords.fcs")), ZarvoCreate) != 0)
        return 1;
    // The smallest data set the writers can add to: a header and one keyword. The text is 22 bytes
    // long, so its last byte lies at kHeaderSize + 21, hence the one taken off.
    const QByteArray text = "/$NEXTDATA/         0/";
    const QByteArray start = Layout::HeaderBytes("FCS3.0", Layout::kHeaderSize + text.size() - 1, 0, 0) + text;
    file.WriteBlock(start.constData(), quint32(start.size()));
    CZarvoRegionGatingEngine* gating = engine->GetRegionGatingEngine();
    CZarvoInstrumentDriver* driver = engine->GetInstrumentDriver();
    // A missing driver or gating engine counts as success and just contributes no keywords. The
    // first writer to return something other than 0 ends the collection with its code.
    const std::function<int()> writers[] = {
        [&] { return engine->BeginWriteFCS(&file); },
        [&] { return driver ? driver->WriteSettingsFCS(&file, parameters) : 0; },
        [&] { return gating ? gating->WriteRegionsFCS(&file) : 0; },
        [&] { return gating ? gating->WriteGatesFCS(&file) : 0; },
        [&] { return gating ? gating->WritePlotsFCS(&file, true) : 0; },
    };
    for (const auto& writer : writers)
    {
        // The previous writer may have left the position anywhere; each one has to start at offset
        // 0, where the only data set begins.
        file.Seek(0, 0);
        if (const int result = writer())
            return result;
    }
    QByteArray written;
    char delimiter = '/';
    if (file.GetTextBuffer(0, written, delimiter) != 0)
        return 1;
    std::vector<ZarvoFcsFormat::TextPair> pairs;
    if (!ZarvoFcsFormat::SplitText(written, delimiter, true, pairs))
        return 1;
    // Histogram markers and the compensation matrix are written in the blue form in place of the core's.
    std::map<int, QByteArray> markers;
    if (gating)
        for (int n = 1; n <= gating->GetGlobalRegionCount(); ++n)
        {
            // Keywords count regions from 1 and GetRegionAt counts from 0, so $R1 belongs to index
            // 0. The cast gives null for other kinds of region, which keep the core's keywords.
            CZarvoRegion* region = nullptr;
            const auto* marker = gating->GetRegionAt(n - 1, region) == 0
                                     ? dynamic_cast<const CZarvoHistogramMarker*>(region)
                                     : nullptr;
            if (!marker)
                continue;
            int color = 0;
            marker->GetColor(color);
            QString name;
            marker->GetName(name);
            // An empty value would read as an escaped delimiter: a blank, as the core writes it.
            if (name.isEmpty())
                name = QStringLiteral(" ");
            // Lowest byte first, the reverse of ReadComponents: 0x3020FF is split into 0xFF, 0x20
            // and 0x30.
            const int components[3] = {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
            markers[n] = Layout::HistogramMarkerKeywords(n, name, components, marker->GetParameter(),
                                                         marker->GetLowerBound(), marker->GetUpperBound());
        }
    static const QRegularExpression regionKey(QStringLiteral("^(?:ZRV\\$R(\\d+)(?:S|COL|TYP|DEF)|\\$R(\\d+)I)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression compensationKey(QStringLiteral("^ZRV\\$COMPENSATIONPM\\d+PM\\d+$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    bool compensation = false;
    for (const auto& pair : pairs)
    {
        const QString keyword = QString::fromLatin1(pair.keyword.text);
        if (WrittenByLayout(pair.keyword.text))
            continue;
        if (compensationKey.match(keyword).hasMatch())
        {
            // The matrix goes where the engine wrote it, all of it at once.
            if (!compensation)
            {
                CZarvoEventDetection* detection = engine->GetEventDetectionEngine();
                if (detection)
                    keywords += Layout::CompensationKeywords(
                        detection->GetNumChannels(),
                        [detection](int i, int j) { return detection->GetColorCorrectionMatrixElement(i, j); });
                // Set even when there is no detection engine, so the core's matrix elements are
                // left out in that case as well. With one, the first element met brings the whole
                // matrix and the later ones are skipped.
                compensation = true;
            }
            continue;
        }
        if (const QRegularExpressionMatch match = regionKey.match(keyword); match.hasMatch())
        {
            // Only one of the two groups is filled: ZRV$R3COL has its number in the first, $R3I in
            // the second, and both give region 3.
            const int n = (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).toInt();
            if (const auto it = markers.find(n); it != markers.end())
            {
                // The marker's keywords in place of its name, the first of them.
                if (!it->second.isEmpty())
                    keywords += it->second;
                // The bytes are emptied but the entry stays in the map, so the region's remaining
                // keywords still find it and are skipped instead of being written in the core's
                // form.
                it->second.clear();
                continue;
            }
        }
        // Everything else passes through with the core's text, including the keywords of regions
        // that are not histogram markers.
        keywords += Layout::Pair(pair.keyword.text, pair.value.text);
    }
    return 0;
}

// The session, the active repository and the keywords a data set written now carries.
int CZarvoPersistenceEngineBlue::PrepareWrite(const CZarvoFCSSession* session, Handle*& handle,
                                              CZarvoEventRepository*& repository, QByteArray& keywords)
{
    // Both outputs are filled before the check and may be null on failure, so callers use them
    // only after 0.
    handle = Find(session);
    CZarvoAssayEngine* engine = GetEngine();
    repository = engine ? engine->GetActiveEventRepository() : nullptr;
    if (!handle || !repository)
        return 1;
    // The temporary file can throw a file exception while the keywords are gathered; it becomes 1
    // here, so the write methods deal with return codes alone.
    try
    {
        return CollectKeywords(keywords, repository->GetNumParameters());
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
}

int CZarvoPersistenceEngineBlue::AppendFCSDataset(CZarvoFCSSession* session, bool fcs30)
{
    Handle* handle = nullptr;
    CZarvoEventRepository* repository = nullptr;
    QByteArray keywords;
    // A failed preparation returns before the recorder is touched, so it stays on its current
    // file; only an attempted append moves it on.
    if (const int result = PrepareWrite(session, handle, repository, keywords))
        return result;
    const int result = handle->blue.AppendDataset(keywords, *repository, true, fcs30);
    // The recorder moves to its next file after each FCS 3.0 data set, written or not.
    if (fcs30 && IsRecording())
        PrepareNextRAWDataFile();
    return result;
}

// An active repository is needed even though no events go out, because the driver's settings are
// written for its number of parameters.
int CZarvoPersistenceEngineBlue::AppendFCSDatasetNoEvents(CZarvoFCSSession* session)
{
    Handle* handle = nullptr;
    CZarvoEventRepository* repository = nullptr;
    QByteArray keywords;
    if (const int result = PrepareWrite(session, handle, repository, keywords))
        return result;
    return handle->blue.AppendDataset(keywords, *repository, false);
}

// The index is passed on unchecked, so a number outside the session is left to the blue session to
// answer, after the keywords have been gathered.
int CZarvoPersistenceEngineBlue::UpdateFCSDataset(CZarvoFCSSession* session, int index)
{
    Handle* handle = nullptr;
    CZarvoEventRepository* repository = nullptr;
    QByteArray keywords;
    if (const int result = PrepareWrite(session, handle, repository, keywords))
        return result;
    return handle->blue.UpdateDataset(index, keywords, *repository);
}

// A data set is read as the core reads one: the engine's keywords first (they may change the parameter
// layout the events then fill), the events or parameters in the blue layout, then the driver's settings, the
// regions, gates and plots, and the engine's end of the read. Regions and gates alone leave the engine's
// keywords and the driver as they are.
int CZarvoPersistenceEngineBlue::Read(CZarvoFCSSession* session, int index, Part part, bool evaluate)
{
    Handle* handle = Find(session);
    CZarvoAssayEngine* engine = GetEngine();
    CZarvoEventRepository* repository = engine ? engine->GetActiveEventRepository() : nullptr;
    CZarvoRegionGatingEngine* gating = engine ? engine->GetRegionGatingEngine() : nullptr;
    if (!handle || !repository || !gating)
        return 1;
    QString path;
    qint64 start = 0;
    // Gives 3 when the session has no source for this index, before anything in the engine has
    // been changed.
    if (!handle->blue.DatasetSource(index, path, start))
        return 3;
    // The keyword readers look at the parsed table of the data set that starts there.
    CZarvoFCSFile file;
    if (const int parsed = ParseDatasetAt(file, path, start); parsed != 0)
        return parsed;
    // Events sets both flags, Settings only whole, RegionsGates neither. A null driver below
    // therefore means either that there is none or that it is not to be read.
    const bool events = part == Part::Events;
    const bool whole = part != Part::RegionsGates;
    CZarvoInstrumentDriver* driver = whole ? engine->GetInstrumentDriver() : nullptr;
    QString terminationGate;
    // Name and counter are taken before any reader runs, because the readers replace the gates and
    // may change the counter.
    engine->GetTerminationCountGateName(terminationGate, false);
    const int counter = engine->GetSampleCounter();
    gating->SetEventRepository(repository);
    const std::function<int()> readers[] = {
        [&] { return whole ? engine->BeginReadFCS(&file) : 0; },
        [&] { return handle->blue.ReadDataset(index, *repository, events); },
        [&] { return driver ? driver->ReadSettingsFCS(&file) : 0; },
        [&] { return gating->ReadRegionsFCS(&file); },
        [&] { return gating->ReadGatesFCS(&file); },
        [&] { return gating->ReadPlotsFCS(&file, events); },
        [&] { return engine->ReadAdditionalFCSRegionSettings(&file); },
    };
    int result = 0;
    for (const auto& reader : readers)
    {
        file.Seek(start, 0);
        // Stops at the first failure, but what earlier readers have already set stays in place;
        // nothing is rolled back.
        if ((result = reader()) != 0)
            break;
    }
    // The count keeps its gate by name, now among the gates read; a settings read keeps the counter.
    KeepTerminationGate(terminationGate);
    if (!events)
        engine->SetSampleCounter(counter);
    // Regions and gates alone leave here: BeginReadFCS was not run for them, so EndReadFCS is not
    // either.
    if (result != 0 || !whole)
        return result;
    file.Seek(start, 0);
    result = engine->EndReadFCS(&file);
    if (!events)
        return result;
    // Only a read with events changes the current data set. The result of EndReadFCS does not hold
    // back this step or the evaluation; it is returned after them.
    engine->SetCurrentDatasetNum(index);
    if (evaluate)
    {
        gating->EvaluateAllEvents();
        gating->EvaluateAllActiveGates();
    }
    return result;
}

int CZarvoPersistenceEngineBlue::ReadFCSDataset(CZarvoFCSSession* session, int index, bool evaluate)
{
    return Read(session, index, Part::Events, evaluate);
}

int CZarvoPersistenceEngineBlue::ReadFCSDatasetNoEvents(CZarvoFCSSession* session, int index)
{
    // The false is never looked at, because Read returns before the evaluation for every part but
    // Events.
    return Read(session, index, Part::Settings, false);
}

int CZarvoPersistenceEngineBlue::ReadFCSDatasetRegionsGates(CZarvoFCSSession* session, int index)
{
    return Read(session, index, Part::RegionsGates, false);
}

int CZarvoPersistenceEngineBlue::ExportFCS20(CZarvoFCSSession* session, int index, const QString& baseName,
                                             int leaveOutParameter)
{
    Handle* handle = Find(session);
    if (!handle)
        return 1;
    // A number outside the session is the host's bad argument, as in the core's session.
    if (index < 0 || index >= handle->blue.GetNumDatasets())
        return 6;
    try
    {
        // The session file is written in place: its chain is read as it stands.
        CZarvoFCSFile file;
        if (file.Open(handle->blue.FileName(), ZarvoRead) != 0)
            return 1;
        return file.ExportFCS20(index, baseName, leaveOutParameter);
    }
    catch (const CZarvoFileException& error)
    {
        // The number is filled in before the reason, so a percent sign in the error text cannot be
        // taken for a placeholder. The operator's answer is not used: the message only informs,
        // and 11 is returned whatever it is.
        const QString reason = error.GetErrorText();
        AskOperator(QStringLiteral("ERROR:: FCS 2.0 file could not be generated for dataset no. %1 due to "
                                   "following file error: '%2'. You may re-generate FCS 2.0 files from Analysis "
                                   "mode.")
                        .arg(index)
                        .arg(reason),
                    QStringLiteral("OK"), QString());
        if (GetEngine())
            GetEngine()->AddLogEntry(ZarvoLogWarning,
                                     QStringLiteral("FCS 2.0 file could not be generated for dataset no. %1 due "
                                                    "to following file error: '%2'.")
                                         .arg(index)
                                         .arg(reason));
        return 11;
    }
}

int CZarvoPersistenceEngineBlue::AppendCSVDataset(CZarvoCSVFile* file)
{
    CZarvoAssayEngine* engine = GetEngine();
    if (!file || !engine)
        return 1;
    // No session is involved, so the callbacks that Connect would have set are built here and
    // passed along. The writer ignores the file it is handed and uses the captured pointer,
    // because WriteCSV needs the CSV type.
    const CZarvoBlueFcsSession::Dialog dialog = [this](const QString& message, const QString& first,
                                                       const QString& second)
    { return AskOperator(message, first, second); };
    const CZarvoBlueFcsSession::Log log = [engine](EZarvoLogType type, const QString& text)
    { engine->AddLogEntry(type, text); };
    return CZarvoBlueFcsSession::AppendCSV(
        *file, [engine, file](CZarvoFile&) { return engine->WriteCSV(file); }, dialog, log);
}
