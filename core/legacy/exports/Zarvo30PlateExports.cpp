// The plate instrument's rows of Zarvo30.tbl. A handle is checked against the live drivers on every call; one
// the library never handed out (or already took back) gives -1.
#include "Zarvo30.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/drivers/tivan96/CZarvoInstrumentDriverTivan96.h"
#include "legacy/engine/CZarvoAssayEngine.h"

#include <cstdio>

using ZarvoLegacy::CZarvoInstrumentDriverTivan96;
using ZarvoLegacy::CZarvoLegacyInstance;
using ZarvoLegacy::CZarvoPlateState;
using ZarvoLegacy::CZarvoRunDriver;
using LegacyDriver = ZarvoLegacy::CZarvoInstrumentDriver;

namespace
{
LegacyDriver* FindDriver(ZarvoHandle handle)
{
    return static_cast<LegacyDriver*>(
        CZarvoHandleRegistry::Instance().Find(handle, CZarvoHandleRegistry::Kind::Driver));
}

CZarvoRunDriver* FindRunDriver(ZarvoHandle handle)
{
    LegacyDriver* driver = FindDriver(handle);
    return driver ? driver->GetRunDriver() : nullptr;
}

bool IsPercent(float value)
{
    return value >= 0.0f && value <= 100.0f;
}
} // namespace

extern "C"
{
ZARVO_EXPORT ZarvoHandle CreateZarvoInstrumentDriverTivan96(void)
{
    CZarvoLegacyInstance& instance = CZarvoLegacyInstance::Instance();
    if (!instance.ClaimForDriver())
        return 0;
    auto* driver = new CZarvoInstrumentDriverTivan96;
    const ZarvoHandle handle = instance.AddDriver(static_cast<LegacyDriver*>(driver),
                                                  [](void* object) { delete static_cast<LegacyDriver*>(object); });
    if (handle)
        CZarvoPlateState::Instance().trayInstrument = driver;
    return handle;
}

ZARVO_EXPORT int32_t ZarvoTivan96_SetCompensationPM1(ZarvoHandle driver, float percent)
{
    CZarvoRunDriver* run = FindRunDriver(driver);
    if (!run || !IsPercent(percent))
        return -1;
    run->SetCompensationPM1(percent);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoTivan96_SetCompensationPM3(ZarvoHandle driver, float percent)
{
    CZarvoRunDriver* run = FindRunDriver(driver);
    if (!run || !IsPercent(percent))
        return -1;
    run->SetCompensationPM3(percent);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoInstrumentDriverTivan_GetFirmwareVersion(ZarvoHandle driver, char* buffer, int32_t size)
{
    LegacyDriver* found = FindDriver(driver);
    return found ? found->GetFirmwareVersion(buffer, size) : -1;
}

// The error reaches the log of every engine, as the plate driver's errors do.
ZARVO_EXPORT int32_t ZarvoLoadDriver_LoadEjectTray(ZarvoHandle driver, bool load)
{
    LegacyDriver* found = FindDriver(driver);
    if (!found)
        return -1;
    ZarvoLegacy::CZarvoLoadDriver* loader = found->GetLoadDriver();
    const int result = loader ? (load ? loader->HomeTray() : loader->EjectTray()) : 1;
    if (result != 0)
    {
        char text[96];
        std::snprintf(text, sizeof text, "ERROR:: ZarvoLoadDriver_LoadEjectTray() returning error - %d", result);
        for (ZarvoLegacy::CZarvoAssayEngine* engine : ZarvoLegacy::CZarvoLegacyEngineList::Instance().Engines())
            engine->AddLogEntry(8, text);
    }
    return result;
}
}
