/* The proliferation build's public header in C11: its own functions link and a null driver is refused. */
#include "ZarvoBrastelBlue.h"

#include <stdio.h>

int main(void)
{
    int status = 0;
    ZarvoHandle engine = CreateZarvoBrastelTivanAssayEngine(0, &status);
    (void)&ZarvoBrastelAssayEngine_SetDisplayEventsOption;
    (void)&ZarvoBrastelAssayEngine_GetHistoDisplayEventsOption;
    if (status == 0)
    {
        printf("a null driver was accepted\n");
        return 1;
    }
    if (engine)
        ShutdownZarvoAssayEngine(engine);
    return 0;
}
