// Small library-wide helpers: tick count and detector gain conversions.
#pragma once

#include "platform/ZarvoExport.h"

class ZARVO_EXPORT CZarvoUtility
{
public:
    static unsigned long GetTickCount();
    // Gain factor 2^(index/16).
    static float GetGainFromIndex(int index);
    static int GetIndexFromGain(float gain);
};
