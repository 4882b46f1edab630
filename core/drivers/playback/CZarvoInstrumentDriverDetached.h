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
    // A generation's own form of the playback run driver in place of the core's.
    explicit CZarvoInstrumentDriverDetached(std::unique_ptr<CZarvoRunDriverDetached> run);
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

    // No firmware and no settings download; the settings image comes from the playback run driver.
    int RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length) override;

private:
    std::unique_ptr<CZarvoLoadDriverDetached> m_pLoadDriver;
    std::unique_ptr<CZarvoRunDriverDetached> m_pRunDriver;
};
