// Base of every fluidics and acquisition procedure: a named list of XML steps serviced on a timer.
#pragma once

#include "base/ZarvoLogType.h"
#include "platform/ZarvoExport.h"

#include <QObject>
#include <QString>
#include <QXmlStreamAttributes>

#include <functional>
#include <map>
#include <vector>

class CZarvoAssayEngine;
class CZarvoEventDetection;
class CZarvoInstrumentDriver;
class CZarvoLoadDriver;
class CZarvoProtocolEngine;
class CZarvoRunDriver;
class IZarvoProtocolHost;

class ZARVO_EXPORT CZarvoProtocol : public QObject
{
    Q_OBJECT
public:
    enum ProtocolStatus
    {
        ProtocolIdle = 0,
        ProtocolRunning = 1,
        ProtocolSuspended = 2,
        ProtocolEnded = 3
    };

    struct ProtocolStep
    {
        int nStepNumber = 0;
        QString strDescription;
        long lnTimeAllocated = 0; // ms; 0 = no limit
        bool bAllowForcedNextStep = false;
        QString strXML; // root element "Step"
    };

    using XMLEventHandler = std::function<int(const QString& name, const QXmlStreamAttributes& attributes)>;

    // Step number while a child protocol runs.
    static constexpr int kChildStepNumber = 1000;
    static constexpr int kRawBlockSamples = 16384;

    explicit CZarvoProtocol(const QString& name = QString(), const QString& version = QString());
    ~CZarvoProtocol() override;

    virtual int SetServiceInterval(long ms);
    virtual long GetServiceInterval();
    virtual long GetDefaultServiceInterval();
    virtual int GetProtocolName(QString& name);
    QString GetProtocolName();
    void SetProtocolName(const QString& name) { m_strProtocolName = name; }
    virtual int GetProtocolVersion(QString& version);
    virtual int Create(IZarvoProtocolHost* host);
    virtual bool IsBackFlushTivan96();

    virtual int GetStatus();
    virtual int GetStepNumber();
    virtual int GetStepDescription(QString& text);
    virtual long GetStepTimeRemaining();
    virtual long GetStepTimeAllocated();
    virtual bool AllowForcedNextStep();
    virtual int NextStep();
    void ChangeStepDescription(long index, const QString& text);
    int GetStepCount() const { return static_cast<int>(m_vecSteps.size()); }
    // Step number (from 1) of the table; null for a number it does not have.
    const ProtocolStep* GetStep(int number) const { return StepAt(number); }
    int GetRunCount() const { return m_nRunCount; }

    virtual int OnStart();
    virtual int OnService();
    virtual int OnSuspend();
    virtual int OnResume();
    virtual int OnAbort();
    virtual int OnComplete();
    virtual int GetStartTime(qint64& seconds);
    // Milliseconds since the start; 0 while idle or ended.
    virtual long GetRunTime();
    virtual int GetServiceCount();
    virtual void ChangeMaxTimeToAcquire(long ms);
    virtual void ReinitializeProtocolState();
    // Asks a sequencer to finish early (its own way); other protocols ignore it.
    virtual void StopWorklist() {}

    void UseXML(bool on) { m_bXMLSteps = on; }
    void RegisterAllXMLEventHandler();
    // For a generation's own step handlers: replaces an element's handler; the drivers and the engine
    // they act on; a pump the handler started or stopped.
    void ReplaceXMLEventHandler(const QString& name, XMLEventHandler handler)
    {
        RegisterXMLEventHandler(name, std::move(handler));
    }
    CZarvoRunDriver* GetRunDriver() const { return m_pRunDriver; }
    // The run driver's preparation and start of a "Motor" action other than "Stop"; false for no such action.
    using PumpStep = int (CZarvoRunDriver::*)();
    static bool PumpSteps(const QString& action, PumpStep& prepare, PumpStep& start);
    // A "Motor" action other than "Stop" at a flow rate above 0 ("Clean" with the intake valve open): 0 when the
    // stroke runs or was already done (a reset at home, a waste stroke at the waste end), else the driver's result.
    int StartPumpStroke(const QString& action, int flowRate);
    // "Stop": closes an open intake valve and aborts the pump.
    int StopMotor();
    IZarvoProtocolHost* GetHost() const { return m_pHost; }
    bool IsMotorRunning() const { return m_bMotorRunning; }
    void SetMotorRunning(bool on) { m_bMotorRunning = m_bStartedPump = on; }

    int HandleAssayLog(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleDataAcq(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleRawDataColl(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleMotor(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleReInitProtocol(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleLaser(const QString& name, const QXmlStreamAttributes& attributes);
    int HandlePMT(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleRawDataRate(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleChildProtocol(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleComputeBaseline(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleUIDialog(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleGoToStep(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleCaliberationVoltage(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleApplyGain(const QString& name, const QXmlStreamAttributes& attributes);
    int HandleExportCheckDataToFCS(const QString& name, const QXmlStreamAttributes& attributes);

signals:
    void ShowStatus(const QString& strStatusMessage, int nAllotedTime, int nElapsedTime);
    void StartProtocol(const QString& strProtocolName, CZarvoProtocol* ptrProtocol);
    void EndOfProtocol(const QString& strProtocolName, const QString& strStatusMessage);
    void PauseResumeStateChanged(bool bPaused);

protected:
    void SetStatus(ProtocolStatus status) { m_nStatus = status; }
    void RegisterXMLEventHandler(const QString& name, XMLEventHandler handler);
    // Element call-back of the step reader: every element of a step, in document order.
    virtual bool startElement(const QString& name, const QXmlStreamAttributes& attributes);

    int AddAssayLogEntry(const QString& text, EZarvoLogType type);
    int SetDataAcquisitionState(bool on);
    int SetRAWDataCollectionState(bool on);
    int DoMotorOperation(const QString& action, const QString& speed, const QString& capSpeed,
                         const QString& onComplete);
    int SetLaserState(const QString& color, const QString& state);
    int SetPMTState(const QString& param, const QString& state);
    int SetAcquisitionFreq(const QString& freq);
    int StartChildProtocol(const QString& name, const QString& onFirstRun, const QString& repeatAtRun);
    int ComputeBaseline();
    void GatherRawBlock(long samples, long blockSamples);
    int OnServiceXML();
    // The base tick for a protocol that needs `ready` (its drivers) besides: 0 to go on; otherwise the
    // protocol is reinitialised and this is the tick's result.
    int ServiceOrReset(bool ready = true);
    // The lenient form of Create's wiring (no load driver, no event detection); false without an engine.
    bool TakeEngineObjects(IZarvoProtocolHost* host);

    std::vector<ProtocolStep> m_vecSteps;
    int m_nNextStepIndex = 0;
    int m_nCurrentStepNumber = 0;
    int m_nServiceCount = 0;
    quint32 m_ulStepStartTick = 0;
    bool m_bForcedNextStep = false;
    int m_nRunCount = 0;
    CZarvoProtocol* m_pChildProtocol = nullptr;
    // The engine that runs this protocol: as its host here, whole for the protocols written for it.
    IZarvoProtocolHost* m_pHost = nullptr;
    CZarvoAssayEngine* m_pEngine = nullptr;
    CZarvoProtocolEngine* m_pProtocolEngine = nullptr;
    CZarvoInstrumentDriver* m_pInstrumentDriver = nullptr;
    CZarvoRunDriver* m_pRunDriver = nullptr;
    CZarvoLoadDriver* m_pLoadDriver = nullptr;
    CZarvoEventDetection* m_pEventDetection = nullptr;
    long m_lnServiceInterval = 100;
    long m_lnDefaultServiceInterval = 100;
    bool m_bMotorRunning = false;
    bool m_bRawDataCollectionOn = false;
    bool m_bDataAcquisitionOn = false;
    bool m_bWaitAfterMotor = false;
    // The last full raw block, and the one filling from the driver's reads: a driver may hand out its
    // data in pieces of any size (the single-tube card in half-buffers), so a block is gathered whole.
    long m_lnRawBlockSize = 0;
    short m_ashRawBlock[kRawBlockSamples] = {};
    long m_lnFillingSize = 0;
    short m_ashFillingBlock[kRawBlockSamples] = {};
    short m_ashReadBuffer[kRawBlockSamples] = {};
    bool m_bDialogOpen = false;
    int m_nStatus = ProtocolIdle;
    qint64 m_llStartTime = 0;
    quint32 m_ulStartTick = 0;
    bool m_bXMLSteps = false;
    int m_nJumpRepeatCounter = -1;
    std::map<QString, XMLEventHandler> m_mapXMLEventHandlers;
    QString m_strProtocolName;
    QString m_strProtocolVersion;

private:
    enum ParseOutcome
    {
        StepCarriedOut,
        StepFailed,
        RunLeft // the protocol left its run while the step was read (aborted, reinitialised)
    };

    const ProtocolStep* StepAt(int number) const;
    ParseOutcome ParseStep(int number, QString& failure);
    void EndAfterFailure(int step, const QString& reason);
    int StopPump();
    // The single-tube driver refuses a stroke whose syringe already stands at the end it drives to: that reset,
    // waste or backflush is done. True when a start's result is such a refusal.
    static bool StrokeAlreadyDone(CZarvoRunDriver& run, const QString& action, int result);

    // What this run switched on and has not switched off: a failing step or an abort stops these even
    // after a jump to step 0 has cleared the tick's flags.
    bool m_bStartedPump = false;
    bool m_bStartedAcquisition = false;
    bool m_bStartedRawCollection = false;
    void StopStartedActivity();
    // Counts aborts: a step whose run was aborted meanwhile (from a dialog's event loop) stops reading.
    unsigned m_uAbortGeneration = 0;
    unsigned m_uParseGeneration = 0;
    QString m_strStepFailure;
};
