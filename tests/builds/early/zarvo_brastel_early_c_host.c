/* The early proliferation build's public header in C11: its own functions link, and without a driver the
   factory hands out no engine. */
#include "ZarvoBrastel.h"

#include <stdio.h>

int main(void)
{
    ZarvoHandle engine = CreateZarvoBrastelAssayEngine(0);
    (void)&ZarvoBrastelAssayEngine_SetDotPlotAxis;
    (void)&ZarvoBrastelAssayEngine_GetHistoDisplayEventsOption;
    (void)&ComputeBaseline;
    if (engine)
    {
        printf("an engine without a driver was handed out\n");
        ShutdownZarvoAssayEngine(engine);
        return 1;
    }
    return 0;
}
