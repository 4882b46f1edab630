/* A C11 host that tries every exported function that takes a handle with handles it must refuse: 0,
 * values never handed out, handles of another kind and stale handles (of an object destroyed before
 * another of its kind was made). Each must give its bad-handle result and change nothing. Then too-small
 * text buffers and out-of-range indices on real objects.
 *
 *     zarvo_c_bad_handles RECORDING.RAW WORK-FOLDER     the whole check; prints "failures N"
 *     zarvo_c_bad_handles --hold                        starts the library, prints "held", waits for stdin
 *     zarvo_c_bad_handles --analysis                    the analysis-mode driver while another holds it
 */
#define _POSIX_C_SOURCE 200809L

#include "ZarvoTestBuild.h"
#include "zarvo_c_probe.h"

#include "zarvo_c_check.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>



/* ---- what the generated probes pass ---------------------------------------------------------------- */

static intptr_t g_probeHandles[ZARVO_PROBE_MAX_HANDLES];
/* Memory for the probes' untyped pointer arguments, aligned to 16 bytes. Its address also serves
   as one of the never-issued handle values in WholeCheck. */
static _Alignas(16) unsigned char g_scratch[8192];
static char g_buffer[4096];

/* Gives a probe the handle that RunProbes stored for this position just before the call. The index
   is not checked, so it must stay below ZARVO_PROBE_MAX_HANDLES. */
intptr_t ZarvoProbeHandle(int index)
{
    return g_probeHandles[index];
}
char* ZarvoProbeBuffer(void)
{
    return g_buffer;
}
/* Returns a string literal, so a probe may pass it only where the text is read; text that is
   written goes to ZarvoProbeBuffer. */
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

/* ---- the objects: one live and one stale handle of each kind ------------------------------------------ */

enum
{
    /* These values index kKindNames, g_live and g_stale, so a new kind goes before kKinds and its
       name at the same place in kKindNames. */
    kDriver,
    kEngine,
    kSession,
    kCSVFile,
    kWorklist,
    kProtocol,
    kKinds
};
static const char* const kKindNames[kKinds] = {"driver", "engine", "session", "csvFile", "worklist", "protocol"};
/* The handles RunProbes passes where a good one is wanted. A 0 means there is no live object of
   that kind, and combinations that need one are skipped. */
static intptr_t g_live[kKinds];
static intptr_t g_stale[kKinds];
/* Set by WholeCheck before each never-issued round, because a BadChoice function receives nothing
   but the kind. */
static intptr_t g_neverIssued;

/* Turns the kind name in a probe's table entry into an index. An unknown name counts as a failure,
   and kEngine is returned so that the caller still has a valid index. */
static int KindOf(const char* name)
{
    for (int k = 0; k < kKinds; ++k)
        if (strcmp(kKindNames[k], name) == 0)
            return k;
    fprintf(stderr, "unknown handle kind %s\n", name);
    ++g_failures;
    return kEngine;
}

/* A bad handle of a kind, or 0 to skip: 0 itself is the "null" choice and is passed explicitly. */
typedef intptr_t (*BadChoice)(int kind);
static intptr_t Null(int kind)
{
    (void)kind;
    return 0;
}
static intptr_t NeverIssued(int kind)
{
    (void)kind;
    return g_neverIssued;
}
/* An engine argument gets the live driver and every other kind gets the live engine: for a session
   argument the value is g_live[kEngine], a handle that is valid but of another kind. */
static intptr_t WrongKind(int kind)
{
    return kind == kEngine ? g_live[kDriver] : g_live[kEngine];
}
/* Gives the handle of the destroyed first object of the kind. For the worklist this is 0, which
   the stale round's skipZero turns into a skipped call. */
static intptr_t Stale(int kind)
{
    return g_stale[kind];
}

/* Which handles of one call are bad. The mixed shapes show that a function checks each of its
   handles, not just the first or just the last ones. */
enum Shape
{
    kAllBad,   /* every handle bad */
    kFirstBad, /* the first bad, the others live */
    kRestBad   /* the first live, the others bad */
};

/* Goes through the probe table and, for each entry, fills g_probeHandles according to the shape,
   then makes the call. A call is made only if at least one required handle is bad and no position
   lacks the value it needs. With skipZero set, a 0 from choose means "no such handle"; without it,
   0 is itself the bad value under test. */
static void RunProbes(const char* label, BadChoice choose, int shape, int skipZero)
{
    for (int i = 0; i < g_zarvoCProbeCount; ++i)
    {
        const ZarvoCProbe* probe = &g_zarvoCProbes[i];
        /* With a single handle, kFirstBad would repeat kAllBad and kRestBad would leave nothing
           bad. */
        if (shape != kAllBad && probe->handleCount < 2)
            continue;
        int skip = 0;
        int anyRequiredBad = 0;
        for (int h = 0; h < probe->handleCount; ++h)
        {
            const int kind = KindOf(probe->kinds[h]);
            /* For three handles kAllBad gives 1, 1, 1, kFirstBad gives 1, 0, 0 and kRestBad gives
               0, 1, 1. */
            const int bad = shape == kAllBad || (shape == kFirstBad ? h == 0 : h > 0);
            intptr_t value = bad ? choose(kind) : g_live[kind];
            /* A missing live object would put a 0 where a good handle is meant, and the refusal
               could then come from the wrong argument. */
            if (!bad && value == 0)
                skip = 1;
            if (bad && value == 0 && skipZero)
                skip = 1;
            /* 0 is a valid value for an optional handle: that call is no bad-handle call. */
            if (bad && !(value == 0 && probe->optional[h]))
                anyRequiredBad = 1;
            g_probeHandles[h] = value;
        }
        /* Without a bad required handle the call could rightly succeed and change the live
           objects, which WholeCheck later expects to find as they were. */
        if (skip || !anyRequiredBad)
            continue;
        /* A probe returns nonzero when the function gave its bad-handle result. A zero is counted
           and the remaining probes still run. */
        if (!probe->call())
        {
            fprintf(stderr, "FAILED: %s with %s handles\n", probe->name, label);
            ++g_failures;
        }
    }
}

/* Runs one choice of bad handle through all three shapes. The null round passes 0 for skipZero,
   since there the zero is the value to be refused. */
static void RunEveryShape(const char* label, BadChoice choose, int skipZero)
{
    RunProbes(label, choose, kAllBad, skipZero);
    RunProbes(label, choose, kFirstBad, skipZero);
    RunProbes(label, choose, kRestBad, skipZero);
}

/* ---- text buffers and indices ------------------------------------------------------------------------ */

#define SENTINEL "~~~~~~~~~~~~~~~"

/* Copies the 15 tildes and their terminator, 16 bytes in all, so the buffer must hold at least 16. */
static void ResetText(char* buffer)
{
    memcpy(buffer, SENTINEL, sizeof SENTINEL);
}

/* Compares the terminator too, so even a lone '\0' written to the front of the buffer is noticed. */
static int Untouched(const char* buffer)
{
    return memcmp(buffer, SENTINEL, sizeof SENTINEL) == 0;
}

/* Each refused call is told a size smaller than the real array, so a write past that size lands
   inside the sentinel and is seen instead of damaging other memory. The regions "Cells" and
   "Bright" and the gate "Both" must exist already, so MakeGating has to run first. */
static void TooSmallTexts(ZarvoHandle engine, ZarvoHandle driver, ZarvoHandle protocol)
{
    char text[sizeof SENTINEL];
    char other[64];

    CHECK(ZarvoAssayEngine_SetSampleID(engine, "abcdef") == 0, "SetSampleID");
    ResetText(text);
    /* "abcdef" needs seven bytes with its terminator, so 6 is short by exactly one: a length check
       that forgets the terminator fails here. */
    CHECK(ZarvoAssayEngine_GetSampleID(engine, text, 6) == -1 && Untouched(text), "GetSampleID too small");

    ResetText(text);
    CHECK(ZarvoAssayEngine_GetChannelName(engine, 0, text, 2) == -1 && Untouched(text), "GetChannelName too small");
    ResetText(text);
    /* The real size must work, and the name must have at least two characters, or the size of 2
       refused above would not have been too small. */
    CHECK(ZarvoAssayEngine_GetChannelName(engine, 0, text, sizeof text) == 0 && strlen(text) >= 2,
          "GetChannelName");

    ResetText(text);
    /* "Cells" takes six bytes with its terminator: 5 must be refused here and 6 accepted in the
       next call. */
    CHECK(ZarvoAssayEngine_GetGlobalRegionName(engine, 0, text, 5) == -1 && Untouched(text),
          "GetGlobalRegionName too small");
    ResetText(text);
    CHECK(ZarvoAssayEngine_GetGlobalRegionName(engine, 0, text, 6) == 0 && strcmp(text, "Cells") == 0,
          "GetGlobalRegionName");

    /* The definition "R1 AND R2" has nine characters and needs ten bytes. The name buffer is large
       enough, yet it must stay untouched as well: the call fills both or neither. It holds tildes
       without a terminator, so its first byte is compared instead of calling Untouched. */
    ResetText(text);
    memset(other, '~', sizeof other);
    CHECK(ZarvoAssayEngine_GetGateNameAndDef(engine, 0, other, sizeof other, text, 9) == -1 && Untouched(text) &&
              other[0] == '~',
          "GetGateNameAndDef with a definition buffer too small");
    ResetText(text);
    /* Now the name is the short one: "Both" needs five bytes and gets four, while the definition
       has 64. */
    CHECK(ZarvoAssayEngine_GetGateNameAndDef(engine, 0, text, 4, other, sizeof other) == -1 && Untouched(text),
          "GetGateNameAndDef with a name buffer too small");

    ResetText(text);
    CHECK(ZarvoAssayEngine_GetGateDefinition(engine, "Both", text, 9) == -1 && Untouched(text),
          "GetGateDefinition too small");

    /* The gate has to be applied to the plot before its name can be read back. */
    CHECK(ZarvoAssayEngine_ApplyGateToPlot(engine, 0, "Both") == 0, "ApplyGateToPlot");
    ResetText(text);
    CHECK(ZarvoAssayEngine_GetPlotGate(engine, 0, text, 4) == -1 && Untouched(text), "GetPlotGate too small");
    ResetText(text);
    CHECK(ZarvoAssayEngine_GetPlotGate(engine, 0, text, 5) == 0 && strcmp(text, "Both") == 0, "GetPlotGate");
    CHECK(ZarvoAssayEngine_ApplyPlotBackGate(engine, 1, "Both") == 0, "ApplyPlotBackGate");
    ResetText(text);
    CHECK(ZarvoAssayEngine_GetPlotBackGate(engine, 1, text, 4) == -1 && Untouched(text),
          "GetPlotBackGate too small");

    /* The counting gate is set together with the termination count, and its name is what the next
       two calls read. */
    CHECK(ZarvoAssayEngine_SetTerminationCount(engine, 1000, "Both") == 0, "SetTerminationCount");
    ResetText(text);
    CHECK(ZarvoAssayEngine_GetCountingGateName(engine, text, 4) == -1 && Untouched(text),
          "GetCountingGateName too small");
    ResetText(text);
    /* Success gives the length of the name here, 4 for "Both", and not 0 as GetPlotGate does. */
    CHECK(ZarvoAssayEngine_GetCountingGateName(engine, text, 5) == 4, "GetCountingGateName");

    ResetText(text);
    CHECK(ZarvoAssayEngine_GetMarkerName(engine, 0, 0, text, 5) == -1 && Untouched(text), "GetMarkerName too small");
    ResetText(text);
    CHECK(ZarvoAssayEngine_GetHistogramParam(engine, "Bright", text, 1) == -1 && Untouched(text),
          "GetHistogramParam too small");
    ResetText(text);
    /* The first of the two buffers is short and the second has ample room, so the refusal must
       come from checking the first size. */
    CHECK(ZarvoAssayEngine_GetDotPlotParamNames(engine, "Cells", text, other, 1, sizeof other) == -1 &&
              Untouched(text),
          "GetDotPlotParamNames too small");
    ResetText(text);
    CHECK(GetAssayName(engine, text, 9) == -1 && Untouched(text), "GetAssayName too small");

    ResetText(text);
    /* The result of this call is not looked at, so the untouched buffer is the only evidence of
       the refusal. */
    ZarvoInstrumentDriverTivan_GetInstrumentName(driver, text, 8);
    CHECK(Untouched(text), "GetInstrumentName too small");
    ResetText(text);
    CHECK(ZarvoInstrumentDriverTivan_GetFirmwareVersion(driver, text, 3) == -1 && Untouched(text),
          "GetFirmwareVersion too small");
    ResetText(text);
    /* With a size of 0 not even a terminator may be written. */
    CHECK(ZarvoProtocol_GetStepDescription(protocol, text, 0) == -1 && Untouched(text),
          "GetStepDescription without room");
}

/* Follows one pattern: read the present value, try indices outside the range, then read again to
   show that the refused call stored nothing. The plot calls need the dot plot 0 and the histogram
   1 that MakeGating sets up. */
static void OutOfRangeIndices(ZarvoHandle engine, ZarvoHandle driver)
{
    const int32_t master = ZarvoAssayEngine_GetMasterChannel(engine);
    CHECK(ZarvoEventDetection_SetMasterChannel(engine, 99) == -1, "SetMasterChannel 99");
    CHECK(ZarvoEventDetection_SetMasterChannel(engine, -1) == -1, "SetMasterChannel -1");
    CHECK(ZarvoAssayEngine_GetMasterChannel(engine) == master, "the master channel stays");

    const int32_t areaWidth = ZarvoAssayEngine_GetChannelForAreaWidthCalc(engine);
    CHECK(ZarvoAssayEngine_SetChannelForAreaWidthCalc(engine, 99) == -1, "SetChannelForAreaWidthCalc 99");
    CHECK(ZarvoAssayEngine_SetChannelForAreaWidthCalc(engine, -2) == -1, "SetChannelForAreaWidthCalc -2");
    CHECK(ZarvoAssayEngine_GetChannelForAreaWidthCalc(engine) == areaWidth, "the area/width channel stays");

    int32_t before = -7, after = -7;
    CHECK(ZarvoAssayEngine_GetHistoParam(engine, 1, &before) == 0, "GetHistoParam");
    CHECK(ZarvoAssayEngine_SetHistoParam(engine, 1, 999, NULL) == -1, "SetHistoParam 999");
    CHECK(ZarvoAssayEngine_SetHistoParam(engine, 1, -1, NULL) == -1, "SetHistoParam -1");
    CHECK(ZarvoAssayEngine_GetHistoParam(engine, 1, &after) == 0 && after == before, "the histogram parameter stays");
    int32_t x = -7, y = -7, x2 = -7, y2 = -7;
    CHECK(ZarvoAssayEngine_GetDotplotParams(engine, 0, &x, &y) == 0, "GetDotplotParams");
    /* The x passed is the one already in use, so only the 999 for y can cause the refusal. */
    CHECK(ZarvoAssayEngine_SetDotplotParams(engine, 0, x, 999, NULL) == -1, "SetDotplotParams 999");
    CHECK(ZarvoAssayEngine_GetDotplotParams(engine, 0, &x2, &y2) == 0 && x2 == x && y2 == y,
          "the dot plot parameters stay");

    CHECK(ZarvoAssayEngine_GetColorCorrectionMatrixElement(engine, 99, 0) == -1.0f, "matrix row 99");
    CHECK(ZarvoAssayEngine_GetColorCorrectionMatrixElement(engine, 0, -1) == -1.0f, "matrix column -1");
    /* Shows that a valid element differs from -1.0f, so the two results above really mean
       "refused" and not an ordinary matrix value. The baseline of channel 0 serves the same end
       below. */
    CHECK(ZarvoAssayEngine_GetColorCorrectionMatrixElement(engine, 0, 0) != -1.0f, "matrix element 0, 0");
    CHECK(ZarvoAssayEngine_GetChannelBaseline(engine, 99) == -1, "baseline of channel 99");
    CHECK(ZarvoAssayEngine_GetChannelBaseline(engine, 0) != -1, "baseline of channel 0");
    CHECK(ZarvoAssayEngine_CalculateFlowVolumeBetweenEvents(engine, 0, 1000000) == -1.0f, "flow volume to event 1000000");

    /* Starts as true, so a refused call that wrote false to its output would be caught. */
    bool on = true;
    CHECK(ZarvoRunDriverDriverTivan_GetLaserLineState(driver, 3, &on) == -1 && on, "GetLaserLineState 3");
    CHECK(ZarvoRunDriverDriverTivan_GetLaserLineState(driver, -1, &on) == -1 && on, "GetLaserLineState -1");
    CHECK(ZarvoRunDriverDriverTivan_SetLaserLineState(driver, 7, true) == -1, "SetLaserLineState 7");

    const int32_t area = ZarvoAssayEngine_GetAreaScale(engine);
    const int32_t width = ZarvoAssayEngine_GetWidthScale(engine);
    /* The two ends of int32_t would show arithmetic that overflows before the range is checked;
       the other two are refused without being near those ends. */
    const int32_t extremes[] = {INT32_MAX, INT32_MIN, 1000001, -1000001};
    for (size_t i = 0; i < sizeof extremes / sizeof extremes[0]; ++i)
    {
        CHECK(ZarvoAssayEngine_SetAreaScale(engine, extremes[i]) == -1, "SetAreaScale extreme");
        CHECK(ZarvoAssayEngine_SetWidthScale(engine, extremes[i]) == -1, "SetWidthScale extreme");
    }
    CHECK(ZarvoAssayEngine_GetAreaScale(engine) == area && ZarvoAssayEngine_GetWidthScale(engine) == width,
          "the scales stay");
    /* Comes last because it changes the scale. It proves that the setter still takes an ordinary
       value, so the refusals above were due to the range. */
    CHECK(ZarvoAssayEngine_SetAreaScale(engine, 750) == 0 && ZarvoAssayEngine_GetAreaScale(engine) == 750,
          "SetAreaScale 750");
}

/* ---- set-up ------------------------------------------------------------------------------------------ */

static const char* g_recording = "";

/* The buffer must have room for 1024 bytes. strncpy adds no terminator when the path has 1023
   characters or more, hence the explicit '\0'; a longer path is cut. */
static bool ChooseRecording(intptr_t host, char* buffer)
{
    (void)host;
    strncpy(buffer, g_recording, 1023);
    buffer[1023] = '\0';
    return true;
}

/* A path longer than the buffer is cut but still terminated, as snprintf does. */
static void Path(char* out, size_t size, const char* folder, const char* name)
{
    snprintf(out, size, "%s/%s", folder, name);
}

/* Plots, two global regions and a gate of both, as the module programs make them. */
static void MakeGating(ZarvoHandle engine)
{
    /* Parameters are looked up by name, so the plots don't depend on the order in which the engine
       lists them. */
    const int32_t x = Zarvo13_FindParameterNum(engine, "FSC-H");
    const int32_t y = Zarvo13_FindParameterNum(engine, "SSC-H");
    const int32_t g = Zarvo13_FindParameterNum(engine, "GRN-H");
    CHECK(x >= 0 && y >= 0 && g >= 0, "FindParameterNum");
    CHECK(ZarvoAssayEngine_SetPlotType(engine, 0, 1, NULL) == 0, "SetPlotType dot");
    CHECK(ZarvoAssayEngine_SetDotplotParams(engine, 0, x, y, NULL) == 0, "SetDotplotParams");
    CHECK(ZarvoAssayEngine_SetPlotType(engine, 1, 2, NULL) == 0, "SetPlotType histogram");
    CHECK(ZarvoAssayEngine_SetHistoParam(engine, 1, g, NULL) == 0, "SetHistoParam");
    CHECK(ZarvoAssayEngine_AddRectMarkerToPlot(engine, 0, "Cells", 10.0f, 10.0f, 500.0f, 500.0f, 255) == 0,
          "AddRectMarkerToPlot");
    CHECK(ZarvoAssayEngine_AddHistogramMarkerToPlot(engine, 1, "Bright", 0.0f, 100.0f, 50, 65280) == 0,
          "AddHistogramMarkerToPlot");
    /* The order of these two calls matters: TooSmallTexts expects global region 0 to be "Cells",
       and the gate below names its regions by number, R1 and R2. */
    CHECK(ZarvoAssayEngine_AddPlotMarkerToRegionList(engine, 0, "Cells") == 0, "AddPlotMarkerToRegionList");
    CHECK(ZarvoAssayEngine_AddPlotMarkerToRegionList(engine, 1, "Bright") == 0, "AddPlotMarkerToRegionList");
    CHECK(ZarvoAssayEngine_AddGate(engine, "Both", "R1 AND R2") == 0, "AddGate");
}

/* On failure the 0 is counted and still returned, so the caller goes on with a null handle. */
static ZarvoHandle NewEngine(ZarvoHandle driver)
{
    const ZarvoHandle engine = CreateZarvoTestAssayEngine(driver);
    CHECK(engine != 0, "CreateZarvoTestAssayEngine");
    return engine;
}

/* First makes a live and a stale object of each kind except the worklist, then runs all probes,
   then checks that the live objects are unchanged, and only then sets up plots and gates for the
   text and index checks. Gating before the probes would mix its changes with those the probes must
   not cause. */
static int WholeCheck(const char* folder)
{
    char path[1024];
    ZarvoRunDriver_RegisterGetRAWFileNameCallback(ChooseRecording);
    const ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    CHECK(driver != 0, "CreateZarvoInstrumentDriverDetached");
    ZarvoInstrumentDriverDetached_EnableRAWDataFileSelection(driver, true);
    CHECK(ZarvoInstrumentDriver_CanUseThisRAWFile(driver, g_recording), "CanUseThisRAWFile");
    CHECK(ZarvoInstrumentDriverTivan_Connect(driver) == 0, "Connect");
    CHECK(ZarvoInstrumentDriverTivan_Initialize(driver) == 0, "Initialize");

    /* Each kind made, destroyed and made again: the first handle is stale, whatever the addresses. */
    const ZarvoHandle firstDummy = CreateDummyInstrumentDriver();
    DestroyDummyInstrumentDriver(firstDummy);
    const ZarvoHandle dummy = CreateDummyInstrumentDriver();
    CHECK(firstDummy != 0 && dummy != 0 && dummy != firstDummy, "a new driver gets a new handle");

    /* The protocol handle is fetched while the first engine lives. Shutting that engine down makes
       both handles stale at once, as a protocol is never destroyed on its own here. */
    const ZarvoHandle firstEngine = NewEngine(driver);
    ZarvoHandle firstProtocol = 0;
    CHECK(ZarvoAssayEngine_FindProtocol(firstEngine, "Sampling Protocol", &firstProtocol) == 0, "FindProtocol");
    ShutdownZarvoAssayEngine(firstEngine);
    const ZarvoHandle engine = NewEngine(driver);
    CHECK(engine != firstEngine, "a new engine gets a new handle");
    ZarvoHandle protocol = 0;
    CHECK(ZarvoAssayEngine_FindProtocol(engine, "Sampling Protocol", &protocol) == 0, "FindProtocol");
    /* Asking twice for the same protocol must give the same handle, not a new one for each lookup. */
    ZarvoHandle again = 0;
    CHECK(ZarvoAssayEngine_FindProtocol(engine, "Sampling Protocol", &again) == 0 && again == protocol,
          "a protocol keeps its handle");
    CHECK(protocol != firstProtocol && ZarvoProtocol_GetStatus(firstProtocol) == -1,
          "a protocol of a shut-down engine is refused");

    Path(path, sizeof path, folder, "first.fcs");
    const ZarvoHandle firstSession = ZarvoAssayEngine_OpenFCSSession(engine, path, 0, false, false);
    /* Both 0 and -1 count as a failed opening, so both are ruled out before the handle is used. */
    CHECK(firstSession != 0 && firstSession != -1, "OpenFCSSession");
    CHECK(ZarvoAssayEngine_CloseFCSSession(engine, firstSession, NULL) == 0, "CloseFCSSession");
    Path(path, sizeof path, folder, "second.fcs");
    const ZarvoHandle session = ZarvoAssayEngine_OpenFCSSession(engine, path, 0, false, false);
    CHECK(session != 0 && session != -1 && session != firstSession, "a new session gets a new handle");

    Path(path, sizeof path, folder, "first.csv");
    const ZarvoHandle firstCSV = ZarvoAssayEngine_OpenCSVFile(engine, path, 0);
    CHECK(firstCSV != 0 && ZarvoAssayEngine_CloseCSVFile(engine, firstCSV) == 0, "Open and close a CSV file");
    Path(path, sizeof path, folder, "second.csv");
    const ZarvoHandle csv = ZarvoAssayEngine_OpenCSVFile(engine, path, 0);
    CHECK(csv != 0 && csv != firstCSV, "a new CSV file gets a new handle");

    /* A freed log text's address is never handed out again. */
    CHECK(ZarvoAssayEngine_AddLogEntry(engine, 16, "any severity is taken") == 0, "AddLogEntry 16");
    char* firstText = NULL;
    ZarvoAssayEngine_GetAllLogEntries(engine, 0xF, &firstText);
    CHECK(firstText != NULL, "GetAllLogEntries");
    FreeLogBuffer(firstText);
    char* text = NULL;
    ZarvoAssayEngine_GetAllLogEntries(engine, 0xF, &text);
    CHECK(text != NULL && text != firstText, "a new log text at a new address");
    /* Frees the old address a second time on purpose: it must be ignored, and the live text must
       survive it. If the second text had been given the first one's address, this call would free
       the text still in use. */
    FreeLogBuffer(firstText);
    CHECK(text != NULL && strstr(text, "any severity is taken") != NULL, "the live log text stays readable");
    FreeLogBuffer(text);

    /* The dummy stands for the live driver because it is the kind that was made twice and so has a
       stale counterpart. The connected driver is made once and keeps serving the engine. */
    g_live[kDriver] = dummy;
    g_live[kEngine] = engine;
    g_live[kSession] = session;
    g_live[kCSVFile] = csv;
    g_live[kWorklist] = 0; /* no worklist file of a known assay here; the library's own test covers it */
    g_live[kProtocol] = protocol;
    g_stale[kDriver] = firstDummy;
    g_stale[kEngine] = firstEngine;
    g_stale[kSession] = firstSession;
    g_stale[kCSVFile] = firstCSV;
    g_stale[kWorklist] = 0;
    g_stale[kProtocol] = firstProtocol;

    /* Gives the engine a known state to compare after the probes. The flag is cleared last, so
       that nothing done so far can count as a modification. */
    CHECK(ZarvoAssayEngine_SetSampleID(engine, "kept") == 0, "SetSampleID");
    CHECK(ZarvoAssayEngine_SetDataModifiedFlag(engine, false) == 0, "SetDataModifiedFlag");

    RunEveryShape("null", Null, 0);
    RunEveryShape("wrong-kind", WrongKind, 1);
    RunEveryShape("stale", Stale, 1);
    int local = 0;
    /* Small, negative and large numbers, two addresses of real memory, and a value far above the
       live engine's handle. The addresses catch a library that treats any readable address as an
       object. */
    const intptr_t neverIssued[] = {1, 16, -7, 0x7FFFFFF0, (intptr_t)&local, (intptr_t)g_scratch,
                                    engine + 1000000};
    for (size_t i = 0; i < sizeof neverIssued / sizeof neverIssued[0]; ++i)
    {
        g_neverIssued = neverIssued[i];
        RunEveryShape("never-issued", NeverIssued, 1);
    }
    /* This is the size of the probe table, not the number of calls made: each probe runs in
       several rounds and some combinations are skipped. */
    printf("probes %d\n", g_zarvoCProbeCount);

    /* Nothing the refused calls named was reached: the live objects are as they were. */
    char id[16] = "";
    CHECK(ZarvoAssayEngine_GetSampleID(engine, id, sizeof id) == 0 && strcmp(id, "kept") == 0,
          "the engine's sample ID stays");
    CHECK(!ZarvoAssayEngine_IsDataModified(engine, 0), "the engine's data stay unmodified");
    /* A refused handle could not give 0 datasets, so this shows both that the session is open and
       that nothing was appended to it. */
    CHECK(ZarvoFCSSession_GetNumDatasets(session) == 0, "the live session stays open");
    CHECK(ZarvoAssayEngine_AppendCSVDataset(engine, csv) == 0, "the live CSV file stays open");
    CHECK(ZarvoRunDriver_GetStatus(dummy) != -1, "the live driver stays");
    CHECK(ZarvoProtocol_GetStatus(protocol) != -1, "the live protocol stays");
    CHECK(ZarvoAssayEngine_GetNumParameters(engine) > 0, "the live engine stays");
    /* No refused destroyer shut the library down: it is still started, so a second start fails. */
    CHECK(CreateZarvoInstrumentDriverDetached() == 0, "the library stays started");

    /* The regions, plots and gate are made only now, after the comparison with the state before
       the probes. */
    MakeGating(engine);
    TooSmallTexts(engine, driver, protocol);
    OutOfRangeIndices(engine, driver);

    /* The files are closed while the engine still exists, since closing goes through its handle;
       the drivers go last, after the engine that runs on one of them. */
    CHECK(ZarvoAssayEngine_CloseCSVFile(engine, csv) == 0, "CloseCSVFile");
    CHECK(ZarvoAssayEngine_CloseFCSSession(engine, session, NULL) == 0, "CloseFCSSession");
    ShutdownZarvoAssayEngine(engine);
    CHECK(ZarvoProtocol_GetStatus(protocol) == -1, "a shut-down engine's protocol is refused");
    DestroyDummyInstrumentDriver(dummy);
    DestroyZarvoInstrumentDriverTivan(driver);
    return 0;
}

/* The analysis-mode fallback of the module programs: another program holds the library. */
static int AnalysisMode(void)
{
    /* Needs another process that already holds the library, such as this program run with --hold.
       Without one the driver would be created and the check would fail. */
    CHECK(CreateZarvoInstrumentDriverDetached() == 0, "the library is held by the other program");
    const ZarvoHandle dummy = CreateDummyInstrumentDriver();
    CHECK(dummy != 0, "CreateDummyInstrumentDriver while another program holds the library");
    const ZarvoHandle engine = dummy ? CreateZarvoTestAssayEngine(dummy) : 0;
    CHECK(engine != 0, "an engine on the analysis-mode driver");
    if (engine)
    {
        CHECK(ZarvoAssayEngine_GetNumParameters(engine) > 0, "the engine has its parameters");
        /* Nothing was acquired in this mode; the call shows that clearing works on an engine that
           has only the dummy driver. */
        ZarvoAssayEngine_ClearEventRepository(engine);
        ShutdownZarvoAssayEngine(engine);
    }
    /* The module programs destroy every driver kind this way; it shuts down only what this program holds. */
    DestroyZarvoInstrumentDriverTivan(dummy);
    /* Fails as at the start, so destroying the dummy did not release the library that the other
       process holds. */
    CHECK(CreateZarvoInstrumentDriverDetached() == 0, "the library is still the other program's");
    return 0;
}

/* Keeps the library occupied until stdin ends. The exit status, like the printed word, tells
   whether it was obtained at all. */
static int Hold(void)
{
    const ZarvoHandle driver = CreateZarvoInstrumentDriverDetached();
    printf("%s\n", driver != 0 ? "held" : "not held");
    /* The waiting process needs this line before it can go on, so it must leave the buffer before
       the blocking read starts. */
    fflush(stdout);
    char line[16];
    /* Lines that arrive are thrown away; only the end of the input, when the other side closes it,
       ends the loop. */
    while (fgets(line, sizeof line, stdin))
    {
    }
    DestroyZarvoInstrumentDriverTivan(driver);
    return driver != 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    /* Line buffering lets each finished line out at once, even into a pipe, so nothing printed is
       lost if the alarm ends the program. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    /* Unless handled, SIGALRM ends the process after 60 seconds. This also limits --hold, so the
       checks run against it must finish within that time. */
    alarm(60);
    /* Decided before CreateQtApplication, so the holding process runs without a Qt application. */
    if (argc == 2 && strcmp(argv[1], "--hold") == 0)
        return Hold();
    CHECK(CreateQtApplication(argv[0]) != -1, "CreateQtApplication");
    if (argc == 2 && strcmp(argv[1], "--analysis") == 0)
        AnalysisMode();
    else if (argc == 3)
    {
        /* Must be set before WholeCheck, which registers the call-back that hands out this path. */
        g_recording = argv[1];
        WholeCheck(argv[2]);
    }
    else
    {
        fprintf(stderr, "usage: %s RECORDING.RAW WORK-FOLDER | --hold | --analysis\n", argv[0]);
        return 2;
    }
    CHECK(ExitQtApplication() == 0, "ExitQtApplication");
    printf("failures %d\n", g_failures);
    /* AnalysisMode and WholeCheck return 0 whatever happens; g_failures alone decides the exit
       status. */
    return g_failures == 0 ? 0 : 1;
}
