// The instrument without hardware: "Detached", serial number and firmware "N/A", the playback run driver;
// firmware and settings transfers are not supported. Its loader is not part of this build yet.
#pragma once

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/drivers/kemwa/CZarvoLoadDriverKemwa.h"

#include <memory>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoInstrumentDriverDetached : public CZarvoInstrumentDriver
{
public:
    CZarvoInstrumentDriverDetached();
    ~CZarvoInstrumentDriverDetached() override;

    int GetInstrumentName(char* text, int size) override { return CopyText("Detached", text, size); }
    int GetFirmwareVersion(char* text, int size) override { return CopyText("N/A", text, size); }
    int GetSerialNumber(std::string& serial) override
    {
        serial = m_strSerialNumber;
        return 0;
    }
    bool CanConnect() override { return m_pRunDriver && m_pRunDriver->CanConnect(); }
    int Connect() override;
    int Disconnect() override;
    // Makes a run driver again when it was released.
    int Initialize() override;
    int Shutdown() override;
    CZarvoRunDriver* GetRunDriver() override { return m_pRunDriver.get(); }
    CZarvoRunDriverDetached* GetDetachedRunDriver() { return m_pRunDriver.get(); }
    CZarvoLoadDriver* GetLoadDriver() override;
    // Drops the run driver and the loader (the library gives its drivers back this way).
    void ReleaseDrivers();
    void EnableRAWDataFileSelection(bool enable);

    bool CanDownloadFirmware() override { return false; }
    int GetMaxFirmwarePacketSize() override { return 0; }
    int BeginFirmwareDownload() override { return kNotSupported; }
    int SendNextFirmwarePacket(const void*, int) override { return kNotSupported; }
    int EndFirmwareDownload() override { return kNotSupported; }
    bool HasPersistentSettings() override { return false; }
    int GetMaxPersistentSettingsPacketSize() override { return 0; }
    int BeginPersistentSettingsDownload() override { return kNotSupported; }
    int RetrieveNextPersistentSettingsPacket(void*, int, int&) override { return kNotSupported; }
    int EndPersistentSettingsDownload() override { return kNotSupported; }
    int BeginPersistentSettingsUpload() override { return kNotSupported; }
    int SendNextPersistentSettingsPacket(const void*, int) override { return kNotSupported; }
    int EndPersistentSettingsUpload() override { return kNotSupported; }
    int RegisterDvcNotification(void*) override { return 0; }
    int ReadSettingsFCS(CZarvoFCSFile* file) override { return ReadSettingsInForm(file, Form()); }
    int WriteSettingsFCS(CZarvoFCSFile* file) override { return WriteSettingsInForm(file, Form()); }

protected:
    // The build's form; the 2003 build's one simulated gain goes as photodiode 1.
    static SettingsForm Form();
    void TakeSerialNumber(const std::string& serial) override { m_strSerialNumber = serial; }

private:
    std::unique_ptr<CZarvoRunDriverDetached> m_pRunDriver;
    std::unique_ptr<CZarvoLoadDriverDetached> m_pLoadDriver;
    std::string m_strSerialNumber = "N/A";
    bool m_bFileSelectionEnabled = true;
};
} // namespace ZarvoLegacy
