// The per-assay controller: binds an instrument driver to event detection, the event repository, the
// region-gating engine and the protocols, runs the acquisition tick and keeps the engine's event log.
// Every assay engine derives from it.
#pragma once

#include "base/ZarvoHostCallbacks.h"
#include "base/ZarvoLogType.h"
#include "events/IZarvoDetectionHost.h"
#include "platform/ZarvoIpc.h"
#include "platform/ZarvoExport.h"
#include "runner/IZarvoProtocolHost.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CZarvoCSVFile;
class CZarvoCellularEventListener;
class CZarvoCheckAssayEngine;
class CZarvoEventDetection;
class CZarvoEventRepository;
class CZarvoFCSFile;
class CZarvoFCSSession;
class CZarvoGate;
class CZarvoInstrumentDriver;
class IZarvoEngineForm;
class CZarvoPersistenceEngine;
class CZarvoProtocol;
class CZarvoProtocolEngine;
class CZarvoRegion;
class CZarvoRegionGatingEngine;
class CZarvoRunDriver;
class CZarvoWorklist;
class QFile;
class QTimerEvent;

class ZARVO_EXPORT CZarvoAssayEngine : public QObject, public IZarvoProtocolHost, public IZarvoDetectionHost
{
    Q_OBJECT
public:
    CZarvoAssayEngine();
    ~CZarvoAssayEngine() override;

    virtual int GetName(QString& name) = 0;
    virtual int GetDisplayName(QString& name);
    virtual int GetExtName(QString& name) = 0;
    virtual int GetVersion(QString& version);

    // Engine traits: what this engine is, so that shared code asks instead of testing names. The base
    // answers by the engine's name.
    // The assay name the worklists of this engine carry.
    virtual QString GetWorklistAssayName();
    // The assay name the host is told (an engine renamed since answers with the name hosts know).
    virtual QString GetHostAssayName();
    // The instrument check: results written in place, every position mixed before it is sampled.
    virtual bool IsInstrumentCheck();
    // This engine as the instrument check's engine, null for every other engine.
    virtual CZarvoCheckAssayEngine* GetInstrumentCheckEngine() { return nullptr; }
    // Worklists run without adjust settings: the sequencer pauses once before its first sample instead, so
    // that the host gets its moment before acquiring.
    virtual bool SkipsAdjustSettings() { return false; }

    CZarvoAssayEngine* GetAssayEngine() override { return this; }

    virtual int Initialize(CZarvoInstrumentDriver* driver);
    virtual int Shutdown();

    CZarvoInstrumentDriver* GetInstrumentDriver() override { return m_pInstrumentDriver; }
    // Replaces the reference to the instrument driver; nothing is initialised again.
    void SetInstrumentDriver(CZarvoInstrumentDriver* driver) { m_pInstrumentDriver = driver; }
    CZarvoProtocolEngine* GetProtocolEngine() override { return m_pProtocolEngine; }
    virtual CZarvoPersistenceEngine* GetPersistenceEngine() { return m_pPersistenceEngine; }
    virtual CZarvoRegionGatingEngine* GetRegionGatingEngine() { return m_pRegionGatingEngine; }
    CZarvoEventDetection* GetEventDetectionEngine() override { return m_pEventDetection; }
    CZarvoEventRepository* GetActiveEventRepository() override { return m_pActiveEventRepository; }
    virtual int SetActiveEventRepository(CZarvoEventRepository* repository);
    virtual CZarvoEventRepository* GetDefaultEventRepository() { return m_pDefaultEventRepository; }
    CZarvoRunDriver* GetRunDriver() const;

    // Sample properties.
    virtual int GetSampleID(QString& id);
    virtual int SetSampleID(const QString& id);
    virtual int GetSampleCounter() { return m_nSampleCounter; }
    virtual int SetSampleCounter(int counter);
    virtual float GetDilutionFactor() { return m_fDilutionFactor; }
    virtual int SetDilutionFactor(float factor);
    virtual float GetOriginalVolume() { return m_fOriginalVolume; }
    virtual int SetOriginalVolume(float volume);
    bool GetDataModifiedFlag() const { return m_bDataModified; }
    void SetDataModifiedFlag(bool modified);
    int GetCurrentDatasetNum() const { return m_nCurrentDatasetNum; }
    void SetCurrentDatasetNum(int number) { m_nCurrentDatasetNum = number; }
    QString GetWorklistFileName() const { return m_strWorklistFileName; }
    void SetWorklistFileName(const QString& name) { m_strWorklistFileName = name; }
    QString GetPlateBarcode() const { return m_strPlateBarcode; }
    void SetPlateBarcode(const QString& barcode) { m_strPlateBarcode = barcode; }
    int GetCurrentWellNo(QString& well);
    int SetCurrentWellNo(const QString& well);
    bool GetAutomationMode() const override { return m_bAutomationMode; }
    // The generation's own form of some base operations; null in the current core.
    const IZarvoEngineForm* GetGenerationForm() const { return m_pGenerationForm.get(); }
    void SetAutomationMode(bool on) { m_bAutomationMode = on; }
    void SetRefreshRate(int rate) { m_nRefreshRate = rate; }
    // The lasers the host chose for the acquisitions that follow.
    void SetBlueLaserInUse(bool on) { m_bBlueLaserInUse = on; }
    void SetRedLaserInUse(bool on) { m_bRedLaserInUse = on; }
    void SetVioletLaserInUse(bool on) { m_bVioletLaserInUse = on; }
    bool IsBlueLaserInUse() const { return m_bBlueLaserInUse; }
    bool IsRedLaserInUse() const { return m_bRedLaserInUse; }
    bool IsVioletLaserInUse() const { return m_bVioletLaserInUse; }
    int GetRefreshRate() const { return m_nRefreshRate; }
    int GetChannelsToUse() const { return m_nChannelsToUse; }
    short GetInstrumentType() const { return m_shInstrumentType; }
    short GetConnectedInstrumentType() const { return m_shConnectedInstrumentType; }
    // 2 when "Talvorin.txt" can be read in the suite's root folder (ZarvoSystem::RootFolder), else 1.
    static short DetermineConnectedInstrumentType();
    int GetPMTMask() const { return m_nPMTMask; }
    bool IsCustomTimeToAcquireAllowed() const { return m_bCustomTimeToAcquireAllowed; }
    virtual long GetMaxTimeToAcquire(bool, bool) { return m_lnMaxTimeToAcquire; }
    int SetActiveWorklist(CZarvoWorklist* worklist);
    CZarvoWorklist* GetActiveWorklist() const { return m_pActiveWorklist; }
    int SetWorklist(CZarvoWorklist* worklist);
    CZarvoWorklist* GetWorklist() const { return m_pWorklist; }

    // Protocols.
    int FindProtocol(const QString& name, CZarvoProtocol*& protocol) override;
    int AbortAllProtocols();
    // The first serviced protocol, in service order, named "Adjust Settings Protocol" or "Sampling
    // Protocol"; event detection refreshes its baseline while one runs.
    CZarvoProtocol* FindServicedAcquisitionProtocol();
    // The baseline-refresh policy the engine gives its event detection.
    int GetBaselineRefreshesPerSecond();

    // Acquisition cycle, listeners and termination.
    static void DataAcqTimerProc(unsigned timerId = 0);
    virtual long GetCellularEventUpdateInterval() { return m_lnCellularEventUpdateInterval; }
    virtual int SetCellularEventUpdateInterval(long interval);
    virtual int RegisterCellularEventListener(CZarvoCellularEventListener* listener);
    virtual int UnregisterCellularEventListener(CZarvoCellularEventListener* listener);
    virtual int PerformCellularEventUpdate(int first, int last);
    virtual int OnBeginUpdateCellularEvents(int first, int last);
    // Called by the tick once for every new or re-announced event, in ascending order. The base tells
    // the listeners and emits updatePlotEvent; within the tick it passes runs of consecutive events on
    // to OnUpdateCellularEvents together, before OnEndUpdateCellularEvents.
    virtual int OnUpdateCellularEvent(int index);
    // Events first .. last announced at once (listeners' batch form, the per-event signal only when
    // someone is connected to it).
    virtual int OnUpdateCellularEvents(int first, int last);
    virtual int OnEndUpdateCellularEvents();
    virtual int OnTerminationCountReached();
    int ProcessRAWData(short* samples, long count) override;
    virtual int GetTerminationCount(long& count, CZarvoGate*& gate);
    virtual int GetTerminationCount(long& count, QString& gateName);
    virtual int SetTerminationCount(long count, CZarvoGate* gate);
    virtual int GetTerminationTime(long& time);
    virtual int SetTerminationTime(long time);
    virtual int GetTerminationCountGateName(QString& name, bool noName);
    // The termination-count progress of the acquisition in course (the run drivers reset it when they
    // switch event detection on, through the library context).
    void ResetTerminationProgress();
    static void ResetAllTerminationProgress();
    int SwitchToDefaultEventRepository();
    // Loads data set datasetIndex of the active session into a repository of its own for plot plotIndex.
    int LoadOverlayDataset(int plotIndex, int datasetIndex);
    bool DotplotParametersSupported(int dataset, const QString& xParameter, const QString& yParameter);
    bool HistogramParameterSupported(int dataset, const QString& parameter);
    int GetSampleIDForDataset(int dataset, QString& sampleID);
    // The shared control page "ZarvoControlPage": created (or attached) and zeroed by Initialize; another
    // process may set the photodiode gain and PMT voltages there. Applies what changed; true if anything.
    bool CheckShMemControlPage();
    // After CheckShMemControlPage applied a value another process set; a build may tell its host.
    virtual void ControlPageApplied() {}

    // Gate statistics and flow figures.
    virtual int GetEventCount(CZarvoGate* gate);
    virtual int GetEventCount(CZarvoGate* gate, long first, long last);
    virtual float CalculateMean(const QString& parameter, CZarvoGate* gate);
    virtual float CalculateMean(const QString& parameter, CZarvoGate* gate, long first, long last);
    virtual float CalculateMedian(const QString& parameter, CZarvoGate* gate);
    virtual float CalculateStdev(const QString& parameter, CZarvoGate* gate);
    virtual float CalculateStdev(const QString& parameter, CZarvoGate* gate, long first, long last);
    // The values of a parameter (short name) over the events of a gate (null: all events), for engines that
    // take several statistics of one selection; false when the parameter or gate is not there.
    bool CollectValues(const QString& parameter, CZarvoGate* gate, std::vector<float>& values);
    // Mean, median and standard deviation of several parameters in a gate from one pass over the events,
    // each as the single-parameter calculations give it. 1 for an unknown parameter or gate.
    struct ParameterStatistics
    {
        float mean = 0.0f;
        float median = 0.0f;
        float stdev = 0.0f;
        // The events the gate holds.
        int count = 0;
    };
    int CalculateStatistics(const QStringList& parameters, CZarvoGate* gate, std::vector<ParameterStatistics>& out);
    virtual float CalculateFlowRate();
    virtual long CalculateFlowDuration();
    virtual float CalculateFlowVolume();
    virtual float CalculateFlowVolume(long first, long last);
    virtual float GetConcForClogDetection();
    virtual long GetHighConcentrationTrigger();
    virtual int OnRegionChanged(CZarvoRegion* region);
    virtual int OnGateChanged(CZarvoGate* gate);

    // Instrument settings and calibration.
    // The generation's stored-settings image and the application settings drawn from it.
    virtual int ReadEEPROMParams();
    virtual int GetApplicationParams();
    virtual int ApplyAssaySettings();
    virtual void ResetAssayParams();
    long ResetPMTVoltage(int channel, bool high);
    bool IsHighCalibrationVoltageSet(int channel);
    void SetHighCaliberationVoltageForAllChannels() override;
    void SetLowCaliberationVoltageForAllChannels() override;
    void Apply10xGain() override;
    void RestoreNormalGain() override;
    virtual int SetCapillaryRunSpeed(int speed);
    int GetCapillaryRunSpeed(int& speed) override;
    void GetCompensationMatrixSettings(QString& spillover, QString& identifier) const;
    const short* GetApplicationParamsArray() const { return m_AppParams; }
    const short* GetEEPROMParams() const { return m_EEPROMParams; }

    // Channel names and event parameters.
    void SetEventParameters(float* peaks, float* peakLevels, int count, float width, float area, float time,
                            float* values) override;
    bool IsTimeInSeconds() override;
    virtual int GetChannelName(int channel, char* buffer, int size);
    virtual int SetChannelForAreaWidthCalc(int channel);
    virtual void SetDotPlotAxis(short) {}
    virtual short GetDotPlotAxis() { return 0; }

    // Files. The FCS hooks get the file positioned at the data set's first HEADER byte; the base engine
    // writes and reads nothing of its own and returns 0.
    virtual int BeginWriteFCS(CZarvoFCSFile* file);
    virtual int EndWriteFCS(CZarvoFCSFile* file);
    virtual int BeginReadFCS(CZarvoFCSFile* file);
    virtual int EndReadFCS(CZarvoFCSFile* file);
    virtual int DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool first, bool second);
    virtual int ReadAdditionalFCSRegionSettings(CZarvoFCSFile* file);
    virtual int ExtractAssaySpecificSection(const QString& fileName);
    virtual int GetAssaySpecificSectionText(QString& text);
    virtual int WriteCSV(CZarvoCSVFile* file);
    // The result file at address when it is one the engine keeps itself (not opened through the persistence
    // engine) and rows may still be appended to it; null otherwise. The address is only compared.
    virtual CZarvoCSVFile* OwnCSVFile(const void* /*address*/) const { return nullptr; }
    virtual int ConvertOldFCS(CZarvoFCSSession* session);
    // The older builds' question about a file before a session opens it: 0 when it can be used as it is.
    virtual int ConvertOldFCSFile(const QString& /*fileName*/) { return 0; }
    // Replaces the ANALYSIS text written into every following data set.
    int AddAnalysisDataToFCSDataset(const QString& text);
    QString GetAnalysisData() const { return m_strAnalysisText; }
    void GeneratePlateGuid();
    void GenerateRunGuid();
    QString GetPlateID() const { return m_strPlateID; }
    QString GetRunGuid() const { return m_strRunGuid; }
    QString GetOriginalRunGuid() const { return m_strOriginalRunGuid; }
    QString GetComment() const { return m_strComment; }
    void SetComment(const QString& comment) { m_strComment = comment; }
    QString GetPlateName() const { return m_strPlateName; }
    qint64 GetAnalysisTime() const { return m_llAnalysisTime; }
    void SetAnalysisTime(qint64 seconds) { m_llAnalysisTime = seconds; }
    void SetHighConcentrationTrigger(long trigger) { m_lnHighConcentrationTrigger = trigger; }
    void PrintSampleInformation(QString& date, QString& endTime, QString& analysisDate, QString& analysisTime,
                                QString& serialNumber);
    // After a failed read: the instrument type of Initialize, no events, detection prepared again and
    // the region-gating engine attached to the repository again.
    virtual void ResetAssayOnFCSError();
    // Refreshes the engine's record of the current user and gives it.
    virtual int GetCurrentUserInfo(QString& loginName, QString& fullName);
    // The session finished samples go to and the result CSV file; references, owned by the persistence
    // engine.
    int SetActiveFCSSession(CZarvoFCSSession* session);
    CZarvoFCSSession* GetActiveFCSSession() const { return m_pActiveFCSSession; }
    void SetActiveCSVFile(CZarvoCSVFile* file) { m_pActiveCSVFile = file; }
    CZarvoCSVFile* GetActiveCSVFile() const { return m_pActiveCSVFile; }

    // The event log.
    int AddLogEntry(EZarvoLogType type, const QString& text) override;
    virtual int GetAllLogEntries(int severityMask, QString& text);
    virtual int GetLogEntry(int index, int& severity, QString& text);
    virtual int GetNumLogEntries();
    virtual int GetNumLogEntriesBySeverity(int severity);
    virtual int ExportLog(const QString& fileName);
    virtual int ResetLogFile();
    virtual int ExtractLog(const QString& sessionFile);
    virtual int LogSessionInfo(bool analysis);
    bool IsWorkListErrorLogAvailable() const { return m_bWorkListErrorLogAvailable; }

    // Host call-backs: Register<...> stores a function (null removes it), Call<...> gives it.
#define ZARVO_CALLBACK_ACCESSORS(name, type, registration)                                                  \
    void registration(type callback) { m_callbacks.name = callback; }                                      \
    type Call##name() const { return m_callbacks.name; }
    ZARVO_HOST_CALLBACKS(ZARVO_CALLBACK_ACCESSORS)
#undef ZARVO_CALLBACK_ACCESSORS
    void RegisterDisplaySettingsCallback(ZarvoDisplaySettingsCallback callback) { m_pfnDisplaySettings = callback; }
    // The host's display-settings answer; 1 (go on) when the host registered none.
    int DisplaySettings(intptr_t host);
    static void SetHostContext(intptr_t host);
    static intptr_t GetHostContext();

    virtual int PrepareEventDetection();
    virtual int PrepareProtocols();
    virtual int PrepareRegions() = 0;
    virtual int PrepareGates() = 0;
    virtual int EvaluateSpecialGates() { return 0; }
    virtual void GetNumErrorWarnings(bool& hasErrors, long& count) = 0;
    void ExportReplicateDataToFCS(int replicate) override;

    // Appends one keyword pair to the TEXT of the data set at the file's position (left there again);
    // false when the position holds no data set that can still take keywords.
    static bool WriteFCSKeywordValuePair(CZarvoFCSFile* file, const QString& keyword, const QString& value);
    // Whether every data set carries keyword with one of values (", "-separated), optionally also this
    // library's version in $CYT.
    static bool IsAssayCompatible(CZarvoFCSFile* file, const QString& keyword, const QString& values,
                                  bool checkVersion);

signals:
    void updatePlotEvent(long lnptrEvent);

public slots:
    virtual void SessionClosed();

protected:
    // False where the generation neither follows the driver's linear scale and the sessions' closing nor
    // opens the control page.
    bool ConnectsDriverAndSessions() const;
    void timerEvent(QTimerEvent* event) override;
    // One tick of this engine; false when it failed and the tick ends for every engine.
    bool ServeAcquisitionTick();
    void CallAddPeak(CZarvoEventRepository& repository);
    // Hands the events the base per-event hook gathered during the tick on to OnUpdateCellularEvents.
    void FlushEventUpdates();
    // Cuts the repository at the termination count; true when it did.
    bool TruncateEvents();
    int RequestUpdateOfAllEvents();
    bool DatasetHasParameters(int dataset, const QStringList& parameters);
    int AttachControlPage();
    QByteArray ReadWholeLog();
    void WriteCompensationMatrixFCS(CZarvoFCSFile* file);
    void ReadCompensationMatrixFCS(CZarvoFCSFile* file);
    // "ZRV$TOTALNUMREADINGS" and "ZRV$TERMINATIONCOUNT" of a data set: 1 when the count's gate is missing.
    int RestoreCountKeywords(CZarvoFCSFile* file);
    short DetermineFCSInstrumentType(CZarvoFCSFile* file);
    virtual void GetAssaySpecificCSVStats(QString& titles, QString& values);
    // Whether the base result file's sample columns end with the dilution factor and the original volume.
    virtual bool BaseCSVHasDilutionColumns() const { return true; }
    // The base result file's next row starts a new block of titles.
    void ForgetCSVLayout() { m_bCSVTitlesDue = true; }

    struct HostCallbacks
    {
#define ZARVO_CALLBACK_FIELD(name, type, registration) type name = nullptr;
        ZARVO_HOST_CALLBACKS(ZARVO_CALLBACK_FIELD)
#undef ZARVO_CALLBACK_FIELD
    };

    CZarvoInstrumentDriver* m_pInstrumentDriver = nullptr;
    CZarvoProtocolEngine* m_pProtocolEngine = nullptr;
    CZarvoPersistenceEngine* m_pPersistenceEngine = nullptr;
    CZarvoFCSSession* m_pActiveFCSSession = nullptr;
    CZarvoCSVFile* m_pActiveCSVFile = nullptr;
    CZarvoEventRepository* m_pDefaultEventRepository = nullptr;
    CZarvoEventRepository* m_pActiveEventRepository = nullptr;
    CZarvoEventDetection* m_pEventDetection = nullptr;
    CZarvoRegionGatingEngine* m_pRegionGatingEngine = nullptr;
    QString m_strWorklistFileName;
    QString m_strSampleID = QStringLiteral(" ");
    long m_lnCellularEventUpdateInterval = 0;
    long m_lnUpdateFirst = -1;
    long m_lnUpdateLast = -1;
    float m_fDilutionFactor = 0.0f;
    float m_fOriginalVolume = 1.0f;
    bool m_bUpdatePending = false;
    // The run of consecutive events the base per-event hook holds during the tick (-1: none).
    bool m_bGatherEventUpdates = false;
    long m_lnGatheredFirst = -1;
    long m_lnGatheredLast = -1;
    std::vector<CZarvoCellularEventListener*> m_vecListeners;
    CZarvoRegion* m_pLastChangedRegion = nullptr;
    CZarvoGate* m_pLastChangedGate = nullptr;
    int m_nAcqTimerId = 0;
    long m_lnTerminationCount = 0;
    CZarvoGate* m_pTerminationGate = nullptr;
    long m_lnTerminationTime = 0;
    bool m_bTerminationReported = false;
    bool m_bTerminationReached = false;
    long m_lnTerminationCut = 0;
    int m_nControlPageTimerId = 0;
    std::unique_ptr<CZarvoSharedSegment> m_pControlPage;
    long m_lnLastEventCnt_TE = 0;
    long m_lnSatisfiedEventCnt_TE = 0;
    bool m_bTickErrorLogged = false;
    int m_nSampleCounter = 0;
    bool m_bDataModified = false;
    qint64 m_llAnalysisTime = 0;
    int m_nCurrentDatasetNum = -1;
    bool m_bWorkListErrorLogAvailable = false;
    bool m_bAutomationMode = false;
    QString m_strPlateBarcode = QStringLiteral(" ");
    CZarvoWorklist* m_pWorklist = nullptr;
    CZarvoWorklist* m_pActiveWorklist = nullptr;
    QString m_strSpillover;
    QString m_strSpilloverUUID;
    QString m_strUserName;
    QString m_strFullUserName;
    std::vector<CZarvoProtocol*> m_vecProtocols;
    int m_nCapillaryRunSpeed = 5;
    short m_EEPROMParams[100] = {};
    short m_AppParams[21] = {};
    int m_nChannelsToUse = 0x3FFF;
    // The generation's own forms of some base operations (see IZarvoEngineForm); null in the current core.
    std::unique_ptr<IZarvoEngineForm> m_pGenerationForm;
    // The generation's form when it changes the operations what names, else null.
    IZarvoEngineForm* GenerationForm(unsigned what) const;
    QString CompensationKeyword(int first, int second) const;
    int m_nPMTMask = 0x3;
    bool m_bCustomTimeToAcquireAllowed = false;
    long m_lnMaxTimeToAcquire = 120000;
    int m_anSavedGains[13] = {};
    bool m_b10xGainApplied = false;
    std::unique_ptr<QFile> m_pLogFile;
    int m_nRefreshRate = 0;
    bool m_bBlueLaserInUse = true;
    bool m_bRedLaserInUse = false;
    bool m_bVioletLaserInUse = false;
    short m_shConnectedInstrumentType = 0;
    short m_shInstrumentType = 0;
    HostCallbacks m_callbacks;
    ZarvoDisplaySettingsCallback m_pfnDisplaySettings = nullptr;
    long m_alnLogCounts[4] = {0, 0, 0, 0};
    long m_lnHighConcentrationTrigger = 500;
    QString m_strCurrentWellNo;
    QString m_strPlateID;
    QString m_strPlateName = QStringLiteral("96-Well Plate");
    QString m_strOriginalRunGuid;
    QString m_strRunGuid;
    QString m_strComment = QStringLiteral("No Comments");
    QString m_strAnalysisText;
    QString m_strDatasetDate;
    QString m_strDatasetEndTime;
    QString m_strDatasetSerial;
    // The result CSV's column layout of the last row written, to know when titles are due again.
    QString m_strCSVLayout;
    bool m_bCSVLayoutKnown = false;
    bool m_bCSVTitlesDue = false;
    QString m_strCSVAssayTitles;
};
