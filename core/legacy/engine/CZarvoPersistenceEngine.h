// The engine's link to its data files. Only its set-up and the process's raw-data file writer live here;
// sessions come with the legacy FCS files.
#pragma once

#include "platform/ZarvoExport.h"

#include <string>

namespace ZarvoLegacy
{
class CZarvoAssayEngine;
class CZarvoCSVFile;
class CZarvoFCSSession;

class ZARVO_EXPORT CZarvoPersistenceEngine
{
public:
    // The ERROR a sample without events is refused with, as a data set or a result row.
    static constexpr const char* kNoEventsText = "The sample acquired no events: no data set or result row is written.";
    CZarvoPersistenceEngine() = default;
    virtual ~CZarvoPersistenceEngine() = default;
    CZarvoPersistenceEngine(const CZarvoPersistenceEngine&) = delete;
    CZarvoPersistenceEngine& operator=(const CZarvoPersistenceEngine&) = delete;

    // Makes the process's raw-data file writer when there is none; 1 without an engine (the writer is
    // made all the same), else the engine is stored.
    int Initialize(CZarvoAssayEngine* engine);
    // Destroys the process's raw-data file writer, closing its part.
    static void ReleaseRawDataFile();
    CZarvoAssayEngine* GetAssayEngine() const { return m_pEngine; }

    // ---- Sessions, data sets and the result CSV (CZarvoPersistenceEngineFCS.cpp) ----
    // Modes 0-3; a data file's log is reset (mode 1) or taken from the file, the session logged.
    int OpenFCSSession(const std::string& fileName, int mode, CZarvoFCSSession*& session);
    // Logs, closes (newName may be empty) and deletes the session; the close's result, 1 without one.
    int CloseFCSSession(CZarvoFCSSession* session, const std::string& newName);
    int ReadFCSDataset(CZarvoFCSSession* session, int index);
    int ReadFCSDatasetNoEvents(CZarvoFCSSession* session, int index);
    int ReadFCSDatasetRegionsGates(CZarvoFCSSession* session, int index);
    // A read-only data file: 1 and an ERROR "data not saved", nothing written.
    int AppendFCSDataset(CZarvoFCSSession* session, bool fcs30);
    int AppendFCSDatasetNoEvents(CZarvoFCSSession* session);
    int UpdateFCSDataset(CZarvoFCSSession* session, int index);
    int OpenCSVFile(const std::string& fileName, int mode, CZarvoCSVFile*& file);
    int AppendCSVDataset(CZarvoCSVFile* file);
    int CloseCSVFile(CZarvoCSVFile* file);
    bool DetermineFCSAssayCompatibility(const std::string& fileName, bool checkVersion);
    // A session that could not be opened says why: an ERROR in the log and the host's status message.
    void TellSessionRefused(const std::string& fileName, const std::string& why);
    // The "$SYS" text: the system's name, release and machine.
    static int GetOSInfo(std::string& text);

private:
    CZarvoAssayEngine* m_pEngine = nullptr;
};
} // namespace ZarvoLegacy
