// The test build's engine factory.
#include "ZarvoTestBuild.h"

#include "CZarvoTestBuildEngine.h"
#include "exports/ZarvoExports.h"

// Makes the test engine and hands its ownership, with the driver's handle, to
// AdoptInitialisedEngine, whose result it returns.
extern "C" ZARVO_EXPORT ZarvoHandle CreateZarvoTestAssayEngine(ZarvoHandle driver)
{
    return ZarvoExports::AdoptInitialisedEngine(std::make_unique<CZarvoTestBuildEngine>(), driver);
}
