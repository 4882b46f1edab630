// The blue-laser mitochondrial-potential build's engine factory.
#include "ZarvoSybrathBlue.h"

#include "CZarvoSybrathAssayEngine.h"

#include "exports/ZarvoExports.h"

extern "C" ZARVO_EXPORT ZarvoHandle CreateZarvoSybrathAssayEngineBlue(ZarvoHandle driver, int* result)
{
    // The template argument selects the blue engine; the driver handle and result pointer pass
    // through unchanged.
    return ZarvoExports::CreateBuildEngine<CZarvoSybrathAssayEngine>(driver, result);
}
