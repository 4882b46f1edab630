/*
 * Compiles a gate's definition and carries the gate to and from keywords. SetDefinition has the
 * text converted to postfix form, with ResolveOperand called back to turn operands into region
 * numbers, and CompileTruthTable then builds the table that Passes looks up. Names and numbers are
 * resolved at that moment, so the engine must be set and must already hold the regions.
 */
#include "legacy/gating/CZarvoGate.h"

#include "legacy/events/CZarvoEvent.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/gating/ZarvoLegacyKeywords.h"

#include "gating/ZarvoGateDefinition.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ZarvoLegacy
{
namespace
{
bool IsConstant(const std::string& text)
{
    return text == "TRUE" || text == "FALSE";
}

// Key(2, "DEF") gives "ZRV$G2DEF".
std::string Key(int number, const char* suffix)
{
    return "ZRV$G" + std::to_string(number) + suffix;
}
} // namespace

int CZarvoGate::Create(CZarvoRegionGatingEngine* engine)
{
    if (!engine)
        return 1;
    m_pEngine = engine;
    return 0;
}

int CZarvoGate::SetName(const std::string& name)
{
    if (!CZarvoRegion::IsValidName(name))
        return 1;
    m_strName = name;
    return 0;
}

void CZarvoGate::Clear()
{
    m_strPostfix.clear();
    m_strDefinition.clear();
    m_References.clear();
    m_Referenced.clear();
    m_Table.clear();
}

// "R" followed only by digits ("R" alone is 0) is a region number below the region count; anything else
// a region name.
bool CZarvoGate::ResolveOperand(const std::string& operand)
{
    // Counts occurrences, not distinct regions: a region named twice takes two places, since each
    // occurrence doubles the table.
    if (!m_pEngine || int(m_References.size()) >= kMaxOperands)
        return false;
    int number = -1;
    if (operand[0] == 'R' && operand.find_first_not_of("0123456789", 1) == std::string::npos)
    {
        // The length limit also keeps the digits well within what atoi can hold.
        if (operand.size() > 3)
            return false; // no region count has three digits
        number = operand.size() > 1 ? std::atoi(operand.c_str() + 1) : 0;
        if (number >= m_pEngine->GetNumRegions())
            return false;
    }
    else
    {
        CZarvoRegion* region = nullptr;
        if (m_pEngine->FindRegion(operand, region) != 0 || !region)
            return false;
        number = m_pEngine->GetRegionIndex(region);
    }
    // The place in this list is the operand's bit in the table index. With references 0 and 2, an
    // event in region 2 only has mask 4 and reads entry 2.
    m_References.push_back(number);
    m_Referenced.insert(number);
    return true;
}

int CZarvoGate::SetDefinition(const std::string& text)
{
    if (!m_pEngine)
        return 1;
    // Must come before the conversion, because ResolveOperand appends to the reference list.
    Clear();
    if (IsConstant(text))
    {
        m_strDefinition = text;
        CompileTruthTable();
        return 0;
    }
    std::string postfix;
    if (!ZarvoGateDefinition::Convert(text, postfix, [this](std::string_view operand)
                                      { return ResolveOperand(std::string(operand)); }))
    {
        // Drops the references gathered before the refusal. With no table and no text, the gate
        // then passes no event.
        Clear();
        return 1;
    }
    m_strPostfix = postfix;
    m_strDefinition = text;
    CompileTruthTable();
    return 0;
}

int CZarvoGate::GetDefinition(std::string& text) const
{
    if (!m_pEngine)
        return 1;
    text = m_strDefinition;
    return 0;
}

int CZarvoGate::CompileTruthTable()
{
    m_Table.clear();
    // Passes answers a constant from the text while the table is empty, so the table must stay
    // empty here.
    if (IsConstant(m_strDefinition))
        return 1;
    if (!m_pEngine)
        return 0;
    return ZarvoGateDefinition::Compile(m_strPostfix, int(m_References.size()), m_Table) ? 1 : 0;
}

bool CZarvoGate::IsEventInside(const CZarvoEvent* event)
{
    // The answer comes from the region bits stored in the event, so the regions have to be
    // evaluated first.
    if (!event)
        return false;
    return Passes(event->RegionMask(), m_pEngine ? m_pEngine->GetNumRegions() : 0);
}

int CZarvoGate::WriteKeywordsFCS(ZarvoLegacyKeywords& keywords)
{
    // The index is -1 for a gate not in the engine, which makes n 0: nothing is written, and that
    // is no error. The first gate is number 1.
    const int n = m_pEngine ? m_pEngine->FindGateIndex(this) + 1 : 0;
    if (n < 1)
        return 0;
    char color[16];
    // Four hex digits per channel: 255, 0, 4096 becomes "00ff00001000".
    std::snprintf(color, sizeof color, "%.4x%.4x%.4x", unsigned(m_Color.red), unsigned(m_Color.green),
                  unsigned(m_Color.blue));
    keywords.Add(Key(n, "S"), m_strName);
    keywords.Add(Key(n, "COL"), color);
    keywords.Add(Key(n, "DEF"), m_strDefinition);
    return 0;
}

int CZarvoGate::ReadKeywordsFCS(const ZarvoLegacyKeywords& keywords)
{
    const int n = m_pEngine ? m_pEngine->FindGateIndex(this) + 1 : 0;
    const std::string* name = n > 0 ? keywords.Find(Key(n, "S")) : nullptr;
    const std::string* color = n > 0 ? keywords.Find(Key(n, "COL")) : nullptr;
    const std::string* definition = n > 0 ? keywords.Find(Key(n, "DEF")) : nullptr;
    // All three keywords and the colour's form are checked before anything is set, so a missing
    // one leaves the gate as it was.
    if (!name || !color || !definition || color->size() != 12 ||
        color->find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return 1;
    const auto group = [&](int k)
    { return std::uint16_t(std::strtoul(color->substr(size_t(k) * 4, 4).c_str(), nullptr, 16)); };
    if (SetName(*name) != 0)
        return 1;
    SetColor({group(0), group(1), group(2)});
    return SetDefinition(*definition) == 0 ? 0 : 1;
}
} // namespace ZarvoLegacy
