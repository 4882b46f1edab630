/* The blue-laser mitochondrial-potential build's public header in C11: its factory links and a null driver
 * is refused. */
#include "ZarvoSybrathBlue.h"

#include <stdio.h>

int main(void)
{
    int status = 0;
    ZarvoHandle engine = CreateZarvoSybrathAssayEngineBlue(0, &status);
    if (status == 0)
    {
        printf("a null driver was accepted\n");
        return 1;
    }
    if (engine)
        ShutdownZarvoAssayEngine(engine);
    return 0;
}
