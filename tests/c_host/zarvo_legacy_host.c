/* A C11 host of the legacy library (Zarvo30, or a Zarvo25 build) that includes only its public header: claims the instance,
 * registers every host call-back, tries the handle functions with handles never handed out, destroys with
 * a null handle and claims again.
 *
 *     zarvo_legacy_host            the whole check; prints "failures N"
 *     zarvo_legacy_host --hold     claims, prints "held", releases when stdin ends
 *     zarvo_legacy_host --claim    prints "claimed" or "claim refused" (exit 0 or 1)
 */
/* Each legacy build's host names its header: Zarvo30.h, Zarvo25.h or Zarvo25_2003.h. */
#ifdef ZARVO_LEGACY_HEADER
#include ZARVO_LEGACY_HEADER
#else
#include "Zarvo30.h"
#endif
#include "zarvo_c_probe.h"

#include "zarvo_c_check.h"

#include <stdio.h>
#include <string.h>

static intptr_t g_probeHandle = 0;
static _Alignas(16) unsigned char g_scratch[1024];
static char g_buffer[256];

intptr_t ZarvoProbeHandle(int index)
{
    (void)index;
    return g_probeHandle;
}
char* ZarvoProbeBuffer(void)
{
    return g_buffer;
}
const char* ZarvoProbeText(void)
{
    return "R1";
}
void* ZarvoProbeScratch(void)
{
    return g_scratch;
}
int32_t ZarvoProbeInt(void)
{
    return 16;
}

static void OnLog(int level, const char* text)
{
    (void)level;
    (void)text;
}
static void OnStatus(intptr_t host, const char* text, int value, int seconds)
{
    (void)host;
    (void)text;
    (void)value;
    (void)seconds;
}
static void OnTray(intptr_t host, const char* text)
{
    (void)host;
    (void)text;
}
static void OnLoadButton(intptr_t host, long state)
{
    (void)host;
    (void)state;
}
static void OnAbort(intptr_t host)
{
    (void)host;
}
static void OnEjected(void)
{
}

static int Hold(void)
{
    if (!ClaimInstrumentDriver())
    {
        printf("claim refused\n");
        return 1;
    }
    printf("held\n");
    fflush(stdout);
    while (getchar() != EOF)
    {
    }
    DestroyZarvoInstrumentDriverTivan(0);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && strcmp(argv[1], "--hold") == 0)
        return Hold();
    if (argc > 1 && strcmp(argv[1], "--claim") == 0)
    {
        const bool claimed = ClaimInstrumentDriver();
        printf(claimed ? "claimed\n" : "claim refused\n");
        DestroyZarvoInstrumentDriverTivan(0);
        return claimed ? 0 : 1;
    }

    static int host;
    SetUDAQFormDevicePointer(&host);
#ifndef ZARVO_LEGACY_NO_RAW_SWITCH /* the 2003 Zarvo25 build has none */
    CHECK(EnableRAWDataFileGeneration(true), "raw-data files on");
    CHECK(!EnableRAWDataFileGeneration(false), "raw-data files off");
#endif
    CHECK(ClaimInstrumentDriver(), "the first claim");
    CHECK(!ClaimInstrumentDriver(), "a second claim of the same process");
    CHECK(InitProcessBuffer() == 0, "a second pool request");

    ZarvoTivan96_RegisterLogWorklistMessageCallback(OnLog);
    ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(OnStatus);
    ZarvoLoadDriver_RegisterShowTrayStatusCallback(OnTray);
    ZarvoLoadDriver_RegisterUpdateLoadBtnCallback(OnLoadButton);
    ZarvoLoadDriver_RegisterShowLoadErrMesgCallback(OnTray);
    ZarvoLoadDriver_RegisterWorklistAbortCallback(OnAbort);
    ZarvoLoadDriver_RegisterShowEjectedTrayWarningCallback(OnEjected);

    /* Handles never handed out change nothing: the claim is still held afterwards. */
    const intptr_t bad[] = {1, 12345, -1, (intptr_t)&host};
    for (size_t b = 0; b < sizeof bad / sizeof bad[0]; ++b)
    {
        g_probeHandle = bad[b];
        for (int p = 0; p < g_zarvoCProbeCount; ++p)
        {
            if (!g_zarvoCProbes[p].call())
            {
                fprintf(stderr, "FAILED: %s with handle %ld\n", g_zarvoCProbes[p].name, (long)bad[b]);
                ++g_failures;
            }
        }
        CHECK(!ClaimInstrumentDriver(), "the claim held after a bad handle");
    }

    DestroyZarvoInstrumentDriverTivan(0);
    CHECK(ClaimInstrumentDriver(), "a claim after the null-handle release");
    DestroyZarvoInstrumentDriverTivan(0);
    printf("probes %d\nfailures %d\n", g_zarvoCProbeCount, g_failures);
    return g_failures == 0 ? 0 : 1;
}
