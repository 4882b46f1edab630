/* One call of an exported function of a build opened at run time, with live handles, out-of-range numbers
 * and null buffers; the rows are generated from the export tables of every build, so that no function of
 * any build is left out. */
#ifndef ZARVO_C_RANGE_PROBE_H
#define ZARVO_C_RANGE_PROBE_H

#include <stdint.h>

#define ZARVO_RANGE_MAX_HANDLES 4

/* An address resolved by name, converted to the row's own type by the probe. */
typedef void (*ZarvoAnyFunction)(void);

typedef struct ZarvoRangeProbe
{
    const char* name;
    const char* answer;   /* what the result is: "number", "bool", "pointer" or "void" */
    int takesBuffer;      /* a text buffer to fill is among the parameters (the probe passes null) */
    int handleCount;
    const char* kinds[ZARVO_RANGE_MAX_HANDLES];
    double (*call)(ZarvoAnyFunction function); /* the result as a number; a pointer as 0 or 1 */
} ZarvoRangeProbe;

typedef struct ZarvoRangeFactory
{
    const char* name;
    intptr_t (*create)(ZarvoAnyFunction function, intptr_t driver);
} ZarvoRangeFactory;

extern const ZarvoRangeProbe g_zarvoRangeProbes[];
extern const int g_zarvoRangeProbeCount;
extern const ZarvoRangeFactory g_zarvoRangeFactories[];
extern const int g_zarvoRangeFactoryCount;

/* What the probes pass: the live handle of each handle parameter, and the value under test for every
 * number (integers as they are, reals as -1 or a million). */
intptr_t ZarvoRangeHandle(int index);
int64_t ZarvoRangeInt(void);
double ZarvoRangeReal(void);

#endif
