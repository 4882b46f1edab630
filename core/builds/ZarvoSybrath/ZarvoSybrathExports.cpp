// The early mitochondrial-potential build's engine factory: an engine whose Initialize failed is shut
// down, and the host gets none.
#include "ZarvoSybrath.h"

#include "CZarvoSybrathAssayEngineTivan96.h"

#include "exports/ZarvoExports.h"

extern "C" ZARVO_EXPORT ZarvoHandle CreateZarvoSybrathAssayEngine(ZarvoHandle driver)
{
    std::unique_ptr<CZarvoAssayEngine> engine(new (std::nothrow) CZarvoSybrathAssayEngineTivan96());
    return engine ? ZarvoExports::AdoptInitialisedEngine(std::move(engine), driver) : 0;
}
