#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventRepository.h"

#include <algorithm>

namespace ZarvoLegacy
{
CZarvoRegionGatingEngine::~CZarvoRegionGatingEngine() = default;

int CZarvoRegionGatingEngine::SetEventRepository(CZarvoEventRepository* repository)
{
    m_pRepository = repository;
    DeleteAllRegions();
    DeleteAllGates();
    return 0;
}

int CZarvoRegionGatingEngine::GetRegionIndex(const CZarvoRegion* region) const
{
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
    if (!region || int(m_Regions.size()) >= kMaxRegions || GetRegionIndex(region) >= 0)
        return 1;
    m_Regions.emplace_back(region);
    return 0;
}

int CZarvoRegionGatingEngine::AddGate(CZarvoGate* gate)
{
    if (!gate || int(m_Gates.size()) >= kMaxGates || FindGateIndex(gate) >= 0)
        return 1;
    m_Gates.emplace_back(gate);
    return 0;
}

int CZarvoRegionGatingEngine::GetRegion(int index, CZarvoRegion*& region) const
{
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
    const int count = m_pRepository->GetNumEvents();
    return first >= 0 && last >= 0 && first < count && last < count;
}

int CZarvoRegionGatingEngine::EvaluateRegion(CZarvoRegion* region)
{
    if (!m_pRepository)
        return 1;
    const int n = GetRegionIndex(region);
    if (n < 0)
        return 3;
    const int count = m_pRepository->GetNumEvents();
    for (int i = 0; i < count; ++i)
    {
        CZarvoEvent* event = nullptr;
        if (m_pRepository->GetEvent(i, event) == 0 && event)
            event->SetRegionCondition(n, region->IsEventInside(event, i));
    }
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateRegion(CZarvoRegion* region, int first, int last)
{
    if (!m_pRepository)
        return 1;
    const int n = GetRegionIndex(region);
    if (n < 0 || !RangeValid(first, last))
        return 3;
    for (int i = first; i <= last; ++i)
    {
        CZarvoEvent* event = nullptr;
        if (m_pRepository->GetEvent(i, event) == 0 && event)
            event->SetRegionCondition(n, region->IsEventInside(event, i));
    }
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateAllRegions()
{
    if (!m_pRepository)
        return 1;
    const int count = m_pRepository->GetNumEvents();
    for (size_t n = 0; n < m_Regions.size(); ++n)
    {
        CZarvoRegion* region = m_Regions[n].get();
        const bool active = region->IsActive();
        for (int i = 0; i < count; ++i)
        {
            CZarvoEvent* event = nullptr;
            if (m_pRepository->GetEvent(i, event) == 0 && event)
                event->SetRegionCondition(int(n), active && region->IsEventInside(event, i));
        }
    }
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateRegionsForEvents(int first, int last)
{
    if (!m_pRepository)
        return 1;
    if (!RangeValid(first, last))
        return 3;
    for (int i = first; i <= last; ++i)
    {
        CZarvoEvent* event = nullptr;
        if (m_pRepository->GetEvent(i, event) != 0 || !event)
            continue;
        for (size_t n = 0; n < m_Regions.size(); ++n)
        {
            CZarvoRegion* region = m_Regions[n].get();
            event->SetRegionCondition(int(n), region->IsActive() && region->IsEventInside(event, i));
        }
    }
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateGate(CZarvoGate* gate)
{
    if (!m_pRepository)
        return 1;
    const int n = FindGateIndex(gate);
    if (n < 0)
        return 3;
    const int count = m_pRepository->GetNumEvents();
    for (int i = 0; i < count; ++i)
    {
        CZarvoEvent* event = nullptr;
        if (m_pRepository->GetEvent(i, event) == 0 && event)
            event->SetGateCondition(n, gate->IsEventInside(event));
    }
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateGate(CZarvoGate* gate, int first, int last)
{
    if (!m_pRepository)
        return 1;
    const int n = FindGateIndex(gate);
    if (n < 0 || !RangeValid(first, last))
        return 3;
    for (int i = first; i <= last; ++i)
    {
        CZarvoEvent* event = nullptr;
        if (m_pRepository->GetEvent(i, event) == 0 && event)
            event->SetGateCondition(n, gate->IsEventInside(event));
    }
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateAllGates()
{
    if (!m_pRepository)
        return 1;
    const int count = m_pRepository->GetNumEvents();
    for (size_t n = 0; n < m_Gates.size(); ++n)
    {
        CZarvoGate* gate = m_Gates[n].get();
        const bool active = gate->IsActive();
        for (int i = 0; i < count; ++i)
        {
            CZarvoEvent* event = nullptr;
            if (m_pRepository->GetEvent(i, event) == 0 && event)
                event->SetGateCondition(int(n), active && gate->IsEventInside(event));
        }
    }
    return 0;
}

int CZarvoRegionGatingEngine::EvaluateGatesForEvents(int first, int last)
{
    if (!m_pRepository)
        return 1;
    if (!RangeValid(first, last))
        return 3;
    for (int i = first; i <= last; ++i)
    {
        CZarvoEvent* event = nullptr;
        if (m_pRepository->GetEvent(i, event) != 0 || !event)
            continue;
        for (size_t n = 0; n < m_Gates.size(); ++n)
        {
            CZarvoGate* gate = m_Gates[n].get();
            event->SetGateCondition(int(n), gate->IsActive() && gate->IsEventInside(event));
        }
    }
    return 0;
}
} // namespace ZarvoLegacy
