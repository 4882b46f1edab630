// Short hands for writing step tables on the step kit: calls whose result is not used, STATUS texts, the
// waste and capillary commands and rows.
#pragma once

#include "legacy/protocols/CZarvoStepProtocol.h"
#include "legacy/drivers/CZarvoRunDriver.h"

#include <utility>
#include <vector>

namespace ZarvoLegacy::ZarvoStepRows
{
using W = EZarvoStepWait;
using C = EZarvoStepCall;
inline constexpr int kWasteBit = CZarvoRunDriver::kWaste, kCapillaryBit = CZarvoRunDriver::kCapillaryRun;
inline constexpr int kSpeed = CZarvoStepProtocol::kCapillarySpeed;

inline ZarvoStepCall Ignored(C call, int arg = 0)
{
    return ZarvoStepCall{call, arg, false, {}};
}
inline ZarvoStepCall Text(const char* text)
{
    return ZarvoStepCall{C::LogText, 0, false, text};
}
inline const std::vector<ZarvoStepCall>& LasersAndPMs()
{
    static const std::vector<ZarvoStepCall> calls = {{C::LaserOn, 0}, {C::PMOn, 0}, {C::PMOn, 1}};
    return calls;
}
inline std::vector<ZarvoStepCall> Waste(int rate)
{
    return {{C::FlowRate, rate}, {C::PrepareWaste}, {C::StartWaste}};
}
inline std::vector<ZarvoStepCall> Capillary(int rate)
{
    return {{C::FlowRate, rate}, {C::PrepareCapillary}, {C::StartCapillary}};
}
inline std::vector<ZarvoStepCall> Join(std::vector<ZarvoStepCall> a, const std::vector<ZarvoStepCall>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline ZarvoStepRow Row(W wait, std::vector<ZarvoStepCall> calls, bool logged = true, int bit = 0)
{
    ZarvoStepRow row;
    row.wait = wait;
    row.bit = bit;
    row.logged = logged;
    row.calls = std::move(calls);
    return row;
}
} // namespace ZarvoLegacy::ZarvoStepRows
