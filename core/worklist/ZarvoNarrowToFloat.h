// double to float without the undefined conversion of values beyond the float range.
#pragma once

#include <cfloat>
#include <cmath>

inline float ZarvoNarrowToFloat(double value)
{
    if (value > double(FLT_MAX))
        return HUGE_VALF;
    if (value < -double(FLT_MAX))
        return -HUGE_VALF;
    return float(value);
}
