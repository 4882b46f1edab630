// The dye-tracking protocols as step tables: the single-tube pair and the blue-laser pair.
#pragma once

#include "generations/blue/ZarvoBlueDyeSteps.h"

namespace ZarvoQuenmorSteps
{
const ZarvoBlueProtocols::CDyeSteps& Steps();
} // namespace ZarvoQuenmorSteps
