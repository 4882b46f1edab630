// One legacy event record: its parameter values (in the repository's value block) and the region and
// gate masks the gating engine writes.
#pragma once

#include "platform/ZarvoExport.h"

#include <cstdint>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoEvent
{
public:
    int GetParamValue(int n, float& value) const;
    int SetParamValue(int n, float value);
    bool GetRegionCondition(int n) const { return n >= 0 && n < 32 && ((m_nRegionMask >> n) & 1u); }
    bool GetGateCondition(int n) const { return n >= 0 && n < 32 && ((m_nGateMask >> n) & 1u); }
    int SetRegionCondition(int n, bool value) { return SetBit(m_nRegionMask, n, value); }
    int SetGateCondition(int n, bool value) { return SetBit(m_nGateMask, n, value); }
    int ClearRegionCondition(int n) { return SetBit(m_nRegionMask, n, false); }
    int ClearGateCondition(int n) { return SetBit(m_nGateMask, n, false); }
    void ClearAllRegionConditions() { m_nRegionMask = 0; }
    void ClearAllGateConditions() { m_nGateMask = 0; }
    // The gate bits that which selects, from bits; the others kept.
    void SetGateConditions(std::uint32_t bits, std::uint32_t which) { m_nGateMask = (m_nGateMask & ~which) | (bits & which); }
    int GetNumParams() const { return m_nParams; }

    std::uint32_t RegionMask() const { return m_nRegionMask; }
    std::uint32_t GateMask() const { return m_nGateMask; }
    // The values without checks, for the gating loops; null for a record not handed out.
    const float* Values() const { return m_pValues; }

protected:
    // A record of a repository form that keeps the values in an allocation of its own.
    void Bind(int params, float* values)
    {
        m_nParams = params;
        m_pValues = values;
    }

private:
    friend class CZarvoEventRepository;
    static int SetBit(std::uint32_t& mask, int n, bool value)
    {
        if (n < 0 || n >= 32)
            return 3;
        // Without a branch: the answers of a region over a run of events are as good as random.
        mask = (mask & ~(1u << n)) | (std::uint32_t(value) << n);
        return 0;
    }

    int m_nParams = 0;
    std::uint32_t m_nRegionMask = 0;
    std::uint32_t m_nGateMask = 0;
    float* m_pValues = nullptr;
};
} // namespace ZarvoLegacy
