// What a protocol asks of the engine that runs it. The engine implements it; a protocol written for the
// engine reaches the whole of it through GetAssayEngine.
#pragma once

#include "base/ZarvoHostCallbacks.h"
#include "base/ZarvoLogType.h"
#include "platform/ZarvoExport.h"

class CZarvoAssayEngine;
class CZarvoEventDetection;
class CZarvoEventRepository;
class CZarvoInstrumentDriver;
class CZarvoProtocol;
class CZarvoProtocolEngine;
class QString;

class ZARVO_EXPORT IZarvoProtocolHost
{
public:
    virtual ~IZarvoProtocolHost() = default;

    virtual CZarvoAssayEngine* GetAssayEngine() = 0;
    virtual CZarvoProtocolEngine* GetProtocolEngine() = 0;
    virtual CZarvoInstrumentDriver* GetInstrumentDriver() = 0;
    virtual CZarvoEventDetection* GetEventDetectionEngine() = 0;
    virtual CZarvoEventRepository* GetActiveEventRepository() = 0;
    virtual int FindProtocol(const QString& name, CZarvoProtocol*& protocol) = 0;

    virtual int AddLogEntry(EZarvoLogType type, const QString& text) = 0;
    virtual bool GetAutomationMode() const = 0;
    virtual ZarvoDisplayDialogCallback CallDisplayDialog() const = 0;

    // Step actions.
    virtual int ProcessRAWData(short* samples, long count) = 0;
    virtual int GetCapillaryRunSpeed(int& speed) = 0;
    virtual void SetHighCaliberationVoltageForAllChannels() = 0;
    virtual void SetLowCaliberationVoltageForAllChannels() = 0;
    virtual void Apply10xGain() = 0;
    virtual void RestoreNormalGain() = 0;
    virtual void ExportReplicateDataToFCS(int replicate) = 0;
};
