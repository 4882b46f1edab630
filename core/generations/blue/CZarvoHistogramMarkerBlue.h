// The histogram marker as the blue-laser data sets store it: its colour as three four-digit hexadecimal
// components in stored order (the lowest byte first) and its definition as the two bounds alone.
#pragma once

#include "gating/CZarvoHistogramMarker.h"

class ZARVO_EXPORT CZarvoHistogramMarkerBlue : public CZarvoHistogramMarker
{
public:
    // The blue form, or the core's when the colour is not three components.
    int ReadKeywords(const CZarvoKeywordReader& in, int n) override;
    // "00ff00200030" gives 0x3020FF; false for anything but twelve hexadecimal digits of bytes.
    static bool ReadComponents(QByteArrayView text, int& color);
};
