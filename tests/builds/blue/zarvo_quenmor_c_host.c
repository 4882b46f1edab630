/* The dye-tracking build's public header in C11: its own functions link, a null driver and a bad engine
   handle are refused. */
#include "ZarvoQuenmorBlue.h"

#include <stdio.h>

static void OnDisplayUpdate(void* form, uint16_t type)
{
    (void)form;
    (void)type;
}

int main(void)
{
    int status = 0;
    ZarvoHandle engine = CreateZarvoQuenmorTivanAssayEngine(0, &status);
    if (status == 0)
    {
        printf("a null driver was accepted\n");
        return 1;
    }
    if (ZarvoQuenmorAssayEngine_RegisterDisplayUpdateCallback(12345, &OnDisplayUpdate) != NULL ||
        ZarvoQuenmorAssayEngine_ResetAssayParams(12345) != -1)
    {
        printf("a bad engine handle was accepted\n");
        return 1;
    }
    if (engine)
        ShutdownZarvoAssayEngine(engine);
    return 0;
}
