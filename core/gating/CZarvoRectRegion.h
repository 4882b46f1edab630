// Axis-parallel rectangle on a dot plot, compared in raw event units with inclusive bounds.
#pragma once

#include "gating/CZarvoTwoParameterRegion.h"

class ZARVO_EXPORT CZarvoRectRegion : public CZarvoTwoParameterRegion
{
public:
    void IsInsideRows(const ZarvoEventRows& rows, quint8* inside) override;
    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;

    int SetRect(float x1, float y1, float x2, float y2);
    int GetRect(float& x1, float& y1, float& x2, float& y2) const;

private:
    // A new rectangle has ymin above ymax, so it holds nothing until its corners are set.
    float m_fXMin = 0.0f;
    float m_fXMax = 1.0f;
    float m_fYMin = 1.0f;
    float m_fYMax = 0.0f;
    float m_fX1 = 0.0f;
    float m_fY1 = 0.0f;
    float m_fX2 = 1.0f;
    float m_fY2 = 1.0f;
};
