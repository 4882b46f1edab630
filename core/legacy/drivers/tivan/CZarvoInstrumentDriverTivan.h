// The single-tube instrument: "Zarvo Tivan", its run driver over the card, the firmware version from
// register 15 and the serial number from the 512-byte settings memory. Constructing one makes it the
// library's current single-tube instrument; destroying it clears that, so no timer reaches it afterwards.
#pragma once

#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/tivan/CZarvoRunDriverTivan.h"

#include <memory>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoInstrumentDriverTivan : public CZarvoInstrumentDriver
{
public:
    static constexpr int kSettingsSize = 512;
    // A block shorter than this carries no serial number.
    static constexpr int kSerialBlockSize = 490;
    static constexpr int kSerialLengthAt = 477;

    CZarvoInstrumentDriverTivan();
    ~CZarvoInstrumentDriverTivan() override;
    // The library's current single-tube instrument, or null.
    static CZarvoInstrumentDriverTivan* Current();

    int GetInstrumentName(char* text, int size) override;
    // "V %d.%d" from the firmware byte's nibbles.
    int GetFirmwareVersion(char* text, int size) override;
    int GetSerialNumber(std::string& serial) override;
    bool CanConnect() override { return m_pRunDriver && m_pRunDriver->CanConnect(); }
    int Connect() override { return m_pRunDriver ? m_pRunDriver->Connect() : 1; }
    int Disconnect() override { return m_pRunDriver ? m_pRunDriver->Disconnect() : 1; }
    int Initialize() override { return m_pRunDriver ? m_pRunDriver->Initialize() : 1; }
    int Shutdown() override { return m_pRunDriver ? m_pRunDriver->Shutdown() : 1; }
    CZarvoRunDriver* GetRunDriver() override { return m_pRunDriver.get(); }
    CZarvoRunDriverTivan* GetTivanRunDriver() { return m_pRunDriver.get(); }
    CZarvoLoadDriver* GetLoadDriver() override { return nullptr; }
    // Drops the run driver (the library gives its drivers back this way).
    void ReleaseDrivers() { m_pRunDriver.reset(); }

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
    int SendNextPersistentSettingsPacket(const void* data, int size) override;
    int EndPersistentSettingsUpload() override { return 0; }
    int RegisterDvcNotification(void*) override { return 0; }
    // The single tube's form: the gain of photodiode 1 ("$P1G" limited to 1-6 on reading, "$P2G" 1.0) and
    // its two PM parameters at "$P4V" and "$P7V" whatever the mask.
    int ReadSettingsFCS(CZarvoFCSFile* file) override { return ReadSettingsInForm(file, Form()); }
    int WriteSettingsFCS(CZarvoFCSFile* file) override { return WriteSettingsInForm(file, Form()); }

    // The serial number of a settings block of count bytes: 1, and empty, below 490 bytes.
    static int SerialFromBlock(const unsigned char* block, int count, std::string& serial);

private:
    static SettingsForm Form() { return SettingsForm{1, true, "1.0", false}; }

    std::unique_ptr<CZarvoRunDriverTivan> m_pRunDriver;
};
} // namespace ZarvoLegacy
