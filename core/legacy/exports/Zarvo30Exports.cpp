// The hand-written rows of Zarvo30.tbl. EnableRAWDataFileGeneration and SetUDAQFormDevicePointer are the
// library context's own (base/ZarvoLibrary), the registrations the host call-backs' (drivers/
// ZarvoDriverCallbacks, protocols/ZarvoWorklistLog).
#include "Zarvo30.h"

#include "legacy/base/CZarvoLegacyInstance.h"

using ZarvoLegacy::CZarvoLegacyInstance;

extern "C"
{
ZARVO_EXPORT bool ClaimInstrumentDriver(void)
{
    return CZarvoLegacyInstance::Instance().Claim();
}

ZARVO_EXPORT void DestroyZarvoInstrumentDriverTivan(ZarvoHandle driver)
{
    CZarvoLegacyInstance::Instance().DestroyDriver(driver);
}

ZARVO_EXPORT int32_t InitProcessBuffer(void)
{
    return ZarvoLegacy::InitProcessBuffer();
}
}
