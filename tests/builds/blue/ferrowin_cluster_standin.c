/* A stand-in for the viability clustering library with its four exports: FERROWIN_STANDIN_RESULT "-2" or
   "-1" gives that result; otherwise every event is labelled by fixed cuts on its first three values
   (debris below 1.5 decades of forward scatter, then live, apoptotic and dead by PM1). */
#include <stdint.h>
#include <stdlib.h>

typedef int (*Progress)(int remaining, int total);
typedef void (*Log)(int level, const char* text);

int ClusterGetVersion(uint16_t* major, uint16_t* minor, uint16_t* third, uint16_t* fourth)
{
    *major = 0;
    *minor = 0;
    *third = 0;
    *fourth = 1;
    return 0;
}

int ClusterInitialize(void)
{
    return 0;
}

int ClusterShutdown(void)
{
    return 0;
}

int ClusterFerrowin(float** rows, int* labels, int count, int clusters, intptr_t debrisHint, intptr_t liveHint,
                    intptr_t hintEntry3, intptr_t hintEntry2, float* quality, Progress progress, Log log)
{
    const char* result = getenv("FERROWIN_STANDIN_RESULT");
    (void)clusters;
    (void)debrisHint;
    (void)liveHint;
    (void)hintEntry3;
    (void)hintEntry2;
    (void)quality;
    if (log)
        log(0, "stand-in");
    if (progress && progress(0, count) != 0)
        return -1;
    if (result && result[0])
        return atoi(result);
    for (int i = 0; i < count; ++i)
    {
        const float* row = rows[i];
        labels[i] = row[0] < 1.5f ? 0 : row[1] < 1.5f ? 1 : row[1] < 2.5f ? 2 : 3;
    }
    return 0;
}
