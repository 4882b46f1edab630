// The simulated instrument: owns the playback run driver and the tray without hardware, has no
// firmware and serves its persistent settings from "EEPROM.txt" or the built-in image.
#pragma once

#include "drivers/CZarvoInstrumentDriver.h"

#include <memory>

class CZarvoLoadDriverDetached;
class CZarvoRunDriverDetached;

class ZARVO_EXPORT CZarvoInstrumentDriverDetached : public CZarvoInstrumentDriver
{
public:
    CZarvoInstrumentDriverDetached();
    ~CZarvoInstrumentDriverDetached() override;
    CZarvoInstrumentDriverDetached(const CZarvoInstrumentDriverDetached&) = delete;
    CZarvoInstrumentDriverDetached& operator=(const CZarvoInstrumentDriverDetached&) = delete;

    void GetInstrumentName(char* buffer, int size) override;
    int GetFirmwareVersion(char* buffer, int size) override;
    bool CanConnect() override;
    int Connect() override;
    int Disconnect() override;
    int Initialize() override;
    int Shutdown() override;
    CZarvoRunDriver* GetRunDriver() override;
    CZarvoLoadDriver* GetLoadDriver() override;
    CZarvoRunDriverDetached* GetDetachedRunDriver() const { return m_pRunDriver.get(); }
    CZarvoLoadDriverDetached* GetDetachedLoadDriver() const { return m_pLoadDriver.get(); }

    bool CanDownloadFirmware() override { return false; }
    long GetMaxFirmwarePacketSize() override { return 0; }
    int BeginFirmwareDownload() override { return 4; }
    int SendNextFirmwarePacket(const char*, long) override { return 4; }
    int EndFirmwareDownload() override { return 4; }

    bool HasPersistentSettings() override { return false; }
    long GetMaxPersistentSettingsPacketSize() override { return 0; }
    int BeginPersistentSettingsDownload() override { return 4; }
    int RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length) override;
    int EndPersistentSettingsDownload() override { return 4; }
    int BeginPersistentSettingsUpload() override { return 4; }
    int SendNextPersistentSettingsPacket(const char*, long) override { return 4; }
    int EndPersistentSettingsUpload() override { return 4; }

    int WriteSettingsCSV(CZarvoCSVFile*) override { return 0; }
    int RegisterDvcNotification(long) override { return 0; }

private:
    std::unique_ptr<CZarvoLoadDriverDetached> m_pLoadDriver;
    std::unique_ptr<CZarvoRunDriverDetached> m_pRunDriver;
};
