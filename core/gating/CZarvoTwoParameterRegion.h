// Common part of the regions drawn on a dot plot: the X and Y parameters and the display-unit rule.
#pragma once

#include "gating/CZarvoRegion.h"

class ZARVO_EXPORT CZarvoTwoParameterRegion : public CZarvoRegion
{
public:
    virtual int SetEngineAndParameters(CZarvoRegionGatingEngine* engine, const QString& xName,
                                       const QString& yName);
    virtual int SetParameters(const QString& xName, const QString& yName);
    int GetParamNames(QString& xName, QString& yName) const;

    int GetXParameter() const { return m_nXParam; }
    int GetYParameter() const { return m_nYParam; }
    float GetScale() const { return m_fScale; }
    // Event-unit scale of the ellipse and octagon: the repository's linear scale / 4095.
    void SetScaleFromRepository();

protected:
    // Converts one axis to the plots' 0..4095 display units.
    struct DisplayAxis
    {
        double multiplier = 1.0;
        double divisor = 1.0;
        bool IsIdentity() const { return multiplier == 1.0 && divisor == 1.0; }
        float operator()(float value) const
        {
            return static_cast<float>(static_cast<double>(value) * multiplier / divisor);
        }
    };

    // "$R%dI": "P<x>,P<y>", the parameters numbered from 1.
    void ComposeParameters(CZarvoKeywordWriter& out, int n) const;
    // 0, or 1 when the keyword is missing or names a parameter the repository does not have.
    int ReadParameters(const CZarvoKeywordReader& in, int n);

    // True when both parameters are columns of the rows; the engine and repository must be there.
    bool AxesUsable(const ZarvoEventRows& rows) const;
    DisplayAxis DisplayRule(int parameter) const;
    // 1 when the parameter is the time parameter of the engine's repository.
    bool IsTimeParameter(int parameter) const;
    int LookUp(const QString& name) const;

    int m_nXParam = -1;
    int m_nYParam = -1;
    float m_fScale = 1.0f;
};
