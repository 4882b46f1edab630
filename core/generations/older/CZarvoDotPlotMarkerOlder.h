// The five-parameter build's dot-plot marker test: the second parameter's value is brought to the first's
// scale (times 4/4095 from a linear to a logarithmic first parameter, divided from a logarithmic to a
// linear one, by the names' "Log"), then an angle of 0 holds the events right of the intercept and any
// other angle those on or right of the line, the tangent taken in single precision.
#pragma once

#include "gating/CZarvoDotPlotMarker.h"

class ZARVO_EXPORT CZarvoDotPlotMarkerOlder : public CZarvoDotPlotMarker
{
public:
    static constexpr float kDefaultScaleFactor = 4.0f / 4095.0f;

    void IsInsideRows(const ZarvoEventRows& rows, quint8* inside) override;

    float GetScaleFactor() const { return m_fScaleFactor; }
    void SetScaleFactor(float factor) { m_fScaleFactor = factor; }
    // tan(degrees x 3.1415927 x 0.0055555557) in single precision.
    static float OlderTangent(float degrees);

private:
    float m_fScaleFactor = kDefaultScaleFactor;
};
