// The single-tube instrument: its run driver over the data-acquisition card, no load driver, and the
// 512-byte settings memory.
#pragma once

#include "drivers/CZarvoInstrumentDriver.h"

#include <memory>

class CZarvoRunDriverTivan;

class ZARVO_EXPORT CZarvoInstrumentDriverTivan : public CZarvoInstrumentDriver
{
public:
    CZarvoInstrumentDriverTivan();
    ~CZarvoInstrumentDriverTivan() override;
    CZarvoInstrumentDriverTivan(const CZarvoInstrumentDriverTivan&) = delete;
    CZarvoInstrumentDriverTivan& operator=(const CZarvoInstrumentDriverTivan&) = delete;

    void GetInstrumentName(char* buffer, int size) override;
    int GetFirmwareVersion(char* buffer, int size) override;
    int GetSerialNumber(QString& serial) override;
    bool CanConnect() override;
    int Connect() override;
    int Disconnect() override;
    int Initialize() override;
    int Shutdown() override;
    CZarvoRunDriver* GetRunDriver() override;

    // No firmware download; its calls are taken and ignored.
    int BeginFirmwareDownload() override { return 0; }
    int SendNextFirmwarePacket(const char*, long) override { return 0; }
    int EndFirmwareDownload() override { return 0; }

    bool HasPersistentSettings() override { return true; }
    long GetMaxPersistentSettingsPacketSize() override { return 512; }
    int BeginPersistentSettingsDownload() override { return 0; }
    int RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length) override;
    int EndPersistentSettingsDownload() override { return 0; }
    int BeginPersistentSettingsUpload() override { return 0; }
    int SendNextPersistentSettingsPacket(const char* packet, long size) override;
    int EndPersistentSettingsUpload() override { return 0; }

private:
    std::unique_ptr<CZarvoRunDriverTivan> m_pRunDriver;
};
