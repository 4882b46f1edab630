// The apoptosis-enzyme build's hand-written exports: its engine factory, the channel baselines (under the
// name this build offers them by) and the firmware check.
#include "ZarvoDrevane.h"

#include "CZarvoDrevaneAssayEngine.h"

#include "exports/ZarvoExports.h"
#include "generations/2011/Zarvo2011EngineTables.h"

using namespace ZarvoExports;

namespace
{
CZarvoDrevaneAssayEngine* DrevaneEngine(ZarvoHandle handle)
{
    return dynamic_cast<CZarvoDrevaneAssayEngine*>(Engine(handle));
}
} // namespace

extern "C" {

ZARVO_EXPORT ZarvoHandle CreateZarvoDrevaneAssayEngine(ZarvoHandle driver, int* result)
{
    return CreateBuildEngine<CZarvoDrevaneAssayEngine>(driver, result);
}

ZARVO_EXPORT int32_t ZarvoSolvanePlusAssayEngine_GetChannelBaseline(ZarvoHandle engine, int32_t channel, bool stored)
{
    CZarvoDrevaneAssayEngine* drevane = DrevaneEngine(engine);
    if (!drevane)
        return 0;
    return stored ? static_cast<int32_t>(drevane->GetBaselineValue(channel)) : drevane->GetLiveBaseline(channel);
}

ZARVO_EXPORT bool ZarvoDrevaneAssayEngine_CanAcquire(ZarvoHandle engine)
{
    CZarvoDrevaneAssayEngine* drevane = DrevaneEngine(engine);
    return drevane && Zarvo2011EngineTables::CanAcquire(drevane->GetInstrumentDriver());
}

} // extern "C"
