// What the plate instrument driver asks of its run driver beyond the run-driver interface.
#pragma once

#include "platform/ZarvoExport.h"

class ZARVO_EXPORT IZarvoTivan96RunDriver
{
public:
    virtual ~IZarvoTivan96RunDriver() = default;
    // The 512-byte persistent-settings image (CZarvoTivan96SettingsImage gives the rules).
    virtual int RetrievePersistentSettings(char* buffer, long size, long& length) = 0;
    virtual int StorePersistentSettings(char* image, long size) = 0;
    // Register 12: firmware byte, 0 when unreadable.
    virtual int QueryFirmwareVersion() = 0;
    // Device version word 0, cached; 0 when unreadable.
    virtual int GetDSPVersion() = 0;
};
