// What event detection tells its assay engine: each new event's values, and a stop it cannot report
// through a result code.
#pragma once

#include <string>

namespace ZarvoLegacy
{
class CZarvoEvent;

class IZarvoEventListener
{
public:
    virtual ~IZarvoEventListener() = default;
    // Per channel the linear and logarithmic heights; the width in (up-sampled) frames; the time in readings.
    virtual void SetEventParameters(const float* linear, const float* logarithm, int channels, float width,
                                    float reserved, float time, CZarvoEvent* event) = 0;
    // Log entry types as the engines' logs: 1 ACTION, 2 STATUS, 4 WARNING, 8 ERROR.
    virtual void AddLogEntry(int /*type*/, const std::string& /*text*/) {}
};

// The legacy engines' mapping of the heights to the ten parameters (FSC, PM1, PM2 peak, width, time, logs).
void StoreLegacyEventValues(CZarvoEvent* event, const float* linear, const float* logarithm, int channels,
                            float width, float time);
} // namespace ZarvoLegacy
