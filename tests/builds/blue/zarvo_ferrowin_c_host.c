/* The viability build's public header in C11: the factory finds the clustering library beside the build's
   own file, the call-backs are taken, and the reagent texts go in and come back. */
#include "ZarvoFerrowinBlue.h"

#include <stdio.h>
#include <string.h>

static int Progress(int remaining, int total)
{
    (void)remaining;
    (void)total;
    return 0;
}

static void Log(int level, const char* text)
{
    (void)level;
    (void)text;
}

int main(void)
{
    int status = -1;
    char lot[16] = "";
    ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    ZarvoHandle engine = CreateZarvoFerrowinClusteringAssayEngine(driver, Progress, Log, &status);
    if (!engine || status != 0)
    {
        printf("factory: engine %ld, status %d\n", (long)engine, status);
        return 1;
    }
    if (ZarvoFerrowinClusteringAssayEngine_GetRCSAnalysisStatus(engine) != 1)
    {
        printf("a new engine's analysis status is not 1\n");
        return 1;
    }
    ZarvoFerrowinAssayEngine_SetReagentLotNumber(engine, "L1,2");
    if (ZarvoFerrowinAssayEngine_GetReagentLotNumber(engine, lot, sizeof lot) != 0 || strcmp(lot, "L1,2") != 0)
    {
        printf("lot read back as %s\n", lot);
        return 1;
    }
    ShutdownZarvoAssayEngine(engine);
    printf("1 passed, 0 failed\n");
    return 0;
}
