// The end-of-session cleaning engine's rows of Zarvo30.tbl.
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/engine/CZarvoAssayEngine.h"
#include "legacy/engines/cleaning/CZarvoEndofSessionAssayEngine.h"
#include "legacy/engines/cleaning/CZarvoEndofSessionCleaningProtocol.h"

#include <new>

using ZarvoLegacy::CZarvoEndofSessionAssayEngine;
using ZarvoLegacy::CZarvoEndofSessionCleaningProtocol;

extern "C"
{
    // Driver 0 is accepted and gives an engine without a driver; any other handle must be a live
    // driver, or the answer is 0 and nothing is created.
    ZARVO_EXPORT ZarvoHandle CreateZarvoEndofSessionCleaningAssayEngine(ZarvoHandle driver)
    {
        if (driver != 0 && !CZarvoHandleRegistry::Instance().Find(driver, CZarvoHandleRegistry::Kind::Driver))
            return 0;
        return ZarvoLegacy::HandOutEngine(new (std::nothrow) CZarvoEndofSessionAssayEngine, driver);
    }

    ZARVO_EXPORT void ZarvoAssayEngine_StopSequencerProtocol(ZarvoHandle engine)
    {
        ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
        if (!assay)
            return;
        ZarvoLegacy::CZarvoProtocol* protocol = nullptr;
        assay->FindProtocol("Zarvo Sequencer", protocol);
        // A dynamic cast of nullptr gives nullptr, so an engine without a sequencer and one whose
        // sequencer is of another type both pass through here without effect.
        if (auto* walk = dynamic_cast<CZarvoEndofSessionCleaningProtocol*>(protocol))
            walk->StopWorklist();
    }
}
