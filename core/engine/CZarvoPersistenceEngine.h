// The file manager of one assay engine: FCS sessions and their data sets, the result CSV file, and the
// library's raw-data recordings.
#pragma once

#include "files/CZarvoFile.h"
#include "platform/ZarvoExport.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CZarvoAssayEngine;
class CZarvoCSVFile;
class CZarvoEventRepository;
class CZarvoFCSFile;
class CZarvoFCSSession;
class CZarvoRAWDataFile;
class CZarvoRegionGatingEngine;

class ZARVO_EXPORT CZarvoPersistenceEngine : public QObject
{
    Q_OBJECT
public:
    CZarvoPersistenceEngine();
    // Gives up the sessions and CSV files still open and destroys the library's raw-data recorder.
    ~CZarvoPersistenceEngine() override;
    CZarvoPersistenceEngine(const CZarvoPersistenceEngine&) = delete;
    CZarvoPersistenceEngine& operator=(const CZarvoPersistenceEngine&) = delete;

    int Initialize(CZarvoAssayEngine* engine);
    CZarvoAssayEngine* GetEngine() const { return m_pEngine; }

    // Sessions and CSV files belong to this engine until their close call, which sets the caller's pointer
    // to null. A session given up after a failure (result 11, or 1 from a read) stays a valid object that
    // refuses every operation until it is closed. File names are UTF-8; a null target is no target.
    virtual int OpenFCSSession(const char* fileName, ZarvoAccessMode mode, CZarvoFCSSession*& session,
                               bool settingsSession, bool analysisSession);
    virtual int CloseFCSSession(CZarvoFCSSession*& session, const char* targetName);
    virtual int CloseFCSSessionWithoutChanges(CZarvoFCSSession*& session);
    // The file the last failed close kept the session's data in (result 13); empty after any other close.
    const QString& GetKeptFileName() const { return m_strKeptFile; }
    // A session of this engine that has not been given up.
    virtual bool IsSessionUsable(const CZarvoFCSSession* session) const;

    virtual int AppendFCSDataset(CZarvoFCSSession* session, bool fcs30);
    virtual int AppendFCSDatasetNoEvents(CZarvoFCSSession* session);
    virtual int UpdateFCSDataset(CZarvoFCSSession* session, int index);
    // Not supported: 1, the session untouched.
    int UpdateFCSDatasetNoEvents(CZarvoFCSSession* session, int index);
    // File errors are passed on as CZarvoFileException, after the export file has been removed.
    int ExportDatasetToFCS(const QString& target);

    virtual int ReadFCSDataset(CZarvoFCSSession* session, int index, bool evaluate);
    virtual int ReadFCSDatasetNoEvents(CZarvoFCSSession* session, int index);
    // The session's data set as FCS 2.0 (<base>_<counter>.FCS), optionally without one parameter.
    // CZarvoFileException passes through.
    virtual int ExportFCS20(CZarvoFCSSession* session, int index, const QString& baseName, int leaveOutParameter);
    virtual int GetNumDatasets(const CZarvoFCSSession* session) const;
    virtual int ReadFCSDatasetRegionsGates(CZarvoFCSSession* session, int index);
    int ReadFCSDatasetEventRepository(CZarvoFCSSession* session, int index);
    int DetermineFCSAssayCompatibility(const char* fileName, bool first, bool second);
    // Why the last compatibility check could not read its file (empty when it read it): a damaged file is
    // not told as an incompatible one.
    const QString& GetLastReadProblem() const { return m_strLastReadProblem; }
    void ClearLastReadProblem() { m_strLastReadProblem.clear(); }

    // rowsFromDataFile: the rows are written anew from a data file (an export, a finish's rows), so the copy
    // holds nothing the data file lacks, and a next start removes it unasked.
    int OpenCSVFile(const char* target, ZarvoAccessMode mode, CZarvoCSVFile*& file, bool rowsFromDataFile = false);
    virtual int AppendCSVDataset(CZarvoCSVFile* file);
    int CloseCSVFile(CZarvoCSVFile*& file);
    // Closes a result file whose writing failed without putting it in place: its working copy goes and the
    // target stays as it was (an export that could not be written leaves no cut or empty file).
    void DiscardCSVFile(CZarvoCSVFile*& file);
    const QString& GetCSVTargetPath() const { return m_strCSVTargetPath; }
    void SetNotedSession(const QString& name) { m_strNotedSession = name; }

    // The library's one raw-data recorder, created by the first Initialize; "recording" means it exists
    // and raw-data generation is switched on.
    static CZarvoRAWDataFile* GetRAWDataFile();
    static bool IsRecording();
    static void SetRAWDataBaseName(const QString& sessionFile);
    static void PrepareRAWDataFile();
    static void PrepareNextRAWDataFile();
    static int WriteRAWData(const short* samples, int bytes);
    // header: 256 bytes; padding -1 when no header can be built.
    static void BuildRAWDataHeader(char* header, int& padding);
    static void CloseRAWDataFile();

signals:
    void FCSSessionClosed();

protected:
    // What a generation's form of the sessions changes (the opening line is the engine form's): whether an
    // opened session becomes the engine's active one; whether a close writes the closing log lines (the
    // base: for the active session); whether an unsaved worklist ("Temp file") is named after the data file.
    virtual bool ActivatesOpenedSession() const { return true; }
    virtual bool LogsClose(const QString& parentFile, bool active) const;
    virtual bool NamesUnsavedWorklistByDataFile() const { return true; }
    // Whether the engine is asked about an existing file (ConvertOldFCSFile) before a session opens it.
    virtual bool AsksToConvertOldFiles() const { return false; }
    // Whether a data set that could not be written, and was cut back off the file, leaves the session open
    // for the next one (else the session is given up and closes without it).
    virtual bool KeepsSessionAfterFailedAppend() const { return false; }

    // The termination count keeps its gate by name, found again among the gates a read made.
    void KeepTerminationGate(const QString& name);
private:
    struct SessionEntry;
    struct CSVEntry;
    struct ChainPatch;
    struct PendingAppend;

    SessionEntry* FindSession(const CZarvoFCSSession* session) const;
    SessionEntry* FindUsableSession(const CZarvoFCSSession* session) const;
    CSVEntry* FindCSV(const CZarvoCSVFile* file) const;
    // The result file leaves the engine's list (and is no longer its active one); file is null after.
    void ForgetCSV(CZarvoCSVFile*& file);
    void DestroySession(const CZarvoFCSSession* session);
    void EndSession(CZarvoFCSSession*& session, bool active);
    void GiveUp(SessionEntry& entry);
    void FinishClose();
    bool Ask(const QString& message, const char* first, const char* second);
    void Tell(const QString& message);
    void RefreshUser();
    // The data set's HEADER and fixed TEXT start; a generation writes its own.
    virtual void BeginDataset(CZarvoFCSFile* file, qint64 start, const char* version, const char* beginning,
                              const QString& fileName);
    int AppendOnce(SessionEntry& entry, bool fcs30, bool& retry);
    void PlaceSessionFile(CZarvoFCSSession& session);
    int AppendNoEventsOnce(SessionEntry& entry);
    static void LinkPrevious(CZarvoFCSFile* file, int before, qint64 start, ChainPatch& patch);
    int WriteDatasetContent(CZarvoFCSFile* file, qint64 start, bool overlays, bool events);
    int WriteContentOrRestore(SessionEntry& entry, CZarvoFCSFile* file, qint64 start, bool overlays,
                              bool events, const std::function<bool()>& restore);
    int BeginAppend(SessionEntry& entry, PendingAppend& pending, const char* version, const char* first,
                    const char* later);
    int WriteAnalysisSetupSection(CZarvoFCSFile* file);
    int CheckFreeSpace(CZarvoFCSSession* session, const QString& target, long required, long& freeMB);
    using DatasetReader = std::function<int(CZarvoFCSFile* file, qint64 start, CZarvoRegionGatingEngine* gating,
                                            CZarvoEventRepository* repository, const QString& terminationGate)>;
    int ReadGuarded(CZarvoFCSSession* session, int index, bool needsRepository, const DatasetReader& read);

    CZarvoAssayEngine* m_pEngine = nullptr;
    QString m_strCSVTargetPath;
    // The file by which the note of the acquisition session open now is known (its working copy, or the data
    // file a session writes in place): a result file opened beside it names it in its own note.
    QString m_strNotedSession;
    QString m_strLastReadProblem;
    std::vector<std::unique_ptr<SessionEntry>> m_Sessions;
    QString m_strKeptFile;
    std::vector<std::unique_ptr<CSVEntry>> m_CSVFiles;
};
