// The factory of the early generation (zarvo_core_generation's FACTORY for early): the one definition of
// ZarvoGeneration() its builds link.
#include "generations/early/CZarvoEarlyGeneration.h"

const IZarvoGeneration& ZarvoGeneration()
{
    static const CZarvoEarlyGeneration generation;
    return generation;
}
