// Small library-wide helpers: tick count and detector gain conversions.
#pragma once

#include "platform/ZarvoExport.h"

class ZARVO_EXPORT CZarvoUtility
{
public:
    static unsigned long GetTickCount();
    // Table-driven CRC-16 (polynomial 0x1021, augmented form, no reflection or final XOR).
    static unsigned ComputeCRC16(unsigned start, const unsigned char* data, long length);
    // Gain factor 2^(index/16).
    static float GetGainFromIndex(int index);
    static int GetIndexFromGain(float gain);
};
