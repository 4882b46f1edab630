// Colours as three four-digit hexadecimal groups ("%.4x%.4x%.4x": red, green, blue), the form the
// five-parameter build writes; the colour itself is 0xRRGGBB as everywhere else.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace ZarvoColourGroups
{
inline QByteArray Groups(int color)
{
    const auto group = [](int component) { return QByteArray::number(component & 0xFF, 16).rightJustified(4, '0'); };
    return group(color >> 16) + group(color >> 8) + group(color);
}

// False unless the text holds three groups of four hexadecimal digits (a colour of the newer builds, one
// "0x" number, is refused rather than read as meaningless components).
inline bool FromGroups(QByteArrayView text, int& color)
{
    if (text.size() != 12)
        return false;
    int value = 0;
    for (int g = 0; g < 3; ++g)
    {
        bool ok = false;
        const int component = text.sliced(g * 4, 4).toInt(&ok, 16);
        if (!ok || component < 0 || component > 0xFF)
            return false;
        value = value << 8 | component;
    }
    color = value;
    return true;
}
} // namespace ZarvoColourGroups
