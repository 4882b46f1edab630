// The early proliferation engine's own protocols: adjust settings (16 steps after the plate's loading
// phases) and sampling (10 steps), on the early plate builds' shared protocol forms.
#pragma once

#include <memory>

class CZarvoEarlyAdjustSettingsProtocol;
class CZarvoEarlySamplingProtocol;

namespace ZarvoBrastelProtocols
{
std::unique_ptr<CZarvoEarlyAdjustSettingsProtocol> AdjustSettings();
std::unique_ptr<CZarvoEarlySamplingProtocol> Sampling();
} // namespace ZarvoBrastelProtocols
