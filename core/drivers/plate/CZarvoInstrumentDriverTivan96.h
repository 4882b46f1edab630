// The plate instrument (Tivan96): owns its run and load drivers, reports name, firmware and serial
// number, and carries the persistent-settings image.
#pragma once

#include "drivers/CZarvoSettingsMemoryInstrumentDriver.h"

#include <memory>

class IZarvoTivan96RunDriver;

class ZARVO_EXPORT CZarvoInstrumentDriverTivan96 : public CZarvoSettingsMemoryInstrumentDriver
{
public:
    static constexpr const char* kInstrumentName = "Zarvo Tivan-96";

    // Creates the plate run driver and the plate load driver.
    CZarvoInstrumentDriverTivan96();
    // Takes ownership of both drivers; either may be none.
    CZarvoInstrumentDriverTivan96(CZarvoRunDriver* runDriver, CZarvoLoadDriver* loadDriver);
    // Copies share the drivers of the original.
    CZarvoInstrumentDriverTivan96(const CZarvoInstrumentDriverTivan96& other);
    CZarvoInstrumentDriverTivan96& operator=(const CZarvoInstrumentDriverTivan96& other);
    ~CZarvoInstrumentDriverTivan96() override;

    void GetInstrumentName(char* buffer, int size) override;
    int GetFirmwareVersion(char* buffer, int size) override;
    int GetSerialNumber(QString& serial) override;
    bool CanConnect() override;
    int Connect() override;
    int Disconnect() override;
    int Initialize() override;
    int Shutdown() override;
    CZarvoRunDriver* GetRunDriver() override { return m_pRunDriver.get(); }
    CZarvoLoadDriver* GetLoadDriver() override { return m_pLoadDriver.get(); }

    int RetrieveNextPersistentSettingsPacket(char* buffer, long size, long& length) override;
    int SendNextPersistentSettingsPacket(const char* packet, long size) override;

    int RegisterDvcNotification(long windowHandle) override;

    // "7.0.5" for DSP version 705: its first three decimal digits.
    static QString FormatDSPVersion(int version);

private:
    IZarvoTivan96RunDriver* PlateRunDriver() const;
    int RunThenLoad(int (CZarvoRunDriver::*runStep)(), int (CZarvoLoadDriver::*loadStep)());

    std::shared_ptr<CZarvoRunDriver> m_pRunDriver;
    std::shared_ptr<CZarvoLoadDriver> m_pLoadDriver;
};
