// The factory of the blue-laser generation (zarvo_core_generation's FACTORY for blue): the one definition
// of ZarvoGeneration() its builds link.
#include "generations/blue/CZarvoBlueGeneration.h"

const IZarvoGeneration& ZarvoGeneration()
{
    static const CZarvoBlueGeneration generation;
    return generation;
}
