// Colours of regions, markers and gates as the five-parameter build writes them: red, green and blue as
// three four-digit hexadecimal groups ("%.4x%.4x%.4x"); the colour itself is 0xRRGGBB as everywhere else.
#pragma once

#include "gating/ZarvoColourGroups.h"

namespace ZarvoOlderColor
{
using ZarvoColourGroups::FromGroups;
using ZarvoColourGroups::Groups;
} // namespace ZarvoOlderColor
