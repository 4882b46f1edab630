// A rectangle on two parameters, all four bounds inclusive.
#pragma once

#include "legacy/gating/CZarvoRegion.h"

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoRectRegion : public CZarvoRegion
{
public:
    // The engine calls this per event when it evaluates the region and stores the answer as that
    // region's condition in the event.
    bool IsEventInside(const CZarvoEvent* event, int eventIndex) override;
    int WriteKeywordsFCS(ZarvoLegacyKeywords& keywords) override;
    int ReadKeywordsFCS(const ZarvoLegacyKeywords& keywords) override;

    int Create(CZarvoRegionGatingEngine* engine, const std::string& xName, const std::string& yName);
    int SetParamNames(const std::string& xName, const std::string& yName);
    int GetParamNames(std::string& xName, std::string& yName) const;
    int GetRect(float& left, float& top, float& right, float& bottom) const;
    // Any two opposite corners.
    int SetRect(float x1, float y1, float x2, float y2);

private:
    // A slot keeps the parameter's index between events; Rename clears its repository pointer, so
    // that the index is looked up again.
    ParameterSlot m_X, m_Y;
    // Until other corners are set, the rectangle spans 0 to 1 on both parameters.
    float m_fLeft = 0.0f, m_fTop = 0.0f, m_fRight = 1.0f, m_fBottom = 1.0f;
};
} // namespace ZarvoLegacy
