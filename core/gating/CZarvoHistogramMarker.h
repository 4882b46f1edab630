// Interval of one parameter on a histogram, both bounds inclusive, in raw event units.
#pragma once

#include "gating/CZarvoRegion.h"

class ZARVO_EXPORT CZarvoHistogramMarker : public CZarvoRegion
{
public:
    void IsInsideRows(const ZarvoEventRows& rows, quint8* inside) override;
    void ComposeKeywords(CZarvoKeywordWriter& out, int n) const override;
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;

    int SetEngineAndParameters(CZarvoRegionGatingEngine* engine, const QString& name);
    int SetParamByName(const QString& name);
    int GetParamName(QString& name) const;
    int GetParameter() const { return m_nParam; }

    float GetLowerBound() const { return m_fLower; }
    float GetUpperBound() const { return m_fUpper; }
    int SetLowerBound(float bound);
    int SetUpperBound(float bound);
    int GetLabelHeight() const { return m_nLabelHeight; }
    void SetLabelHeight(int height) { m_nLabelHeight = height; }

protected:
    void SetParameterIndex(int parameter) { m_nParam = parameter; }

private:
    int m_nParam = -1;
    float m_fLower = 0.0f;
    float m_fUpper = 0.0f;
    int m_nLabelHeight = 50;
};
