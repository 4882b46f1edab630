// The 96-well plate instrument over USB: "Zarvo Tivan-96", firmware from the revision byte, serial number
// from the persistent-settings block, its plate run driver and the early plate loader.
#pragma once

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/kemwa/CZarvoLoadDriverKemwa.h"
#include "legacy/drivers/tivan96/CZarvoRunDriverTivan96.h"

#include <memory>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoInstrumentDriverTivan96 : public CZarvoInstrumentDriver
{
public:
    static constexpr int kSettingsSize = 512;

    CZarvoInstrumentDriverTivan96();
    // Clears the tray's instrument when it is this one.
    ~CZarvoInstrumentDriverTivan96() override;

    int GetInstrumentName(char* text, int size) override { return CopyText("Zarvo Tivan-96", text, size); }
    int GetFirmwareVersion(char* text, int size) override;
    int GetSerialNumber(std::string& serial) override;
    bool CanConnect() override;
    int Connect() override;
    int Disconnect() override;
    int Initialize() override;
    int Shutdown() override;
    CZarvoRunDriver* GetRunDriver() override { return m_pRunDriver.get(); }
    CZarvoRunDriverTivan96* GetPlateRunDriver() { return m_pRunDriver.get(); }
    CZarvoLoadDriver* GetLoadDriver() override { return m_pLoadDriver.get(); }

    bool CanDownloadFirmware() override { return false; }
    int GetMaxFirmwarePacketSize() override { return 0; }
    int BeginFirmwareDownload() override { return 0; }
    int SendNextFirmwarePacket(const void*, int) override { return 0; }
    int EndFirmwareDownload() override { return 0; }
    bool HasPersistentSettings() override { return true; }
    int GetMaxPersistentSettingsPacketSize() override { return kSettingsSize; }
    int BeginPersistentSettingsDownload() override { return 0; }
    int RetrieveNextPersistentSettingsPacket(void* buffer, int size, int& count) override;
    int EndPersistentSettingsDownload() override { return 0; }
    int BeginPersistentSettingsUpload() override { return 0; }
    // The instrument's settings cannot be written through this driver.
    int SendNextPersistentSettingsPacket(const void*, int) override { return 1; }
    int EndPersistentSettingsUpload() override { return 0; }
    // Arrival and removal are the platform USB registry's, and nothing here consumes them.
    int RegisterDvcNotification(void*) override { return 0; }

private:
    std::unique_ptr<CZarvoRunDriverTivan96> m_pRunDriver;
    std::unique_ptr<CZarvoLoadDriverKemwa> m_pLoadDriver;
};
} // namespace ZarvoLegacy
