// The protein-expression build's hand-written exports: its engine factory, the channel baselines and the
// firmware check.
#include "ZarvoSolvanePro.h"

#include "CZarvoSallowmarAssayEngine.h"

#include "exports/ZarvoExports.h"
#include "generations/2011/Zarvo2011EngineTables.h"

#include <new>

using namespace ZarvoExports;

namespace
{
CZarvoSallowmarAssayEngine* ProEngine(ZarvoHandle handle)
{
    return dynamic_cast<CZarvoSallowmarAssayEngine*>(Engine(handle));
}
} // namespace

extern "C" {

ZARVO_EXPORT ZarvoHandle CreateZarvoSallowmarAssayEngine(ZarvoHandle driver, int* result)
{
    return CreateBuildEngine<CZarvoSallowmarAssayEngine>(driver, result);
}

ZARVO_EXPORT int32_t ZarvoSallowmarAssayEngine_GetChannelBaseline(ZarvoHandle engine, int32_t channel, bool stored)
{
    CZarvoSallowmarAssayEngine* pro = ProEngine(engine);
    if (!pro)
        return 0;
    return stored ? static_cast<int32_t>(pro->GetBaselineValue(channel)) : pro->GetLiveBaseline(channel);
}

ZARVO_EXPORT bool ZarvoSallowmarAssayEngine_CanAcquire(ZarvoHandle engine)
{
    CZarvoSallowmarAssayEngine* pro = ProEngine(engine);
    return pro && Zarvo2011EngineTables::CanAcquire(pro->GetInstrumentDriver());
}

ZARVO_EXPORT void ZarvoSallowmarAssayEngine_RegisterUpdateGainAndVoltageCallback(
    ZarvoUpdateGainAndVoltageCallback callback)
{
    CZarvoSallowmarAssayEngine::RegisterUpdateGainAndVoltageCallback(callback);
}

} // extern "C"
