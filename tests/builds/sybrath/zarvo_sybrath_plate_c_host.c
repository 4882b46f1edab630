/* The early plate mitochondrial-potential build's public header in C11: its factory and the early exports
 * link, and an engine that cannot initialise is not handed out. */
#include "ZarvoSybrath.h"

#include <stdio.h>

int main(void)
{
    if (CreateZarvoSybrathAssayEngine(0) != 0)
    {
        printf("an engine without a driver was handed out\n");
        return 1;
    }
    (void)&InitAddPeak;
    (void)&ComputeBaseline;
    return 0;
}
