// The test build's engine factory.
#include "ZarvoTestBuild.h"

#include "CZarvoTestBuildEngine.h"
#include "exports/ZarvoExports.h"

extern "C" ZARVO_EXPORT ZarvoHandle CreateZarvoTestAssayEngine(ZarvoHandle driver)
{
    int status = 0;
    const ZarvoHandle engine =
        ZarvoExports::AdoptEngine(std::make_unique<CZarvoTestBuildEngine>(), driver, &status);
    if (engine != 0 && status != 0)
    {
        ShutdownZarvoAssayEngine(engine);
        return 0;
    }
    return engine;
}
