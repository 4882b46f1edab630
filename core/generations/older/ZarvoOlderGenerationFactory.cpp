// The factory of the older generation (zarvo_core_generation's FACTORY for older): the one definition of
// ZarvoGeneration() its builds link.
#include "generations/older/CZarvoOlderGeneration.h"

const IZarvoGeneration& ZarvoGeneration()
{
    static const CZarvoOlderGeneration generation;
    return generation;
}
