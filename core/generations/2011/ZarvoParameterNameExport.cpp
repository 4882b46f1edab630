// A parameter's names as the 2011 repository gives them, long name first: exported by the 2011 builds and
// by the later generations that keep the 2011 repository.
#include "exports/ZarvoExports.h"
#include "events/CZarvoEventRepository.h"

using namespace ZarvoExports;

extern "C" {

// Both names whole with their terminators, or neither: the buffers are left as they were on -1.
ZARVO_EXPORT int32_t ZarvoAssayEngine_GetParameterName(ZarvoHandle engine, int32_t parameter, char* longName,
                                                       int32_t longSize, char* shortName, int32_t shortSize)
{
    CZarvoEventRepository* repository = Repository(engine);
    QString longText, shortText;
    if (!repository || repository->GetParameterName(parameter, longText, shortText) != 0 || longText.isEmpty() ||
        shortText.isEmpty())
        return -1;
    if (!longName || !shortName || Latin1Length(longText) >= longSize || Latin1Length(shortText) >= shortSize)
        return -1;
    CopyOut(longText, longName, longSize);
    CopyOut(shortText, shortName, shortSize);
    return 0;
}

} // extern "C"
