// The detached instrument's rows of Zarvo30.tbl. A handle is checked against the live drivers on every call.
#include "Zarvo30.h"

#include "base/CZarvoHandleRegistry.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"

using ZarvoLegacy::CZarvoInstrumentDriverDetached;
using ZarvoLegacy::CZarvoLegacyInstance;
using ZarvoLegacy::CZarvoRunDriver;
using LegacyDriver = ZarvoLegacy::CZarvoInstrumentDriver;

namespace
{
// Every legacy driver the library hands out is a legacy instrument driver.
LegacyDriver* FindDriver(ZarvoHandle handle)
{
    // The kind is all that vouches for the cast: drivers must be registered as LegacyDriver
    // pointers, as the factory below does, because the registry does not keep the static type.
    return static_cast<LegacyDriver*>(
        CZarvoHandleRegistry::Instance().Find(handle, CZarvoHandleRegistry::Kind::Driver));
}

CZarvoRunDriver* FindRunDriver(ZarvoHandle handle)
{
    LegacyDriver* driver = FindDriver(handle);
    return driver ? driver->GetRunDriver() : nullptr;
}
} // namespace

extern "C"
{
ZARVO_EXPORT ZarvoHandle CreateZarvoInstrumentDriverDetached(void)
{
    CZarvoLegacyInstance& instance = CZarvoLegacyInstance::Instance();
    // The claim comes before the construction, so a refused claim gives 0 without a driver ever
    // existing.
    if (!instance.ClaimForDriver())
        return 0;
    auto* driver = new CZarvoInstrumentDriverDetached;
    // The object is stored as a LegacyDriver pointer and the deleter casts back to exactly that
    // type. Storing the derived pointer instead could give a wrong address after the trip through
    // void*.
    return instance.AddDriver(static_cast<LegacyDriver*>(driver),
                              [](void* object) { delete static_cast<LegacyDriver*>(object); });
}

// A bad handle or a driver of another type is passed over silently; the host gets no answer either
// way.
ZARVO_EXPORT void ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection(ZarvoHandle driver, bool on)
{
    if (auto* detached = dynamic_cast<CZarvoInstrumentDriverDetached*>(FindDriver(driver)))
        detached->EnableRAWDataFileSelection(on);
}

ZARVO_EXPORT int32_t ZarvoRunDriver_GetStatus(ZarvoHandle driver)
{
    ZarvoLegacy::CZarvoTimerService::ServiceForHostWithoutEventLoop(); // the polling host's ticks, as above
    // The lookup follows the timer service, so the status is read after the due ticks have run and
    // not before them.
    CZarvoRunDriver* run = FindRunDriver(driver);
    if (!run)
        return -1;
    int status = 0;
    // A driver without a status word yet (not initialised) reads 0.
    if (run->GetStatus(status) != 0)
        return 0;
    return status;
}

ZARVO_EXPORT float ZarvoRunDriver_GetMotorPosition(ZarvoHandle driver)
{
    CZarvoRunDriver* run = FindRunDriver(driver);
    if (!run)
        return -1.0f;
    // The reader's result is not looked at: if it writes nothing, the host reads 0, while -1 is
    // kept for a missing driver or run driver.
    float position = 0.0f;
    run->GetMotorPosition(position);
    return position;
}

ZARVO_EXPORT int32_t ZarvoRunDriver_GetMotorHalfStepStatus(ZarvoHandle driver)
{
    CZarvoRunDriver* run = FindRunDriver(driver);
    return run ? run->GetMotorHalfStepStatus() : -1;
}

// There is one callback for the whole library and not one per driver, so a later registration
// replaces the earlier one.
ZARVO_EXPORT void ZarvoRunDriver_RegisterGetRAWFileNameCallback(ZarvoGetRAWFileNameCallback callback)
{
    ZarvoDriverCallbacks::Instance().getRAWFileName.store(callback);
}
}
