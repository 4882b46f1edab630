// The DNA-content protocols as step tables: the single-tube pair and the blue-laser pair.
#pragma once

#include "generations/blue/CZarvoBlueStepProtocol.h"

namespace ZarvoOrbanelSteps
{
const ZarvoBlueProtocols::ProtocolTable& TubeAdjustSettings();
const ZarvoBlueProtocols::ProtocolTable& TubeSampling();
const ZarvoBlueProtocols::ProtocolTable& BlueAdjustSettings();
const ZarvoBlueProtocols::ProtocolTable& BlueSampling();
const ZarvoBlueProtocols::ProtocolPair& TubePair();
const ZarvoBlueProtocols::ProtocolPair& BluePair();
// Either adjust-settings table: the ones whose protocols take a new run speed at once.
bool IsAdjustSettings(const ZarvoBlueProtocols::ProtocolTable& table);
} // namespace ZarvoOrbanelSteps
