#include "engine/CZarvoPersistenceEngine.h"
#include "engine/CZarvoPersistenceEngineParts.h"
#include "files/CZarvoFileException.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "engine/IZarvoEngineForm.h"
#include "base/CZarvoUtility.h"
#include "base/ZarvoAccessRights.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "engine/CZarvoRAWDataFile.h"
#include "files/ZarvoFcsDatasetWrite.h"
#include "files/ZarvoFcsFormat.h"
#include "files/ZarvoWorkingCopies.h"
#include "files/ZarvoWriteSteps.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoSystem.h"
#include "worklist/CZarvoWorklist.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <span>

// Ownership: every session and CSV file this engine hands out stays its property until the caller's close
// call, which destroys it and sets the caller's pointer to null. A session that a failure gives up is
// closed on error but not destroyed, so the caller's pointer never dangles; it refuses every operation
// until it is closed, and the engine's destructor frees whatever is left.
//
// Appending is a transaction: the new data set is written completely behind the last one, and only then
// does the previous data set's $NEXTDATA point at it. Any failure before that cuts the file back to where
// the new data set began and indexes it again, so the session's chain ends cleanly at the last good data
// set and the next append (or the retry after a full disk) starts from there.

using namespace ZarvoFcsDatasetWrite;
using namespace ZarvoFcsFormat;
using namespace ZarvoPersistenceParts;

// Where the previous data set's $NEXTDATA value sits and what it held before the append changed it.
struct CZarvoPersistenceEngine::ChainPatch
{
    qint64 at = -1;
    QByteArray original;
    bool attempted = false;
};

namespace
{
constexpr int kDiskFullError = 4;
constexpr long kCloseMarginMB = 5;

const char kFirstBeginning[] =
    "/ZRV$BEGINLOG/0000000000/ZRV$ENDLOG/0000000000/ZRV$ANALYSISSETUPBEGIN/0000000000/ZRV$ANALYSISSETUPEND/"
    "0000000000/$BEGINANALYSIS/00000000/$ENDANALYSIS/00000000/$BEGINSTEXT/0/$ENDSTEXT/0/";
const char kLaterBeginning[] = "/$BEGINANALYSIS/00000000/$ENDANALYSIS/00000000/$BEGINSTEXT/0/$ENDSTEXT/0/";
const char kSettingsBeginning[] =
    "/ZRV$ANALYSISSETUPBEGIN/0000000000/ZRV$ANALYSISSETUPEND/0000000000/$BEGINANALYSIS/00000000/"
    "$ENDANALYSIS/00000000/$BEGINSTEXT/0/$ENDSTEXT/0/";

const char kDiskFullLog[] = "FCS dataset could not be written to the file due to insufficient disk space.";

// A data set whose events or parameters the repository refuses is named in the engine's log with the
// reason, so that a refused file never goes without a word.
int ReadRepository(CZarvoAssayEngine* engine, CZarvoEventRepository* repository, CZarvoFCSFile* file, int index,
                   bool events)
{
    const int result = events ? repository->ReadEventsFCS(file) : repository->ReadEventParameters(file);
    if (result != 0 && engine)
        engine->AddLogEntry(ZarvoLogError, QStringLiteral("%1 of data set %2 could not be read: %3")
                                               .arg(events ? QStringLiteral("Events") : QStringLiteral("Parameters"))
                                               .arg(index + 1)
                                               .arg(repository->GetLastReadProblem()));
    return result;
}

} // namespace

// A data set being appended: where it begins and what the chain held, so that a failure can undo it.
struct CZarvoPersistenceEngine::PendingAppend
{
    CZarvoFCSFile* file = nullptr;
    qint64 start = -1;
    int before = 0;
    ChainPatch patch;

    // True also when nothing was written yet.
    bool Undo() const
    {
        return file == nullptr || start < 0 ||
               Rollback(file, start, patch.original, patch.attempted ? patch.at : -1, before);
    }
};

// ---------------------------------------------------------------------------------------------------
// Lifecycle

CZarvoPersistenceEngine::CZarvoPersistenceEngine() = default;

CZarvoPersistenceEngine::~CZarvoPersistenceEngine()
{
    for (auto& entry : m_Sessions)
    {
        if (m_pEngine && m_pEngine->GetActiveFCSSession() == entry->session.get())
            m_pEngine->SetActiveFCSSession(nullptr);
        if (!entry->givenUp)
            entry->session->CloseOnError();
    }
    m_Sessions.clear();
    for (auto& entry : m_CSVFiles)
    {
        if (m_pEngine && m_pEngine->GetActiveCSVFile() == entry->file.get())
            m_pEngine->SetActiveCSVFile(nullptr);
        entry->file->close();
    }
    m_CSVFiles.clear();
    CloseRAWDataFile();
    RawDataFile().reset();
}

int CZarvoPersistenceEngine::Initialize(CZarvoAssayEngine* engine)
{
    if (!RawDataFile())
        RawDataFile() = std::make_unique<CZarvoRAWDataFile>(engine);
    QDir().mkpath(ZarvoSystem::SamplesFolder());
    if (!engine)
        return 1;
    m_pEngine = engine;
    return 0;
}

CZarvoPersistenceEngine::SessionEntry* CZarvoPersistenceEngine::FindSession(const CZarvoFCSSession* session) const
{
    return FindEntry(m_Sessions, session, &SessionEntry::session);
}

// A session that no failure gave up; null for any other.
CZarvoPersistenceEngine::SessionEntry* CZarvoPersistenceEngine::FindUsableSession(
    const CZarvoFCSSession* session) const
{
    SessionEntry* entry = FindSession(session);
    return entry && !entry->givenUp ? entry : nullptr;
}

bool CZarvoPersistenceEngine::IsSessionUsable(const CZarvoFCSSession* session) const
{
    return FindUsableSession(session) != nullptr;
}

CZarvoPersistenceEngine::CSVEntry* CZarvoPersistenceEngine::FindCSV(const CZarvoCSVFile* file) const
{
    return FindEntry(m_CSVFiles, file, &CSVEntry::file);
}

void CZarvoPersistenceEngine::DestroySession(const CZarvoFCSSession* session)
{
    if (m_pEngine && m_pEngine->GetActiveFCSSession() == session)
        m_pEngine->SetActiveFCSSession(nullptr);
    m_Sessions.erase(std::remove_if(m_Sessions.begin(), m_Sessions.end(),
                                    [session](const auto& entry) { return entry->session.get() == session; }),
                     m_Sessions.end());
}

// A closed session is destroyed; when it was the engine's, the engine's log and data set end with it.
void CZarvoPersistenceEngine::EndSession(CZarvoFCSSession*& session, bool active)
{
    QString working;
    session->GetWorkingCopyName(working);
    if (working == m_strNotedSession)
        m_strNotedSession.clear();
    if (active)
    {
        m_pEngine->ResetLogFile();
        m_pEngine->SetCurrentDatasetNum(-1);
        m_pEngine->SetActiveFCSSession(nullptr);
    }
    DestroySession(session);
    session = nullptr;
}

// A data set could not be written: the session is closed on error and the engine's session is over.
void CZarvoPersistenceEngine::GiveUp(SessionEntry& entry)
{
    entry.givenUp = true;
    entry.session->CloseOnError();
    if (m_pEngine)
    {
        m_pEngine->SetActiveFCSSession(nullptr);
        m_pEngine->ResetLogFile();
        m_pEngine->SetCurrentDatasetNum(-1);
    }
}

bool CZarvoPersistenceEngine::Ask(const QString& message, const char* first, const char* second)
{
    ZarvoDisplayFileWriteErrorCallback callback = m_pEngine ? m_pEngine->CallDisplayFileWriteError() : nullptr;
    if (!callback)
        return false;
    const QByteArray text = message.toUtf8();
    return callback(text.constData(), first, second);
}

void CZarvoPersistenceEngine::Tell(const QString& message)
{
    Ask(message, "OK", "");
}

// The engine asks the system for its user again, so that the data set names who wrote it.
void CZarvoPersistenceEngine::RefreshUser()
{
    QString login;
    QString fullName;
    m_pEngine->GetCurrentUserInfo(login, fullName);
}

// The data set's beginning names it after the file it is written for, and names this computer's system.
void CZarvoPersistenceEngine::BeginDataset(CZarvoFCSFile* file, qint64 start, const char* version,
                                           const char* beginning, const QString& fileName)
{
    QString os;
    CZarvoUtility::GetOsVersion(os);
    WriteBeginning(file, start, version, beginning, DatasetName(fileName), os);
}

// The termination count's gate is found again by its name after a read replaced the gates: the engine
// must not keep a pointer to a gate that no longer exists (nor to a new one that took its address).
void CZarvoPersistenceEngine::KeepTerminationGate(const QString& name)
{
    CZarvoRegionGatingEngine* gating = m_pEngine ? m_pEngine->GetRegionGatingEngine() : nullptr;
    if (!gating)
        return;
    long count = 0;
    CZarvoGate* gate = nullptr;
    m_pEngine->GetTerminationCount(count, gate);
    CZarvoGate* found = nullptr;
    if (!name.isEmpty())
        gating->FindGate(name, found);
    if (gate != found)
        m_pEngine->SetTerminationCount(count, found);
}

// ---------------------------------------------------------------------------------------------------
// Opening and closing sessions

int CZarvoPersistenceEngine::OpenFCSSession(const char* fileName, ZarvoAccessMode mode, CZarvoFCSSession*& session,
                                            bool settingsSession, bool analysisSession)
{
    session = nullptr;
    const QString name = Utf8(fileName);
    if (!m_pEngine || mode < ZarvoCreate || mode > ZarvoAppend)
        return 1;
    try
    {
        if (!settingsSession)
        {
            switch (mode)
            {
            case ZarvoCreate:
                m_pEngine->ResetLogFile();
                m_pEngine->LogSessionInfo(analysisSession);
                break;
            case ZarvoRead:
            case ZarvoUpdate:
                if (m_pEngine->ExtractLog(name) != 0)
                    return 1;
                m_pEngine->LogSessionInfo(true);
                break;
            case ZarvoAppend:
                if (m_pEngine->ExtractLog(name) != 0)
                    return 1;
                m_pEngine->LogSessionInfo(analysisSession);
                break;
            }
            if (CZarvoWorklist* worklist = m_pEngine->GetActiveWorklist())
            {
                QString worklistName;
                worklist->GetWorklistFileName(worklistName);
                if (worklistName == QLatin1String("Temp file") && NamesUnsavedWorklistByDataFile())
                {
                    worklistName = name;
                    worklistName.replace(QStringLiteral(".FCS"), QStringLiteral(".ZWL"), Qt::CaseInsensitive);
                }
                m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Worklist Filename: %1").arg(worklistName));
            }
        }
        if (mode != ZarvoCreate && AsksToConvertOldFiles() && m_pEngine->ConvertOldFCSFile(name) != 0)
            return 1;
        if (mode != ZarvoCreate && m_pEngine->ExtractAssaySpecificSection(name) != 0)
            return 1;
        auto created = std::make_unique<CZarvoFCSSession>();
        created->SetSettingsSession(settingsSession);
        if (created->Open(name, mode) != 0)
            return 1;
        if (!settingsSession)
        {
            const bool fresh = mode == ZarvoCreate || (mode == ZarvoAppend && created->GetNumDatasets() == 0);
            const IZarvoEngineForm* form = m_pEngine->GetGenerationForm();
            const QString line = form ? form->SessionOpenedLine(mode, fresh)
                                      : (fresh ? QStringLiteral("Data File Created: %1")
                                               : QStringLiteral("Data File Opened: %1"));
            m_pEngine->AddLogEntry(ZarvoLogAction, line.arg(name));
            if (ActivatesOpenedSession())
                m_pEngine->SetActiveFCSSession(created.get());
        }
        // Should the process die before the close, its next start (or any host's) finds the samples of an
        // acquisition by this note. Reading, updating and settings files leave nothing to lose.
        const bool noted = !settingsSession && !analysisSession && (mode == ZarvoCreate || mode == ZarvoAppend);
        // The note the session gave its copy as it made it says the copy holds nothing of its own: true of an
        // update's copy to its close, of an acquisition's until its own note replaces it. Any other copy that
        // may get content of its own goes without such a note, so that no start removes what it holds.
        if (!noted && mode != ZarvoUpdate)
        {
            QString working;
            created->GetWorkingCopyName(working);
            ZarvoWorkingCopies::Release(working);
        }
        if (noted)
        {
            QString working;
            created->GetWorkingCopyName(working);
            ZarvoWorkingCopies::Claim(working, name);
            m_strNotedSession = working;
        }
        auto entry = std::make_unique<SessionEntry>();
        entry->noted = noted;
        entry->session = std::move(created);
        session = entry->session.get();
        m_Sessions.push_back(std::move(entry));
    }
    catch (...)
    {
        session = nullptr;
        return 1;
    }
    if (!settingsSession && (mode == ZarvoCreate || mode == ZarvoAppend) && IsRecording())
        SetRAWDataBaseName(name);
    return 0;
}

bool CZarvoPersistenceEngine::LogsClose(const QString&, bool active) const
{
    return active;
}

// The close writes a rebuilt file in the "Samples" folder and copies it beside the target: both drives
// must have room for it. 1 enough, 0 not enough (freeMB the least found), -1 a drive cannot tell.
int CZarvoPersistenceEngine::CheckFreeSpace(CZarvoFCSSession* session, const QString& target, long required,
                                            long& freeMB)
{
    QString written = target;
    if (written.isEmpty())
        session->GetParentFileName(written);
    const QStringList folders = {QFileInfo(written).absolutePath(), ZarvoSystem::SamplesFolder()};
    int answer = 1;
    freeMB = required;
    for (const QString& folder : folders)
    {
        long available = 0;
        const int result = CZarvoUtility::IsMinimumDiskSpaceAvailable(folder, required, available);
        if (result < 0)
            return -1;
        if (result == 0)
        {
            freeMB = answer == 0 ? std::min(freeMB, available) : available;
            answer = 0;
        }
    }
    return answer;
}

int CZarvoPersistenceEngine::CloseFCSSession(CZarvoFCSSession*& session, const char* targetName)
{
    m_strKeptFile.clear();
    SessionEntry* entry = FindSession(session);
    if (!entry)
    {
        FinishClose();
        return 1;
    }
    if (entry->givenUp)
    {
        // Closed on error when it was given up; only the object is left.
        DestroySession(session);
        session = nullptr;
        FinishClose();
        return 1;
    }
    const bool hasTarget = targetName != nullptr;
    const QString target = Utf8(targetName);
    int result = 0;
    try
    {
        const bool active = m_pEngine && m_pEngine->GetActiveFCSSession() == session;
        QString parent;
        session->GetParentFileName(parent);
        QString logText;
        if (m_pEngine && LogsClose(parent, active))
        {
            if (!target.isEmpty() && target.toUpper() != parent.toUpper())
                m_pEngine->AddLogEntry(ZarvoLogAction, QStringLiteral("Data File Created: %1").arg(target));
            m_pEngine->AddLogEntry(ZarvoLogAction, QStringLiteral("Data File Closed: %1").arg(parent));
            m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Session Closed"));
            m_pEngine->GetAllLogEntries(0xF, logText);
        }
        QString sectionText;
        if (m_pEngine)
            m_pEngine->GetAssaySpecificSectionText(sectionText);

        bool keep = false;
        const bool modified = (m_pEngine && m_pEngine->GetDataModifiedFlag()) || session->GetModifiedFlag();
        if (hasTarget || modified)
        {
            const qint64 doubled = 2 * session->GetParentFileSize();
            const long required = long(doubled / 1048576) + kCloseMarginMB;
            for (;;)
            {
                long freeMB = 0;
                const int answer = CheckFreeSpace(session, target, required, freeMB);
                if (answer > 0)
                    break;
                if (answer < 0)
                {
                    // Nothing can be saved where the drive does not answer; the working copy stays.
                    session->CloseOnError();
                    Tell(QStringLiteral("ERROR:: Target drive could not be accessed. FCS changes may not be saved "
                                        "properly."));
                    EndSession(session, active);
                    FinishClose();
                    return 1;
                }
                const QString message =
                    QStringLiteral("Only %1 MB of free disk space left. System requires minimum of %2 MB free space "
                                   "to update datasets and append log messages.\nClick 'Retry' after clearing "
                                   "required disk space.\nClick 'Close File' to close the data files without log "
                                   "and latest changes.")
                        .arg(freeMB)
                        .arg(required);
                const bool canAsk = m_pEngine && m_pEngine->CallDisplayFileWriteError() && hasTarget && modified;
                if (canAsk && Ask(message, "Retry", "Close File"))
                    continue;
                keep = true;
                break;
            }
        }

        QString working;
        session->GetWorkingCopyName(working);
        result = session->Close(target, logText, sectionText, keep);
        // The note follows the samples: gone once they reached the target, moved to the file that kept them.
        if (result == 0 || !QFileInfo::exists(working))
            ZarvoWorkingCopies::Release(working);
        if (result == 13)
        {
            QString local;
            session->GetLocalFileName(local);
            m_strKeptFile = local;
            const QString written = hasTarget && !target.isEmpty() ? target : parent;
            // The note moves with an acquisition's samples. An analysis saved under another name has nothing
            // a next start could finish (its note would name a file its data sets do not): the user keeps
            // the file the message names.
            if (local != working)
            {
                ZarvoWorkingCopies::Release(working);
                if (entry->noted)
                {
                    ZarvoWorkingCopies::Claim(local, written);
                    // The result file's note follows: the session and its rows are one for the next start.
                    ZarvoWorkingCopies::MoveSession(working, local);
                }
            }
            // The data and the log stay in the working copy: the event log names it, and why, as well as the
            // host.
            if (m_pEngine)
            {
                m_pEngine->AddLogEntry(ZarvoLogError, QStringLiteral("The data file %1 could not be written: %2")
                                                          .arg(written, ZarvoSystem::WriteFailureReason(written)));
                m_pEngine->AddLogEntry(ZarvoLogError,
                                       QStringLiteral("FCS session could not be closed properly; its data are in %1")
                                           .arg(local));
            }
            Tell(QStringLiteral("ERROR:: FCS session could not be closed properly. Data is saved in the following "
                                "local file:\n%1")
                     .arg(local));
        }
        EndSession(session, active);
    }
    catch (const CZarvoFileException& error)
    {
        result = 1;
        GiveUp(*entry);
        Tell(QStringLiteral("ERROR:: FCS session could not be closed properly due to following file error: '%1'.")
                 .arg(error.GetErrorText()));
    }
    catch (...)
    {
        result = 1;
        GiveUp(*entry);
        Tell(QStringLiteral("ERROR:: FCS session could not be closed properly."));
    }
    FinishClose();
    return result;
}

int CZarvoPersistenceEngine::CloseFCSSessionWithoutChanges(CZarvoFCSSession*& session)
{
    SessionEntry* entry = FindSession(session);
    if (!entry)
    {
        FinishClose();
        return 1;
    }
    bool active = false;
    QString working;
    session->GetWorkingCopyName(working);
    if (!entry->givenUp)
    {
        active = m_pEngine && m_pEngine->GetActiveFCSSession() == session;
        session->CloseOnError();
    }
    // A working copy that stays holds samples still: its note stays with it.
    if (!QFileInfo::exists(working))
        ZarvoWorkingCopies::Release(working);
    EndSession(session, active);
    FinishClose();
    return 0;
}

void CZarvoPersistenceEngine::FinishClose()
{
    CloseRAWDataFile();
    if (m_pEngine)
    {
        if (CZarvoInstrumentDriver* driver = m_pEngine->GetInstrumentDriver())
            driver->SetSerialNumber(QString());
        if (CZarvoRegionGatingEngine* gating = m_pEngine->GetRegionGatingEngine())
            gating->ClearAllOverlays();
    }
    emit FCSSessionClosed();
}

// ---------------------------------------------------------------------------------------------------
// Writing data sets

// Points the previous data set's $NEXTDATA at the data set that begins at start, remembering what it held.
// A value too narrow for the offset fails the append.
void CZarvoPersistenceEngine::LinkPrevious(CZarvoFCSFile* file, int before, qint64 start, ChainPatch& patch)
{
    if (before <= 0)
        return;
    qint64 previous = 0;
    file->GetDatasetOffset(before - 1, previous);
    qint64 at = 0;
    int width = 0;
    if (!FindValueSlot(file, previous, "$NEXTDATA", at, width))
        return;
    QByteArray text;
    if (!FormatFixedWidth(start - previous, width, text))
        throw CZarvoFileException(0, QStringLiteral("$NEXTDATA too narrow for the offset"));
    QByteArray original(width, Qt::Uninitialized);
    file->Seek(at, 0);
    file->ReadBlock(original.data(), quint32(width));
    patch.at = at;
    patch.original = original;
    patch.attempted = true;
    file->Seek(at, 0);
    file->WriteBlock(text.constData(), quint32(text.size()));
}

// The writers of a data set in their fixed order, each with the file at the data set's start: the engine's
// keywords, the instrument settings, regions, gates, plots and the events. The first non-zero result.
int CZarvoPersistenceEngine::WriteDatasetContent(CZarvoFCSFile* file, qint64 start, bool overlays, bool events)
{
    CZarvoRegionGatingEngine* gating = m_pEngine->GetRegionGatingEngine();
    CZarvoEventRepository* repository = m_pEngine->GetActiveEventRepository();
    CZarvoInstrumentDriver* driver = m_pEngine->GetInstrumentDriver();
    const int parameters = repository ? repository->GetNumParameters() : 0;
    const std::function<int()> writers[] = {
        [&] { return m_pEngine->BeginWriteFCS(file); },
        [&] { return driver ? driver->WriteSettingsFCS(file, parameters) : 0; },
        [&] { return gating->WriteRegionsFCS(file); },
        [&] { return gating->WriteGatesFCS(file); },
        [&] { return gating->WritePlotsFCS(file, overlays); },
        [&] { return events ? repository->WriteEventsFCS(file) : 0; },
    };
    return RunFromStart(file, start, writers);
}

// A writer's failure puts the file back through restore, or gives the session up (11) when it cannot.
int CZarvoPersistenceEngine::WriteContentOrRestore(SessionEntry& entry, CZarvoFCSFile* file, qint64 start,
                                                   bool overlays, bool events,
                                                   const std::function<bool()>& restore)
{
    const int written = WriteDatasetContent(file, start, overlays, events);
    if (written == 0 || restore())
        return written;
    GiveUp(entry);
    return 11;
}

// Places the session's file behind its last data set for a new one and writes the new data set's beginning,
// first for the file's first data set and later behind others: 0 with pending filled in. Otherwise the
// result to return; a file that cannot be written is put back first, the session given up when it cannot be.
int CZarvoPersistenceEngine::BeginAppend(SessionEntry& entry, PendingAppend& pending, const char* version,
                                         const char* first, const char* later)
{
    const int result = entry.session->PrepareToAppend(pending.file);
    if (result != 0)
        return result;
    if (!pending.file)
        return 1;
    pending.before = pending.file->GetNumDatasets() - 1;
    pending.start = pending.file->GetPosition();
    if (!pending.file->isWritable())
    {
        if (!pending.Undo())
            GiveUp(entry);
        return 1;
    }
    QString parent;
    entry.session->GetParentFileName(parent);
    BeginDataset(pending.file, pending.start, version, pending.before == 0 ? first : later, parent);
    return 0;
}

int CZarvoPersistenceEngine::AppendFCSDataset(CZarvoFCSSession* session, bool fcs30)
{
    for (;;)
    {
        SessionEntry* entry = FindUsableSession(session);
        if (!entry)
            return 1;
        bool retry = false;
        const int result = AppendOnce(*entry, fcs30, retry);
        if (!retry)
            return result;
    }
}

// One attempt; retry is set when the user freed disk space and wants the data set written again.
int CZarvoPersistenceEngine::AppendOnce(SessionEntry& entry, bool fcs30, bool& retry)
{
    CZarvoFCSSession* session = entry.session.get();
    CZarvoRegionGatingEngine* gating = m_pEngine ? m_pEngine->GetRegionGatingEngine() : nullptr;
    CZarvoEventRepository* repository = m_pEngine ? m_pEngine->GetActiveEventRepository() : nullptr;
    // Checked before the session counts a data set that would then never be written.
    if (!m_pEngine || !gating || !repository)
        return 1;

    PendingAppend pending;
    int result = 0;
    bool restored = false;
    try
    {
        result = BeginAppend(entry, pending, fcs30 ? "FCS3.0" : "FCS2.0", kFirstBeginning, kLaterBeginning);
        if (result != 0)
            return result;
        CZarvoFCSFile* file = pending.file;
        const qint64 start = pending.start;
        RefreshUser();
        ZarvoWriteSteps::Reached("dataset-begun");

        if (const int written = WriteContentOrRestore(entry, file, start, true, true, [&] { return pending.Undo(); }))
            return written;
        ZarvoWriteSteps::Reached("dataset-written");
        file->Seek(start, 0);
        result = m_pEngine->EndWriteFCS(file);

        // The data set is complete: now the chain may lead to it.
        LinkPrevious(file, pending.before, start, pending.patch);
        ZarvoWriteSteps::Reached("dataset-linked");
        PlaceSessionFile(*session);
        ZarvoWriteSteps::Reached("dataset-complete");
    }
    catch (const CZarvoFileException& error)
    {
        result = 11;
        if (error.GetErrorNumber() == kDiskFullError)
        {
            if (m_pEngine->CallDisplayFileWriteError())
            {
                m_pEngine->AddLogEntry(ZarvoLogError,
                                       QStringLiteral("FCS dataset could not be written to the file due to "
                                                      "insufficient disk space. Requesting user to free some disk "
                                                      "space."));
                const bool again = Ask(
                    QStringLiteral("ERROR:: FCS dataset could not be written to the file due to insufficient disk "
                                   "space. Please free some disk space to save the last acquired dataset.\nClick "
                                   "'Retry' to save the data.\nClick 'Close File' to close the FCS file without "
                                   "the last dataset.\n\nWarning: If you choose to close the file, last dataset "
                                   "would be completely lost."),
                    "Retry", "Close File");
                restored = pending.Undo();
                if (again && restored)
                {
                    retry = true;
                    return 11;
                }
            }
            else
            {
                m_pEngine->AddLogEntry(ZarvoLogError, QString::fromLatin1(kDiskFullLog));
                restored = pending.Undo();
            }
        }
        else
        {
            Tell(QStringLiteral("ERROR:: %1.\nFCS dataset could not be written to the file. System would try to "
                                "close the FCS file without the last dataset.\n\nWarning: Last dataset would be "
                                "completely lost.")
                     .arg(error.GetErrorText()));
            restored = pending.Undo();
        }
        if (!restored || !KeepsSessionAfterFailedAppend())
            GiveUp(entry);
    }
    catch (...)
    {
        result = 11;
        Tell(QStringLiteral("ERROR::FCS dataset could not be written to the file. System would try to close the "
                            "FCS file without the last dataset.\n\nWarning: Last dataset would be completely lost."));
        if (!pending.Undo() || !KeepsSessionAfterFailedAppend())
            GiveUp(entry);
    }
    if (fcs30 && IsRecording())
        PrepareNextRAWDataFile();
    return result;
}

// A new session's file takes its name with its first whole data set; until then the data sets are in the
// file beside it, and the close tries again.
void CZarvoPersistenceEngine::PlaceSessionFile(CZarvoFCSSession& session)
{
    if (session.DatasetComplete() == 0)
        return;
    QString parent;
    session.GetParentFileName(parent);
    m_pEngine->AddLogEntry(ZarvoLogError,
                           QStringLiteral("FCS session file could not be given its name yet: %1").arg(parent));
}

int CZarvoPersistenceEngine::AppendFCSDatasetNoEvents(CZarvoFCSSession* session)
{
    SessionEntry* entry = FindUsableSession(session);
    if (!entry)
        return 1;
    return AppendNoEventsOnce(*entry);
}

int CZarvoPersistenceEngine::AppendNoEventsOnce(SessionEntry& entry)
{
    CZarvoFCSSession* session = entry.session.get();
    CZarvoRegionGatingEngine* gating = m_pEngine ? m_pEngine->GetRegionGatingEngine() : nullptr;
    if (!m_pEngine || !gating)
        return 1;

    PendingAppend pending;
    int result = 0;
    try
    {
        result = BeginAppend(entry, pending, "FCS3.0", kSettingsBeginning, kSettingsBeginning);
        if (result != 0)
            return result;
        CZarvoFCSFile* file = pending.file;
        const qint64 start = pending.start;

        if (const int written = WriteContentOrRestore(entry, file, start, false, false, [&] { return pending.Undo(); }))
            return written;
        // Its result does not count: a settings file may describe no parameters.
        CZarvoEventRepository* repository = m_pEngine->GetActiveEventRepository();
        if (repository)
        {
            file->Seek(start, 0);
            repository->WriteEventParameters(file);
        }
        file->Seek(start, 0);
        result = m_pEngine->EndWriteFCS(file);

        LinkPrevious(file, pending.before, start, pending.patch);
        WriteAnalysisSetupSection(file);
        PlaceSessionFile(*session);
    }
    catch (const CZarvoFileException& error)
    {
        Tell(QStringLiteral("ERROR:: FCS setings could not be written to the file due to following error: '%1'.")
                 .arg(error.GetErrorText()));
        pending.Undo();
        GiveUp(entry);
        return 11;
    }
    catch (...)
    {
        Tell(QStringLiteral("ERROR::FCS Settings could not be written to the file."));
        pending.Undo();
        GiveUp(entry);
        return 11;
    }
    return result;
}

// The engine's assay-specific text behind the data set, named by the first data set's pointers. A text
// whose pointers are missing or too narrow for the offsets is not written.
int CZarvoPersistenceEngine::WriteAnalysisSetupSection(CZarvoFCSFile* file)
{
    QString text;
    m_pEngine->GetAssaySpecificSectionText(text);
    if (text.isEmpty() || file->GetNumDatasets() == 0)
        return 0;
    const QByteArray bytes = text.toLatin1();
    const qint64 end = file->GetLength();
    qint64 first = 0;
    file->GetDatasetOffset(0, first);
    qint64 beginAt = 0;
    qint64 endAt = 0;
    int beginWidth = 0;
    int endWidth = 0;
    QByteArray unused;
    if (!FindValueSlot(file, first, "ZRV$ANALYSISSETUPBEGIN", beginAt, beginWidth) ||
        !FindValueSlot(file, first, "ZRV$ANALYSISSETUPEND", endAt, endWidth) ||
        !FormatFixedWidth(end + bytes.size(), endWidth, unused) || !FormatFixedWidth(end, beginWidth, unused))
        return 0;
    // The text first, so that a pointer never names bytes that are not there.
    file->Seek(end, 0);
    file->WriteBlock(bytes.constData(), quint32(bytes.size()));
    PatchValue(file, beginAt, beginWidth, end);
    PatchValue(file, endAt, endWidth, end + bytes.size());
    return 0;
}

int CZarvoPersistenceEngine::UpdateFCSDataset(CZarvoFCSSession* session, int index)
{
    SessionEntry* entry = FindUsableSession(session);
    if (!entry)
        return 1;
    CZarvoRegionGatingEngine* gating = m_pEngine ? m_pEngine->GetRegionGatingEngine() : nullptr;
    CZarvoEventRepository* repository = m_pEngine ? m_pEngine->GetActiveEventRepository() : nullptr;
    // Checked before the session enters the data set in its update map.
    if (!m_pEngine || !gating || !repository)
        return 1;

    CZarvoFCSFile* file = nullptr;
    qint64 start = -1;
    int before = 0;
    // A failed rewrite is forgotten: the data set reads as it was before.
    auto forget = [&]() {
        session->ClearUpdateMapEntry(index);
        return file == nullptr || start < 0 || Rollback(file, start, QByteArray(), -1, before);
    };
    int result = 0;
    try
    {
        result = session->PrepareToUpdate(index, file);
        if (result != 0)
            return result;
        if (!file)
            return 1;
        before = file->GetNumDatasets() - 1;
        start = file->GetPosition();
        QString parent;
        result = file->isWritable() ? session->GetParentFileName(parent) : 1;
        if (result != 0)
        {
            if (!forget())
                GiveUp(*entry);
            return result;
        }
        RefreshUser();
        BeginDataset(file, start, "FCS3.0", kSettingsBeginning, parent);

        if (const int written = WriteContentOrRestore(*entry, file, start, true, true, forget))
            return written;
        file->Seek(start, 0);
        result = m_pEngine->EndWriteFCS(file);

        // Each version points right behind itself.
        const qint64 size = file->GetLength() - start;
        qint64 at = 0;
        int width = 0;
        if (!FindValueSlot(file, start, "$NEXTDATA", at, width) || !PatchValue(file, at, width, size))
            throw CZarvoFileException(0, QStringLiteral("$NEXTDATA of the rewritten data set cannot be set"));
        m_pEngine->AddLogEntry(ZarvoLogAction,
                               QStringLiteral("Sample settings were changed for sample# %1").arg(index + 1));
    }
    catch (const CZarvoFileException& error)
    {
        const QString text = QStringLiteral("FCS dataset could not be updated with the changed settings due to "
                                            "following file error: '%1'. Earlier settings would be restored.")
                                 .arg(error.GetErrorText());
        Tell(QStringLiteral("ERROR:: ") + text);
        m_pEngine->AddLogEntry(ZarvoLogError, text);
        session->ClearUpdateMapEntry(index);
        GiveUp(*entry);
        return 11;
    }
    catch (...)
    {
        Tell(QStringLiteral("ERROR:: FCS dataset could not be updated with the changed settings."));
        session->ClearUpdateMapEntry(index);
        GiveUp(*entry);
        return 11;
    }
    return result;
}

// A rewrite of the settings alone was never written: entering the data set in the session's update map
// without a new version behind it corrupted the file rebuilt at close. It is refused instead.
int CZarvoPersistenceEngine::UpdateFCSDatasetNoEvents(CZarvoFCSSession* session, int /*index*/)
{
    (void)session;
    return 1;
}

// The export goes to a file of its own beside the target that replaces the target only when complete, so
// a failed export leaves an existing file of that name as it was and nothing half written behind.
int CZarvoPersistenceEngine::ExportDatasetToFCS(const QString& target)
{
    CZarvoRegionGatingEngine* gating = m_pEngine ? m_pEngine->GetRegionGatingEngine() : nullptr;
    CZarvoEventRepository* repository = m_pEngine ? m_pEngine->GetActiveEventRepository() : nullptr;
    if (target.isEmpty())
        return 1;
    QString temporary;
    {
        QDir().mkpath(QFileInfo(target).absolutePath());
        QTemporaryFile placeholder(target + QStringLiteral(".XXXXXX"));
        placeholder.setAutoRemove(false);
        if (!placeholder.open())
            return 1;
        temporary = placeholder.fileName();
    }
    auto file = std::make_unique<CZarvoFCSFile>();
    auto discard = [&]() {
        file->close();
        file.reset();
        QFile::remove(temporary);
    };
    try
    {
        int result = file->Open(temporary, ZarvoCreate, false);
        if (result == 0 && !file->isWritable())
            result = 1;
        if (result == 0)
            result = file->PrepareToAppendDataset();
        if (result == 0 && (!gating || !repository))
            result = 1;
        if (result != 0)
        {
            discard();
            return result;
        }
        const qint64 start = file->GetPosition();
        RefreshUser();
        BeginDataset(file.get(), start, "FCS3.0", kFirstBeginning, target);

        result = WriteDatasetContent(file.get(), start, true, true);
        if (result != 0)
        {
            discard();
            return result;
        }
        repository->ConvertTimeMaxToSec();
        file->Seek(start, 0);
        result = m_pEngine->EndWriteFCS(file.get());
        file->close();
        TakeTargetPermissions(temporary, target);
        if (result != 0 || !CZarvoFile::ReplaceFile(temporary, target))
        {
            discard();
            return result != 0 ? result : 1;
        }
        return 0;
    }
    catch (...)
    {
        discard();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------------
// Reading data sets

// The steps every read of a whole data set shares: a usable session, its data set found, the engine's
// gating engine (and repository when needed) there and the termination count's gate name kept. A read that
// throws gives the session up and puts the assay back.
int CZarvoPersistenceEngine::ReadGuarded(CZarvoFCSSession* session, int index, bool needsRepository,
                                         const DatasetReader& read)
{
    SessionEntry* entry = FindUsableSession(session);
    if (!entry)
        return 1;
    CZarvoRegionGatingEngine* gating = m_pEngine ? m_pEngine->GetRegionGatingEngine() : nullptr;
    CZarvoEventRepository* repository = m_pEngine ? m_pEngine->GetActiveEventRepository() : nullptr;
    QString terminationGate;
    try
    {
        CZarvoFCSFile* file = nullptr;
        const int result = session->PrepareToRead(index, file);
        if (result != 0)
            return result;
        if (!file)
            return 1;
        const qint64 start = file->GetPosition();
        if (!m_pEngine || !gating || (needsRepository && !repository))
            return 1;
        m_pEngine->GetTerminationCountGateName(terminationGate, false);
        return read(file, start, gating, repository, terminationGate);
    }
    catch (...)
    {
        GiveUp(*entry);
        m_pEngine->ResetAssayOnFCSError();
        KeepTerminationGate(terminationGate);
        return 1;
    }
}

int CZarvoPersistenceEngine::ReadFCSDataset(CZarvoFCSSession* session, int index, bool evaluate)
{
    return ReadGuarded(
        session, index, true,
        [&](CZarvoFCSFile* file, qint64 start, CZarvoRegionGatingEngine* gating, CZarvoEventRepository* repository,
            const QString& terminationGate)
        {
            gating->SetEventRepository(repository);
            m_pEngine->SetCurrentDatasetNum(index);
            CZarvoInstrumentDriver* driver = m_pEngine->GetInstrumentDriver();
            std::function<int()> readers[] = {
                [&] { return m_pEngine->BeginReadFCS(file); },
                [&] { return ReadRepository(m_pEngine, repository, file, index, true); },
                [&] { return driver ? driver->ReadSettingsFCS(file) : 0; },
                [&] { return gating->ReadRegionsFCS(file); },
                [&] { return gating->ReadGatesFCS(file); },
                [&] { return gating->ReadPlotsFCS(file, true); },
            };
            int result = RunFromStart(file, start, readers);
            KeepTerminationGate(terminationGate);
            if (result != 0)
                return result;
            file->Seek(start, 0);
            result = m_pEngine->EndReadFCS(file);
            if (evaluate)
            {
                gating->EvaluateAllEvents();
                gating->EvaluateAllActiveGates();
            }
            return result;
        });
}

int CZarvoPersistenceEngine::ReadFCSDatasetNoEvents(CZarvoFCSSession* session, int index)
{
    return ReadGuarded(
        session, index, false,
        [&](CZarvoFCSFile* file, qint64 start, CZarvoRegionGatingEngine* gating, CZarvoEventRepository*,
            const QString& terminationGate)
        {
            const int counter = m_pEngine->GetSampleCounter();
            file->Seek(start, 0);
            int result = m_pEngine->BeginReadFCS(file);
            m_pEngine->SetSampleCounter(counter);
            if (result != 0)
                return result;
            if (!file->isSettingsFile())
            {
                CZarvoEventRepository* repository = m_pEngine->GetActiveEventRepository();
                CZarvoInstrumentDriver* driver = m_pEngine->GetInstrumentDriver();
                std::function<int()> readers[] = {
                    [&] { return repository ? ReadRepository(m_pEngine, repository, file, index, false) : 1; },
                    [&] { return driver ? driver->ReadSettingsFCS(file) : 0; },
                    [&] { return gating->ReadRegionsFCS(file); },
                    [&] { return gating->ReadGatesFCS(file); },
                    [&] { return gating->ReadPlotsFCS(file, false); },
                };
                result = RunFromStart(file, start, readers);
                KeepTerminationGate(terminationGate);
                if (result != 0)
                    return result;
            }
            file->Seek(start, 0);
            return m_pEngine->EndReadFCS(file);
        });
}

// Every reader's failure is reported now; before, a data set whose regions or gates could not be read
// passed as read.
int CZarvoPersistenceEngine::ReadFCSDatasetRegionsGates(CZarvoFCSSession* session, int index)
{
    SessionEntry* entry = FindUsableSession(session);
    if (!entry || !m_pEngine)
        return 1;
    // The count stays; its gate is looked up again by name once the gates are read.
    QString gateName;
    m_pEngine->GetTerminationCountGateName(gateName, false);
    CZarvoRegionGatingEngine* gating = m_pEngine->GetRegionGatingEngine();
    try
    {
        CZarvoFCSFile* file = nullptr;
        session->PrepareToRead(index, file);
        if (!file || !gating)
            return 1;
        const qint64 start = file->GetPosition();
        CZarvoEventRepository* repository = m_pEngine->GetActiveEventRepository();
        std::function<int()> readers[] = {
            [&] { return gating->ReadRegionsFCS(file); },
            [&] { return gating->ReadGatesFCS(file); },
            [&] { return gating->ReadPlotsFCS(file, false); },
            [&] { return m_pEngine->ReadAdditionalFCSRegionSettings(file); },
            [&] { return repository ? ReadRepository(m_pEngine, repository, file, index, false) : 1; },
        };
        const int result = RunFromStart(file, start, readers);
        KeepTerminationGate(gateName);
        return result;
    }
    catch (...)
    {
        GiveUp(*entry);
        if (gating)
            gating->SetEventRepository(m_pEngine->GetActiveEventRepository());
        KeepTerminationGate(gateName);
        return 1;
    }
}

int CZarvoPersistenceEngine::ReadFCSDatasetEventRepository(CZarvoFCSSession* session, int index)
{
    SessionEntry* entry = FindUsableSession(session);
    if (!entry)
        return 1;
    try
    {
        CZarvoFCSFile* file = nullptr;
        const int result = session->PrepareToRead(index, file);
        if (result != 0)
            return result;
        CZarvoEventRepository* repository = m_pEngine ? m_pEngine->GetActiveEventRepository() : nullptr;
        if (!file || !repository)
            return 1;
        return ReadRepository(m_pEngine, repository, file, index, true);
    }
    catch (...)
    {
        return 1;
    }
}

int CZarvoPersistenceEngine::ExportFCS20(CZarvoFCSSession* session, int index, const QString& baseName,
                                         int leaveOutParameter)
{
    return session ? session->ExportFCS20(index, baseName, leaveOutParameter) : 1;
}

int CZarvoPersistenceEngine::GetNumDatasets(const CZarvoFCSSession* session) const
{
    return session ? session->GetNumDatasets() : 0;
}

int CZarvoPersistenceEngine::DetermineFCSAssayCompatibility(const char* fileName, bool first, bool second)
{
    if (m_pEngine && m_pEngine->GetAutomationMode())
        first = false;
    CZarvoFCSFile file;
    int result = 0;
    m_strLastReadProblem.clear();
    try
    {
        if (file.Open(Utf8(fileName), ZarvoRead) != 0)
        {
            m_strLastReadProblem = file.GetLastProblem().isEmpty() ? QStringLiteral("the file cannot be opened")
                                                                   : file.GetLastProblem();
            file.close();
            return 0;
        }
        if (m_pEngine)
        {
            file.SeekToBegin();
            result = m_pEngine->DetermineFCSAssayCompatibility(&file, first, second);
        }
    }
    catch (const CZarvoFileException& e)
    {
        m_strLastReadProblem = e.GetErrorText();
        result = 0;
    }
    catch (...)
    {
        m_strLastReadProblem = QStringLiteral("the file could not be read");
        result = 0;
    }
    file.close();
    return result;
}
