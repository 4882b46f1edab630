// The DNA-fragmentation build's engine factory.
#include "ZarvoMarloBlue.h"

#include "CZarvoMarloAssayEngine.h"

#include "exports/ZarvoExports.h"

// C linkage keeps the exported name unmangled; the template argument alone selects which engine is
// created.
extern "C" ZARVO_EXPORT ZarvoHandle CreateZarvoMarloAssayEngine(ZarvoHandle driver, int* result)
{
    return ZarvoExports::CreateBuildEngine<CZarvoMarloAssayEngine>(driver, result);
}
