// The rows of the blue export table (Blue.tbl).
#include "exports/ZarvoExports.h"

#include "base/CZarvoHandleRegistry.h"
#include "base/ZarvoLibrary.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/blue/CZarvoDriversBlue.h"
#include "generations/blue/CZarvoEventDetectionBlue.h"
#include "generations/blue/CZarvoPlateDriversBlue.h"

#include <new>

using namespace ZarvoExports;
using Kind = CZarvoHandleRegistry::Kind;

extern "C" {

// The plate instrument as the blue builds make it; unlike CreateZarvoInstrumentDriverTivan96 it does not
// become the driver the tray controller addresses.
ZARVO_EXPORT ZarvoHandle CreateZarvoInstrumentDriverUEI(void)
{
    if (!InitZarvo13())
        return 0;
    CZarvoInstrumentDriver* driver = new (std::nothrow) CZarvoInstrumentDriverTivan96Blue();
    if (!driver)
        return 0;
    return Registry().Add(driver, Kind::Driver);
}

ZARVO_EXPORT int32_t ZarvoInstrumentDriver_GetNumChannelsSupported(ZarvoHandle driver, bool* sideScatter)
{
    CZarvoInstrumentDriver* instrument = Driver(driver);
    if (!instrument)
        return -1;
    CZarvoRunDriver* run = instrument->GetRunDriver();
    if (sideScatter)
        *sideScatter = run && run->CanUseSideScatter();
    return instrument->GetSupportedNumChannels();
}

ZARVO_EXPORT void ZarvoInstrumentDriverDetached_SetInstrumentInDemoMode(ZarvoHandle driver, int32_t mode)
{
    if (auto* simulated = dynamic_cast<CZarvoInstrumentDriverDetachedBlue*>(Driver(driver)))
        simulated->SetInstrumentInDemoMode(mode);
}

ZARVO_EXPORT int32_t ZarvoInstrumentDriverDetached_GetInstrumentInDemoMode(ZarvoHandle driver)
{
    auto* simulated = dynamic_cast<CZarvoInstrumentDriverDetachedBlue*>(Driver(driver));
    return simulated ? simulated->GetInstrumentInDemoMode() : -1;
}

// 2 to 5 samples are stored (0); anything else gives 6 and changes nothing; no engine: 1.
ZARVO_EXPORT int32_t ZarvoAssayEngine_SetMinConsecutiveSamples(ZarvoHandle engine, int32_t samples)
{
    auto* detection = dynamic_cast<CZarvoEventDetectionBlue*>(Detection(engine));
    return detection ? detection->SetMinSamplesPerEvent(samples) : 1;
}

// The parameter's type code: 1 linear, 0 logarithmic; 3 for a number not below the parameter count.
ZARVO_EXPORT int32_t ZarvoAssayEngine_GetParamType(ZarvoHandle engine, int32_t parameter, int32_t* type)
{
    CZarvoEventRepository2011* repository = CZarvoEventRepository2011::Of(Repository(engine));
    if (!repository || !type)
        return 1;
    if (parameter < 0 || parameter >= repository->GetNumParameters())
        return 3;
    // A parameter named without a scale (the base's form) counts as linear.
    int linear = 1;
    int kind = 0;
    if (repository->GetParamType(parameter, linear, kind) != 0)
        linear = 1;
    *type = linear;
    return 0;
}

} // extern "C"
