// A legacy gate: a definition over region numbers and names ("R0 AND (NOT R1)", "TRUE", "FALSE")
// compiled once into a postfix form, the list of referenced regions (one per occurrence) and a truth table
// indexed by their bits.
#pragma once

#include "legacy/gating/CZarvoRegion.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoGate
{
public:
    // The table has 2^k entries for k occurrences, and definitions come from files.
    static constexpr int kMaxOperands = 16;

    CZarvoGate() = default;
    CZarvoGate(const CZarvoGate&) = delete;
    CZarvoGate& operator=(const CZarvoGate&) = delete;

    virtual bool IsEventInside(const CZarvoEvent* event);
    virtual ~CZarvoGate() = default;
    virtual int WriteKeywordsFCS(ZarvoLegacyKeywords& keywords);
    virtual int ReadKeywordsFCS(const ZarvoLegacyKeywords& keywords);
    virtual int ReservedHook(int /*argument*/) { return 0; }

    int Create(CZarvoRegionGatingEngine* engine);
    CZarvoRegionGatingEngine* GetGatingEngine() const { return m_pEngine; }
    int GetName(std::string& name) const
    {
        name = m_strName;
        return 0;
    }
    const std::string& Name() const { return m_strName; }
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

    // 1 without an engine, or when the text is refused (the gate is then left without a definition):
    // unknown names, region numbers at or above the region count, more than kMaxOperands occurrences.
    int SetDefinition(const std::string& text);
    int GetDefinition(std::string& text) const;
    // 1 when every entry is filled; "TRUE" and "FALSE" keep no table and report 1 as well.
    int CompileTruthTable();

    const std::string& GetPostfix() const { return m_strPostfix; }
    const std::vector<int>& GetReferences() const { return m_References; }
    const std::set<int>& GetReferencedRegions() const { return m_Referenced; }
    const std::vector<std::uint8_t>& GetTruthTable() const { return m_Table; }
    // The answer for an event's region mask, with regions at or above regionCount (gone since) as 0.
    bool Passes(std::uint32_t mask, int regionCount) const
    {
        if (m_Table.empty())
            return m_strDefinition == "TRUE";
        // Regions at or above the count are gone: their bits read as 0.
        const std::uint32_t present = regionCount >= 32 ? ~0u : (1u << std::max(regionCount, 0)) - 1u;
        mask &= present;
        std::uint32_t index = 0;
        const int* references = m_References.data();
        const size_t k = m_References.size();
        for (size_t i = 0; i < k; ++i)
            index |= ((mask >> (references[i] & 31)) & 1u) << i;
        return m_Table[index] != 0;
    }

private:
    void Clear();
    bool ResolveOperand(const std::string& operand);

    std::string m_strName;
    std::string m_strPostfix;
    std::string m_strDefinition;
    ZarvoColor m_Color;
    std::uint8_t m_nState = 1;
    CZarvoRegionGatingEngine* m_pEngine = nullptr;
    std::vector<int> m_References;
    std::vector<std::uint8_t> m_Table;
    std::set<int> m_Referenced;
};
} // namespace ZarvoLegacy
