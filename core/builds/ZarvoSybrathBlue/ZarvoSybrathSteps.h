// The blue-laser mitochondrial-potential protocols as step tables: the single-tube pair and the blue-laser
// pair.
#pragma once

#include "generations/blue/ZarvoBlueStepTables.h"

namespace ZarvoSybrathSteps
{
const ZarvoBlueProtocols::CBlueStepTables& Steps();
} // namespace ZarvoSybrathSteps
