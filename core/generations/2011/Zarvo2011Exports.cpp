// The hand-written rows of the 2011 export table (Zarvo2011.tbl) that only the 2011 builds have; the
// others are generated forwards or shared with later generations (ZarvoParameterNameExport.cpp).
#include "engine/CZarvoAssayEngine.h"
#include "exports/ZarvoExports.h"
#include "generations/2011/CZarvoDriverSettings2011.h"
#include "generations/2011/Zarvo2011EngineTables.h"

using namespace ZarvoExports;

extern "C" {

ZARVO_EXPORT void ZarvoInstrumentDriver_SetReadCalibrationSettings(ZarvoHandle driver, bool on)
{
    CZarvoInstrumentDriver* instrument = Driver(driver);
    if (CZarvoDriverSettings2011* settings = CZarvoDriverSettings2011::Of(instrument))
        settings->SetReadCalibrationSettings(*instrument, on);
}

// The detector channels of the current data set's configuration.
ZARVO_EXPORT int32_t ZarvoInstrumentDriver_GetSupportedNumChannels(ZarvoHandle engine)
{
    CZarvoAssayEngine* assay = Engine(engine);
    return assay ? Zarvo2011EngineTables::SupportedChannels(assay->GetInstrumentType()) : -1;
}

} // extern "C"
