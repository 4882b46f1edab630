// The protein-expression build's hand-written exports: its engine factory, the channel baselines and the
// firmware check.
#include "ZarvoSolvanePro.h"

#include "CZarvoSallowmarAssayEngine.h"

#include "exports/ZarvoExports.h"

#include <new>

using namespace ZarvoExports;

extern "C" {

// Only the engine class is chosen here; the shared template gets the driver handle and the
// caller's result pointer unchanged.
ZARVO_EXPORT ZarvoHandle CreateZarvoSallowmarAssayEngine(ZarvoHandle driver, int* result)
{
    return CreateBuildEngine<CZarvoSallowmarAssayEngine>(driver, result);
}

ZARVO_EXPORT int32_t ZarvoSallowmarAssayEngine_GetChannelBaseline(ZarvoHandle engine, int32_t channel, bool stored)
{
    // Engine() turns the handle into an engine, and a static function of the 2011 base class
    // answers for it.
    return CZarvo2011AssayEngine::ChannelBaselineOf(Engine(engine), channel, stored);
}

ZARVO_EXPORT bool ZarvoSallowmarAssayEngine_CanAcquire(ZarvoHandle engine)
{
    return CZarvo2011AssayEngine::CanAcquireOf(Engine(engine));
}

ZARVO_EXPORT void ZarvoSallowmarAssayEngine_RegisterUpdateGainAndVoltageCallback(
    ZarvoUpdateGainAndVoltageCallback callback)
{
    // No handle is taken: the callback is registered with the class, not with one engine.
    CZarvoSallowmarAssayEngine::RegisterUpdateGainAndVoltageCallback(callback);
}

} // extern "C"
