// The factory of the 2011 generation (zarvo_core_generation's FACTORY for 2011): the one definition of
// ZarvoGeneration() its builds link.
#include "generations/2011/CZarvo2011Generation.h"

const IZarvoGeneration& ZarvoGeneration()
{
    static const CZarvo2011Generation generation;
    return generation;
}
