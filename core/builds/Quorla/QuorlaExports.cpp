// The main program's build: its engine factory.
#include "Quorla.h"

#include "CPlenwickAssayEngine.h"

#include "exports/ZarvoExports.h"

#include <new>

using namespace ZarvoExports;

extern "C"
{

    ZARVO_EXPORT ZarvoHandle CreatePlenwickAssayEngine(ZarvoHandle driver, int* result)
    {
        std::unique_ptr<CZarvoAssayEngine> engine(new (std::nothrow) CPlenwickAssayEngine());
        if (!engine)
        {
            if (result)
                *result = 1;
            return 0;
        }
        int status = 1;
        const ZarvoHandle handle = AdoptEngine(std::move(engine), driver, &status);
        if (result)
            *result = handle ? status : 1;
        return handle;
    }

} // extern "C"
