// An interval of one parameter, both bounds inclusive; with lower above upper it holds nothing.
#pragma once

#include "legacy/gating/CZarvoRegion.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoHistogramMarker : public CZarvoRegion
{
public:
    bool IsEventInside(const CZarvoEvent* event, int eventIndex) override;
    int WriteKeywordsFCS(ZarvoLegacyKeywords& keywords) override;
    int ReadKeywordsFCS(const ZarvoLegacyKeywords& keywords) override;

    int Create(CZarvoRegionGatingEngine* engine, const std::string& paramName);
    int GetParamName(std::string& name) const;
    int SetParamName(const std::string& name);
    float GetLowerBound() const { return m_fLower; }
    float GetUpperBound() const { return m_fUpper; }
    int SetLowerBound(float x);
    int SetUpperBound(float x);

private:
    ParameterSlot m_Param;
    float m_fLower = 0.0f, m_fUpper = 0.0f;
};
} // namespace ZarvoLegacy
