// The CD3/CD4 counting engines' rows of Zarvo30.tbl.
#include "Zarvo30.h"

#include "legacy/exports/Zarvo30Engines.h"

#include "base/CZarvoHandleRegistry.h"
#include "legacy/engines/halbrin4/CZarvoHalbrin4AssayEngine.h"
#include "legacy/files/CZarvoFCSSession.h"

#include <new>
#include <string>

using ZarvoLegacy::CZarvoHalbrin4AssayEngine;
using ZarvoLegacy::CZarvoHalbrin4AssayEngineTivan96;

namespace
{
template <class Engine> ZarvoHandle Create(ZarvoHandle driver, const char* factory = nullptr)
{
    if (driver != 0 && !CZarvoHandleRegistry::Instance().Find(driver, CZarvoHandleRegistry::Kind::Driver))
        return 0;
    return ZarvoLegacy::HandOutEngine(ZarvoLegacy::NewEngine<Engine>(factory), driver);
}

CZarvoHalbrin4AssayEngine* Halbrin4(ZarvoHandle engine)
{
    return dynamic_cast<CZarvoHalbrin4AssayEngine*>(ZarvoLegacy::FindEngine(engine));
}

CZarvoHalbrin4AssayEngineTivan96* Plate(ZarvoHandle engine)
{
    return dynamic_cast<CZarvoHalbrin4AssayEngineTivan96*>(ZarvoLegacy::FindEngine(engine));
}

// Copied into a buffer longer than the text (0), else the buffer untouched (-1); -1 for another engine.
template <class Engine, class Getter> int32_t GetText(Engine* engine, char* buffer, int32_t size, Getter get)
{
    if (!engine)
        return -1;
    std::string text;
    (engine->*get)(text);
    return ZarvoLegacy::CopyOutText(text, buffer, size, -1);
}

int32_t SetText(ZarvoHandle engine, const char* text,
                int (CZarvoHalbrin4AssayEngine::*set)(const std::string&))
{
    CZarvoHalbrin4AssayEngine* halbrin = Halbrin4(engine);
    if (!halbrin)
        return -1;
    halbrin->SetDataModifiedFlag(true);
    return (halbrin->*set)(text ? text : "");
}
} // namespace

extern "C"
{
    ZARVO_EXPORT ZarvoHandle CreateZarvoHalbrin4AssayEngineTivan(ZarvoHandle driver)
    {
        return Create<CZarvoHalbrin4AssayEngine>(driver, __func__);
    }

    ZARVO_EXPORT ZarvoHandle CreateZarvoHalbrin4AssayEngineTivan96(ZarvoHandle driver)
    {
        return Create<CZarvoHalbrin4AssayEngineTivan96>(driver);
    }

    ZARVO_EXPORT int32_t ZarvoHalbrin4AssayEngine_GetReagentType(ZarvoHandle engine, char* buffer, int32_t size)
    {
        return GetText(Halbrin4(engine), buffer, size, &CZarvoHalbrin4AssayEngine::GetReagentType);
    }

    ZARVO_EXPORT int32_t ZarvoHalbrin4AssayEngine_SetReagentType(ZarvoHandle engine, const char* text)
    {
        return SetText(engine, text, &CZarvoHalbrin4AssayEngine::SetReagentType);
    }

    ZARVO_EXPORT int32_t ZarvoHalbrin4AssayEngine_GetReagentLotNumber(ZarvoHandle engine, char* buffer, int32_t size)
    {
        return GetText(Halbrin4(engine), buffer, size, &CZarvoHalbrin4AssayEngine::GetReagentLotNumber);
    }

    ZARVO_EXPORT int32_t ZarvoHalbrin4AssayEngine_SetReagentLotNumber(ZarvoHandle engine, const char* text)
    {
        return SetText(engine, text, &CZarvoHalbrin4AssayEngine::SetReagentLotNumber);
    }

    ZARVO_EXPORT int32_t ZarvoHalbrin4AssayEngine_GetReagentExpirationDate(ZarvoHandle engine, char* buffer,
                                                                           int32_t size)
    {
        return GetText(Halbrin4(engine), buffer, size, &CZarvoHalbrin4AssayEngine::GetReagentExpirationDate);
    }

    ZARVO_EXPORT int32_t ZarvoHalbrin4AssayEngine_SetReagentExpirationDate(ZarvoHandle engine, const char* text)
    {
        return SetText(engine, text, &CZarvoHalbrin4AssayEngine::SetReagentExpirationDate);
    }

    ZARVO_EXPORT int32_t ZarvoHalbrin4AssayEngineTivan96_GetWorklistInfo(ZarvoHandle engine)
    {
        CZarvoHalbrin4AssayEngineTivan96* plate = Plate(engine);
        int mix = -1;
        if (plate)
            plate->GetWorklistInfo(mix);
        return mix;
    }

    ZARVO_EXPORT int32_t ZarvoHalbrin4AssayEngineTivan96_GetFirstReagentType(ZarvoHandle engine)
    {
        CZarvoHalbrin4AssayEngineTivan96* plate = Plate(engine);
        int mix = -1;
        return plate ? plate->GetWorklistInfo(mix) : -1;
    }

    ZARVO_EXPORT int32_t ZarvoHalbrin4AssayEngineTivan96_GetReagentType(ZarvoHandle engine, char* buffer,
                                                                        int32_t size)
    {
        return GetText(Plate(engine), buffer, size, &CZarvoHalbrin4AssayEngineTivan96::GetCurrentReagentType);
    }

    ZARVO_EXPORT int32_t ZarvoHalbrin4AssayEngineTivan96_GetLotno(ZarvoHandle engine, char* buffer, int32_t size)
    {
        return GetText(Plate(engine), buffer, size, &CZarvoHalbrin4AssayEngineTivan96::GetCurrentLotNumber);
    }

    ZARVO_EXPORT int32_t ZarvoHalbrin4AssayEngineTivan96_GetExpDate(ZarvoHandle engine, char* buffer, int32_t size)
    {
        return GetText(Plate(engine), buffer, size, &CZarvoHalbrin4AssayEngineTivan96::GetCurrentExpirationDate);
    }

    ZARVO_EXPORT int32_t ZarvoAssayEngine_ReadLastHalbrinxFCSDatasetNumber(ZarvoHandle session, int32_t selector)
    {
        auto* object = static_cast<ZarvoLegacy::CZarvoFCSSession*>(
            CZarvoHandleRegistry::Instance().Find(session, CZarvoHandleRegistry::Kind::Session));
        if (!object || (selector != 1 && selector != 2))
            return -1;
        const QString wanted = QLatin1String(selector == 1 ? "CD4" : "CD8");
        for (int index = object->GetNumDatasets() - 1; index >= 0; --index)
        {
            QString value;
            if (object->GetKeywordValue(index, QStringLiteral("ZRV$REAGENTTYPE"), value) == 0 && value == wanted)
                return index;
        }
        return -1;
    }
}
