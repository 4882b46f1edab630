// The plate protocols every older build prepares: the generation's sequencer, the build's own adjust-settings
// and sampling protocols, and the generation's plate quick clean and backflush, whose first steps show no
// text. Each is created for the engine and appended to its list in that order.
#pragma once

#include "platform/ZarvoExport.h"

#include <memory>
#include <vector>

class CZarvoProtocol;
class IZarvoProtocolHost;

namespace ZarvoOlderPlateProtocols
{
ZARVO_EXPORT void Prepare(IZarvoProtocolHost& engine, std::vector<CZarvoProtocol*>& list,
                          std::unique_ptr<CZarvoProtocol> adjustSettings, std::unique_ptr<CZarvoProtocol> sampling);
} // namespace ZarvoOlderPlateProtocols
