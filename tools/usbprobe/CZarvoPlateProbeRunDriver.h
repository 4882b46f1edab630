// A plate run driver for the probe and the tests: the in-memory stand-in for everything but what the plate
// instrument driver needs, which goes to the real command layer and settings image over USB.
#pragma once

#include "drivers/CZarvoTivan96SettingsImage.h"
#include "drivers/IZarvoTivan96RunDriver.h"
#include "support/ZarvoTestDrivers.h"

#include <memory>

class CZarvoRunDriverUSB;

class CZarvoPlateProbeRunDriver : public CTestRunDriver, public IZarvoTivan96RunDriver
{
public:
    CZarvoPlateProbeRunDriver();
    ~CZarvoPlateProbeRunDriver() override;

    bool CanConnect() override { return true; }
    int Connect() override;
    int Disconnect() override;
    // Firmware major version 3 or more, then channels, model, side scatter and sample bits from the
    // DSP version and the settings image.
    int Initialize() override;

    int RetrievePersistentSettings(char* buffer, long size, long& length) override;
    int StorePersistentSettings(char* image, long size) override;
    int QueryFirmwareVersion() override;
    int GetDSPVersion() override;

    CZarvoRunDriverUSB* Transport() const { return m_usb.get(); }

private:
    std::unique_ptr<CZarvoRunDriverUSB> m_usb;
    CZarvoTivan96SettingsImage m_settings;
    int m_dspVersion = 0;
};
