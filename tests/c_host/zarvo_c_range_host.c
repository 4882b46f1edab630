/* A C11 host that opens a library build at run time and calls every function of it that takes a handle,
 * with live handles, numbers out of range (-1 and the largest int32) and null buffers. None may abort the
 * host or let an exception cross the boundary; each answers, and its answers are printed for the test to
 * judge against the error codes.
 *
 *     zarvo_c_range_host LIBRARY WORK-FOLDER
 *
 * prints "engine NAME" (the factory that made the engine), one line "call NAME VALUE RESULT ANSWER BUFFER"
 * per call (ANSWER what the result is, BUFFER 1 when a null text buffer was passed), "probes N" and
 * "failures N".
 */
#define _POSIX_C_SOURCE 200809L

#include "ZarvoRangeExports.h"
#include "zarvo_c_range_probe.h"

#include "zarvo_c_check.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Drives the generated probe rows against a library loaded at run time, so the host links none of
   the exports it calls. Host makes the live objects and files them in g_live by kind. RunProbes
   copies the handles a row needs into g_handles and the number under test into g_value, and the
   row's call reads both back through the ZarvoRange functions. Order therefore matters: g_library
   before any Resolve, g_live before RunProbes, and handles and value before each call. */
static intptr_t g_handles[ZARVO_RANGE_MAX_HANDLES];
static int64_t g_value;

/* The index is the position among the row's handle parameters. Slots past the current row's
   handleCount still hold handles from an earlier row. */
intptr_t ZarvoRangeHandle(int index)
{
    return g_handles[index];
}
int64_t ZarvoRangeInt(void)
{
    return g_value;
}
double ZarvoRangeReal(void)
{
    /* A value of -1 gives -1.0 and INT32_MAX gives 1.0e6, yet the printed line still shows
       2147483647 as the value. */
    return g_value < 0 ? -1.0 : 1.0e6;
}

static void* g_library;

/* Gives NULL for a name the library does not export, which callers use to pass over functions of
   other builds. The bytes are copied with memcpy because ISO C defines no conversion from an
   object pointer to a function pointer. */
static ZarvoAnyFunction Resolve(const char* name)
{
    void* address = dlsym(g_library, name);
    ZarvoAnyFunction function = NULL;
    if (address)
        memcpy(&function, &address, sizeof function);
    return function;
}

/* A function must be called through its real type, so the generic pointer is cast back before use. */
#define RESOLVE(type, name) ((type)Resolve(name))

/* The compiler cannot compare these types with the loaded library, so each must be kept equal to
   the exported signature by hand. */
typedef intptr_t (*CreateQtApplicationFn)(const char*);
typedef int32_t (*ExitQtApplicationFn)(void);
typedef ZarvoHandle (*CreateDriverFn)(void);
typedef void (*DestroyDriverFn)(ZarvoHandle);
typedef void (*ShutdownEngineFn)(ZarvoHandle);
typedef ZarvoHandle (*OpenSessionFn)(ZarvoHandle, const char*, int16_t, bool, bool);
typedef int32_t (*CloseSessionFn)(ZarvoHandle, ZarvoHandle, const char*);
typedef ZarvoHandle (*OpenCSVFn)(ZarvoHandle, const char*, int16_t);
typedef int32_t (*CloseCSVFn)(ZarvoHandle, ZarvoHandle);
typedef int32_t (*FindProtocolFn)(ZarvoHandle, const char*, ZarvoHandle*);
typedef int32_t (*EngineIntFn)(ZarvoHandle);

/* These values index both kKindNames and g_live. A new kind goes before kKinds, with its name at
   the same position in kKindNames. */
enum
{
    kDriver,
    kEngine,
    kSession,
    kCSVFile,
    kWorklist,
    kProtocol,
    kKinds
};
static const char* const kKindNames[kKinds] = {"driver", "engine", "session", "csvFile", "worklist", "protocol"};
static intptr_t g_live[kKinds];

/* An unknown kind gives -1, which RunProbes turns into a zero handle, so the row is skipped. */
static int KindOf(const char* name)
{
    for (int k = 0; k < kKinds; ++k)
        if (strcmp(kKindNames[k], name) == 0)
            return k;
    return -1;
}

/* Calls that make, end or replace objects, start the instrument or wait on it: not what this host tries
 * (the bad-handle hosts and the harness cover them). */
static const char* const kLeftOut[] = {"Create", "Destroy", "Shutdown",   "Close",    "Exit",     "Terminate", "DeletePtr",
                                       "Start",   "Connect",    "Abort",    "Suspend",  "Resume",    "Pause",
                                       "NextStep", "Print",     "RunQtMsgLoop", "SetInstrumentDriver",
                                       "PerformClustering", "LoadEjectTray", "ParkCapillary", "Initialize",
                                       "SetActiveWorklist"};

/* Matches a word anywhere in the name, with case: "Close" leaves out
   ZarvoAssayEngine_CloseCSVFile. A short new word in the list can therefore drop more functions
   than intended. */
static int LeftOut(const char* name)
{
    for (size_t i = 0; i < sizeof kLeftOut / sizeof kLeftOut[0]; ++i)
        if (strstr(name, kLeftOut[i]))
            return 1;
    return 0;
}

static const int64_t kValues[] = {-1, INT32_MAX};

static int RunProbes(void)
{
    int calls = 0;
    for (int i = 0; i < g_zarvoRangeProbeCount; ++i)
    {
        const ZarvoRangeProbe* probe = &g_zarvoRangeProbes[i];
        const ZarvoAnyFunction function = Resolve(probe->name);
        if (!function || LeftOut(probe->name))
            continue;
        int usable = 1;
        for (int h = 0; h < probe->handleCount; ++h)
        {
            const int kind = KindOf(probe->kinds[h]);
            /* Zero means that no live object of this kind exists. The worklist entry stays 0, so
               rows that need a worklist are not called. */
            g_handles[h] = kind >= 0 ? g_live[kind] : 0;
            if (g_handles[h] == 0)
                usable = 0;
        }
        if (!usable)
            continue;
        for (size_t v = 0; v < sizeof kValues / sizeof kValues[0]; ++v)
        {
            g_value = kValues[v];
            const double result = probe->call(function);
            /* Printed after the call returns, so if a call ends the host, the last line names the
               call before it. Nine significant digits turn a result of 2147483647 into
               2.14748365e+09. */
            printf("call %s %lld %.9g %s %d\n", probe->name, (long long)g_value, result, probe->answer,
                   probe->takesBuffer);
            /* Counts calls, not rows: a usable row adds two, one for each entry of kValues. */
            ++calls;
        }
    }
    return calls;
}

/* Tried in this order until one is found, since engines differ in the protocols they have. */
static const char* const kProtocols[] = {"Sampling Protocol", "Adjust Settings Protocol", "Zarvo Sequencer",
                                         "Clean and Shutdown Protocol"};

static int Host(const char* libraryPath, const char* folder)
{
    /* RTLD_NOW binds every function at load, so an unresolved one shows here and not in the middle
       of a probe. RTLD_LOCAL keeps the symbols out of the global scope, so lookups go through
       g_library. */
    g_library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (!g_library)
    {
        fprintf(stderr, "FAILED: dlopen %s: %s\n", libraryPath, dlerror());
        return 1;
    }
    const CreateQtApplicationFn createQt = RESOLVE(CreateQtApplicationFn, "CreateQtApplication");
    const ExitQtApplicationFn exitQt = RESOLVE(ExitQtApplicationFn, "ExitQtApplication");
    const CreateDriverFn createDriver = RESOLVE(CreateDriverFn, "CreateZarvoInstrumentDriverDetached");
    const DestroyDriverFn destroyDriver = RESOLVE(DestroyDriverFn, "DestroyZarvoInstrumentDriverTivan");
    const ShutdownEngineFn shutdownEngine = RESOLVE(ShutdownEngineFn, "ShutdownZarvoAssayEngine");
    const OpenSessionFn openSession = RESOLVE(OpenSessionFn, "ZarvoAssayEngine_OpenFCSSession");
    const CloseSessionFn closeSession = RESOLVE(CloseSessionFn, "ZarvoAssayEngine_CloseFCSSession");
    const OpenCSVFn openCSV = RESOLVE(OpenCSVFn, "ZarvoAssayEngine_OpenCSVFile");
    const CloseCSVFn closeCSV = RESOLVE(CloseCSVFn, "ZarvoAssayEngine_CloseCSVFile");
    const FindProtocolFn findProtocol = RESOLVE(FindProtocolFn, "ZarvoAssayEngine_FindProtocol");
    const EngineIntFn numParameters = RESOLVE(EngineIntFn, "ZarvoAssayEngine_GetNumParameters");
    CHECK(createQt && exitQt && createDriver && destroyDriver && shutdownEngine && openSession && closeSession &&
              openCSV && closeCSV && findProtocol && numParameters,
          "the build exports the common interface");
    /* Stops before the first call, because a missing export would be called through a null
       pointer. */
    if (g_failures)
        return 1;

    CHECK(createQt(libraryPath) != -1, "CreateQtApplication");
    const ZarvoHandle driver = createDriver();
    CHECK(driver != 0, "CreateZarvoInstrumentDriverDetached");
    ZarvoHandle engine = 0;
    /* The table covers several builds: factories this one lacks are passed over, and the loop ends
       at the first that gives an engine. */
    for (int f = 0; f < g_zarvoRangeFactoryCount && !engine; ++f)
    {
        const ZarvoAnyFunction factory = Resolve(g_zarvoRangeFactories[f].name);
        if (factory)
        {
            engine = g_zarvoRangeFactories[f].create(factory, driver);
            if (engine)
                printf("engine %s\n", g_zarvoRangeFactories[f].name);
        }
    }
    CHECK(engine != 0, "one of the build's engine factories makes an engine on the simulated driver");
    if (!engine)
        return 1;

    char path[1024];
    snprintf(path, sizeof path, "%s/range.fcs", folder);
    const ZarvoHandle session = openSession(engine, path, 0, false, false);
    CHECK(session != 0 && session != -1, "OpenFCSSession");
    snprintf(path, sizeof path, "%s/range.csv", folder);
    const ZarvoHandle csv = openCSV(engine, path, 0);
    CHECK(csv != 0, "OpenCSVFile");
    ZarvoHandle protocol = 0;
    /* FindProtocol answers 0 on success. After any other answer the handle is cleared, so whatever
       the call left there is neither used nor ends the loop. */
    for (size_t p = 0; p < sizeof kProtocols / sizeof kProtocols[0] && !protocol; ++p)
        if (findProtocol(engine, kProtocols[p], &protocol) != 0)
            protocol = 0;

    /* Taken before the probes as the baseline for the same question afterwards. */
    const int32_t parameters = numParameters(engine);
    g_live[kDriver] = driver;
    g_live[kEngine] = engine;
    /* A failed open may read as -1, which is stored as 0 because RunProbes tests for zero alone. */
    g_live[kSession] = session != -1 ? session : 0;
    g_live[kCSVFile] = csv;
    g_live[kWorklist] = 0;
    g_live[kProtocol] = protocol;
    printf("probes %d\n", RunProbes());

    /* The live objects answer as before and close as they should. */
    CHECK(numParameters(engine) == parameters, "the engine still answers as before");
    if (csv)
        CHECK(closeCSV(engine, csv) == 0, "CloseCSVFile");
    if (session && session != -1)
        CHECK(closeSession(engine, session, NULL) == 0, "CloseFCSSession");
    /* The engine was made on the driver, so it is shut down first. */
    shutdownEngine(engine);
    destroyDriver(driver);
    CHECK(exitQt() == 0, "ExitQtApplication");
    return 0;
}

int main(int argc, char** argv)
{
    /* Line buffering hands over each finished line at once, even into a pipe, so the output
       survives a call that aborts the host. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    /* A call that hangs is ended by SIGALRM after 120 seconds. */
    alarm(120);
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s LIBRARY WORK-FOLDER\n", argv[0]);
        return 2;
    }
    Host(argv[1], argv[2]);
    printf("failures %d\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
