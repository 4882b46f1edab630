#include "ZarvoFynloreSteps.h"

#include "generations/blue/ZarvoBlueDyeSteps.h"

using namespace ZarvoBlueProtocols;

namespace ZarvoFynloreSteps
{
// Four minutes of acquisition; speed 2 settles for 10 s, speed 5 for 5 s, any other speed becomes 5.
const CBlueStepTables& Steps()
{
    static const CDyeSteps steps({240000, false, {{2, 10000}, {5, 5000}}, 5000, false});
    return steps;
}
} // namespace ZarvoFynloreSteps
