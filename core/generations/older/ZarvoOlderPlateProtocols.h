// The plate protocols every older build prepares: the generation's sequencer, the build's own adjust-settings
// and sampling protocols, and the generation's plate quick clean and backflush, whose first steps show no
// text. Each is created for the engine and appended to its list in that order; a protocol the build puts
// before the backflush (the early proliferation build's pump reset) goes there. 1 when any of them could
// not be created (it is listed without steps), else 0.
#pragma once

#include "platform/ZarvoExport.h"

#include <memory>
#include <vector>

class CZarvoProtocol;
class IZarvoProtocolHost;

namespace ZarvoOlderPlateProtocols
{
ZARVO_EXPORT int Prepare(IZarvoProtocolHost& engine, std::vector<CZarvoProtocol*>& list,
                         std::unique_ptr<CZarvoProtocol> adjustSettings, std::unique_ptr<CZarvoProtocol> sampling,
                         std::unique_ptr<CZarvoProtocol> beforeBackFlush = nullptr);
} // namespace ZarvoOlderPlateProtocols
