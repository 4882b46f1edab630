// The legacy test build's rows (ZarvoTestLegacy.tbl).
#include "ZarvoTestLegacy.h"

#include "CZarvoTestLegacyAssayEngine.h"

#include "legacy/drivers/CZarvoRunDriver.h"
#include "base/CZarvoHandleRegistry.h"
#include "legacy/drivers/CZarvoInstrumentDriver.h"
#include "legacy/drivers/CZarvoLoadDriver.h"
#include "legacy/drivers/kemwa/CZarvoKemwaTray.h"
#include "legacy/exports/Zarvo30Engines.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/protocols/CZarvoBackFlushProtocolKemwa.h"
#include "legacy/protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "legacy/protocols/CZarvoSequencerProtocol.h"

#include <cstring>
#include <new>

namespace
{
ZarvoLegacy::CZarvoRegionGatingEngine* Gating(ZarvoHandle engine)
{
    ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
    return assay ? assay->GetRegionGatingEngine() : nullptr;
}

ZarvoLegacy::CZarvoLoadDriver* Loader(ZarvoHandle driver)
{
    auto* instrument = static_cast<ZarvoLegacy::CZarvoInstrumentDriver*>(
        CZarvoHandleRegistry::Instance().Find(driver, CZarvoHandleRegistry::Kind::Driver));
    return instrument ? instrument->GetLoadDriver() : nullptr;
}
} // namespace

extern "C"
{
ZARVO_EXPORT ZarvoHandle CreateZarvoTestLegacyAssayEngine(ZarvoHandle driver)
{
    return ZarvoLegacy::HandOutEngine(new (std::nothrow) ZarvoTestLegacy::CZarvoTestLegacyAssayEngine, driver);
}

ZARVO_EXPORT ZarvoHandle CreateZarvoTestLegacyAssayEngineTivan96(ZarvoHandle driver)
{
    const ZarvoHandle handle =
        ZarvoLegacy::HandOutEngine(new (std::nothrow) ZarvoTestLegacy::CZarvoTestLegacyAssayEngineTivan96, driver);
    // A plate run opens no session, which would make the log: the harness reads the run's log all the same.
    if (ZarvoLegacy::CZarvoAssayEngine* engine = ZarvoLegacy::FindEngine(handle))
        if (engine->GetLogFileName().empty())
            engine->ResetLogFile();
    return handle;
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_GetSequencerIndex(ZarvoHandle engine, int32_t* index)
{
    ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
    ZarvoLegacy::CZarvoProtocol* protocol = nullptr;
    if (assay)
        assay->FindProtocol("Zarvo Sequencer", protocol);
    auto* sequencer = dynamic_cast<ZarvoLegacy::CZarvoSequencerProtocol*>(protocol);
    if (!sequencer || !index)
        return 1;
    *index = sequencer->GetCurrentIndex();
    return 0;
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_UseDefaultTube(ZarvoHandle engine)
{
    ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
    ZarvoLegacy::CZarvoProtocol* backflush = nullptr;
    ZarvoLegacy::CZarvoProtocol* quickClean = nullptr;
    if (assay)
    {
        assay->FindProtocol("Back Flush Protocol", backflush);
        assay->FindProtocol("Quick Clean Protocol", quickClean);
    }
    auto* plateBackflush = dynamic_cast<ZarvoLegacy::CZarvoBackFlushProtocolKemwa*>(backflush);
    auto* plateQuickClean = dynamic_cast<ZarvoLegacy::CZarvoQuickCleanProtocolTivan96*>(quickClean);
    if (!plateBackflush || !plateQuickClean)
        return 1;
    plateBackflush->UseDefaultTube(true);
    plateQuickClean->UseDefaultTube(true);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_GetNumGates(ZarvoHandle engine)
{
    ZarvoLegacy::CZarvoRegionGatingEngine* gating = Gating(engine);
    return gating ? gating->GetNumGates() : -1;
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_GetRawDataRate(ZarvoHandle engine)
{
    ZarvoLegacy::CZarvoAssayEngine* assay = ZarvoLegacy::FindEngine(engine);
    ZarvoLegacy::CZarvoRunDriver* run = assay ? assay->GetRunDriver() : nullptr;
    return run ? run->GetRawDataRate() : -1;
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_GetGateName(ZarvoHandle engine, int32_t gate, char* buffer, int32_t size)
{
    ZarvoLegacy::CZarvoRegionGatingEngine* gating = Gating(engine);
    if (!gating)
        return -1;
    ZarvoLegacy::CZarvoGate* object = nullptr;
    if (gating->GetGate(gate, object) != 0 || !object)
        return 3;
    const std::string& name = object->Name();
    if (buffer && size > 0 && name.size() < static_cast<size_t>(size))
        std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 0;
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_GetBaselineFrames(ZarvoHandle engine)
{
    auto* test = dynamic_cast<ZarvoTestLegacy::CZarvoTestLegacyAssayEngine*>(ZarvoLegacy::FindEngine(engine));
    return test ? test->baselineFrames : -1;
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_TrayLoad(ZarvoHandle driver, bool tube, int32_t index)
{
    ZarvoLegacy::CZarvoLoadDriver* loader = Loader(driver);
    if (!loader)
        return 1;
    if (const int selected = tube ? loader->SelectLoadTube(index) : loader->SelectLoadWell(0, index))
        return selected;
    return tube ? loader->LoadTube(index) : loader->LoadWell(0, index);
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_TrayMix(ZarvoHandle driver, bool tube, int32_t index, int32_t speed,
                                             int32_t time)
{
    ZarvoLegacy::CZarvoLoadDriver* loader = Loader(driver);
    if (!loader)
        return 1;
    if (const int selected = tube ? loader->SelectMixTube(index) : loader->SelectMixWell(0, index))
        return selected;
    return tube ? loader->MixTube(index, speed, time) : loader->MixWell(0, index, speed, time);
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_TrayUnload(ZarvoHandle driver)
{
    ZarvoLegacy::CZarvoLoadDriver* loader = Loader(driver);
    return loader ? loader->UnloadTray() : 1;
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_GetTrayStatus(ZarvoHandle driver, int32_t* word, int32_t* queued)
{
    ZarvoLegacy::CZarvoLoadDriver* loader = Loader(driver);
    if (!loader || !word || !queued)
        return 1;
    int value = 0;
    const int result = loader->GetStatus(value);
    *word = value;
    *queued = static_cast<int32_t>(ZarvoLegacy::CZarvoKemwaTray::Instance().controller.Commands().size());
    return result;
}

ZARVO_EXPORT int32_t ZarvoTestLegacy_GetTrayPosition(ZarvoHandle driver, int32_t* row, int32_t* column,
                                                     char* height)
{
    ZarvoLegacy::CZarvoLoadDriver* loader = Loader(driver);
    if (!loader || !row || !column || !height)
        return 1;
    int r = 0, c = 0;
    const int result = loader->GetTrayPosition(r, c, *height);
    *row = r;
    *column = c;
    return result;
}
}
