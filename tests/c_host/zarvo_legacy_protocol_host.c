/* A plain C11 host of a legacy build, no Qt and no event loop: it starts one protocol of an engine on the
 * simulated instrument and polls it, as such a host does, until it has ended. Each step the protocol takes
 * is printed, then "ended, status S".
 *
 *     zarvo_legacy_protocol_host "Protocol Name" [seconds]
 *
 * The seconds bound the poll (the protocol's own times are instrument seconds at the real pace); exit 0 when
 * the protocol ended inside them. The build is the one the program links (ZARVO_LEGACY_HEADER names it). */
#include ZARVO_LEGACY_HEADER

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <threads.h>
#include <time.h>

static double Seconds(void)
{
    struct timespec now;
    timespec_get(&now, TIME_UTC);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    const char* name = argc > 1 ? argv[1] : "Pump Reset Protocol";
    const double limit = argc > 2 ? atof(argv[2]) : 120.0;
    static int host;
    SetUDAQFormDevicePointer(&host);
    const ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    if (driver == 0)
        return 2;
    /* No playback file: the protocol's fluidics steps need none. */
    ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection(driver, false);
    printf("driver connect %d initialize %d\n", (int)ZarvoInstrumentDriverTivan_Connect(driver),
           (int)ZarvoInstrumentDriverTivan_Initialize(driver));
    const ZarvoHandle engine = CreateZarvoOrbanelAssayEngineTivan(driver);
    ZarvoHandle protocol = 0;
    if (engine == 0 || ZarvoAssayEngine_FindProtocol(engine, name, &protocol) != 0 || protocol == 0)
    {
        printf("protocol %s: not found\n", name);
        return 2;
    }
    const int started = (int)ZarvoProtocolEngine_StartProtocol(engine, protocol, 0);
    printf("start %d\n", started);
    fflush(stdout);
    int status = (int)ZarvoProtocol_GetStatus(protocol);
    int step = -1;
    const double begin = Seconds();
    while (started == 0 && (status == 1 || status == 2) && Seconds() - begin < limit)
    {
        const int now = (int)ZarvoProtocol_GetStepNumber(protocol);
        if (now != step)
        {
            char text[256] = "";
            ZarvoProtocol_GetStepDescription(protocol, text, (int32_t)sizeof text);
            printf("step %d %s\n", now, text);
            fflush(stdout);
            step = now;
        }
        const struct timespec pause = {0, 5 * 1000 * 1000};
        thrd_sleep(&pause, NULL);
        status = (int)ZarvoProtocol_GetStatus(protocol);
    }
    printf("ended, status %d\n", status);
    /* What the engine logged meanwhile, the protocol's completion among it. */
    char* log = NULL;
    ZarvoAssayEngine_GetAllLogEntries(engine, 15, &log);
    if (log != NULL)
    {
        for (char* line = strtok(log, "\r\n"); line != NULL; line = strtok(NULL, "\r\n"))
            printf("log %s\n", line);
        FreeLogBuffer(log);
    }
    ShutdownZarvoAssayEngine(engine);
    DestroyZarvoInstrumentDriverTivan(driver);
    return started == 0 && status != 1 && status != 2 ? 0 : 1;
}
