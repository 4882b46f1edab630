// The DNA-content build's engine factory and its run-speed update of a running adjust-settings protocol.
#include "ZarvoOrbanelBlue.h"

#include "CZarvoOrbanelAssayEngine.h"

#include "exports/ZarvoExports.h"

extern "C" {

ZARVO_EXPORT ZarvoHandle CreateZarvoOrbanelAssayEngineBlue(ZarvoHandle driver, int* result)
{
    return ZarvoExports::CreateBuildEngine<CZarvoOrbanelAssayEngine>(driver, result);
}

// A handle the library did not hand out is no protocol: nothing happens, as for a protocol of another kind.
ZARVO_EXPORT int32_t ZarvoAssayEngine_UpdateCapillaryRunSpeed(ZarvoHandle protocol)
{
    return CZarvoOrbanelAssayEngine::UpdateCapillaryRunSpeed(ZarvoExports::Protocol(protocol));
}

} // extern "C"
