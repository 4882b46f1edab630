#include "ZarvoFynloreSteps.h"

#include "generations/blue/ZarvoBlueDyeSteps.h"

using namespace ZarvoBlueProtocols;

namespace ZarvoFynloreSteps
{
namespace
{
// Four minutes of acquisition; speed 2 settles for 10 s, speed 5 for 5 s, any other speed becomes 5.
const CDyeSteps& Steps()
{
    static const CDyeSteps steps({240000, false, {{2, 10000}, {5, 5000}}, 5000, false});
    return steps;
}
} // namespace

const ProtocolTable& TubeAdjustSettings()
{
    return Steps().TubeAdjustSettings();
}

const ProtocolTable& TubeSampling()
{
    return Steps().TubeSampling();
}

const ProtocolTable& BlueAdjustSettings()
{
    return Steps().BlueAdjustSettings();
}

const ProtocolTable& BlueSampling()
{
    return Steps().BlueSampling();
}

const ProtocolPair& TubePair()
{
    return Steps().TubePair();
}

const ProtocolPair& BluePair()
{
    return Steps().BluePair();
}
} // namespace ZarvoFynloreSteps
