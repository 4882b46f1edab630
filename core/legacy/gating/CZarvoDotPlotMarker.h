// A quadrant line on a dot plot: the events right of a line through the X intercept, turned by the
// rotation (degrees, -80 .. 80) from the vertical. A parameter named with "Log" after its first character
// is logarithmic: when only one of the two is, Y is brought to X's scale by the fixed factor 4/4095.
#pragma once

#include "legacy/gating/CZarvoRegion.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoDotPlotMarker : public CZarvoRegion
{
public:
    bool IsEventInside(const CZarvoEvent* event, int eventIndex) override;
    int WriteKeywordsFCS(ZarvoLegacyKeywords& keywords) override;
    int ReadKeywordsFCS(const ZarvoLegacyKeywords& keywords) override;

    int Create(CZarvoRegionGatingEngine* engine, const std::string& xName, const std::string& yName);
    int SetParameters(const std::string& xName, const std::string& yName);
    int GetParamNames(std::string& xName, std::string& yName) const;
    float GetRotation() const { return m_fRotation; }
    // 1 and the old angle kept outside -80 .. 80.
    int SetRotation(float degrees);
    float GetXIntercept() const { return m_fXIntercept; }
    int SetXIntercept(float x);

private:
    void Prepare();

    ParameterSlot m_X, m_Y;
    float m_fRotation = 0.0f;
    float m_fXIntercept = 0.0f;
    const float m_fScale = 4.0f / 4095.0f;
    bool m_bXLog = false, m_bYLog = false;
    double m_dSlope = 0.0; // tan(rotation)
};
} // namespace ZarvoLegacy
