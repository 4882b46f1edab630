/*
 * Keeps the regions and gates and works out, for the repository's events, which of them each event
 * is in. Region evaluation stores one condition per region in the event; gate evaluation reads
 * only that region mask, so the regions must be evaluated before the gates. An item's place in its
 * list is its number, used both for the conditions and in compiled gate definitions. The
 * evaluating functions return 1 without a repository and 3 for an unknown item or a bad range.
 */
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace ZarvoLegacy
{
CZarvoRegionGatingEngine::~CZarvoRegionGatingEngine() = default;

int CZarvoRegionGatingEngine::SetEventRepository(CZarvoEventRepository* repository)
{
    m_pRepository = repository;
    // Both lists are emptied on every call, even for the same repository. The gates have to go
    // with the regions, since their compiled references are numbers in the region list.
    DeleteAllRegions();
    DeleteAllGates();
    return 0;
}

int CZarvoRegionGatingEngine::GetRegionIndex(const CZarvoRegion* region) const
{
    // Compares addresses, not names. A null pointer is never found, because AddRegion refuses it.
    for (size_t i = 0; i < m_Regions.size(); ++i)
        if (m_Regions[i].get() == region)
            return int(i);
    return -1;
}

int CZarvoRegionGatingEngine::FindGateIndex(const CZarvoGate* gate) const
{
    for (size_t i = 0; i < m_Gates.size(); ++i)
        if (m_Gates[i].get() == gate)
            return int(i);
    return -1;
}

int CZarvoRegionGatingEngine::AddRegion(CZarvoRegion* region)
{
    // Refuses a region already in the list, so each region has one number. Equal names are not
    // checked here; FindRegion returns the first match.
    if (!region || int(m_Regions.size()) >= kMaxRegions || GetRegionIndex(region) >= 0)
        return 1;
    m_Regions.emplace_back(region);
    return 0;
}

int CZarvoRegionGatingEngine::AddGate(CZarvoGate* gate)
{
    // The list takes ownership of the gate on success; a second entry for the same pointer would
    // delete it twice. A refused gate stays with the caller.
    if (!gate || int(m_Gates.size()) >= kMaxGates || FindGateIndex(gate) >= 0)
        return 1;
    m_Gates.emplace_back(gate);
    return 0;
}

int CZarvoRegionGatingEngine::GetRegion(int index, CZarvoRegion*& region) const
{
    // On a bad index the caller's pointer is left untouched, whereas FindRegion sets it to null
    // when it finds nothing.
    if (index < 0 || index >= GetNumRegions())
        return 3;
    region = m_Regions[size_t(index)].get();
    return 0;
}

int CZarvoRegionGatingEngine::GetGate(int index, CZarvoGate*& gate) const
{
    if (index < 0 || index >= GetNumGates())
        return 3;
    gate = m_Gates[size_t(index)].get();
    return 0;
}

int CZarvoRegionGatingEngine::FindRegion(const std::string& name, CZarvoRegion*& region) const
{
    for (const auto& r : m_Regions)
        if (r->Name() == name)
        {
            region = r.get();
            return 0;
        }
    region = nullptr;
    return 3;
}

int CZarvoRegionGatingEngine::FindGate(const std::string& name, CZarvoGate*& gate) const
{
    for (const auto& g : m_Gates)
        if (g->Name() == name)
        {
            gate = g.get();
            return 0;
        }
    gate = nullptr;
    return 3;
}

void CZarvoRegionGatingEngine::DeleteAllRegions()
{
    m_Regions.clear();
}

void CZarvoRegionGatingEngine::DeleteAllGates()
{
    m_Gates.clear();
}

bool CZarvoRegionGatingEngine::RangeValid(int first, int last) const
{
    // Both ends are inclusive, and with no events every range is refused. The repository is used
    // unchecked, so callers test it first.
    const int count = m_pRepository->GetNumEvents();
    return first >= 0 && last >= 0 && first < count && last < count;
}

namespace
{
// f(event, index) for the events first to last, their pointers taken a chunk at a time under one lock of
// the list rather than one lock per event; stops where the list no longer reaches.
template <class F>
void ForEachEvent(const CZarvoEventRepository& repository, int first, int last, F&& f)
{
    constexpr int kChunk = 1024;
    CZarvoEvent* chunk[kChunk];
    // The counter is wider than int so that adding a chunk cannot overflow near the largest index.
    // With no events last is -1 and the loop does not run.
    for (long long at = first; at <= last; at += kChunk)
    {
        // For events 0 to 2499 the chunks are 1024, 1024 and 452.
        const int n = int(std::min<long long>(kChunk, last - at + 1));
        if (repository.GetEvents(int(at), n, chunk) != 0)
            return;
        // Null entries are skipped, and the index still counts them, so f gets the event's true
        // place in the list.
        for (int k = 0; k < n; ++k)
            if (chunk[k])
                f(chunk[k], int(at) + k);
    }
}
} // namespace

int CZarvoRegionGatingEngine::EvaluateRegion(CZarvoRegion* region)
{
    if (!m_pRepository)
        return 1;
    const int n = GetRegionIndex(region);
    // Also catches a null region, so the loop below can use the pointer freely. IsActive is not
    // asked here: a single region is evaluated whatever its state.
    if (n < 0)
        return 3;
    ForEachEvent(*m_pRepository, 0, m_pRepository->GetNumEvents() - 1, [&](CZarvoEvent* event, int i)
                 { event->SetRegionCondition(n, region->IsEventInside(event, i)); });
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateRegion(CZarvoRegion* region, int first, int last)
{
    if (!m_pRepository)
        return 1;
    const int n = GetRegionIndex(region);
    if (n < 0 || !RangeValid(first, last))
        return 3;
    ForEachEvent(*m_pRepository, first, last, [&](CZarvoEvent* event, int i)
                 { event->SetRegionCondition(n, region->IsEventInside(event, i)); });
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateAllRegions()
{
    if (!m_pRepository)
        return 1;
    const int last = m_pRepository->GetNumEvents() - 1;
    for (size_t n = 0; n < m_Regions.size(); ++n)
    {
        CZarvoRegion* region = m_Regions[n].get();
        const bool active = region->IsActive();
        // An inactive region is still walked, to write false over conditions left from when it was
        // active.
        ForEachEvent(*m_pRepository, 0, last, [&](CZarvoEvent* event, int i)
                     { event->SetRegionCondition(int(n), active && region->IsEventInside(event, i)); });
    }
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateRegionsForEvents(int first, int last)
{
    if (!m_pRepository)
        return 1;
    if (!RangeValid(first, last))
        return 3;
    ForEachEvent(*m_pRepository, first, last,
                 [&](CZarvoEvent* event, int i)
                 {
                     // All regions are tested while the event is at hand, so the event pointers
                     // are fetched once and not once per region.
                     for (size_t n = 0; n < m_Regions.size(); ++n)
                     {
                         CZarvoRegion* region = m_Regions[n].get();
                         event->SetRegionCondition(int(n), region->IsActive() && region->IsEventInside(event, i));
                     }
                 });
    return 0;
}

// The gate test of every loop below is CZarvoGate::Passes on the event's region mask, with the region count
// taken once: what CZarvoGate::IsEventInside answers, without a call per event and gate.
int CZarvoRegionGatingEngine::EvaluateGate(CZarvoGate* gate)
{
    if (!m_pRepository)
        return 1;
    const int n = FindGateIndex(gate);
    if (n < 0)
        return 3;
    // Passes reads the bits of regions at or above this count as 0.
    const int regions = GetNumRegions();
    ForEachEvent(*m_pRepository, 0, m_pRepository->GetNumEvents() - 1, [&](CZarvoEvent* event, int)
                 { event->SetGateCondition(n, gate->Passes(event->RegionMask(), regions)); });
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateGate(CZarvoGate* gate, int first, int last)
{
    if (!m_pRepository)
        return 1;
    const int n = FindGateIndex(gate);
    if (n < 0 || !RangeValid(first, last))
        return 3;
    const int regions = GetNumRegions();
    ForEachEvent(*m_pRepository, first, last, [&](CZarvoEvent* event, int)
                 { event->SetGateCondition(n, gate->Passes(event->RegionMask(), regions)); });
    return 0;
}

namespace
{
// A gate's answer depends only on the region bits its definition reads. With few such bits among all the
// gates, every gate's answer is worked out once per combination of them: an event then costs one look-up.
struct CGateWords
{
    std::vector<int> bits;            // the region bits some gate reads, ascending
    std::vector<std::uint32_t> words; // per combination of those bits, the gate bits
    std::uint32_t which = 0;          // the bits of the gates held
    std::uint32_t Of(std::uint32_t regionMask) const
    {
        // Packs the scattered region bits together: with bits 1 and 4, a mask of 16 gives
        // combination 2. Bits no gate reads are ignored.
        std::uint32_t combination = 0;
        for (size_t j = 0; j < bits.size(); ++j)
            combination |= ((regionMask >> bits[j]) & 1u) << j;
        return words[combination];
    }
};

bool TabulateGates(const std::vector<std::unique_ptr<CZarvoGate>>& gates, int regions, CGateWords& table)
{
    // Limits the table to 1024 words; with more bits, filling it could cost more than it saves.
    constexpr size_t kMaxBits = 10;
    std::uint32_t read = 0;
    for (const auto& gate : gates)
        for (const int r : gate->GetReferences())
            if ((r & 31) < regions)
                read |= 1u << (r & 31);
    for (int b = 0; b < 32; ++b)
        if ((read >> b) & 1u)
            table.bits.push_back(b);
    // The table is only partly filled at this point and must not be used after false.
    if (table.bits.size() > kMaxBits)
        return false;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. Three gates give 7.
    table.which = gates.size() >= 32 ? ~0u : (1u << gates.size()) - 1u;
    // When no gate reads a region, as with "TRUE" and "FALSE" alone, there is one word and it
    // serves every event.
    table.words.assign(size_t(1) << table.bits.size(), 0);
    for (size_t combination = 0; combination < table.words.size(); ++combination)
    {
        // The reverse of Of: with bits 1 and 4, combination 2 is spread out to mask 16. Both must
        // use the same order of bits.
        std::uint32_t mask = 0;
        for (size_t j = 0; j < table.bits.size(); ++j)
            mask |= std::uint32_t((combination >> j) & 1u) << table.bits[j];
        for (size_t n = 0; n < gates.size(); ++n)
            if (gates[n]->IsActive() && gates[n]->Passes(mask, regions))
                table.words[combination] |= 1u << n;
    }
    return true;
}
} // namespace

int CZarvoRegionGatingEngine::EvaluateAllGates()
{
    if (!m_pRepository)
        return 1;
    const int count = m_pRepository->GetNumEvents();
    // No events is a success here; passing the range on would give 3, as RangeValid refuses every
    // range then.
    return count > 0 ? EvaluateGatesForEvents(0, count - 1) : 0;
}

int CZarvoRegionGatingEngine::EvaluateGatesForEvents(int first, int last)
{
    if (!m_pRepository)
        return 1;
    if (!RangeValid(first, last))
        return 3;
    const int regions = GetNumRegions();
    CGateWords table;
    // Built anew on each call, so it reflects the gates' present definitions and states and the
    // present region count.
    if (TabulateGates(m_Gates, regions, table))
    {
        ForEachEvent(*m_pRepository, first, last, [&](CZarvoEvent* event, int)
                     { event->SetGateConditions(table.Of(event->RegionMask()), table.which); });
        return 0;
    }
    // Too many region bits for a table: each gate is asked for each event, with the same rule that
    // an inactive gate gives false.
    ForEachEvent(*m_pRepository, first, last,
                 [&](CZarvoEvent* event, int)
                 {
                     const std::uint32_t mask = event->RegionMask();
                     for (size_t n = 0; n < m_Gates.size(); ++n)
                     {
                         const CZarvoGate* gate = m_Gates[n].get();
                         event->SetGateCondition(int(n), gate->IsActive() && gate->Passes(mask, regions));
                     }
                 });
    return 0;
}
} // namespace ZarvoLegacy
