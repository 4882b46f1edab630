/* A C11 host of the plate instrument: creates the plate driver with the library's factory, connects and
 * initialises it on the simulated plate instrument, and runs a worklist of three wells through the
 * sequencer into a session, appending each sample as the module programs do. Prints what the test checks.
 *
 *     zarvo_plate_host SESSION.fcs [--record]
 */
#define _POSIX_C_SOURCE 200809L

#include "ZarvoPlateHostBuild.h"
#include "ZarvoSimPlateAttach.h"

#include "zarvo_c_check.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum
{
    /* kWells sets the worklist's length and is also the number of samples and of datasets checked
       at the end, so these stay in step when it changes. */
    kWells = 3,
    kAcquireMs = 20000,
    kTimeScale = 25
};

/* The call-backs get a host context but neither the engine nor the sequencer handle, so these live
   at file scope. main must fill g_engine and g_sequencer before it starts the protocol; NewSession
   fills g_session, which SamplingComplete appends to and main closes. */
static const char* g_sessionPath = "";
static ZarvoHandle g_engine = 0;
static ZarvoHandle g_sequencer = 0;
static ZarvoHandle g_session = 0;
static int g_samples = 0;
static int g_sequencerComplete = 0;
static int g_worklistAborts = 0;
/* Only the address counts: main hands it over as the host context and SamplingComplete compares
   against it. The value is not read. */
static int g_host = 0;


static bool LoadSample(intptr_t host)
{
    (void)host;
    return true;
}

/* Answers with row 1, column 1 whatever is asked. Both count from 1, as in MakeWorklist, so this
   is well A01. */
static bool AdjustWell(intptr_t host, long* row, long* column)
{
    (void)host;
    *row = 1;
    *column = 1;
    return true;
}

static bool NewSession(intptr_t host, intptr_t* session, intptr_t* csv)
{
    (void)host;
    /* The handle is kept in g_session as well as returned through the out parameter, because later
       call-backs are not given it. */
    g_session = ZarvoAssayEngine_OpenFCSSession(g_engine, g_sessionPath, 0, false, false);
    /* Both 0 and -1 count as no session. The out parameters are then left unwritten, and false is
       the whole answer. */
    if (g_session == 0 || g_session == -1)
        return false;
    *session = g_session;
    *csv = 0;
    return true;
}

static int DisplaySettings(intptr_t host)
{
    (void)host;
    return 1;
}

/* The operator goes on at once whenever the sequencer pauses (it always does after adjusting settings). */
static void PauseResume(intptr_t host, bool running)
{
    (void)host;
    /* Only a pause is answered; a call with running true does nothing, so a resume is not met with
       another resume. */
    if (!running)
        CHECK(ZarvoProtocolEngine_ResumeProtocol(g_engine, g_sequencer) == 0, "ResumeProtocol");
}

static void SampleInfo(intptr_t host, long sample, char* id, long events, bool save, float volume,
                       float dilution)
{
    (void)host;
    (void)events;
    (void)save;
    (void)volume;
    (void)dilution;
    printf("info %ld %s\n", sample, id);
    /* The sample's number is the session's sample counter from here on, as in the main program. */
    CHECK(ZarvoAssayEngine_SetSampleID(g_engine, id) == 0, "SetSampleID");
    CHECK(ZarvoAssayEngine_SetSampleCounter(g_engine, (int32_t)sample) == 0, "SetSampleCounter");
}

/* Events are cleared as each sampling starts, so that the count and the dataset SamplingComplete
   takes belong to one sample and not to the wells before it as well. */
static void StartSampling(intptr_t host, intptr_t protocol)
{
    (void)host;
    (void)protocol;
    ZarvoAssayEngine_ClearEventRepository(g_engine);
}

static void SamplingComplete(intptr_t host)
{
    CHECK(host == (intptr_t)&g_host, "the host context reaches the call-back");
    const int32_t events = Zarvo13_GetNumEvents(g_engine);
    const int32_t appended = ZarvoAssayEngine_AppendFCSDataset(g_engine, g_session);
    CHECK(appended == 0, "AppendFCSDataset");
    /* Counted even when the append failed: g_samples tells how many wells were acquired, while a
       failed append shows up through its own check and the printed result. */
    ++g_samples;
    printf("sample %d events %d append %d\n", g_samples, events, appended);
}

static void SequencerComplete(intptr_t host, bool errors)
{
    (void)host;
    /* Set whether or not there were errors. The flag means that the sequencer reached its end; the
       errors go into the printed line. */
    g_sequencerComplete = 1;
    printf("complete errors %d\n", errors ? 1 : 0);
}

static void AbortProtocol(intptr_t host)
{
    (void)host;
    printf("abort\n");
}

static void WorklistAbort(intptr_t host)
{
    (void)host;
    /* Only counted here; main requires the count to be 0 once the message loop has returned. */
    ++g_worklistAborts;
}

static void WorklistLog(int level, const char* text)
{
    printf("log %d %s\n", level, text);
}

static void ProtocolStatus(intptr_t host, const char* text, int value, int seconds)
{
    (void)host;
    (void)value;
    (void)seconds;
    printf("status %s\n", text);
}

/* Has to run before the protocol starts, since the sequencer's requests for a tray, a well and a
   session are answered by these functions. The first ten belong to one engine and take its handle;
   the rest are registered without one. */
static void RegisterHost(ZarvoHandle engine)
{
    ZarvoAssayEngine_RegisterLoadSampleMsgCallback(engine, LoadSample);
    ZarvoAssayEngine_RegisterTraySelection(engine, AdjustWell);
    ZarvoAssayEngine_RegisterStartNewSessionCallback(engine, NewSession);
    ZarvoAssayEngine_RegisterDisplaySettingsCallback(engine, DisplaySettings);
    ZarvoAssayEngine_RegisterSetPauseResumeBtnTextCallback(engine, PauseResume);
    ZarvoAssayEngine_RegisterSetSampleInfoCallback(engine, SampleInfo);
    ZarvoAssayEngine_RegisterStartSamplingCallback(engine, StartSampling);
    ZarvoAssayEngine_RegisterSamplingRunCompleteCallback(engine, SamplingComplete);
    ZarvoAssayEngine_RegisterSequencerProtocolCompleteCallback(engine, SequencerComplete);
    ZarvoAssayEngine_RegisterAbortProtocolCallback(engine, AbortProtocol);
    ZarvoLoadDriver_RegisterWorklistAbortCallback(WorklistAbort);
    ZarvoTivan96_RegisterLogWorklistMessageCallback(WorklistLog);
    ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(ProtocolStatus);
    RegisterCallback_ZarvoMessageBox(NULL);
}

/* Wells A01 to A03, each acquired once, no washing or mixing. */
static void MakeWorklist(ZarvoHandle engine)
{
    /* The order matters: the worklist is created, given its properties and wells, marked as loaded
       and only then started. main starts the sequencer protocol after all of this. */
    CHECK(CreateWorklist(engine) == 0, "CreateWorklist");
    static ZarvoWorklistProperties properties;
    memset(&properties, 0, sizeof properties);
    strcpy(properties.worklistName, "Three wells");
    properties.docVersion = 2;
    properties.maxAllowedTimeAfterMix = 500;
    CHECK(SetWorklistProperties(engine, &properties) == 0, "SetWorklistProperties");
    for (int column = 1; column <= kWells; ++column)
    {
        ZarvoContainerProperties well;
        /* Clears what the lines below do not set, so washing, mixing and the other options stay at
           zero and nothing carries over from the previous well. */
        memset(&well, 0, sizeof well);
        well.row = 1;
        well.column = (int16_t)column;
        /* Column 1 gives "Well A01". The size argument cuts a longer name short instead of writing
           past the field. */
        snprintf(well.sampleID, sizeof well.sampleID, "Well A%02d", column);
        well.acquisitionState = 1;
        well.numReplicates = 1;
        well.dilutionFactor = 1.0f;
        CHECK(SetContainerProperties(engine, &well) == 0, "SetContainerProperties");
    }
    CHECK(SetWorklistLoaded(engine, true) == 0, "SetWorklistLoaded");
    CHECK(StartLoadedWorklist(engine) == 0, "StartLoadedWorklist");
}

int main(int argc, char** argv)
{
    /* A third argument is accepted only if it is exactly --record, which is why the argument count
       alone decides about recording below. */
    if (argc < 2 || argc > 3 || (argc == 3 && strcmp(argv[2], "--record") != 0))
    {
        fprintf(stderr, "usage: %s SESSION.fcs [--record]\n", argv[0]);
        return 2;
    }
    g_sessionPath = argv[1];
    const bool record = argc == 3;
    /* Line buffering has to be set before the first output. With it, the lines already printed
       still reach a pipe or file when the alarm ends the process, which does not flush stdio
       buffers. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    /* A worklist that never ends stops the program instead of hanging the test. */
    alarm(150);

    CHECK(CreateQtApplication(argv[0]) != -1, "CreateQtApplication");
    SetUDAQFormDevicePointer(&g_host);
    /* The simulated instrument is attached before the driver is created and asked whether it can
       connect. */
    CHECK(ZarvoSimPlate_Attach(100, 4000, kTimeScale) == 0, "the simulated plate instrument is plugged");

    ZarvoHandle driver = CreateZarvoInstrumentDriverTivan96();
    CHECK(driver != 0, "CreateZarvoInstrumentDriverTivan96");
    /* CHECK records a failure and carries on, so a null handle needs its own return before the
       calls that use it. */
    if (driver == 0)
        return 1;
    EnableRAWDataFileGeneration(record);
    CHECK(ZarvoInstrumentDriverTivan_CanConnect(driver), "CanConnect");
    CHECK(ZarvoInstrumentDriverTivan_Connect(driver) == 0, "Connect");
    CHECK(ZarvoInstrumentDriverTivan_Initialize(driver) == 0, "Initialize");
    /* One buffer serves both texts, so the name is printed before the serial number overwrites it. */
    char text[64] = "";
    ZarvoInstrumentDriverTivan_GetInstrumentName(driver, text, sizeof text);
    printf("instrument %s\n", text);
    /* Success is a result above 0 here, unlike the neighbouring calls, which return 0 for it. */
    CHECK(ZarvoInstrumentDriver_GetSerialNumber(driver, text, sizeof text) > 0, "GetSerialNumber");
    printf("serial %s\n", text);

    g_engine = CreateZarvoPlateHostAssayEngine(driver, kAcquireMs);
    CHECK(g_engine != 0, "CreateZarvoPlateHostAssayEngine");
    if (g_engine == 0)
        return 1;
    RegisterHost(g_engine);
    CHECK(ZarvoEventDetection_SetMasterChannel(g_engine, 13) == 0, "SetMasterChannel");
    CHECK(ZarvoAssayEngine_SetUpsamplingCutoffFrequency(g_engine, 1) == 0, "SetUpsamplingCutoffFrequency");
    CHECK(ZarvoEventDetection_SetMasterThreshold(g_engine, 100) == 0, "SetMasterThreshold");
    MakeWorklist(g_engine);

    /* The && makes the call finish before g_sequencer is read, so the handle is tested after it
       has been filled in. */
    CHECK(ZarvoAssayEngine_FindProtocol(g_engine, "Zarvo Sequencer", &g_sequencer) == 0 && g_sequencer != 0,
          "FindProtocol");
    CHECK(ZarvoProtocolEngine_StartProtocol(g_engine, g_sequencer, 0) == 0, "StartProtocol");
    /* The call-backs do their work while this loop runs, so the checks on their counters can only
       follow its return. None of them ends the loop; if it never returns, the alarm ends the
       program. */
    RunQtMsgLoop();
    CHECK(g_sequencerComplete, "the sequencer completed");
    CHECK(g_samples == kWells, "every well was acquired");
    CHECK(g_worklistAborts == 0, "no worklist abort");

    /* Zeroed so that the tray line prints defined values even if the call leaves them alone. */
    int32_t row = 0, column = 0;
    char state = 0;
    const int32_t located = ZarvoInstrumentDriver_ReadTrayLocation(driver, &row, &column, &state);
    printf("tray %d %d %d\n", located, row, column);
    CHECK(located != -1, "ReadTrayLocation");

    /* Warnings and errors of the run, for whoever reads a failure. */
    char* problems = NULL;
    ZarvoAssayEngine_GetAllLogEntries(g_engine, 4 | 8, &problems);
    if (problems)
    {
        printf("problems:\n%s", problems);
        /* The text was handed out by the library and goes back through its own function, not
           through free(). */
        FreeLogBuffer(problems);
    }

    /* The first operand keeps a session that was never opened from being queried. */
    CHECK(g_session != 0 && ZarvoFCSSession_GetNumDatasets(g_session) == kWells, "GetNumDatasets");
    /* Teardown runs against the setup: the session closes while its engine still exists, the
       engine shuts down before the driver it was created on, and the simulated instrument is
       detached only after the driver is destroyed. */
    CHECK(ZarvoAssayEngine_CloseFCSSession(g_engine, g_session, g_sessionPath) == 0, "CloseFCSSession");
    EnableRAWDataFileGeneration(false);
    ShutdownZarvoAssayEngine(g_engine);
    CHECK(ZarvoInstrumentDriverTivan_Shutdown(driver) == 0, "Shutdown");
    CHECK(ZarvoInstrumentDriverTivan_Disconnect(driver) == 0, "Disconnect");
    DestroyZarvoInstrumentDriverTivan(driver);
    ZarvoSimPlate_Detach();
    CHECK(ExitQtApplication() == 0, "ExitQtApplication");
    printf("failures %d\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
