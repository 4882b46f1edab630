// The per-assay controller every legacy engine derives from: it binds an instrument to the protocol engine,
// the event repository, detection and gating; holds the sample being acquired; answers the statistics,
// flow and termination questions; keeps the host's call-backs and notifies cellular-event listeners.
#pragma once

#include "base/ZarvoLibrary.h"
#include "legacy/events/ZarvoLegacyForms.h"
#include "platform/ZarvoExport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTemporaryFile;

namespace ZarvoLegacy
{
class CZarvoCSVFile;
class CZarvoEvent;
class CZarvoFCSFile;
class IZarvoEventListener;
class CZarvoEventDetection;
class CZarvoEventRepository;
class CZarvoGate;
class CZarvoInstrumentDriver;
class CZarvoPersistenceEngine;
class CZarvoProtocol;
class CZarvoProtocolEngine;
class CZarvoRawDataFile;
class CZarvoRegion;
class CZarvoRegionGatingEngine;
class CZarvoRunDriver;
class CZarvoWorklist;

class ZARVO_EXPORT CZarvoCellularEventListener
{
public:
    virtual ~CZarvoCellularEventListener() = default;
    virtual int OnBeginUpdateCellularEvents(int /*first*/, int /*last*/) { return 0; }
    virtual int OnUpdateCellularEvent(int /*index*/, CZarvoEvent* /*event*/) { return 0; }
    virtual int OnEndUpdateCellularEvents() { return 0; }
    virtual int OnTerminationCountReached() { return 0; }
};

// The host's call-backs: the callers fix their arguments, so they are kept untyped.
using ZarvoEngineCallback = void (*)();

#define ZARVO_LEGACY_ENGINE_CALLBACK(Register, Call, slot)                                                   \
    void Register(ZarvoEngineCallback callback)                                                              \
    {                                                                                                        \
        m_Callbacks[slot] = callback;                                                                        \
    }                                                                                                        \
    ZarvoEngineCallback Call() const                                                                         \
    {                                                                                                        \
        return m_Callbacks[slot];                                                                            \
    }

class CZarvoAssayEngine;

// The engines the acquisition tick serves and the process's raw-data file writer, in the library context.
class ZARVO_EXPORT CZarvoLegacyEngineList : public CZarvoLibraryPart
{
public:
    static CZarvoLegacyEngineList& Instance();
    ~CZarvoLegacyEngineList() override;
    std::vector<CZarvoAssayEngine*>& Engines() { return m_engines; }
    void Add(CZarvoAssayEngine* engine);
    void Remove(CZarvoAssayEngine* engine);
    // Made by the first persistence engine, destroyed by CZarvoPersistenceEngine::ReleaseRawDataFile.
    std::unique_ptr<CZarvoRawDataFile> rawDataFile;
    // The repository the library's engines define their event parameters on: set by an engine's
    // PrepareEventDetection, cleared by the engine that set it when it goes.
    CZarvoEventRepository* parameterRepository = nullptr;
    void Reset() override;

private:
    friend class ::CZarvoLibraryContext;
    CZarvoLegacyEngineList() = default;
    std::vector<CZarvoAssayEngine*> m_engines;
};

class ZARVO_EXPORT CZarvoAssayEngine
{
public:
    static constexpr int kDefaultCapillaryRunSpeed = 5;
    static constexpr int kCallbackCount = 28;

    CZarvoAssayEngine();
    virtual ~CZarvoAssayEngine();
    CZarvoAssayEngine(const CZarvoAssayEngine&) = delete;
    CZarvoAssayEngine& operator=(const CZarvoAssayEngine&) = delete;

    virtual int GetName(std::string& name) const = 0;
    virtual int GetExtName(std::string& name) const = 0;
    // The host program's product version; out unchanged where the program carries none.
    virtual int GetVersion(std::string& version) const;
    // Binds the driver and builds the engine's parts in order; 1 (after Shutdown) on any failure.
    virtual int Initialize(CZarvoInstrumentDriver* driver);
    // Releases in the fixed order and gives 1 at the first refusal; safe to repeat.
    virtual int Shutdown();
    virtual CZarvoInstrumentDriver* GetInstrumentDriver() const { return m_pInstrumentDriver; }
    virtual CZarvoProtocolEngine* GetProtocolEngine() const { return m_pProtocolEngine; }
    virtual CZarvoPersistenceEngine* GetPersistenceEngine() const { return m_pPersistenceEngine; }
    virtual CZarvoRegionGatingEngine* GetRegionGatingEngine() const { return m_pRegionGatingEngine; }
    virtual CZarvoEventDetection* GetEventDetectionEngine() const { return m_pEventDetection; }
    // 0 whether or not found: callers test protocol.
    virtual int FindProtocol(const std::string& name, CZarvoProtocol*& protocol) const;
    virtual int GetSampleID(std::string& id) const;
    virtual int SetSampleID(const std::string& id);
    virtual int GetSampleCounter() const { return m_nSampleCounter; }
    virtual int SetSampleCounter(int counter);
    virtual CZarvoEventRepository* GetActiveEventRepository() const { return m_pActiveEventRepository; }
    virtual int SetActiveEventRepository(CZarvoEventRepository* repository);
    virtual int FindRegion(const std::string& name, CZarvoRegion*& region) const;
    virtual int OnRegionChanged(CZarvoRegion* region);
    virtual int FindGate(const std::string& name, CZarvoGate*& gate) const;
    virtual int OnGateChanged(CZarvoGate* gate);
    virtual int GetCellularEventUpdateInterval() const { return m_nCellularEventUpdateInterval; }
    virtual int SetCellularEventUpdateInterval(int ms);
    virtual int RegisterCellularEventListener(CZarvoCellularEventListener* listener);
    virtual int UnregisterCellularEventListener(CZarvoCellularEventListener* listener);
    // Widens the range the next acquisition tick reports; 1 for last < 0 or first >= last.
    virtual int PerformCellularEventUpdate(int first, int last);
    virtual int GetEventCount(CZarvoGate* gate) const;
    virtual float CalculateMean(const std::string& parameter, CZarvoGate* gate) const;
    virtual float CalculateMedian(const std::string& parameter, CZarvoGate* gate) const;
    virtual float CalculateStdev(const std::string& parameter, CZarvoGate* gate) const;
    // The three above from one walk over the events (a row's statistics of a million events walk them once,
    // not four times); all -1 and false where they give -1.
    bool CalculateStatistics(const std::string& parameter, CZarvoGate* gate, float& mean, float& median,
                             float& stdev) const;
    // One parameter over one gate (null: all events) of the walk below: its values' count and statistics.
    struct StatisticsRequest
    {
        std::string parameter;
        CZarvoGate* gate = nullptr;
        int count = 0;
        int events = -1; // the events the gate holds, -1 as GetEventCount gives it
        float mean = -1.0f, median = -1.0f, stdev = -1.0f;
        bool valid = false; // false where CalculateStatistics gives false
    };
    // Every request from one walk over the events, each as CalculateStatistics gives it: a row of many
    // populations of a million events walks them once.
    void CalculateStatistics(std::vector<StatisticsRequest>& requests) const;
    // Mean, median and deviation of two parameters over the gate from one walk, each as the one above gives
    // them (-1 where it gives -1), and the number of events the gate holds (-1 as GetEventCount).
    void CalculateStatistics(const std::string& x, const std::string& y, CZarvoGate* gate, float (&xStats)[3],
                             float (&yStats)[3], int& events) const;
    virtual float GetDilutionFactor() const { return m_fDilutionFactor; }
    virtual int SetDilutionFactor(float factor);
    virtual float GetOriginalVolume() const { return m_fOriginalVolume; }
    virtual int SetOriginalVolume(float volume);
    virtual float CalculateFlowRate() const;
    virtual float CalculateFlowVolume() const;
    virtual int CalculateFlowDuration() const;
    virtual int GetTerminationCount(int& count, CZarvoGate*& gate) const;
    virtual int SetTerminationCount(int count, CZarvoGate* gate);
    virtual int GetTerminationTime(int& time) const;
    virtual int SetTerminationTime(int time);
    virtual int EvaluateSpecialGates() { return 0; }
    // One detected event's heights to its parameters (the ten legacy parameters in the base).
    virtual void SetEventParameters(const float* linear, const float* logarithm, int channels, float width,
                                    float reserved, float time, CZarvoEvent* event);
    // What the engine's detection reports to: events to SetEventParameters, log entries to the log.
    IZarvoEventListener* GetDetectionListener() const { return m_pDetectionListener.get(); }
    // The engine's log: one line per entry, "%s  %s : %s \r\n" of GetTime, the type keyword and the text.
    virtual int AddLogEntry(int type, const std::string& text);
    // mask 15 gives the whole log, any other mask the lines of the types whose bits it sets.
    virtual int GetAllLogEntries(int mask, std::string& text);
    // Copies the log to path, each bare line feed written as CR LF; 1 when path cannot be created.
    virtual int ExportLog(const std::string& path);
    // Empties the log, or makes it ("FCSTemp_XXXXXX.log" in the temporary folder); counters back to 0.
    virtual int ResetLogFile();
    virtual int GetNumLogEntries() const;
    virtual int GetNumLogEntriesBySeverity(int type) const;
    // Line index (from 0) and the type its keyword names; 1 beyond the last line.
    virtual int GetLogEntry(int index, int& type, std::string& text);
    // Empties the log, then takes the log block a data file holds between the offsets of "ZRV$BEGINLOG" and
    // "ZRV$ENDLOG" (the file's end without the latter) and counts its entries by type. A file without a
    // block gets a STATUS entry saying so. 1 when the file cannot be read, else ResetLogFile's result.
    virtual int ExtractLog(const std::string& path);
    // STATUS entries of the session's start, the user (login, full name, access rights) and the assay.
    virtual int LogSessionInfo(bool analysis);
    void GetUserLoginName(std::string& name) const { name = m_strUserLoginName; }
    void GetUserFullName(std::string& name) const { name = m_strUserFullName; }
    virtual bool IsWorkListErrorLogAvailable() const { return m_bWorkListErrorLogAvailable; }
    virtual void SetDotPlotAxis(int) {}
    virtual int GetDotPlotAxis() const { return 0; }
    virtual int GetTerminationCountGateName(std::string& name, bool skip) const;
    // The worklist in use (not owned); setting one takes its file name as the engine's.
    virtual int SetWorklist(CZarvoWorklist* worklist);
    virtual CZarvoWorklist* GetWorklist() const { return m_pWorklist; }
    virtual int PrepareProtocols() { return 0; }
    virtual int PrepareEventDetection() { return 0; }
    virtual int PrepareRegions() = 0;
    virtual int PrepareGates() = 0;
    virtual int OnBeginUpdateCellularEvents(int first, int last);
    virtual int OnUpdateCellularEvent(int index, CZarvoEvent* event);
    virtual int OnEndUpdateCellularEvents();
    virtual int OnTerminationCountReached();

    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterLoadSampleMsgCallback, CallLoadSampleMsg, 0)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterAbortProtocolCallback, CallAbortProtocol, 1)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterWorkListErrMsgCallback, CallWorkListErrMsg, 2)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterShowSlectedWellCallback, CallShowSlectedWell, 3)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterSetSampleInfoCallback, CallSetSampleInfo, 4)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterStartSamplingCallback, CallStartSampling, 5)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterSamplingRunCompleteCallback, CallSamplingRunComplete, 6)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterTraySelection, CallTraySelection, 7)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterPromptZarvoCheckTubesCallback, CallPromptZarvoCheckTubes, 8)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterPrepareForNextReplicateCallback, CallPrepareForNextReplicate, 9)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterStartingNextReplicateCallback, CallStartingNextReplicate, 10)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterStartAdjustSettingsCallback, CallStartAdjustSettings, 11)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterAdjustSettingsCompleteCallback, CallAdjustSettingsComplete, 12)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterAdjustSettingsAbortedCallback, CallAdjustSettingsAborted, 13)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterSequencerProtocolCompleteCallback, CallSequencerProtocolComplete, 14)
    void RegisterDisplaySettingsCallback(int (*callback)(int)) { m_pDisplaySettings = callback; }
    // The call-back's result for argument, 0 without one.
    int DisplaySettings(int argument) const { return m_pDisplaySettings ? m_pDisplaySettings(argument) : 0; }
    // The host's answer to showing the instrument settings (its call-back takes the host value as an int);
    // true without a call-back, as a host answering yes.
    bool AskDisplaySettings(std::intptr_t host) const
    {
        return !m_pDisplaySettings || m_pDisplaySettings(static_cast<int>(host)) != 0;
    }
    // The host's session and result file for a worklist run; the warnings flag starts over with a new session.
    void SetActiveFCSSession(std::intptr_t session)
    {
        m_nActiveFCSSession = session;
        m_bWorkListErrorLogAvailable = false;
    }
    void SetActiveCSVFile(std::intptr_t csv) { m_nActiveCSVFile = csv; }
    std::intptr_t GetActiveFCSSession() const { return m_nActiveFCSSession; }
    std::intptr_t GetActiveCSVFile() const { return m_nActiveCSVFile; }
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterCheckSequencerProtocolCompleteCallback,
                                 CallCheckSequencerProtocolComplete, 16)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterSetPauseResumeBtnTextCallback, CallSetPauseResumeBtnText, 17)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterStartBackflushCallback, CallStartBackflush, 18)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterBackflushCompleteCallback, CallBackflushComplete, 19)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterStartNewSessionCallback, CallStartNewSession, 20)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterGetWorklistFileNameCallback, CallGetWorklistFileName, 21)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterBackFlushWellSelectionCallback, CallBackFlushWellSelection, 22)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterQuickCleanWellSelectionCallback, CallQuickCleanWellSelection, 23)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterStartQuickCleanCallback, CallStartQuickClean, 24)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterQuickCleanCompleteCallback, CallQuickCleanComplete, 25)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterDisplayFCSLogMsgCallback, CallDisplayFCSLogMsg, 26)
    ZARVO_LEGACY_ENGINE_CALLBACK(RegisterEoSCleaningDlgCallback, CallEoSCleaningDlg, 27)

    // ---- FCS keywords, data-file compatibility, result rows (CZarvoAssayEngineFCS.cpp) ----
    // The base keywords of a data set, one by one through WriteFCSKeywordValuePair, behind the TEXT of the
    // data set starting at the file's position; 1 at the first that cannot be written.
    virtual int BeginWriteFCS(CZarvoFCSFile* file);
    // "keyword/value/" behind the TEXT of the data set at the file's position (an empty file gets one first),
    // the HEADER's TEXT end following; the position stays. Beware: 1 on success, 0 when the file cannot be
    // read or written.
    static int WriteFCSKeywordValuePair(CZarvoFCSFile* file, const std::string& keyword, const std::string& value);
    virtual int EndWriteFCS(CZarvoFCSFile* /*file*/) { return 0; }
    // The detection's colour-correction matrix as "ZRV$CompensationPM%dPM%d" = "%.4f", for every
    // off-diagonal element of the first channels - 1 colours, behind the TEXT of the data set at the file's
    // position. 0 (nothing to write without a detection); 1 at the first keyword that cannot be written.
    int WriteCompensationMatrixFCS(CZarvoFCSFile* file);
    // Each of those keywords the file's keyword table holds back into its element; elements whose keyword
    // is absent or not a number stay as they are.
    void ReadCompensationMatrixFCS(CZarvoFCSFile* file);
    // Regions and gates emptied, then the sample's settings from the file's keyword table.
    virtual int BeginReadFCS(CZarvoFCSFile* file);
    // Readings processed and the termination count; 1 for a termination gate the engine does not know.
    virtual int EndReadFCS(CZarvoFCSFile* file);
    virtual bool DetermineFCSAssayCompatibility(CZarvoFCSFile* /*file*/, bool /*checkVersion*/) { return false; }
    virtual int WriteCSV(CZarvoCSVFile* /*file*/) { return 0; }
    virtual int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* /*file*/) { return 0; }
    // Every data set of the open file (at most kMaxCompatibleDatasets, along the file's checked index) is
    // FCS 3.0 with "$NEXTDATA" and has keyword with one of the ", "-separated accepted values; with
    // checkVersion the last one's "$CYT" names a version whose first three characters are the host's.
    static bool IsAssayCompatible(CZarvoFCSFile* file, const std::string& keyword, const std::string& accepted,
                                  bool checkVersion);
    static constexpr int kMaxCompatibleDatasets = 100000;
    // The "$TR" value of assay by the form's rule: "<channel>,<threshold>", empty where the rule's table has
    // no channel for master.
    static std::string TriggerText(EZarvoTriggerRule rule, const std::string& assay, int master, int threshold);
    // The user's login and full names read again (the writers of data sets with events do).
    void RefreshUserNames();

    void SetDataModifiedFlag(bool modified) { m_bDataModified = modified; }
    bool GetDataModifiedFlag() const { return m_bDataModified; }
    void SetCurrentDatasetNum(int number) { m_nCurrentDatasetNum = number; }
    int GetCurrentDatasetNum() const { return m_nCurrentDatasetNum; }
    void SetWorklistFileName(const std::string& name) { m_strWorklistFileName = name; }
    void GetWorklistFileName(std::string& name) const { name = m_strWorklistFileName; }
    // The run driver's third-channel flag (engines with three fluorescence channels); false without a driver.
    void SetPM3InUse(bool inUse);
    bool GetPM3InUse() const;
    unsigned GetAcquisitionTimer() const { return m_nAcqTimerId; }
    void SetAutomationMode(bool on) { m_bAutomationMode = on; }
    // A form without automation never runs in it, whatever the host set: no automation text or timing.
    bool GetAutomationMode() const { return m_bAutomationMode && CZarvoLegacyClasses::Current().Traits().automation; }
    void SetPlateBarcode(const std::string& barcode) { m_strPlateBarcode = barcode; }
    void GetPlateBarcode(std::string& barcode) const { barcode = m_strPlateBarcode; }
    // 5 for a speed not above 0.
    int SetCapillaryRunSpeed(int speed);
    int GetCapillaryRunSpeed(int& speed) const;
    // True when the termination count was reached now: the repository is cut to it, detection stops.
    bool CheckTerminationCount();
    // Starts the termination count over; the run drivers call it whenever detection is enabled.
    void ResetTerminationProgress();
    int AbortAllProtocols();
    // login from the user database, fullName its GECOS field up to the first comma; "Unknown" when empty.
    static int GetCurrentUserInfo(std::string& login, std::string& fullName);
    // The user's role by the marker files of "AccessRights" beside the program's folder (in ZARVO_ROOT when
    // that is set): 3 "Administrator.txt", 2 "Supervisor.txt", 1 "Operator.txt", 0 none of them.
    static int GetAccessRights();

    // One acquisition tick: the range of new events (widened by a pending request) through the update hooks.
    // first and last are the new events' range (-1 when none came).
    void ReportEvents(int first, int last);
    // The acquisition tick of every engine of the list: the filled buffers of the detection consumer to
    // the raw-data writer and each engine's detection, then the new events through the update hooks.
    static void DataAcqTimerProc();
    // This engine's part of the tick.
    void AcquisitionTick();
    void GetPendingRange(int& first, int& last) const
    {
        first = m_nPendingUpdateFirst;
        last = m_nPendingUpdateLast;
    }
    bool IsUpdatePending() const { return m_bUpdatePending; }
    // "17-Dec-2024 09:30:00", local time, C locale.
    static std::string GetTime();
    // The log file's path, empty without one.
    std::string GetLogFileName() const;
    CZarvoRunDriver* GetRunDriver() const;

protected:
    CZarvoInstrumentDriver* m_pInstrumentDriver = nullptr;
    CZarvoProtocolEngine* m_pProtocolEngine = nullptr;
    CZarvoPersistenceEngine* m_pPersistenceEngine = nullptr;
    CZarvoEventRepository* m_pDefaultEventRepository = nullptr;
    CZarvoEventRepository* m_pActiveEventRepository = nullptr;
    CZarvoEventDetection* m_pEventDetection = nullptr;
    CZarvoRegionGatingEngine* m_pRegionGatingEngine = nullptr;
    std::string m_strWorklistFileName;
    CZarvoWorklist* m_pWorklist = nullptr;
    std::string m_strSampleID = " ";
    int m_nCellularEventUpdateInterval = 0;
    int m_nPendingUpdateFirst = -1;
    int m_nPendingUpdateLast = -1;
    float m_fDilutionFactor = 0.0f;
    float m_fOriginalVolume = 1.0f;
    bool m_bUpdatePending = false;
    std::vector<CZarvoCellularEventListener*> m_Listeners;
    CZarvoRegion* m_pLastChangedRegion = nullptr;
    CZarvoGate* m_pLastChangedGate = nullptr;
    unsigned m_nAcqTimerId = 0;
    int m_nTerminationCount = 0;
    CZarvoGate* m_pTerminationGate = nullptr;
    int m_nTerminationTime = 0;
    int m_nSampleCounter = 0;
    bool m_bDataModified = false;
    int m_nCurrentDatasetNum = -1;
    bool m_bWorkListErrorLogAvailable = false;
    bool m_bAutomationMode = false;
    std::string m_strPlateBarcode;
    std::vector<CZarvoProtocol*> m_Protocols;
    int m_nCapillaryRunSpeed = kDefaultCapillaryRunSpeed;
    ZarvoEngineCallback m_Callbacks[kCallbackCount] = {};
    int (*m_pDisplaySettings)(int) = nullptr;
    std::intptr_t m_nActiveFCSSession = 0;
    std::intptr_t m_nActiveCSVFile = 0;
    std::unique_ptr<QTemporaryFile> m_pLogFile;
    // Entries made before the log file exists (an adjustment run before the session), written into it when
    // it is made.
    std::string m_strPendingLog;
    std::unique_ptr<IZarvoEventListener> m_pDetectionListener;
    int m_nLogEntries[4] = {}; // ACTION, STATUS, WARNING, ERROR
    // The termination check's progress, per engine: first event not yet scanned, events counted in the gate.
    int m_nLastEventCntTE = 0;
    int m_nSatisfiedEventCntTE = 0;
    bool m_bTerminationReached = false;
    std::string m_strUserLoginName;
    std::string m_strUserFullName;
    std::string m_strAnalysisDate;
    std::string m_strAnalysisTime;

private:
    // Shutdown's order; with force a refusal of the protocol engine or the detection is answered but the
    // rest is released all the same (the destructor's way).
    int ReleaseParts(bool force);

    std::string ReadLog();
    // The values of parameter of the events that take part; false when the parameter or gate is unknown.
    bool CollectValues(const std::string& parameter, CZarvoGate* gate, std::vector<float>& values) const;
    // Both parameters' values (a list left empty for a parameter the repository lacks, its flag false) and
    // the events that take part; false when the gate is unknown.
    bool CollectValues(const std::string& x, const std::string& y, CZarvoGate* gate, std::vector<float>& xs,
                       std::vector<float>& ys, bool (&known)[2], int& events) const;
};

#undef ZARVO_LEGACY_ENGINE_CALLBACK
} // namespace ZarvoLegacy
