// What event detection asks of the engine it detects for.
#pragma once

#include "base/ZarvoLogType.h"
#include "platform/ZarvoExport.h"

class CZarvoInstrumentDriver;
class QString;

class ZARVO_EXPORT IZarvoDetectionHost
{
public:
    virtual ~IZarvoDetectionHost() = default;

    // The instrument whose readings are detected (its run driver gives the raw-data rate).
    virtual CZarvoInstrumentDriver* GetInstrumentDriver() = 0;
    // Event times in seconds rather than in readings.
    virtual bool IsTimeInSeconds() = 0;
    virtual int AddLogEntry(EZarvoLogType type, const QString& text) = 0;
    // Fills one event's row of the repository from the detected peaks.
    virtual void SetEventParameters(float* peaks, float* peakLevels, int count, float width, float area,
                                    float time, float* row) = 0;
};
