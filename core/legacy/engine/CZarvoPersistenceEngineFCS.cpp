// The persistence engine's sessions, data sets and result CSV.
#include "legacy/engine/CZarvoPersistenceEngine.h"

#include "base/ZarvoAccessRights.h"
#include "base/ZarvoLibrary.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "files/CZarvoFileException.h"
#include "files/ZarvoWriteSteps.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engine/CZarvoRawDataFile.h"
#include "legacy/events/ZarvoLegacyForms.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyEventsFCS.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/gating/ZarvoLegacyGatingFCS.h"
#include "platform/ZarvoSystem.h"

#include <QFileInfo>

#include <sys/utsname.h>

namespace ZarvoLegacy
{
namespace
{
// A settings file by its extension ".zst" in any case; a folder named "x.zstash" holds data files.
bool IsSettingsFile(const std::string& name)
{
    // Only the text after the last dot of the file's own name counts: "run.ZST" is a settings
    // file, "run.zst.fcs" is a data file.
    return QFileInfo(QString::fromStdString(name)).suffix().compare(QLatin1String("zst"), Qt::CaseInsensitive) == 0;
}

// The format must hold exactly one %s, since text is the only argument. A line longer than 2047
// characters is cut there, still terminated.
std::string Printf(const char* format, const std::string& text)
{
    char line[2048];
    std::snprintf(line, sizeof line, format, text.c_str());
    return line;
}

// Null when raw-data generation is off or no writer was made, so callers test the pointer before
// they record. CloseFCSSession goes to the list directly instead, so that a part opened earlier is
// closed even if generation has been switched off since.
CZarvoRawDataFile* RawWriter()
{
    return CZarvoLibraryContext::Instance().IsRAWDataFileGenerationEnabled()
               ? CZarvoLegacyEngineList::Instance().rawDataFile.get()
               : nullptr;
}

// Protected: no write bit left (what the session's close and CloseCSVFile clear). The bits, not a write
// test: a privileged user could write all the same.
bool WriteBitsCleared(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() &&
           !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// The driver's settings warnings go to the engine's log while a data set is read or written.
class SettingsLog
{
public:
    // Attaches the engine's log for the lifetime of this object, so each early return and
    // exception in the callers detaches it again. A null driver makes the object do nothing. The
    // driver's callback holds the bare engine pointer, so the engine has to outlive this object.
    SettingsLog(CZarvoInstrumentDriver* driver, CZarvoAssayEngine* engine) : m_pDriver(driver)
    {
        if (m_pDriver && engine)
            m_pDriver->SetSettingsLog([engine](int type, const std::string& text) { engine->AddLogEntry(type, text); });
    }
    ~SettingsLog()
    {
        if (m_pDriver)
            m_pDriver->SetSettingsLog(nullptr);
    }
    // A copy's destructor would detach the log while the first object still needs it.
    SettingsLog(const SettingsLog&) = delete;
    SettingsLog& operator=(const SettingsLog&) = delete;

private:
    CZarvoInstrumentDriver* m_pDriver;
};

std::string SessionName(const CZarvoFCSSession* session)
{
    QString name;
    session->GetFileName(name);
    return name.toStdString();
}

std::string SessionPath(const CZarvoFCSSession* session)
{
    QString path;
    session->GetFilePath(path);
    return path.toStdString();
}
} // namespace

// On failure text is left as it was, so the caller's string keeps its earlier value.
int CZarvoPersistenceEngine::GetOSInfo(std::string& text)
{
    utsname name{};
    if (uname(&name) != 0)
        return 1;
    text = std::string(name.sysname) + " " + name.release + " " + name.machine;
    return 0;
}

// Prepares the engine's log first and opens the session second. The output is nulled on entry, so
// a refused open leaves no stale pointer behind. On success the caller owns the session and hands
// it back through CloseFCSSession, which deletes it.
int CZarvoPersistenceEngine::OpenFCSSession(const std::string& fileName, int mode, CZarvoFCSSession*& session)
{
    session = nullptr;
    if (mode < 0 || mode > 3 || !m_pEngine)
        return 1;
    // Settings files skip the whole log handling: no log is taken over or reset, and no session
    // entries are written.
    const bool data = !IsSettingsFile(fileName);
    // An empty file (a session that ended before its first data set) is no file to take a log from: it is
    // started anew.
    const QFileInfo info(QString::fromStdString(fileName));
    const bool exists = info.exists() && info.size() > 0;
    if (data)
    {
        // A new file (mode 1, or mode 3 on a missing file) has no log to take over.
        if (mode == 1 || (mode == 3 && !exists))
            m_pEngine->ResetLogFile();
        else if (m_pEngine->ExtractLog(fileName) != 0)
        {
            TellSessionRefused(fileName, "its log could not be read");
            return 1;
        }
        m_pEngine->LogSessionInfo(mode == 0 || mode == 2);
        std::string worklist;
        m_pEngine->GetWorklistFileName(worklist);
        if (!worklist.empty())
            m_pEngine->AddLogEntry(2, Printf("Worklist Filename: %s", worklist));
    }
    // Held by the smart pointer until Open has succeeded, so a failed open frees the session on
    // return.
    auto made = std::make_unique<CZarvoFCSSession>();
    if (const int r = made->Open(QString::fromStdString(fileName), mode))
    {
        TellSessionRefused(fileName, mode == 0 || mode == 2 ? "it cannot be read" : "it cannot be written");
        return r;
    }
    if (data)
    {
        // Mode 3 is worded by what the opened file holds: with two data sets it is logged as
        // appended, with none as created, the same as mode 1.
        const char* format = mode == 0 || mode == 2 ? "Data File Opened: %s"
                             : mode == 3 && made->GetNumDatasets() > 0 ? "Data File Appended: %s"
                                                                      : "Data File Created: %s";
        m_pEngine->AddLogEntry(1, Printf(format, fileName));
        // Only the writing modes 1 and 3 start a recording. SetFileName opens the next part at
        // once, so the recorder is ready before the first samples arrive.
        if ((mode == 1 || mode == 3))
            if (CZarvoRawDataFile* writer = RawWriter())
                writer->SetFileName(fileName);
    }
    session = made.release();
    return 0;
}

// Ends a session in a fixed order: the closing entries are logged, the log is collected, the file
// is closed with it, and only then is the engine's log reset. The session is deleted even when its
// close fails, so the caller must not use the pointer after any call that passed one in.
int CZarvoPersistenceEngine::CloseFCSSession(CZarvoFCSSession* session, const std::string& newName)
{
    if (!session)
        return 1;
    // Taken before the close, as both the kind of file and the comparison with newName depend on
    // the path the session had while open.
    const std::string path = SessionPath(session);
    const bool data = !IsSettingsFile(path);
    std::string log;
    if (data && m_pEngine)
    {
        // Names that differ only in case count as the same file: closing "a.fcs" as "A.FCS" logs
        // no created entry.
        if (!newName.empty() && QString::fromStdString(newName).compare(QString::fromStdString(path),
                                                                        Qt::CaseInsensitive) != 0)
            m_pEngine->AddLogEntry(1, Printf("Data File Created: %s", newName));
        m_pEngine->AddLogEntry(1, Printf("Data File Closed: %s", SessionName(session)));
        m_pEngine->AddLogEntry(2, "Session Closed");
        // Collected after the closing entries above, so they are part of the text handed to Close.
        // An entry added later would miss the file. For a settings file the text stays empty.
        m_pEngine->GetAllLogEntries(15, log);
    }
    const int result = session->Close(QString::fromStdString(newName), log);
    if (data && m_pEngine)
    {
        // Must follow the close: the log has been handed over by now, and the next session starts
        // with a fresh one. The number -1 stands for no current data set.
        m_pEngine->ResetLogFile();
        m_pEngine->SetCurrentDatasetNum(-1);
    }
    delete session;
    if (CZarvoRawDataFile* writer = CZarvoLegacyEngineList::Instance().rawDataFile.get())
        writer->Close();
    return result;
}

// Loads one whole data set into the engine: its own values, driver settings, regions, gates and
// events, in that order. The first step to fail ends the read with its result, and nothing here
// undoes the steps before it. File exceptions come back as 1.
int CZarvoPersistenceEngine::ReadFCSDataset(CZarvoFCSSession* session, int index)
{
    if (!session)
        return 1;
    CZarvoFCSFile* file = nullptr;
    if (const int r = session->PrepareToRead(index, file))
        return r;
    // PrepareToRead leaves the file at the start of the data set; this position is the base for
    // all the steps below.
    const qint64 start = file->pos();
    CZarvoRegionGatingEngine* gating = m_pEngine ? m_pEngine->GetRegionGatingEngine() : nullptr;
    CZarvoEventRepository* repository = m_pEngine ? m_pEngine->GetActiveEventRepository() : nullptr;
    if (!gating || !repository)
        return 1;
    // Attached before the evaluation at the end, which has to work on the repository that the
    // events are read into.
    gating->SetEventRepository(repository);
    m_pEngine->SetCurrentDatasetNum(index);
    CZarvoInstrumentDriver* driver = m_pEngine->GetInstrumentDriver();
    const SettingsLog log(driver, m_pEngine);
    try
    {
        // Each reader begins at the start of the data set, wherever the one before it stopped. A
        // new step has to go through this helper too, or it would start in the middle of the data.
        const auto step = [&](auto operation)
        {
            file->Seek(start, 0);
            return operation();
        };
        if (const int r = step([&] { return m_pEngine->BeginReadFCS(file); }))
            return r;
        if (driver)
            if (const int r = step([&] { return driver->ReadSettingsFCS(file); }))
                return r;
        if (const int r = step([&] { return ReadRegionsFCS(*gating, *file); }))
            return r;
        if (const int r = step([&] { return ReadGatesFCS(*gating, *file); }))
            return r;
        if (const int r = step([&] { return ReadEventsFCS(*repository, *file); }))
            return r;
        if (const int r = step([&] { return m_pEngine->EndReadFCS(file); }))
            return r;
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
    // Evaluated only after every read has succeeded, when regions, gates and events are all in
    // place.
    gating->EvaluateAllRegions();
    gating->EvaluateAllGates();
    return 0;
}

// Takes over a data set's settings, regions and gates but no events. Unlike ReadFCSDataset it
// leaves the current data set number alone, keeps the engine's sample counter and does no
// evaluation.
int CZarvoPersistenceEngine::ReadFCSDatasetNoEvents(CZarvoFCSSession* session, int index)
{
    if (!session)
        return 1;
    CZarvoFCSFile* file = nullptr;
    if (const int r = session->PrepareToRead(index, file))
        return r;
    const qint64 start = file->pos();
    CZarvoRegionGatingEngine* gating = m_pEngine ? m_pEngine->GetRegionGatingEngine() : nullptr;
    // A repository is required although no events are put into it here.
    if (!gating || !m_pEngine->GetActiveEventRepository())
        return 1;
    CZarvoInstrumentDriver* driver = m_pEngine->GetInstrumentDriver();
    const SettingsLog log(driver, m_pEngine);
    try
    {
        file->Seek(start, 0);
        // Saved because BeginReadFCS may replace the counter with the one stored in the file; it
        // is put back straight after that call succeeds.
        const int counter = m_pEngine->GetSampleCounter();
        if (const int r = m_pEngine->BeginReadFCS(file))
            return r;
        m_pEngine->SetSampleCounter(counter);
        file->Seek(start, 0);
        if (driver)
            if (const int r = driver->ReadSettingsFCS(file))
                return r;
        file->Seek(start, 0);
        if (const int r = ReadRegionsFCS(*gating, *file))
            return r;
        file->Seek(start, 0);
        if (const int r = ReadGatesFCS(*gating, *file))
            return r;
        file->Seek(start, 0);
        return m_pEngine->EndReadFCS(file);
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
}

// Replaces only regions and gates, then the additional region settings, and keeps the engine's
// termination count tied to the gate it had.
int CZarvoPersistenceEngine::ReadFCSDatasetRegionsGates(CZarvoFCSSession* session, int index)
{
    if (!session || !m_pEngine || !m_pEngine->GetRegionGatingEngine())
        return 1;
    CZarvoFCSFile* file = nullptr;
    if (const int r = session->PrepareToRead(index, file))
        return r;
    const qint64 start = file->pos();
    int count = 0;
    CZarvoGate* gate = nullptr;
    m_pEngine->GetTerminationCount(count, gate);
    // The gate is remembered by name, not by pointer, because reading the gates can replace the
    // object behind the pointer. It has to be copied before the first read.
    std::string gateName;
    if (gate)
        gate->GetName(gateName);
    CZarvoRegionGatingEngine* gating = m_pEngine->GetRegionGatingEngine();
    try
    {
        file->Seek(start, 0);
        ReadRegionsFCS(*gating, *file);
        file->Seek(start, 0);
        ReadGatesFCS(*gating, *file);
        file->Seek(start, 0);
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
    const int result = m_pEngine->ReadAdditionalFCSRegionSettings(file);
    if (!gateName.empty())
    {
        // With a count of 5000 on a gate "G1", the new gate named "G1" gets the 5000 again. If the
        // data set has no gate of that name, the termination count is not set here.
        CZarvoGate* again = nullptr;
        if (gating->FindGate(gateName, again) == 0 && again)
            m_pEngine->SetTerminationCount(count, again);
    }
    return result;
}

namespace
{
// Selects the path through WriteDataset. Append and Update write events, AppendNoEvents does not;
// only Update uses the index, and only Append lets the caller choose the version.
enum class Kind
{
    Append,
    AppendNoEvents,
    Update
};
} // namespace

// The one writer of data sets: appends (with or without events) and updates.
static int WriteDataset(CZarvoAssayEngine* engine, CZarvoFCSSession* session, Kind kind, bool fcs30, int index)
{
    if (!session || !engine)
        return 1;
    // A protected data file keeps what it holds: saying so beats a silent success.
    QString path;
    session->GetFilePath(path);
    if (session->GetOpenMode() != 0 && WriteBitsCleared(path))
    {
        engine->AddLogEntry(8, "The data file is read-only: data not saved.");
        return 1;
    }
    CZarvoFCSFile* file = nullptr;
    const int got = kind == Kind::Update ? session->PrepareToUpdate(index, file) : session->PrepareToAppend(file);
    // A success without a file is turned into 1, so the code below can rely on the pointer.
    if (got != 0 || !file)
        return got != 0 ? got : 1;
    CZarvoRegionGatingEngine* gating = engine->GetRegionGatingEngine();
    CZarvoEventRepository* repository = engine->GetActiveEventRepository();
    // The repository is needed only when events are written, so an append without events works
    // with none.
    if (!gating || (kind != Kind::AppendNoEvents && !repository))
        return 1;
    if (kind != Kind::AppendNoEvents)
        engine->RefreshUserNames();
    // Only a plain append passes the caller's choice on; the other two kinds always use the 3.0
    // form.
    const bool version30 = kind == Kind::Append ? fcs30 : true;
    int result = 0;
    try
    {
        // The start of the data set being written. All steps seek back to it, and the links below
        // are measured from it.
        const qint64 p = file->pos();
        std::string sys;
        CZarvoPersistenceEngine::GetOSInfo(sys);
        std::string name;
        if (kind == Kind::Update)
        {
            QString fileName;
            ZarvoLegacyDataset::Begin(*file, p, true, std::string(), sys);
            if (const int r = session->GetFileName(fileName))
                return r;
            name = fileName.toStdString();
        }
        else
            name = QFileInfo(file->fileName()).fileName().toStdString();
        ZarvoLegacyDataset::Begin(*file, p, version30, name, sys);
        ZarvoWriteSteps::Reached("legacy-dataset-begun");
        CZarvoInstrumentDriver* driver = engine->GetInstrumentDriver();
        const SettingsLog log(driver, engine);
        const auto step = [&](auto operation)
        {
            file->Seek(p, 0);
            return operation();
        };
        // A failing step returns before the linking at the end, so the previous data set is never
        // led to an incomplete one.
        if ((result = step([&] { return engine->BeginWriteFCS(file); })) != 0)
            return result;
        if (driver && (result = step([&] { return driver->WriteSettingsFCS(file); })) != 0)
            return result;
        if ((result = step([&] { return WriteRegionsFCS(*gating, *file); })) != 0)
            return result;
        if ((result = step([&] { return WriteGatesFCS(*gating, *file); })) != 0)
            return result;
        if (kind != Kind::AppendNoEvents && (result = step([&] { return WriteEventsFCS(*repository, *file); })) != 0)
            return result;
        ZarvoWriteSteps::Reached("legacy-dataset-events");
        result = step([&] { return engine->EndWriteFCS(file); });
        ZarvoWriteSteps::Reached("legacy-dataset-complete");
        // The link is a distance from the data set's own start, not a file position: a start of
        // 3000 in a file of 8000 bytes gives 5000.
        if (kind == Kind::Update)
            ZarvoLegacyDataset::SetNextData(*file, p, file->GetLength() - p);
        // The previous data set leads to the new one only once it is whole: a crash before this leaves
        // the chain ending at the data sets written before.
        if (result == 0 && kind != Kind::Update && file->GetNumDatasets() >= 2)
        {
            // Indexes count from zero and the new data set is already included: with three in the
            // file, the new one is 2 and the previous one 1. The first data set has no
            // predecessor, hence the test for at least two.
            qint64 previous = 0;
            file->GetDatasetOffset(file->GetNumDatasets() - 2, previous);
            ZarvoLegacyDataset::SetNextData(*file, previous, p - previous);
        }
        ZarvoWriteSteps::Reached("legacy-dataset-linked");
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
    // Each 3.0 append with events ends the current raw part, so the next acquisition records into
    // its own file. Appends without events and updates stay with the open part.
    if (kind == Kind::Append && fcs30)
        if (CZarvoRawDataFile* writer = RawWriter())
            writer->NextFile();
    return result;
}

int CZarvoPersistenceEngine::AppendFCSDataset(CZarvoFCSSession* session, bool fcs30)
{
    return WriteDataset(m_pEngine, session, Kind::Append, fcs30, -1);
}

int CZarvoPersistenceEngine::AppendFCSDatasetNoEvents(CZarvoFCSSession* session)
{
    return WriteDataset(m_pEngine, session, Kind::AppendNoEvents, true, -1);
}

// The change is logged only when the update succeeded. The index counts from zero but the log
// counts from one, so index 0 is reported as sample# 1.
int CZarvoPersistenceEngine::UpdateFCSDataset(CZarvoFCSSession* session, int index)
{
    const int result = WriteDataset(m_pEngine, session, Kind::Update, true, index);
    if (result == 0 && m_pEngine)
    {
        char line[96];
        std::snprintf(line, sizeof line, "Sample settings were changed for sample# %d", index + 1);
        m_pEngine->AddLogEntry(1, line);
    }
    return result;
}

// Needs no engine and logs nothing. On success the caller owns the file object until CloseCSVFile;
// on failure the object is freed and the output is null.
int CZarvoPersistenceEngine::OpenCSVFile(const std::string& fileName, int mode, CZarvoCSVFile*& file)
{
    auto made = std::make_unique<CZarvoCSVFile>();
    const int opened = made->Open(QString::fromStdString(fileName), mode);
    if (opened != 0)
    {
        file = nullptr;
        return opened;
    }
    file = made.release();
    return 0;
}

int CZarvoPersistenceEngine::AppendCSVDataset(CZarvoCSVFile* file)
{
    // A result file that has been locked by CloseCSVFile is refused here, even for a user whose
    // rights would let the write through.
    if (!file || !file->isOpen() || !m_pEngine || WriteBitsCleared(file->fileName()))
        return 1;
    try
    {
        // Rows go after whatever the file holds, wherever its position was left.
        file->SeekToEnd();
        return m_pEngine->WriteCSV(file);
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
}

// Closes the result file, then removes it if it is empty or locks it if the user's rights ask for
// that. Only a return of 0 has deleted the object; after a 1 it is still the caller's.
int CZarvoPersistenceEngine::CloseCSVFile(CZarvoCSVFile* file)
{
    if (!file)
        return 1;
    if (!file->isOpen() && !CZarvoLegacyClasses::Current().Traits().keepsEmptyResultFiles)
        return 1;
    const QString path = file->fileName();
    std::string name;
    if (m_pEngine)
        m_pEngine->GetName(name);
    // Has to be worked out before the close, since it depends on the file being open.
    const bool written = file->isOpen() && file->size() > 0;
    file->close();
    // The instrument check's history is only closed; any other result file that holds nothing goes (an
    // empty one would stand in the way of the next run of that name).
    if (name != "Check")
    {
        if (!written)
            QFile::remove(path);
        else if (written && !WriteBitsCleared(path))
        {
            // Role 0 never locks a file, and other roles lock only with both permissions. The
            // order of the tests matters: SetReadOnly runs only once the rights are confirmed, and
            // the engine comes last because it is needed just for the warning. A failed lock does
            // not change the result of 0.
            const int role = GetAccessRights();
            if (role != 0 && GetUserAttributePermission(role, 1) && GetUserAttributePermission(role, 2) &&
                !ZarvoSystem::SetReadOnly(path, true) && m_pEngine)
                m_pEngine->AddLogEntry(4, Printf("Result file could not be locked: %s", path.toStdString()));
        }
    }
    delete file;
    return 0;
}

// The host is told even without an engine; only the log entry depends on one.
void CZarvoPersistenceEngine::TellSessionRefused(const std::string& fileName, const std::string& why)
{
    const std::string text = "The data file " + fileName + " could not be opened: " + why + ".";
    if (m_pEngine)
        m_pEngine->AddLogEntry(8, text);
    ZarvoDriverCallbacks::ShowProtocolStatusMsg(text.c_str(), 0, 0);
}

// Judges the file by its first data set alone, through a file object of its own, so no session is
// involved. False also covers a file that cannot be opened and a missing engine, so it does not by
// itself prove a mismatch.
bool CZarvoPersistenceEngine::DetermineFCSAssayCompatibility(const std::string& fileName, bool checkVersion)
{
    CZarvoFCSFile file;
    if (file.Open(QString::fromStdString(fileName), 0) != 0)
        return false;
    if (!m_pEngine)
        return false;
    file.SeekToDataset(0);
    const bool compatible = m_pEngine->DetermineFCSAssayCompatibility(&file, checkVersion);
    file.close();
    return compatible;
}
} // namespace ZarvoLegacy
