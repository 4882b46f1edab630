// The end-of-session cleaning engine's rows of Zarvo30.tbl.
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/engines/cleaning/CZarvoEndofSessionAssayEngine.h"

#include <new>

using ZarvoLegacy::CZarvoEndofSessionAssayEngine;

extern "C"
{
    ZARVO_EXPORT ZarvoHandle CreateZarvoEndofSessionCleaningAssayEngine(ZarvoHandle driver)
    {
        if (driver != 0 && !CZarvoHandleRegistry::Instance().Find(driver, CZarvoHandleRegistry::Kind::Driver))
            return 0;
        return ZarvoLegacy::HandOutEngine(new (std::nothrow) CZarvoEndofSessionAssayEngine, driver);
    }
}
