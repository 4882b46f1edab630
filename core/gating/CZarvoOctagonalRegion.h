// Eight-cornered polygon on a dot plot, tested by non-zero winding in display units.
#pragma once

#include "gating/CZarvoTwoParameterRegion.h"

class ZARVO_EXPORT CZarvoOctagonalRegion : public CZarvoTwoParameterRegion
{
public:
    static constexpr int kVertices = 8;

    void IsInsideRows(const ZarvoEventRows& rows, quint8* inside) override;
    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;

    // k from 1 to 8; 6 and no change for any other k.
    int SetVertex(int k, float x, float y);
    int GetVertex(int k, float& x, float& y) const;

private:
    float m_fX[kVertices] = {1.5f, 2.5f, 3.0f, 3.0f, 2.5f, 1.5f, 1.0f, 1.0f};
    float m_fY[kVertices] = {3.0f, 3.0f, 2.5f, 1.5f, 1.0f, 1.0f, 1.5f, 2.5f};
};
