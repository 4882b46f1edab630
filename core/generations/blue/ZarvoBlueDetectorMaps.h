// Which detector feeds which pair of parameters (linear, logarithmic) in the blue builds' drivers, and the
// forward-scatter detection channel of the connected instrument.
#pragma once

#include "platform/ZarvoExport.h"

#include <initializer_list>

class CZarvoInstrumentDriver;

namespace ZarvoBlueDetectorMaps
{
struct Entry
{
    int detector;
    int linear;
    int logarithmic;
};

// Replaces the driver's PMT and photodiode maps with these entries, so that no detector of an earlier
// layout still names a parameter (its "$PnV" would be written for the wrong detector).
ZARVO_EXPORT void Set(CZarvoInstrumentDriver* driver, std::initializer_list<Entry> pmts,
                      std::initializer_list<Entry> photodiodes);
// 4 when the driver reports 5 channels, else 3; without a driver the engine's own choice.
ZARVO_EXPORT int ForwardScatterChannel(CZarvoInstrumentDriver* driver, int withoutDriver = 3);
} // namespace ZarvoBlueDetectorMaps
