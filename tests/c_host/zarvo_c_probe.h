/* One call of an exported function with the handles a host chooses; the rows are generated from the
 * export tables, so that every function that takes a handle is tried. */
#ifndef ZARVO_C_PROBE_H
#define ZARVO_C_PROBE_H

#include <stdint.h>

#define ZARVO_PROBE_MAX_HANDLES 4

typedef struct ZarvoCProbe
{
    const char* name;
    int handleCount;
    const char* kinds[ZARVO_PROBE_MAX_HANDLES];
    int optional[ZARVO_PROBE_MAX_HANDLES]; /* 0 is a valid value for this handle */
    int (*call)(void);                     /* 1 when the function gave its bad-handle result */
} ZarvoCProbe;

extern const ZarvoCProbe g_zarvoCProbes[];
extern const int g_zarvoCProbeCount;

/* What the probes pass: the handle chosen for each handle parameter, and harmless other arguments. */
intptr_t ZarvoProbeHandle(int index);
char* ZarvoProbeBuffer(void);
const char* ZarvoProbeText(void);
void* ZarvoProbeScratch(void);
int32_t ZarvoProbeInt(void);

#endif
