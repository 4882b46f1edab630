#include "ZarvoQuenmorSteps.h"

namespace ZarvoQuenmorSteps
{
// Two minutes of acquisition, the timeout line on both instruments; speed 2 settles for 10 s, speed 5 for
// 6 s, any other speed becomes 5; the tube adjust settings logs its end.
const ZarvoBlueProtocols::CDyeSteps& Steps()
{
    static const ZarvoBlueProtocols::CDyeSteps steps({120000, true, {{2, 10000}, {5, 6000}}, 6000, true});
    return steps;
}
} // namespace ZarvoQuenmorSteps
