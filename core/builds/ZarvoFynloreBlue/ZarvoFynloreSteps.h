// The cytotoxicity protocols as step tables: the single-tube pair and the blue-laser pair.
#pragma once

#include "generations/blue/ZarvoBlueStepTables.h"

namespace ZarvoFynloreSteps
{
const ZarvoBlueProtocols::CBlueStepTables& Steps();
} // namespace ZarvoFynloreSteps
