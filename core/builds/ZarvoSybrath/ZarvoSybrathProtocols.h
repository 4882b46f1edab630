// The early mitochondrial-potential engine's own protocols: adjust settings (15 steps after the plate's
// loading phases) and sampling (10 steps).
#pragma once

#include <memory>

class CZarvoEarlyAdjustSettingsProtocol;
class CZarvoEarlySamplingProtocol;

namespace ZarvoSybrathProtocols
{
std::unique_ptr<CZarvoEarlyAdjustSettingsProtocol> AdjustSettings();
std::unique_ptr<CZarvoEarlySamplingProtocol> Sampling();
} // namespace ZarvoSybrathProtocols
