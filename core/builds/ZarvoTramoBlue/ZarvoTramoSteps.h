// The membrane-marker apoptosis protocols as step tables: the single-tube pair and the blue-laser pair.
#pragma once

#include "generations/blue/CZarvoBlueStepProtocol.h"

namespace ZarvoTramoSteps
{
const ZarvoBlueProtocols::ProtocolTable& TubeAdjustSettings();
const ZarvoBlueProtocols::ProtocolTable& TubeSampling();
const ZarvoBlueProtocols::ProtocolTable& BlueAdjustSettings();
const ZarvoBlueProtocols::ProtocolTable& BlueSampling();
const ZarvoBlueProtocols::ProtocolPair& TubePair();
const ZarvoBlueProtocols::ProtocolPair& BluePair();
} // namespace ZarvoTramoSteps
