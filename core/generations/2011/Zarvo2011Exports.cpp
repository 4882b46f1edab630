// The hand-written rows of the 2011 export table (Zarvo2011.tbl); the others are generated forwards.
#include "exports/ZarvoExports.h"
#include "generations/2011/CZarvoDriverSettings2011.h"
#include "generations/2011/CZarvoEventRepository2011.h"

using namespace ZarvoExports;

extern "C" {

ZARVO_EXPORT void ZarvoInstrumentDriver_SetReadCalibrationSettings(ZarvoHandle driver, bool on)
{
    CZarvoInstrumentDriver* instrument = Driver(driver);
    if (CZarvoDriverSettings2011* settings = CZarvoDriverSettings2011::Of(instrument))
        settings->SetReadCalibrationSettings(*instrument, on);
}

// Both names whole with their terminators, or neither: the buffers are left as they were on -1.
ZARVO_EXPORT int32_t ZarvoAssayEngine_GetParameterName(ZarvoHandle engine, int32_t parameter, char* longName,
                                                       int32_t longSize, char* shortName, int32_t shortSize)
{
    CZarvoEventRepository* repository = Repository(engine);
    QString longText, shortText;
    if (!repository || repository->GetParameterName(parameter, longText, shortText) != 0 || longText.isEmpty() ||
        shortText.isEmpty())
        return -1;
    if (!longName || !shortName || Latin1Length(longText) >= longSize || Latin1Length(shortText) >= shortSize)
        return -1;
    CopyOut(longText, longName, longSize);
    CopyOut(shortText, shortName, shortSize);
    return 0;
}

} // extern "C"
