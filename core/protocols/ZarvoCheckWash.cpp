#include "protocols/ZarvoCheckWash.h"

#include "drivers/CZarvoLoadDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "worklist/CZarvoWorklist.h"

// Without a worklist to follow: the shortest wash and a three-second mix at medium speed, no wash tube.
int ZarvoCheckWash(CZarvoLoadDriver& load, CZarvoAssayEngine* engine)
{
    CZarvoWorklist* active = engine ? engine->GetActiveWorklist() : nullptr;
    if (engine && engine->GetAutomationMode() && active)
        return load.WashCapillaryAndMixer(active->GetCapillaryWashTime(), active->GetMixSpeed(),
                                          active->GetMixTime(), active->GetCapillaryWashTube());
    return load.WashCapillaryAndMixer(0, 1, 2, 0);
}
