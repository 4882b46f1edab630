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
        return CreateBuildEngine<CPlenwickAssayEngine>(driver, result);
    }

} // extern "C"
