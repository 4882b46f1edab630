// The legacy regions' base: name, colour, state and the gating engine whose repository holds the events'
// parameter names. A region without a gating engine holds no event.
#pragma once

#include "platform/ZarvoExport.h"

#include <cstdint>
#include <string>

namespace ZarvoLegacy
{
class CZarvoEvent;
class CZarvoEventRepository;
class CZarvoRegionGatingEngine;
struct ZarvoLegacyKeywords;

// A parameter's index in the engine's repository, looked up again only when the repository or its names
// changed; -1 when there is none.
struct ZarvoParameterSlot
{
    std::string name;
    const CZarvoEventRepository* repository = nullptr;
    unsigned generation = 0;
    int index = -1;
    void Rename(const std::string& to)
    {
        name = to;
        repository = nullptr;
    }
};

struct ZarvoColor
{
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
};

class ZARVO_EXPORT CZarvoRegion
{
public:
    CZarvoRegion() = default;
    CZarvoRegion(const CZarvoRegion&) = delete;
    CZarvoRegion& operator=(const CZarvoRegion&) = delete;

    virtual bool IsEventInside(const CZarvoEvent* event, int eventIndex) = 0;
    virtual ~CZarvoRegion() = default;
    virtual int WriteKeywordsFCS(ZarvoLegacyKeywords& keywords) = 0;
    virtual int ReadKeywordsFCS(const ZarvoLegacyKeywords& keywords) = 0;
    virtual int ReservedHook(int /*argument*/) { return 0; }

    int GetName(std::string& name) const
    {
        name = m_strName;
        return 0;
    }
    const std::string& Name() const { return m_strName; }
    // 1 and no change for a name IsValidName refuses.
    int SetName(const std::string& name);
    int GetColor(ZarvoColor& color) const
    {
        color = m_Color;
        return 0;
    }
    int SetColor(const ZarvoColor& color)
    {
        m_Color = color;
        return 0;
    }
    int GetState(bool& active) const
    {
        active = m_nState != 0;
        return 0;
    }
    int SetState(std::uint8_t state)
    {
        m_nState = state;
        return 0;
    }
    bool IsActive() const { return m_nState != 0; }
    int SetGatingEngine(CZarvoRegionGatingEngine* engine);
    CZarvoRegionGatingEngine* GetGatingEngine() const { return m_pEngine; }

    // A name is never read as part of a gate definition: none of ".,;&|!)(" nor the FCS delimiter "/", no
    // "AND", "OR" or "NOT" anywhere, and not "R" followed only by digits (a region number). The empty name
    // is valid.
    static bool IsValidName(const std::string& name);

protected:
    using ParameterSlot = ZarvoParameterSlot;
    // The region's 1-based number in its engine, 0 when it is in none.
    int Number() const;
    void WriteNameAndColor(ZarvoLegacyKeywords& keywords, int number) const;
    bool ReadNameAndColor(const ZarvoLegacyKeywords& keywords, int number);

    std::string m_strName;
    ZarvoColor m_Color;
    std::uint8_t m_nState = 1;
    CZarvoRegionGatingEngine* m_pEngine = nullptr;
};
} // namespace ZarvoLegacy
