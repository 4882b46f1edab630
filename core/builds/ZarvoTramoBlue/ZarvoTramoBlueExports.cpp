// The membrane-marker apoptosis build's engine factory.
#include "ZarvoTramoBlue.h"

#include "CZarvoTramoAssayEngine.h"

#include "exports/ZarvoExports.h"

// Instantiates the shared factory template with this build's engine type; errors come back through
// `result`.
extern "C" ZARVO_EXPORT ZarvoHandle CreateZarvoTramoAssayEngine(ZarvoHandle driver, int* result)
{
    return ZarvoExports::CreateBuildEngine<CZarvoTramoAssayEngine>(driver, result);
}
