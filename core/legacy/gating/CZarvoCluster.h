// The events an automatic clustering gave one cluster number: the labels, one per event, are the
// clustering engine's (not owned); an event beyond the labels' count is outside.
#pragma once

#include "legacy/gating/CZarvoRegion.h"

#include <cstdint>

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoCluster : public CZarvoRegion
{
public:
    bool IsEventInside(const CZarvoEvent* event, int eventIndex) override;
    int WriteKeywordsFCS(ZarvoLegacyKeywords& keywords) override;
    int ReadKeywordsFCS(const ZarvoLegacyKeywords& keywords) override;

    // 1 and nothing changed without an engine.
    int Create(CZarvoRegionGatingEngine* engine, std::int32_t clusterNumber);
    std::int32_t GetClusterNumber() const { return m_nCluster; }
    int GetLabelTable(const std::int32_t*& labels) const
    {
        labels = m_pLabels;
        return 0;
    }
    // Null (or a count of 0) leaves every event outside.
    int SetLabelTable(const std::int32_t* labels, int count)
    {
        m_pLabels = labels;
        m_nLabels = labels ? count : 0;
        return 0;
    }

private:
    std::int32_t m_nCluster = 0;
    const std::int32_t* m_pLabels = nullptr;
    int m_nLabels = 0;
};
} // namespace ZarvoLegacy
