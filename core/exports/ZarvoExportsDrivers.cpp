// The instrument, run and load driver functions with logic of their own (texts, places, choices); the
// ones that only forward are generated from the table.
#include "exports/ZarvoExports.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoLoadDriver.h"

using namespace ZarvoExports;

extern "C"
{
    ZARVO_EXPORT void ZarvoInstrumentDriverTivan_GetInstrumentName(ZarvoHandle driver, char* buffer,
                                                                   int32_t size)
    {
        CZarvoInstrumentDriver* instrument = Driver(driver);
        if (!instrument || !buffer || size <= 0)
            return;
        char name[256] = {};
        instrument->GetInstrumentName(name, static_cast<int>(sizeof name));
        CopyWhole(name, buffer, size);
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan_GetFirmwareVersion(ZarvoHandle driver, char* buffer,
                                                                       int32_t size)
    {
        CZarvoInstrumentDriver* instrument = Driver(driver);
        if (!instrument || !buffer || size <= 0)
            return -1;
        char version[256] = {};
        const int status = instrument->GetFirmwareVersion(version, static_cast<int>(sizeof version));
        if (status != 0)
            return status;
        return CopyWhole(version, buffer, size) ? 0 : -1;
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan_RetrieveNextPersistentSettingsPacket(ZarvoHandle driver,
                                                                                         char* buffer,
                                                                                         int32_t size,
                                                                                         int32_t* count)
    {
        CZarvoInstrumentDriver* instrument = Driver(driver);
        if (!instrument || !buffer || size < 0)
            return -1;
        long length = 0;
        const int status = instrument->RetrieveNextPersistentSettingsPacket(buffer, size, length);
        if (count)
            *count = static_cast<int32_t>(length);
        return status;
    }

    ZARVO_EXPORT int32_t ZarvoInstrumentDriver_GetSerialNumber(ZarvoHandle driver, char* buffer, int32_t size)
    {
        CZarvoInstrumentDriver* instrument = Driver(driver);
        if (!instrument)
            return -1;
        QString serial;
        if (instrument->GetSerialNumber(serial) != 0)
            return -1;
        return CopyOutLength(serial, buffer, size);
    }

    // ---- load driver: the single-tube instrument has none, and its handle gets -1 (false)
    // ---------------------

    ZARVO_EXPORT int32_t ZarvoLoadDriver_LoadEjectTray(ZarvoHandle driver, bool load)
    {
        CZarvoLoadDriver* loader = LoadDriver(driver);
        if (!loader)
            return -1;
        return load ? loader->HomeTray() : loader->EjectTray();
    }

    // Rows 1 to 8 with columns 1 to 12 are wells, row 0 the tube rack with the column as tube number; any
    // other place is refused with 6 before the loader sees it.
    ZARVO_EXPORT int32_t ZarvoLoadDriver_ParkCapillary(ZarvoHandle driver, int32_t row, int32_t column)
    {
        CZarvoLoadDriver* loader = LoadDriver(driver);
        if (!loader)
            return -1;
        if (!loader->CanPerformParking())
            return 4;
        if (row > 0)
        {
            if (row > 8 || column < 1 || column > 12)
                return 6;
            return loader->PlaceCapillaryInWell(0, 12 * row + column - 13);
        }
        if (row < 0 || column < 1)
            return 6;
        return loader->PlaceCapillaryInTube(column);
    }
}
