// The DNA-content engine's rows of Zarvo30.tbl.
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/engines/orbanel/CZarvoOrbanelAssayEngine.h"

#include <atomic>
#include <new>

using ZarvoLegacy::CZarvoOrbanelAssayEngine;
using ZarvoLegacy::CZarvoOrbanelAssayEngineKemwa;

namespace
{
std::atomic<ZarvoLegacyEngineCallback> g_stepChanges{nullptr};

// A non-zero handle that names nothing of the kind is a bad handle; 0 is none.
bool Bad(ZarvoHandle handle, CZarvoHandleRegistry::Kind kind)
{
    return handle != 0 && !CZarvoHandleRegistry::Instance().Find(handle, kind);
}
} // namespace

extern "C"
{
    ZARVO_EXPORT ZarvoHandle CreateZarvoOrbanelAssayEngineTivan(ZarvoHandle driver)
    {
        if (Bad(driver, CZarvoHandleRegistry::Kind::Driver))
            return 0;
        return ZarvoLegacy::HandOutEngine(new (std::nothrow) CZarvoOrbanelAssayEngine, driver);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoOrbanelAssayEngineTivan96(ZarvoHandle driver)
    {
        if (Bad(driver, CZarvoHandleRegistry::Kind::Driver))
            return 0;
        return ZarvoLegacy::HandOutEngine(new (std::nothrow) CZarvoOrbanelAssayEngineKemwa, driver);
    }

    ZARVO_EXPORT int32_t ZarvoOrbanelAssayEngine_ReadOrbanelProtocolFile(ZarvoHandle engine, int32_t* first,
                                                                         int32_t* second, int32_t* third,
                                                                         int32_t* fourth)
    {
        if (Bad(engine, CZarvoHandleRegistry::Kind::Engine))
            return -1;
        int values[4];
        const int result =
            CZarvoOrbanelAssayEngine::ReadProtocolFile(CZarvoOrbanelAssayEngine::ProtocolFileFolder(), values);
        int32_t* const out[4] = {first, second, third, fourth};
        for (int i = 0; i < 4; ++i)
            if (out[i])
                *out[i] = values[i];
        return result;
    }

    ZARVO_EXPORT ZarvoLegacyEngineCallback
    ZarvoOrbanelAssayEngine_RegisterGetProtocolStepChangesCallback(ZarvoLegacyEngineCallback callback)
    {
        g_stepChanges.store(callback);
        return callback;
    }
}
