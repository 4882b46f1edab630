// A legacy instrument: it names the instrument, owns its run driver (and, on the plate instrument, its
// loader), connects and initialises both in a fixed order, and transfers firmware and persistent settings.
#pragma once

#include "platform/ZarvoExport.h"

#include <string>

namespace ZarvoLegacy
{
class CZarvoLoadDriver;
class CZarvoRunDriver;

class ZARVO_EXPORT CZarvoInstrumentDriver
{
public:
    // The answer of a transfer the instrument does not support.
    static constexpr int kNotSupported = 4;

    CZarvoInstrumentDriver() = default;
    virtual ~CZarvoInstrumentDriver() = default;
    CZarvoInstrumentDriver(const CZarvoInstrumentDriver&) = delete;
    CZarvoInstrumentDriver& operator=(const CZarvoInstrumentDriver&) = delete;

    // Texts into a caller's buffer of size bytes: 0 when the text fits with its terminator, else 1 and "".
    virtual int GetInstrumentName(char* text, int size) = 0;
    virtual int GetFirmwareVersion(char* text, int size) = 0;
    virtual int GetSerialNumber(std::string& serial) = 0;
    virtual bool CanConnect() = 0;
    virtual int Connect() = 0;
    virtual int Disconnect() = 0;
    virtual int Initialize() = 0;
    virtual int Shutdown() = 0;
    virtual CZarvoRunDriver* GetRunDriver() = 0;
    virtual CZarvoLoadDriver* GetLoadDriver() = 0;
    virtual bool CanDownloadFirmware() = 0;
    virtual int GetMaxFirmwarePacketSize() = 0;
    virtual int BeginFirmwareDownload() = 0;
    virtual int SendNextFirmwarePacket(const void* data, int size) = 0;
    virtual int EndFirmwareDownload() = 0;
    virtual bool HasPersistentSettings() = 0;
    virtual int GetMaxPersistentSettingsPacketSize() = 0;
    virtual int BeginPersistentSettingsDownload() = 0;
    virtual int RetrieveNextPersistentSettingsPacket(void* buffer, int size, int& count) = 0;
    virtual int EndPersistentSettingsDownload() = 0;
    virtual int BeginPersistentSettingsUpload() = 0;
    virtual int SendNextPersistentSettingsPacket(const void* data, int size) = 0;
    virtual int EndPersistentSettingsUpload() = 0;
    virtual int RegisterDvcNotification(void* window) = 0;

protected:
    // text into buffer when it fits with its terminator (0), else an empty buffer (1).
    static int CopyText(const char* text, char* buffer, int size);
};
} // namespace ZarvoLegacy
