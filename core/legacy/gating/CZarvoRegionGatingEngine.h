// The regions (at most 32) and gates (at most 32) of one assay engine, which it owns, and the loops that
// write their answers into the events' region and gate masks. A region's or gate's position is its bit.
#pragma once

#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegion.h"

#include <memory>
#include <string>
#include <vector>

namespace ZarvoLegacy
{
class CZarvoEventRepository;

class ZARVO_EXPORT CZarvoRegionGatingEngine
{
public:
    static constexpr int kMaxRegions = 32;
    static constexpr int kMaxGates = 32;

    CZarvoRegionGatingEngine() = default;
    virtual ~CZarvoRegionGatingEngine();
    CZarvoRegionGatingEngine(const CZarvoRegionGatingEngine&) = delete;
    CZarvoRegionGatingEngine& operator=(const CZarvoRegionGatingEngine&) = delete;

    // Discards every region and gate.
    int SetEventRepository(CZarvoEventRepository* repository);
    CZarvoEventRepository* GetEventRepository() const { return m_pRepository; }
    int GetNumRegions() const { return int(m_Regions.size()); }
    int GetNumGates() const { return int(m_Gates.size()); }
    int GetRegionIndex(const CZarvoRegion* region) const;
    int FindGateIndex(const CZarvoGate* gate) const;
    // Takes the object on success; 1 for null, a full list or an object already in it (it would be
    // deleted twice).
    int AddRegion(CZarvoRegion* region);
    int AddGate(CZarvoGate* gate);
    int GetRegion(int index, CZarvoRegion*& region) const;
    int GetGate(int index, CZarvoGate*& gate) const;
    int FindRegion(const std::string& name, CZarvoRegion*& region) const;
    int FindGate(const std::string& name, CZarvoGate*& gate) const;
    void DeleteAllRegions();
    void DeleteAllGates();

    // Single-object forms ignore the state; whole-list and range forms give 0 for inactive objects.
    int EvaluateRegion(CZarvoRegion* region);
    int EvaluateRegion(CZarvoRegion* region, int first, int last);
    int EvaluateAllRegions();
    int EvaluateRegionsForEvents(int first, int last);
    int EvaluateGate(CZarvoGate* gate);
    int EvaluateGate(CZarvoGate* gate, int first, int last);
    int EvaluateAllGates();
    int EvaluateGatesForEvents(int first, int last);

private:
    bool RangeValid(int first, int last) const;

    CZarvoEventRepository* m_pRepository = nullptr;
    std::vector<std::unique_ptr<CZarvoRegion>> m_Regions;
    std::vector<std::unique_ptr<CZarvoGate>> m_Gates;
};
} // namespace ZarvoLegacy
