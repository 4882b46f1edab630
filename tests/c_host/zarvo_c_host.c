/* A module-program-like host in C11: drives one sample through the exported interface of the test
 * library build on the simulated instrument and prints what the test compares with the written files.
 *
 *     zarvo_c_host RECORDING.RAW SESSION.fcs RESULT.csv SAMPLE-ID
 */
#define _POSIX_C_SOURCE 200809L

#include "ZarvoTestBuild.h"

#include "zarvo_c_check.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Plays one recording through the library from start to finish: register call-backs, connect the
   driver, create the engine, acquire, gate, compute statistics, save and shut down. Control passes
   to the Qt loop for the acquisition and returns when the sampling protocol ends it;
   SamplingRunComplete leaves its mark in g_complete on the way. The figures go to stdout, where
   the test reads them, and failed checks go to stderr. main keeps going after most failures and
   stops early only without a driver or an engine. */
static const char* g_recording = "";
static int g_complete = 0;
/* Its value is never used: the address is the context passed to the library, which
   SamplingRunComplete expects back. */
static int g_host = 0;
static int g_calls = 0;


/* Called by the library when it wants a recording; g_recording must be set by then. At most 1023
   characters are copied and the last of 1024 bytes is always the terminator, so the buffer must be
   that large. */
static bool ChooseRecording(intptr_t host, char* buffer)
{
    (void)host;
    strncpy(buffer, g_recording, 1023);
    buffer[1023] = '\0';
    return true;
}

/* Runs inside RunQtMsgLoop, before the protocol tells the loop to exit, so main can read
   g_complete as soon as the loop returns. */
static void SamplingRunComplete(intptr_t host)
{
    CHECK(host == (intptr_t)&g_host, "the host context reaches the call-back");
    g_complete = 1;
}

/* Every other call-back only counts that it was reached. */
static void Host(intptr_t host)
{
    (void)host;
    ++g_calls;
}
static bool HostBool(intptr_t host)
{
    (void)host;
    ++g_calls;
    return true;
}
static void HostText(intptr_t host, char* text)
{
    (void)host;
    (void)text;
    ++g_calls;
}
static void HostConstText(intptr_t host, const char* text)
{
    (void)host;
    (void)text;
    ++g_calls;
}
static bool HostTextBool(intptr_t host, char* text)
{
    (void)host;
    (void)text;
    ++g_calls;
    return true;
}
static void HostLongs(intptr_t host, long a, long b)
{
    (void)host;
    (void)a;
    (void)b;
    ++g_calls;
}
/* Answers each request for a well with row 1, column 1 and true, so no selection is left waiting
   for an operator. */
static bool HostWell(intptr_t host, long* row, long* column)
{
    (void)host;
    *row = 1;
    *column = 1;
    return true;
}
static void HostProtocol(intptr_t host, intptr_t protocol)
{
    (void)host;
    (void)protocol;
    ++g_calls;
}
static void HostFlag(intptr_t host, bool flag)
{
    (void)host;
    (void)flag;
    ++g_calls;
}
static int HostInt(intptr_t host)
{
    (void)host;
    return 1;
}
static int HostType(intptr_t host, short type)
{
    (void)host;
    (void)type;
    return 0;
}
static void HostSampleInfo(intptr_t host, long sample, char* id, long events, bool save, float volume,
                           float dilution)
{
    (void)host;
    (void)sample;
    (void)id;
    (void)events;
    (void)save;
    (void)volume;
    (void)dilution;
}
/* Declines with false and leaves both handles alone; main opens its own session and CSV file
   later. */
static bool HostNewSession(intptr_t host, intptr_t* session, intptr_t* csv)
{
    (void)host;
    (void)session;
    (void)csv;
    return false;
}
static bool HostFileError(const char* message, const char* first, const char* second)
{
    (void)message;
    (void)first;
    (void)second;
    return false;
}
static void HostLoadButton(intptr_t host, long state)
{
    (void)host;
    (void)state;
}
static void HostNothing(void) {}
static void HostMoving(bool moving)
{
    (void)moving;
}
static void HostProtocolStatus(intptr_t host, const char* text, int value, int seconds)
{
    (void)host;
    (void)text;
    (void)value;
    (void)seconds;
}
static void HostWorklistLog(int level, const char* text)
{
    (void)level;
    (void)text;
}

/* Sets the call-backs that belong to one engine, so it needs a live handle and must run before the
   protocol starts, or the end of the run would not be reported. */
static void RegisterEverything(ZarvoHandle engine)
{
    ZarvoAssayEngine_RegisterTraySelection(engine, HostWell);
    ZarvoAssayEngine_RegisterPromptZarvoCheckTubesCallback(engine, HostWell);
    ZarvoAssayEngine_RegisterPrepareForNextReplicateCallback(engine, Host);
    ZarvoAssayEngine_RegisterLoadSampleMsgCallback(engine, HostBool);
    ZarvoAssayEngine_RegisterAbortProtocolCallback(engine, Host);
    ZarvoAssayEngine_RegisterWorkListErrMsgCallback(engine, HostText);
    ZarvoAssayEngine_RegisterShowSlectedWellCallback(engine, HostLongs);
    ZarvoAssayEngine_RegisterSetSampleInfoCallback(engine, HostSampleInfo);
    ZarvoAssayEngine_RegisterStartSamplingCallback(engine, HostProtocol);
    ZarvoAssayEngine_RegisterStartingNextReplicateCallback(engine, Host);
    ZarvoAssayEngine_RegisterSamplingRunCompleteCallback(engine, SamplingRunComplete);
    ZarvoAssayEngine_RegisterStartAdjustSettingsCallback(engine, HostProtocol);
    ZarvoAssayEngine_RegisterAdjustSettingsCompleteCallback(engine, Host);
    ZarvoAssayEngine_RegisterAdjustSettingsAbortedCallback(engine, Host);
    ZarvoAssayEngine_RegisterSequencerProtocolCompleteCallback(engine, HostFlag);
    ZarvoAssayEngine_RegisterDisplaySettingsCallback(engine, HostInt);
    ZarvoAssayEngine_RegisterCheckSequencerProtocolCompleteCallback(engine, Host);
    ZarvoAssayEngine_RegisterSetPauseResumeBtnTextCallback(engine, HostFlag);
    ZarvoAssayEngine_RegisterStartBackflushCallback(engine, HostProtocol);
    ZarvoAssayEngine_RegisterBackflushCompleteCallback(engine, Host);
    ZarvoAssayEngine_RegisterStartQuickCleanCallback(engine, HostProtocol);
    ZarvoAssayEngine_RegisterQuickCleanCompleteCallback(engine, Host);
    ZarvoAssayEngine_RegisterStartNewSessionCallback(engine, HostNewSession);
    ZarvoAssayEngine_RegisterGetWorklistFileNameCallback(engine, HostTextBool);
    ZarvoAssayEngine_RegisterBackFlushWellSelectionCallback(engine, HostWell);
    ZarvoAssayEngine_RegisterQuickCleanWellSelectionCallback(engine, HostWell);
    ZarvoAssayEngine_RegisterDisplayFCSLogMsgCallback(engine, HostText);
    ZarvoAssayEngine_RegisterUpdateDisplayForInstTypeCallback(engine, HostType);
    ZarvoAssayEngine_RegisterDisplayDialogCallback(engine, HostText);
    ZarvoAssayEngine_RegisterDisplayFileWriteErrorCallback(engine, HostFileError);
}

/* These call-backs take no engine or driver handle, so main can register them first and the
   recording chooser is in place before a driver exists. */
static void RegisterLibraryWide(void)
{
    ZarvoLoadDriver_RegisterUpdateLoadBtnCallback(HostLoadButton);
    ZarvoLoadDriver_RegisterShowLoadErrMesgCallback(HostConstText);
    ZarvoLoadDriver_RegisterShowTrayStatusCallback(HostConstText);
    ZarvoLoadDriver_RegisterShowEjectedTrayWarningCallback(HostNothing);
    ZarvoLoadDriver_RegisterWorklistAbortCallback(Host);
    ZarvoLoadDriver_RegisterUpdateButtonStateCallback(HostMoving);
    ZarvoTivan96_RegisterShowProtocolStatusMsgCallback(HostProtocolStatus);
    ZarvoTivan96_RegisterLogWorklistMessageCallback(HostWorklistLog);
    ZarvoRunDriver_RegisterGetRAWFileNameCallback(ChooseRecording);
    ZarvoRunDriver_RegisterAutoLoaderStateChangedCallback(HostFlag);
    RegisterCallback_ZarvoMessageBox(NULL);
}

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        fprintf(stderr, "usage: %s RECORDING.RAW SESSION.fcs RESULT.csv SAMPLE-ID\n", argv[0]);
        return 2;
    }
    /* Set before anything is registered, because ChooseRecording reads it whenever it is called. */
    g_recording = argv[1];
    setvbuf(stdout, NULL, _IOLBF, 0);
    /* A sample that never completes ends the program instead of hanging the test. */
    alarm(60);

    uint16_t major = 0, minor = 0, release = 0, build = 0;
    CHECK(GetZarvoDLLVersion(&major, &minor, &release, &build) == 0, "GetZarvoDLLVersion");
    printf("version %u.%u.%u.%u\n", major, minor, release, build);
    CHECK(CreateQtApplication(argv[0]) != -1, "CreateQtApplication");
    /* Fixes the context for the call-backs. It has to come before the run, since
       SamplingRunComplete compares what it receives with this address. */
    SetUDAQFormDevicePointer(&g_host);
    RegisterLibraryWide();

    ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    CHECK(driver != 0, "CreateZarvoInstrumentDriverDetached");
    ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection(driver, true);
    /* Checks the same path that ChooseRecording will hand out, before the driver is connected. */
    CHECK(ZarvoInstrumentDriver_CanUseThisRAWFile(driver, g_recording), "CanUseThisRAWFile");
    CHECK(ZarvoInstrumentDriverTivan_Connect(driver) == 0, "Connect");
    CHECK(ZarvoInstrumentDriverTivan_Initialize(driver) == 0, "Initialize");
    char name[64] = "";
    ZarvoInstrumentDriverTivan_GetInstrumentName(driver, name, sizeof name);
    printf("instrument %s\n", name);

    ZarvoHandle engine = CreateZarvoTestAssayEngine(driver);
    CHECK(engine != 0, "CreateZarvoTestAssayEngine");
    /* Everything below works on these two handles, so going on would only add failures that follow
       from this one. */
    if (driver == 0 || engine == 0)
        return 1;
    RegisterEverything(engine);
    CHECK(ZarvoAssayEngine_SetSampleID(engine, argv[4]) == 0, "SetSampleID");
    /* Reads the ID back to show that it was stored whole. The buffer takes 127 characters, so a
       longer SAMPLE-ID fails this check. */
    char id[128] = "";
    CHECK(ZarvoAssayEngine_GetSampleID(engine, id, sizeof id) == 0 && strcmp(id, argv[4]) == 0,
          "GetSampleID");

    ZarvoRunDriverDriverTivan_SetRawDataRate(driver, 40000);
    /* The rate, the channel and the threshold are set before the protocol starts, so that they are
       in force for the whole acquisition. */
    CHECK(ZarvoEventDetection_SetMasterChannel(engine, 13) == 0, "SetMasterChannel");
    CHECK(ZarvoAssayEngine_SetUpsamplingCutoffFrequency(engine, 1) == 0, "SetUpsamplingCutoffFrequency");
    CHECK(ZarvoEventDetection_SetMasterThreshold(engine, 100) == 0, "SetMasterThreshold");

    ZarvoHandle sampling = 0;
    CHECK(ZarvoAssayEngine_FindProtocol(engine, "Sampling Protocol", &sampling) == 0, "FindProtocol");
    /* The run itself takes place in the event loop below; a zero here says only that it was
       started. */
    CHECK(ZarvoProtocolEngine_StartProtocol(engine, sampling, 0) == 0, "StartProtocol");
    /* Blocks until the protocol's OnComplete calls QCoreApplication::exit. If the run never
       completes, the 60-second alarm ends the program here. */
    RunQtMsgLoop();
    /* The loop could also end for another reason, so its return alone does not prove that the run
       completed. */
    CHECK(g_complete, "the sampling run completed");
    const int32_t events = Zarvo13_GetNumEvents(engine);
    printf("events %d\n", events);
    CHECK(events > 0, "events were acquired");

    /* A rectangle around the middle of the FSC/SSC cloud, a histogram marker on GRN and a gate of both. */
    const int32_t x = Zarvo13_FindParameterNum(engine, "FSC-H");
    const int32_t y = Zarvo13_FindParameterNum(engine, "SSC-H");
    const int32_t g = Zarvo13_FindParameterNum(engine, "GRN-H");
    CHECK(x >= 0 && y >= 0 && g >= 0, "FindParameterNum");
    /* The markers are derived from the acquired data, so the means can be taken only after the
       run. */
    const float mx = ComputeMeanOfParamForGate(engine, "FSC-H", "");
    const float my = ComputeMeanOfParamForGate(engine, "SSC-H", "");
    const float mg = ComputeMeanOfParamForGate(engine, "GRN-H", NULL);
    CHECK(ZarvoAssayEngine_SetPlotType(engine, 0, 1, NULL) == 0, "SetPlotType dot");
    CHECK(ZarvoAssayEngine_SetDotplotParams(engine, 0, x, y, NULL) == 0, "SetDotplotParams");
    CHECK(ZarvoAssayEngine_SetPlotType(engine, 1, 2, NULL) == 0, "SetPlotType histogram");
    CHECK(ZarvoAssayEngine_SetHistoParam(engine, 1, g, NULL) == 0, "SetHistoParam");
    /* Runs from half the mean to one and a half times the mean on each axis: a mean of 200 gives
       100 to 300. The size follows the data, so no limits have to be fixed for a particular
       recording. */
    const float x1 = 0.5f * mx, x2 = 1.5f * mx, y1 = 0.5f * my, y2 = 1.5f * my;
    CHECK(ZarvoAssayEngine_AddRectMarkerToPlot(engine, 0, "Cells", x1, y1, x2, y2, 255) == 0,
          "AddRectMarkerToPlot");
    /* Reaches from 0 up to the GRN mean, so it splits the events at their own average. */
    CHECK(ZarvoAssayEngine_AddHistogramMarkerToPlot(engine, 1, "Bright", 0.0f, mg, 50, 65280) == 0,
          "AddHistogramMarkerToPlot");
    /* "Cells" is added first and "Bright" second; the gate names its regions by number, R1 and R2,
       so the order must be kept. */
    CHECK(ZarvoAssayEngine_AddPlotMarkerToRegionList(engine, 0, "Cells") == 0, "AddPlotMarkerToRegionList");
    CHECK(ZarvoAssayEngine_AddPlotMarkerToRegionList(engine, 1, "Bright") == 0, "AddPlotMarkerToRegionList");
    CHECK(ZarvoAssayEngine_AddGate(engine, "Both", "R1 AND R2") == 0, "AddGate");
    char definition[32] = "";
    /* Success gives the length of the text and not 0, hence the comparison with > 0. */
    CHECK(ZarvoAssayEngine_GetGateDefinition(engine, "Both", definition, sizeof definition) > 0,
          "GetGateDefinition");
    printf("gate Both = %s\n", definition);
    /* The regions are evaluated for all events before the gates, because the gate combines their
       results. In the other order the printed gate count could rest on regions not yet evaluated. */
    CHECK(EvaluateRegionAllEvents(engine, "Cells") == 0, "EvaluateRegionAllEvents");
    CHECK(EvaluateRegionAllEvents(engine, "Bright") == 0, "EvaluateRegionAllEvents");
    CHECK(ReEvaluateAllActiveGates(engine) == 0, "ReEvaluateAllActiveGates");
    printf("gatecount %d\n", GetEventCountForGate(engine, "Both"));

    RegionStatistics stats;
    /* Cleared first, so that a failed ComputeStatsForMarker leaves zeros to print and not
       undefined values. */
    memset(&stats, 0, sizeof stats);
    CHECK(ZarvoAssayEngine_ComputeStatsForMarker(engine, 0, "Cells", &stats, 0, -1) == 0,
          "ComputeStatsForMarker");
    printf("parameters %d %d\n", x, y);
    /* Nine significant digits are enough to recover a float exactly, so the test can repeat the
       calculation with the very same limits. */
    printf("rect %.9g %.9g %.9g %.9g\n", x1, y1, x2, y2);
    printf("stats %d %.9g %.9g %.9g %.9g %.9g %.9g\n", stats.count, stats.xMean, stats.yMean, stats.xMedian,
           stats.yMedian, stats.xCV, stats.yCV);

    ZarvoHandle session = ZarvoAssayEngine_OpenFCSSession(engine, argv[2], 3, false, false);
    /* Both 0 and -1 stand for a failed opening here. */
    CHECK(session != 0 && session != -1, "OpenFCSSession");
    CHECK(ZarvoAssayEngine_AppendFCSDataset(engine, session) == 0, "AppendFCSDataset");
    /* Read while the session is open, as its handle is closed below. Exactly one dataset has been
       appended. */
    CHECK(ZarvoFCSSession_GetNumDatasets(session) == 1, "GetNumDatasets");
    ZarvoHandle csv = ZarvoAssayEngine_OpenCSVFile(engine, argv[3], 0);
    CHECK(csv != 0, "OpenCSVFile");
    CHECK(ZarvoAssayEngine_AppendCSVDataset(engine, csv) == 0, "AppendCSVDataset");
    /* Both files are closed before the engine is shut down, as closing needs its handle. */
    CHECK(ZarvoAssayEngine_CloseCSVFile(engine, csv) == 0, "CloseCSVFile");
    CHECK(ZarvoAssayEngine_CloseFCSSession(engine, session, NULL) == 0, "CloseFCSSession");
    /* Comes after the sample has gone to both files, so the engine must no longer report unsaved
       data. */
    CHECK(!ZarvoAssayEngine_IsDataModified(engine, 0), "nothing left to save");

    ShutdownZarvoAssayEngine(engine);
    /* Uses the old handle on purpose: a shut-down engine must answer with -1, and the same is
       asked of the driver after it is destroyed. */
    CHECK(ZarvoAssayEngine_GetNumParameters(engine) == -1, "a shut-down engine's handle is refused");
    DestroyZarvoInstrumentDriverTivan(driver);
    CHECK(ZarvoInstrumentDriverTivan_Connect(driver) == -1, "a destroyed driver's handle is refused");
    CHECK(ExitQtApplication() == 0, "ExitQtApplication");
    printf("failures %d\n", g_failures);
    /* The exit status repeats the printed count as 0 or 1, so a caller can notice failures without
       reading the output. */
    return g_failures == 0 ? 0 : 1;
}
