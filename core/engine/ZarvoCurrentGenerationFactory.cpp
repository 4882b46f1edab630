// The factory of the current generation. Not among the shared core sources: each generation links its
// own definition of ZarvoGeneration() (zarvo_core_generation's FACTORY).
#include "engine/CZarvoCoreGeneration.h"

const IZarvoGeneration& ZarvoGeneration()
{
    static const CZarvoCoreGeneration generation;
    return generation;
}
