// The DNA-content protocols as step tables: the single-tube pair and the blue-laser pair.
#pragma once

#include "generations/blue/ZarvoBlueStepTables.h"

namespace ZarvoOrbanelSteps
{
const ZarvoBlueProtocols::CBlueStepTables& Steps();
// Either adjust-settings table: the ones whose protocols take a new run speed at once.
bool IsAdjustSettings(const ZarvoBlueProtocols::ProtocolTable& table);
} // namespace ZarvoOrbanelSteps
