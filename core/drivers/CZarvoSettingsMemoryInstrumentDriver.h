// An instrument with a settings memory read and written as one 512-byte packet; it takes the firmware
// download calls and ignores them.
#pragma once

#include "drivers/CZarvoInstrumentDriver.h"

class ZARVO_EXPORT CZarvoSettingsMemoryInstrumentDriver : public CZarvoInstrumentDriver
{
public:
    static constexpr long kSettingsPacketSize = 512;

    ~CZarvoSettingsMemoryInstrumentDriver() override;

    int BeginFirmwareDownload() override { return 0; }
    int SendNextFirmwarePacket(const char*, long) override { return 0; }
    int EndFirmwareDownload() override { return 0; }

    bool HasPersistentSettings() override { return true; }
    long GetMaxPersistentSettingsPacketSize() override { return kSettingsPacketSize; }
    int BeginPersistentSettingsDownload() override { return 0; }
    int EndPersistentSettingsDownload() override { return 0; }
    int BeginPersistentSettingsUpload() override { return 0; }
    int EndPersistentSettingsUpload() override { return 0; }
};
