// The membrane-marker apoptosis protocols as step tables: the single-tube pair and the blue-laser pair.
#pragma once

#include "generations/blue/ZarvoBlueStepTables.h"

namespace ZarvoTramoSteps
{
const ZarvoBlueProtocols::CBlueStepTables& Steps();
} // namespace ZarvoTramoSteps
