/* A C11 host of the clustering library that sees only its public header: the version, a small sample
 * with a log and a progress call-back, and the refusals. Exits non-zero on the first failed check. */
#include "FerrowinCluster.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The do/while shell makes the macro a single statement, so an unbraced CHECK can stand between if
   and else, as in the label loop below. */
#define CHECK(condition, what)                                                  \
    do {                                                                        \
        if (!(condition)) {                                                     \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, what);           \
            exit(1);                                                            \
        }                                                                       \
    } while (0)

enum { EVENTS = 300 };

static int g_entries = 0;
static int g_exits = 0;
static int g_errors = 0;
static int g_progress = 0;

static void Log(int level, const char* text)
{
    /* Level 2 counts as an error whatever its text; at other levels the prefix decides, and text
       with neither prefix goes uncounted. */
    if (level == 2)
        ++g_errors;
    else if (strncmp(text, "Enter ", 6) == 0)
        ++g_entries;
    else if (strncmp(text, "Exit ", 5) == 0)
        ++g_exits;
}

static int Progress(int remaining, int total)
{
    (void)remaining;
    (void)total;
    ++g_progress;
    return 0;
}

/* A fixed pseudo-random sequence in [0, 1). */
static float Next(unsigned* state)
{
    *state = *state * 1103515245u + 12345u;
    /* Bits 8 to 23 are used because the low bits of such a generator repeat quickly. The largest
       result is 65535/65536, so 1 is never reached. With a 32-bit unsigned, seed 7 gives
       27733/65536 first, about 0.423. */
    return (float)((*state >> 8) & 0xFFFF) / 65536.0f;
}

int main(void)
{
    uint16_t version[4] = {0, 0, 0, 0};
    CHECK(ClusterGetVersion(&version[0], &version[1], &version[2], &version[3]) == 0, "version result");
    CHECK(version[0] == 2 && version[1] == 0 && version[2] == 0 && version[3] == 2, "version 2.0.0.2");
    CHECK(ClusterGetVersion(NULL, NULL, NULL, NULL) == 0, "version with null pointers");
    CHECK(ClusterInitialize() == 0, "initialise");

    /* Static storage starts at zero, so columns 3 to 5, which the loop skips, stay zero. */
    static float values[EVENTS][6];
    static float* rows[EVENTS];
    static int labels[EVENTS];
    unsigned state = 7;
    for (int i = 0; i < EVENTS; ++i) {
        /* Events 0, 3, 6 and so on are dim, 100 of the 300. Their second column spans 0.4 to 0.6
           against 2.2 to 2.4 for the rest, so the groups stay apart. */
        int dim = i % 3 == 0;
        values[i][0] = 2.8f + 0.3f * Next(&state);
        values[i][1] = (dim ? 0.4f : 2.2f) + 0.2f * Next(&state);
        values[i][2] = (dim ? 1.8f : 1.2f) + 0.2f * Next(&state);
        rows[i] = values[i];
        /* No check below accepts -1, so an event left unlabelled fails the run. */
        labels[i] = -1;
    }
    float quality[2] = {-1.0f, -1.0f};
    int result = ClusterFerrowin(rows, labels, EVENTS, 4, 0, 0, 0, 0, quality, Progress, Log);
    CHECK(result == 0, "a sample is clustered");
    /* Equal counts would also hold if nothing were logged, hence the demand for at least one
       entry. */
    CHECK(g_entries == g_exits && g_entries > 0 && g_errors == 0, "every traced entry has its exit");
    CHECK(g_progress > 0, "progress is reported");
    CHECK(quality[0] > 0.0f && quality[0] < 1.0f && quality[1] > 0.0f && quality[1] < 1.0f, "quality");
    for (int i = 0; i < EVENTS; ++i) {
        if (i % 3 == 0)
            CHECK(labels[i] == 1, "dim cells are live");
        else
            CHECK(labels[i] == 2 || labels[i] == 3, "bright cells are apoptotic or dead");
    }

    CHECK(ClusterFerrowin(NULL, labels, EVENTS, 4, 0, 0, 0, 0, NULL, NULL, NULL) == -1, "null rows");
    /* Rows and labels are valid here, which leaves the zero count as the reason for the refusal. */
    CHECK(ClusterFerrowin(rows, labels, 0, 4, 0, 0, 0, 0, NULL, NULL, NULL) == -2, "empty sample");
    CHECK(ClusterShutdown() == 0, "shut down");
    printf("ok\n");
    return 0;
}
