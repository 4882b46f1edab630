// The DNA-fragmentation protocols as step tables: the single-tube pair and the blue-laser pair.
#pragma once

#include "generations/blue/ZarvoBlueStepTables.h"

namespace ZarvoMarloSteps
{
const ZarvoBlueProtocols::CBlueStepTables& Steps();
} // namespace ZarvoMarloSteps
