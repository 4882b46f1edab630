// The apoptosis-enzyme build's hand-written exports: its engine factory, the channel baselines (under the
// name this build offers them by) and the firmware check.
#include "ZarvoDrevane.h"

#include "CZarvoDrevaneAssayEngine.h"

#include "exports/ZarvoExports.h"

using namespace ZarvoExports;

extern "C" {

ZARVO_EXPORT ZarvoHandle CreateZarvoDrevaneAssayEngine(ZarvoHandle driver, int* result)
{
    return CreateBuildEngine<CZarvoDrevaneAssayEngine>(driver, result);
}

ZARVO_EXPORT int32_t ZarvoSolvanePlusAssayEngine_GetChannelBaseline(ZarvoHandle engine, int32_t channel, bool stored)
{
    return CZarvo2011AssayEngine::ChannelBaselineOf(Engine(engine), channel, stored);
}

ZARVO_EXPORT bool ZarvoDrevaneAssayEngine_CanAcquire(ZarvoHandle engine)
{
    return CZarvo2011AssayEngine::CanAcquireOf(Engine(engine));
}

} // extern "C"
