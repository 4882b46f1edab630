// Slanted threshold line X = intercept + tan(angle) * Y on a dot plot; holds the events to its right.
#pragma once

#include "gating/CZarvoTwoParameterRegion.h"

class ZARVO_EXPORT CZarvoDotPlotMarker : public CZarvoTwoParameterRegion
{
public:
    static constexpr float kMaxAngle = 80.0f;

    void IsInsideRows(const ZarvoEventRows& rows, quint8* inside) override;
    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;

    // 1 and no change outside -80..80 degrees.
    int SetAngle(float degrees);
    float GetAngle() const { return m_fAngle; }
    int SetIntercept(float intercept);
    float GetIntercept() const { return m_fIntercept; }

    // The slope factor of a line at that angle, as the inside test uses it.
    static float Tangent(float degrees);

private:
    float m_fAngle = 0.0f;
    float m_fIntercept = 0.0f;
};
