// The assay engine's call-backs, sample and run properties, FCS sessions and CSV files, event log,
// parameters, channels and event detection.
#include "exports/ZarvoExports.h"

#include "acq/CAcqBuffMgr.h"
#include "engine/CZarvoAssayEngine.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "base/CZarvoHandleRegistry.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSSession.h"
#include "files/CZarvoFileException.h"
#include "files/ZarvoWorkingCopies.h"
#include "files/ZarvoWriteSteps.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoWorklist.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

using namespace ZarvoExports;
using Kind = CZarvoHandleRegistry::Kind;

namespace
{
// The persistence engine takes UTF-8 file names; the interface's texts are Latin-1.
// Paths cross the exported interface as UTF-8, and go on as such: read as Latin-1 they lost every letter
// beyond ASCII ("Prüfung1" became "PrÃ¼fung1").
QByteArray FileName(const char* path)
{
    return path ? QByteArray(path) : QByteArray();
}

// A result CSV made anew at csvPath with one row for each data set of the session, as analysis writes
// them; 0, 12 when the file cannot be made, else the first read's or row's result.
int WriteRows(CZarvoAssayEngine& assay, CZarvoPersistenceEngine& files, CZarvoFCSSession* fcs,
              const QByteArray& csvPath, intptr_t hostValue, ZarvoExportProgressCallback progress)
{
    CZarvoCSVFile* csv = nullptr;
    // Rows written from a data file hold nothing the data file lacks: killed on the way, their copy goes
    // unasked at the next start.
    if (files.OpenCSVFile(csvPath.constData(), ZarvoCreate, csv, true) != 0 || !csv)
        return 12;
    const int count = files.GetNumDatasets(fcs);
    for (int i = 0; i < count; ++i)
    {
        if (progress && !progress(hostValue, i, count))
            break;
        int status = files.ReadFCSDataset(fcs, i, true);
        if (status == 0)
        {
            assay.EvaluateSpecialGates();
            status = files.AppendCSVDataset(csv);
            ZarvoWriteSteps::Reached("row-written-anew");
        }
        // A row that could not be written (a full disk) leaves no cut or empty file, and the earlier file
        // of that name as it was.
        if (status != 0)
        {
            files.DiscardCSVFile(csv);
            return status;
        }
    }
    return files.CloseCSVFile(csv);
}

// An engine with its persistence engine and one of its FCS sessions; false unless all three are there.
struct SessionTarget
{
    CZarvoAssayEngine* assay = nullptr;
    CZarvoPersistenceEngine* files = nullptr;
    CZarvoFCSSession* fcs = nullptr;

    SessionTarget(ZarvoHandle engine, ZarvoHandle session)
        : assay(Engine(engine)), files(assay ? assay->GetPersistenceEngine() : nullptr),
          fcs(Session(engine, session))
    {
    }
    explicit operator bool() const { return fcs && files; }

    // Writes the current data set back when the host changed it since it was read; the flag is cleared
    // once it is written.
    int WriteBackChanges() const
    {
        const int current = assay->GetCurrentDatasetNum();
        if (current < 0 || !assay->GetDataModifiedFlag())
            return 0;
        const int status = files->UpdateFCSDataset(fcs, current);
        if (status == 0)
            assay->SetDataModifiedFlag(false);
        return status;
    }
};

int ReadDataset(ZarvoHandle engine, ZarvoHandle session, int32_t dataset, bool analyse)
{
    const SessionTarget t(engine, session);
    if (!t)
        return -1;
    // Checked first: a data set that is not there must not cost the current one its pending changes.
    if (dataset < 0 || dataset >= t.files->GetNumDatasets(t.fcs))
        return -1;
    if (const int status = t.WriteBackChanges())
        return status;
    // Changes to no data set at all are dropped.
    t.assay->SetDataModifiedFlag(false);
    return t.files->ReadFCSDataset(t.fcs, dataset, analyse);
}

// A log text at an address no freed log text had: a host freeing a stale address twice then frees
// nothing. Allocations that land on such an address are held until a fresh one is found.
char* NewLogText(size_t size)
{
    std::vector<char*> held;
    char* buffer = nullptr;
    for (int attempt = 0; attempt < 1000 && !buffer; ++attempt)
    {
        char* candidate = new (std::nothrow) char[size];
        if (!candidate)
            break;
        if (Registry().IsRetiredAddress(candidate))
            held.push_back(candidate);
        else
            buffer = candidate;
    }
    for (char* h : held)
        delete[] h;
    return buffer;
}

// The gate the engine counts its termination count in (null: all events); false without the engine or
// the count.
bool CountingGate(CZarvoAssayEngine* assay, CZarvoGate*& gate)
{
    long count = 0;
    gate = nullptr;
    return assay && assay->GetTerminationCount(count, gate) == 0;
}

// A session the persistence engine released is forgotten with it.
void ForgetClosed(ZarvoHandle handle, const void* remaining, Kind kind)
{
    if (!remaining)
        Registry().Remove(handle, kind);
}
} // namespace

extern "C"
{
    // ---- sample, run and counting properties
    // ---------------------------------------------------------------

    ZARVO_EXPORT void ZarvoAssayEngine_GetExtName(ZarvoHandle engine, char* buffer)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay || !buffer)
            return;
        QString code;
        assay->GetExtName(code);
        const QByteArray bytes = code.toLatin1();
        if (bytes.size() == 3)
            std::memcpy(buffer, bytes.constData(), 4);
    }

    // The hosts pass 51-byte buffers without their sizes: each text is cut to 50 characters and terminated.
    ZARVO_EXPORT void ZarvoAssayEngine_PrintSampleInformation(ZarvoHandle engine, char* text1, char* text2,
                                                              char* text3, char* text4, char* text5)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return;
        QString texts[5];
        assay->PrintSampleInformation(texts[0], texts[1], texts[2], texts[3], texts[4]);
        char* buffers[5] = {text1, text2, text3, text4, text5};
        for (int i = 0; i < 5; ++i)
        {
            if (!buffers[i])
                continue;
            const QByteArray bytes = texts[i].toLatin1().left(50);
            std::memcpy(buffers[i], bytes.constData(), static_cast<size_t>(bytes.size()));
            buffers[i][bytes.size()] = '\0';
        }
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetTerminationCount(ZarvoHandle engine, int32_t count,
                                                              const char* gateName)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoRegionGatingEngine* gating = Gating(engine);
        if (!assay)
            return -1;
        CZarvoGate* gate = nullptr;
        const QString name = FromC(gateName);
        if (!name.isEmpty() && (!gating || gating->FindGate(name, gate) != 0 || !gate))
            return -1;
        return assay->SetTerminationCount(count, gate);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetTerminationCountOnly(ZarvoHandle engine, int32_t count)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoGate* gate = nullptr;
        if (!CountingGate(assay, gate))
            return -1;
        return assay->SetTerminationCount(count, gate);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetCountingGateName(ZarvoHandle engine, char* buffer, int32_t size)
    {
        CZarvoGate* gate = nullptr;
        if (!CountingGate(Engine(engine), gate))
            return -1;
        QString name;
        if (gate)
            gate->GetName(name);
        return CopyOutLength(name, buffer, size);
    }

    ZARVO_EXPORT float ZarvoAssayEngine_CalculateFlowVolumeBetweenEvents(ZarvoHandle engine, int32_t first,
                                                                         int32_t last)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoEventRepository* repository = Repository(engine);
        // Events the repository does not hold would read as a volume of 0.
        if (!assay || !repository || first < 0 || last < 0 || first >= repository->GetNumEvents() ||
            last >= repository->GetNumEvents())
            return -1.0f;
        return assay->CalculateFlowVolume(first, last);
    }

    ZARVO_EXPORT void ZarvoAssayEngine_ClearEventRepository(ZarvoHandle engine)
    {
        if (!Engine(engine))
            return;
        if (CZarvoEventRepository* repository = Repository(engine))
            repository->ClearAllEvents();
        if (CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool())
            pool->ResetAllBuffers();
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ResetLastMixTimeForTray(ZarvoHandle engine)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return -1;
        CZarvoWorklist* worklist = assay->GetWorklist();
        CZarvoTray* tray = nullptr;
        if (!worklist || worklist->GetTray(tray) != 0 || !tray)
            return 0;
        return tray->ResetMixStartTimes();
    }

    // ---- FCS sessions and CSV files
    // ---------------------------------------------------------------------------

    // The session goes back only when it passed the compatibility check; a session that would need a
    // conversion the engine cannot make is closed again rather than left open without a handle. -1 is an
    // incompatible file; a file the check could not read (empty, cut short, damaged) is 0, with the reader's
    // reason for ZarvoAssayEngine_GetLastFileProblem.
    ZARVO_EXPORT ZarvoHandle ZarvoAssayEngine_OpenFCSSession(ZarvoHandle engine, const char* path,
                                                             int16_t mode, bool append, bool settings)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoPersistenceEngine* files = assay ? assay->GetPersistenceEngine() : nullptr;
        if (!files || !path || !*path)
            return 0;
        // The reason told afterwards is this open's, never an earlier file's.
        files->ClearLastReadProblem();
        const QByteArray name = FileName(path);
        const QFileInfo info(QString::fromUtf8(name));
        const qint64 size = info.exists() ? info.size() : 0;
        int check = 1;
        switch (mode)
        {
        case ZarvoRead:
            if (size == 0)
                return -1;
            check = files->DetermineFCSAssayCompatibility(name.constData(), false, settings);
            break;
        case ZarvoUpdate:
            if (size == 0)
                return 0;
            check = files->DetermineFCSAssayCompatibility(name.constData(), false, false);
            break;
        case ZarvoAppend:
            if (append)
                check = files->DetermineFCSAssayCompatibility(name.constData(), true, false);
            break;
        default:
            break;
        }
        if (check == 0)
            return files->GetLastReadProblem().isEmpty() ? -1 : 0;
        CZarvoFCSSession* session = nullptr;
        const ZarvoAccessMode access =
            mode >= ZarvoCreate && mode <= ZarvoAppend ? ZarvoAccessMode(mode) : ZarvoCreate;
        if (files->OpenFCSSession(name.constData(), access, session, settings, false) != 0 || !session)
            return 0;
        // Old data sets are converted first; a failed conversion closes the session instead of leaving it
        // open without a handle.
        if (check == 2 && assay->ConvertOldFCS(session) != 0)
        {
            files->CloseFCSSessionWithoutChanges(session);
            return 0;
        }
        return Registry().Add(session, Kind::Session, engine);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_CloseFCSSession(ZarvoHandle engine, ZarvoHandle session,
                                                          const char* path)
    {
        SessionTarget t(engine, session);
        if (!t)
            return -1;
        // A change that could not be written still lets the session close (its earlier samples are whole): the
        // host is told of the failure, and the session is not left open behind a handle it forgets.
        int updated = 0;
        if (t.assay->GetDataModifiedFlag() && t.assay->GetCurrentDatasetNum() >= 0)
            updated = t.files->UpdateFCSDataset(t.fcs, t.assay->GetCurrentDatasetNum());
        const QByteArray target = path ? FileName(path) : QByteArray();
        const int status = t.files->CloseFCSSession(t.fcs, path ? target.constData() : nullptr);
        ForgetClosed(session, t.fcs, Kind::Session);
        // The changes are safe only when the file was written.
        if (status == 0 && updated == 0)
            t.assay->SetDataModifiedFlag(false);
        return status != 0 ? status : updated;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ReadFCSDataset(ZarvoHandle engine, ZarvoHandle session,
                                                         int32_t dataset)
    {
        return ReadDataset(engine, session, dataset, true);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ReadFCSDatasetNoAnalyze(ZarvoHandle engine, ZarvoHandle session,
                                                                  int32_t dataset)
    {
        return ReadDataset(engine, session, dataset, false);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_UpdateFCSDataset(ZarvoHandle engine, ZarvoHandle session)
    {
        const SessionTarget t(engine, session);
        if (!t)
            return -1;
        const int status = t.files->UpdateFCSDataset(t.fcs, t.assay->GetCurrentDatasetNum());
        if (status != 0)
            return status;
        t.assay->SetDataModifiedFlag(false);
        return 0;
    }

    // The flag is cleared only when the data set was written: a failed append leaves unsaved changes.
    ZARVO_EXPORT int32_t ZarvoAssayEngine_AppendFCSDataset(ZarvoHandle engine, ZarvoHandle session)
    {
        const SessionTarget t(engine, session);
        if (!t)
            return -1;
        const int status = t.files->AppendFCSDataset(t.fcs, true);
        if (status == 0)
            t.assay->SetDataModifiedFlag(false);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ExportFCS20(ZarvoHandle engine, ZarvoHandle session,
                                                      int32_t dataset, const char* path)
    {
        const SessionTarget t(engine, session);
        if (!t)
            return -1;
        if (dataset == t.assay->GetCurrentDatasetNum() && t.assay->GetDataModifiedFlag())
        {
            const int status = t.files->UpdateFCSDataset(t.fcs, dataset);
            if (status != 0)
                return status;
            t.assay->SetDataModifiedFlag(false);
        }
        CZarvoEventRepository* repository = t.assay->GetActiveEventRepository();
        const int time = repository ? repository->FindParameterNum(QStringLiteral("TIME")) : -1;
        try
        {
            return t.files->ExportFCS20(t.fcs, dataset, PathFromC(path), time);
        }
        catch (const CZarvoFileException&)
        {
            return 1;
        }
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SaveLastDatasetToFCS20(ZarvoHandle engine, ZarvoHandle session,
                                                                 const char* path, int32_t timeParameter)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoFCSSession* fcs = Session(engine, session);
        if (!assay || !fcs)
            return -1;
        CZarvoPersistenceEngine* files = assay->GetPersistenceEngine();
        const int count = files ? files->GetNumDatasets(fcs) : 0;
        if (count <= 0)
            return 1;
        const int last = count - 1;
        try
        {
            return files->ExportFCS20(fcs, last, PathFromC(path), timeParameter);
        }
        catch (const CZarvoFileException& error)
        {
            const QString reason = error.GetErrorText();
            if (ZarvoDisplayFileWriteErrorCallback show = assay->CallDisplayFileWriteError())
            {
                const QByteArray text =
                    QStringLiteral(
                        "ERROR:: FCS 2.0 file could not be generated for dataset no. %1 due to following "
                        "file error: '%2'. You may re-generate FCS 2.0 files from Analysis mode.")
                        .arg(last)
                        .arg(reason)
                        .toLatin1();
                show(text.constData(), "OK", "");
            }
            assay->AddLogEntry(
                ZarvoLogWarning,
                QStringLiteral("FCS 2.0 file could not be generated for dataset no. %1 due to following "
                               "file error: '%2'.")
                    .arg(last)
                    .arg(reason));
            return 11;
        }
    }

    ZARVO_EXPORT bool ZarvoAssayEngine_IsDataModified(ZarvoHandle engine, ZarvoHandle session)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return false;
        if (assay->GetDataModifiedFlag())
            return true;
        CZarvoFCSSession* fcs = Session(engine, session);
        return fcs && fcs->GetModifiedFlag();
    }

    ZARVO_EXPORT ZarvoHandle ZarvoAssayEngine_OpenCSVFile(ZarvoHandle engine, const char* path, int16_t mode)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoPersistenceEngine* files = assay ? assay->GetPersistenceEngine() : nullptr;
        if (!files || !path || !*path)
            return 0;
        const ZarvoAccessMode access = mode == 1 || mode == 2 ? ZarvoAccessMode(mode) : ZarvoCreate;
        CZarvoCSVFile* file = nullptr;
        const QByteArray name = FileName(path);
        if (files->OpenCSVFile(name.constData(), access, file) != 0 || !file)
            return 0;
        return Registry().Add(file, Kind::CSVFile, engine);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_CloseCSVFile(ZarvoHandle engine, ZarvoHandle csvFile)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoCSVFile* file = CSVFile(engine, csvFile);
        CZarvoPersistenceEngine* files = assay ? assay->GetPersistenceEngine() : nullptr;
        if (!file || !files)
            return -1;
        const int status = files->CloseCSVFile(file);
        ForgetClosed(csvFile, file, Kind::CSVFile);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_AppendCSVDataset(ZarvoHandle engine, ZarvoHandle csvFile)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoCSVFile* file = CSVFile(engine, csvFile);
        // The check build hands out its engine's history file under a kind of its own: it stays the
        // engine's, and is closed only through the check build.
        if (!file && assay && Registry().Owner(csvFile) == engine)
            if (void* history = Registry().Find(csvFile, Kind::HistoryFile))
                file = assay->OwnCSVFile(history);
        CZarvoPersistenceEngine* files = assay ? assay->GetPersistenceEngine() : nullptr;
        return file && files ? files->AppendCSVDataset(file) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetLeftWorkingCopy(ZarvoHandle engine, int32_t index, char* name,
                                                             int32_t nameSize, char* question, int32_t questionSize)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoPersistenceEngine* files = assay ? assay->GetPersistenceEngine() : nullptr;
        if (!files)
            return -1;
        QList<ZarvoWorkingCopies::LeftCopy> own;
        for (const ZarvoWorkingCopies::LeftCopy& left : ZarvoWorkingCopies::FindLeft())
            if (left.workingCopy.isEmpty() ||
                files->DetermineFCSAssayCompatibility(left.workingCopy.toUtf8().constData(), false, false) != 0)
                own.append(left);
        files->ClearLastReadProblem();
        if (index < 0 || index >= own.size())
            return 1;
        const ZarvoWorkingCopies::LeftCopy& copy = own.at(index);
        const QByteArray copyName = ZarvoWorkingCopies::NameOf(copy).toUtf8();
        if (!name || nameSize <= copyName.size() || !CopyOutUtf8(ZarvoWorkingCopies::OfferText(copy), question, questionSize))
            return -1;
        std::memcpy(name, copyName.constData(), size_t(copyName.size()));
        name[copyName.size()] = '\0';
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_FinishWorkingCopy(ZarvoHandle engine, const char* name, char* message,
                                                            int32_t size)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoPersistenceEngine* files = assay ? assay->GetPersistenceEngine() : nullptr;
        if (!files)
            return -1;
        ZarvoWorkingCopies::LeftCopy left;
        if (!ZarvoWorkingCopies::FindLeftByName(QString::fromUtf8(name ? name : ""), left))
        {
            CopyOutUtf8(QStringLiteral("No working copy %1 is left.").arg(QString::fromUtf8(name ? name : "")), message,
                    size);
            return 1;
        }
        QString error;
        ZarvoWorkingCopies::Finished written;
        // The copies and their notes stay until the rows are written anew: a process killed before has the
        // next start finish the copy again, rows and all.
        if (!ZarvoWorkingCopies::Finish(left, &error, &written, false))
        {
            CopyOutUtf8(ZarvoWorkingCopies::FailedText(left, error), message, size);
            return 1;
        }
        const ZarvoWorkingCopies::LeftCopy noted = left;
        // A target that changed after the session ended was kept: the samples went to a name of their own.
        left.target = written.target;
        left.csvTarget = written.csvTarget;
        const QString told = written.told.isEmpty() ? QString() : QLatin1Char('\n') + written.told;
        // A row may be missing for the last data set (the process ended between the two): the rows are
        // written anew from the data file, one for each of its data sets.
        // Another assay's data file keeps the rows its own program wrote.
        const QByteArray target = left.target.toUtf8();
        const bool ownAssay = !left.target.isEmpty() && !left.csvTarget.isEmpty() &&
                              files->DetermineFCSAssayCompatibility(target.constData(), false, false) != 0;
        files->ClearLastReadProblem();
        if (ownAssay)
        {
            CZarvoFCSSession* session = nullptr;
            int status = files->OpenFCSSession(target.constData(), ZarvoRead, session, false, true);
            if (status == 0 && session)
            {
                status = WriteRows(*assay, *files, session, left.csvTarget.toUtf8(), 0, nullptr);
                files->CloseFCSSessionWithoutChanges(session);
            }
            ZarvoWorkingCopies::Done(noted, &written);
            if (status != 0)
            {
                CopyOutUtf8(QStringLiteral("Data File Finished from a working copy: %1. Its result file %2 holds the "
                                       "rows written before the program ended.")
                                .arg(left.target, left.csvTarget) +
                            told,
                        message, size);
                return 0;
            }
        }
        else
            ZarvoWorkingCopies::Done(noted, &written);
        CopyOutUtf8(QStringLiteral("Data File Finished from a working copy: %1")
                        .arg(left.target.isEmpty() ? left.csvTarget : left.target) +
                    told,
                message, size);
        return 0;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ExportToCSVFile(ZarvoHandle engine, ZarvoHandle session,
                                                          const char* csvPath, intptr_t hostValue,
                                                          ZarvoExportProgressCallback progress)
    {
        const SessionTarget t(engine, session);
        if (!t || !csvPath || !*csvPath)
            return -1;
        const int current = t.assay->GetCurrentDatasetNum();
        if (const int status = t.WriteBackChanges())
            return status;
        if (const int status = WriteRows(*t.assay, *t.files, t.fcs, FileName(csvPath), hostValue, progress))
            return status;
        if (current >= 0)
        {
            const int status = t.files->ReadFCSDataset(t.fcs, current, true);
            if (status != 0)
                return status;
        }
        if (CZarvoRegionGatingEngine* gating = t.assay->GetRegionGatingEngine())
        {
            gating->EvaluateAllEvents();
            gating->EvaluateAllActiveGates();
        }
        t.assay->EvaluateSpecialGates();
        return 0;
    }

    // ---- event log
    // -----------------------------------------------------------------------------------------

    ZARVO_EXPORT int32_t ZarvoAssayEngine_AddLogEntry(ZarvoHandle engine, int32_t type, const char* text)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay)
            return -1;
        // Any other severity is logged and counted as an error.
        const EZarvoLogType severity = type == ZarvoLogAction || type == ZarvoLogStatus || type == ZarvoLogWarning
                                           ? static_cast<EZarvoLogType>(type)
                                           : ZarvoLogError;
        return assay->AddLogEntry(severity, FromC(text));
    }

    // The buffer is listed so that FreeLogBuffer releases exactly what was handed out here.
    ZARVO_EXPORT void ZarvoAssayEngine_GetAllLogEntries(ZarvoHandle engine, int32_t typeMask, char** text)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay || !text)
            return;
        *text = nullptr;
        QString entries;
        assay->GetAllLogEntries(typeMask, entries);
        const QByteArray bytes = entries.toLatin1();
        if (bytes.isEmpty())
            return;
        char* buffer = NewLogText(static_cast<size_t>(bytes.size()) + 1);
        if (!buffer)
            return;
        std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()) + 1);
        Registry().Add(buffer, Kind::LogBuffer);
        *text = buffer;
    }

    // ---- parameters, channels and event detection
    // ------------------------------------------------------------

    ZARVO_EXPORT void ZarvoAssayEngine_SetParameterName(ZarvoHandle engine, int32_t parameter,
                                                        const char* firstName, const char* secondName)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoEventRepository* repository = Repository(engine);
        if (!assay || !repository)
            return;
        int type = 0;
        repository->GetParamType(parameter, type);
        // A refused name (a parameter the repository does not have, an empty name) changes nothing.
        if (repository->SetParameterName(parameter, FromC(firstName), FromC(secondName), type == 2, type == 3) == 0)
            SetModified(assay);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetChannelForParam(ZarvoHandle engine, int32_t parameter,
                                                             int32_t* channel)
    {
        CZarvoEventRepository* repository = Repository(engine);
        if (!repository)
            return -1;
        int value = 0;
        const int status = repository->GetChannelForParam(parameter, value);
        if (channel && status == 0)
            *channel = value;
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetChannelName(ZarvoHandle engine, int32_t channel, char* buffer,
                                                         int32_t size)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        if (!assay || !buffer || size <= 0)
            return -1;
        char name[256] = {};
        const int status = assay->GetChannelName(channel, name, static_cast<int>(sizeof name));
        if (status != 0)
            return status;
        return CopyWhole(name, buffer, size) ? 0 : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetChannelForAreaWidthCalc(ZarvoHandle engine, int32_t channel)
    {
        CZarvoAssayEngine* assay = Engine(engine);
        CZarvoEventDetection* detection = Detection(engine);
        // -1 is "no channel"; any other value must name one of the detection's channels.
        if (!assay || !detection || channel < -1 || channel >= detection->GetNumChannels())
            return -1;
        return assay->SetChannelForAreaWidthCalc(channel);
    }

    ZARVO_EXPORT float ZarvoAssayEngine_GetColorCorrectionMatrixElement(ZarvoHandle engine, int32_t row,
                                                                        int32_t column)
    {
        CZarvoEventDetection* detection = Detection(engine);
        // 0.0 is an element's value; a row or column the matrix does not have has none.
        if (!detection || row < 0 || column < 0 || row >= detection->GetNumChannels() ||
            column >= std::min(detection->GetNumChannels(), detection->GetNumColors()))
            return -1.0f;
        return detection->GetColorCorrectionMatrixElement(row, column);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_GetChannelBaseline(ZarvoHandle engine, int32_t channel)
    {
        if (!Engine(engine))
            return -1;
        CZarvoEventDetection* detection = Detection(engine);
        if (!detection)
            return 0;
        // A baseline of 0 is a value; a channel the detection does not have has none.
        return channel >= 0 && channel < detection->GetNumChannels() ? detection->GetBaselineValue(channel) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_SetChannelBaseline(ZarvoHandle engine, int32_t channel,
                                                             int16_t baseline)
    {
        if (!Engine(engine))
            return -1;
        CZarvoEventDetection* detection = Detection(engine);
        return detection ? detection->SetBaselineValue(channel, baseline) : 0;
    }
}

// A text the host frees with FreeLogBuffer; null when it cannot be allocated.
char* ZarvoExports::HostText(const QByteArray& bytes)
{
    char* buffer = NewLogText(static_cast<size_t>(bytes.size()) + 1);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    Registry().Add(buffer, Kind::LogBuffer);
    return buffer;
}
