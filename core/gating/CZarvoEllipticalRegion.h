// Rotated ellipse on a dot plot, compared in display units with its axes rounded to whole units.
#pragma once

#include "gating/CZarvoTwoParameterRegion.h"

class ZARVO_EXPORT CZarvoEllipticalRegion : public CZarvoTwoParameterRegion
{
public:
    void IsInsideRows(const ZarvoEventRows& rows, quint8* inside) override;
    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;

    int SetSettings(float cx, float cy, float a, float b, float degrees);
    int GetSettings(float& cx, float& cy, float& a, float& b, float& degrees) const;

private:
    float m_fCx = 4.0f;
    float m_fCy = 4.0f;
    float m_fA = 1000.0f;
    float m_fB = 600.0f;
    float m_fA2 = 1000000.0f;
    float m_fB2 = 360000.0f;
    float m_fAngle = 0.0f;
    float m_fCos = 1.0f;
    float m_fSin = 0.0f;
};
