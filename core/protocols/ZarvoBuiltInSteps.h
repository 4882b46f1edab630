// The step lists of the built-in fluidics protocols.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <vector>

namespace ZarvoBuiltInSteps
{
std::vector<CZarvoProtocol::ProtocolStep> BackFlush();
std::vector<CZarvoProtocol::ProtocolStep> BackFlushTivan96();
std::vector<CZarvoProtocol::ProtocolStep> QuickClean();
std::vector<CZarvoProtocol::ProtocolStep> QuickCleanTivan96();
} // namespace ZarvoBuiltInSteps
