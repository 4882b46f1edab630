/* The cytotoxicity build's public header in C11: its own functions link and a null driver is refused. */
#include "ZarvoFynloreBlue.h"

#include <stdio.h>

static void OnDisplayUpdate(void* form, uint16_t type)
{
    (void)form;
    (void)type;
}

int main(void)
{
    ZarvoFynloreDisplayUpdateCallback callback = &OnDisplayUpdate;
    int status = 0;
    ZarvoHandle engine = CreateZarvoFynloreTivanAssayEngine(0, &status);
    (void)callback;
    (void)&ZarvoFynloreAssayEngine_ResetAssayParams;
    (void)&ZarvoFynloreAssayEngine_SetDisplayEventsOption;
    if (status == 0)
    {
        printf("a null driver was accepted\n");
        return 1;
    }
    if (engine)
        ShutdownZarvoAssayEngine(engine);
    return 0;
}
