/* A C11 host of Zarvo30 through its public header only, built with the address sanitizer (its leak check
 * runs at exit): the detached driver, then every engine factory in turn, each engine's name and data code
 * printed and the engine shut down, the driver destroyed. A second driver while one lives is refused; after
 * the destruction a new one is made.
 *
 *     zarvo_legacy_engines_host    prints engine FACTORY "NAME" "CODE" per factory, then "failures N"
 */
#include "Zarvo30.h"

#include "zarvo_c_check.h"

#include <stdio.h>
#include <string.h>

typedef ZarvoHandle (*Factory)(ZarvoHandle driver);

static ZarvoHandle ClusteringTivan(ZarvoHandle driver)
{
    return CreateZarvoFerrowinClusteringAssayEngineTivan(driver, NULL, NULL);
}
static ZarvoHandle ClusteringTivan96(ZarvoHandle driver)
{
    return CreateZarvoFerrowinClusteringAssayEngineTivan96(driver, NULL, NULL);
}

#define FACTORY(name) {#name, name}
static const struct
{
    const char* name;
    Factory make;
} kFactories[] = {
    FACTORY(CreateZarvoFerrowinAssayEngineTivan),
    FACTORY(CreateZarvoFerrowinAssayEngineKemwa),
    {"CreateZarvoFerrowinClusteringAssayEngineTivan", ClusteringTivan},
    {"CreateZarvoFerrowinClusteringAssayEngineTivan96", ClusteringTivan96},
    FACTORY(CreateZarvoSolvaneAssayEngineTivan),
    FACTORY(CreateZarvoSolvaneAssayEngineTivan96),
    FACTORY(CreateZarvoSolvanePlusAssayEngineTivan96),
    FACTORY(CreateZarvoSolvanePlusV2AssayEngineTivan96),
    FACTORY(CreateZarvoCheckAssayEngineTivan),
    FACTORY(CreateZarvoCheckAssayEngineKemwa),
    FACTORY(CreateZarvoCheckAssayQuarnelEngineKemwa),
    FACTORY(CreateZarvoTramoAssayEngineTivan),
    FACTORY(CreateZarvoTramoAssayEngineTivan96),
    FACTORY(CreateZarvoCleanShutdownAssayEngineTivan),
    FACTORY(CreateZarvoCleanShutdownAssayEngineTivan96),
    FACTORY(CreateZarvoOrbanelAssayEngineTivan),
    FACTORY(CreateZarvoOrbanelAssayEngineTivan96),
    FACTORY(CreateZarvoMarloAssayEngineTivan),
    FACTORY(CreateZarvoMarloAssayEngineTivan96),
    FACTORY(CreateZarvoMultiDrevaneAssayEngineTivan),
    FACTORY(CreateZarvoMultiDrevaneAssayEngineTivan96),
    FACTORY(CreateZarvoEndofSessionCleaningAssayEngine),
    FACTORY(CreateZarvoCFSEScreenAssayEngineTivan),
    FACTORY(CreateZarvoCFSEScreenAssayEngineTivan96),
    FACTORY(CreateZarvoVelloxAssayEngineTivan),
    FACTORY(CreateZarvoVelloxAssayEngineTivan96),
    FACTORY(CreateZarvoHalbrin4AssayEngineTivan),
    FACTORY(CreateZarvoHalbrin4AssayEngineTivan96),
};

int main(void)
{
    static int host;
    SetUDAQFormDevicePointer(&host);
    const ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    CHECK(driver != 0, "the driver");
    CHECK(CreateZarvoInstrumentDriverDetached() == 0, "a second driver while the first lives");

    for (size_t f = 0; f < sizeof kFactories / sizeof kFactories[0]; ++f)
    {
        const ZarvoHandle engine = kFactories[f].make(driver);
        if (engine == 0)
        {
            fprintf(stderr, "FAILED: %s gave no engine\n", kFactories[f].name);
            ++g_failures;
            continue;
        }
        char name[64] = "";
        char code[8] = "";
        CHECK(ZarvoAssayEngine_GetName(engine, name, (int32_t)sizeof name) == 0, "the engine's name");
        CHECK(ZarvoAssayEngine_GetExtName(engine, code, (int32_t)sizeof code) == 0, "the engine's data code");
        CHECK(name[0] != '\0', "a name");
        printf("engine %s \"%s\" \"%s\"\n", kFactories[f].name, name, code);
        ShutdownZarvoAssayEngine(engine);
        /* the handle names nothing now */
        CHECK(ZarvoAssayEngine_GetName(engine, name, (int32_t)sizeof name) == -1, "a shut-down engine's handle");
    }
    ShutdownZarvoAssayEngine(0);

    DestroyZarvoInstrumentDriverTivan(driver);
    const ZarvoHandle again = CreateZarvoInstrumentDriverDetached();
    CHECK(again != 0, "a driver after the first one's destruction");
    DestroyZarvoInstrumentDriverTivan(again);
    printf("failures %d\n", g_failures);
    fflush(stdout);
    return g_failures == 0 ? 0 : 1;
}
