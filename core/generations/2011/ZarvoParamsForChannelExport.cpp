// A channel's parameter pair from the 2011 repository: exported by the later generations that keep it and
// whose tables have no forward for it (the outputs stay as they were when the channel has none).
#include "exports/ZarvoExports.h"
#include "generations/2011/CZarvoEventRepository2011.h"

using namespace ZarvoExports;

extern "C" {

// Both parameters of a channel; 3 when the channel has none (nothing stored).
ZARVO_EXPORT int32_t ZarvoAssayEngine_GetParamsForChannel(ZarvoHandle engine, int32_t channel, int32_t* linear,
                                                          int32_t* logarithmic)
{
    CZarvoEventRepository2011* repository = CZarvoEventRepository2011::Of(Repository(engine));
    if (!repository || !linear || !logarithmic)
        return 1;
    int lin = 0;
    int log = 0;
    if (repository->GetParamsForChannel(channel, lin, log) != 0)
        return 3;
    *linear = lin;
    *logarithmic = log;
    return 0;
}

} // extern "C"
