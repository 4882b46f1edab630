// The per-assay controller: binds an instrument driver to event detection, the event repository and
// the protocols, and runs the acquisition tick. Every assay engine derives from it.
#pragma once

#include "engine/ZarvoLogType.h"
#include "platform/ZarvoExport.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

class CZarvoEventDetection;
class CZarvoEventRepository;
class CZarvoInstrumentDriver;
class CZarvoProtocol;
class CZarvoProtocolEngine;

// Host call-back showing a protocol step's dialog text ("MSG::" message "##TITLE::" title).
using ZarvoDisplayDialogCallback = void (*)(intptr_t host, char* text);

class ZARVO_EXPORT CZarvoAssayEngine : public QObject
{
    Q_OBJECT
public:
    CZarvoAssayEngine();
    ~CZarvoAssayEngine() override;

    virtual int GetName(QString& name) = 0;
    virtual int GetDisplayName(QString& name);
    virtual int GetExtName(QString& name) = 0;

    virtual int Initialize(CZarvoInstrumentDriver* driver);
    virtual int Shutdown();

    virtual CZarvoInstrumentDriver* GetInstrumentDriver() { return m_pInstrumentDriver; }
    virtual CZarvoProtocolEngine* GetProtocolEngine() { return m_pProtocolEngine; }
    virtual CZarvoEventDetection* GetEventDetectionEngine() { return m_pEventDetection; }
    virtual CZarvoEventRepository* GetActiveEventRepository() { return m_pActiveEventRepository; }
    virtual int SetActiveEventRepository(CZarvoEventRepository* repository);
    virtual CZarvoEventRepository* GetDefaultEventRepository() { return m_pDefaultEventRepository; }

    virtual int FindProtocol(const QString& name, CZarvoProtocol*& protocol);
    // The first serviced protocol, in service order, named "Adjust Settings Protocol" or "Sampling
    // Protocol"; event detection refreshes its baseline while one runs.
    CZarvoProtocol* FindServicedAcquisitionProtocol();

    virtual int AddLogEntry(EZarvoLogType type, const QString& text);
    virtual int GetNumLogEntries();
    virtual int GetNumLogEntriesBySeverity(int severity);

    virtual void SetEventParameters(float* peaks, float* peakLevels, int count, float width, float area,
                                    float time, float* values);
    virtual int ProcessRAWData(short* samples, long count);
    virtual bool IsTimeInSeconds();
    virtual int GetChannelName(int channel, char* buffer, int size);
    short GetInstrumentType() const { return m_shInstrumentType; }
    int GetChannelsToUse() const { return m_nChannelsToUse; }

    // One acquisition tick for every initialised engine: drains the pool's filled buffers into each
    // engine's event detection.
    static void DataAcqTimerProc(unsigned timerId = 0);

    virtual int PrepareEventDetection();
    virtual int PrepareProtocols();

    // The host context value passed back as the first argument of the host call-backs.
    static void SetHostContext(intptr_t host);
    static intptr_t GetHostContext();
    void RegisterDisplayDialog(ZarvoDisplayDialogCallback callback) { m_pfnDisplayDialog = callback; }
    ZarvoDisplayDialogCallback CallDisplayDialog() const { return m_pfnDisplayDialog; }
    bool GetAutomationMode() const { return m_bAutomationMode; }
    void SetAutomationMode(bool on) { m_bAutomationMode = on; }
    virtual int SetCapillaryRunSpeed(int speed);
    virtual int GetCapillaryRunSpeed(int& speed);
    virtual void SetHighCaliberationVoltageForAllChannels();
    virtual void SetLowCaliberationVoltageForAllChannels();
    virtual void Apply10xGain();
    virtual void RestoreNormalGain();
    virtual void ExportReplicateDataToFCS(int replicate);

    virtual int PrepareRegions() = 0;
    virtual int PrepareGates() = 0;
    virtual void GetNumErrorWarnings(bool& hasErrors, long& count) = 0;

protected:
    struct LogEntry
    {
        EZarvoLogType type;
        QString text;
    };

    CZarvoInstrumentDriver* m_pInstrumentDriver = nullptr;
    CZarvoProtocolEngine* m_pProtocolEngine = nullptr;
    CZarvoEventRepository* m_pDefaultEventRepository = nullptr;
    CZarvoEventRepository* m_pActiveEventRepository = nullptr;
    CZarvoEventDetection* m_pEventDetection = nullptr;
    std::vector<CZarvoProtocol*> m_vecProtocols;
    int m_nChannelsToUse = 0x3FFF;
    short m_shConnectedInstrumentType = 0;
    short m_shInstrumentType = 0;
    std::vector<LogEntry> m_log;
    long m_alnLogCounts[4] = {0, 0, 0, 0};
    ZarvoDisplayDialogCallback m_pfnDisplayDialog = nullptr;
    bool m_bAutomationMode = false;
    int m_nCapillaryRunSpeed = 5;
    bool m_b10xGainApplied = false;
    int m_anSavedGains[13] = {};
};
