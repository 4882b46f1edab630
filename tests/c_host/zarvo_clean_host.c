/* A C11 host of the cleaning build: includes only its public header, creates the engine on the simulated
 * plate instrument and checks the clean-history functions. ZARVO_ROOT names a fresh folder without "Log".
 * Prints "history PATH" for the test that runs it. */
#define _POSIX_C_SOURCE 200809L

#include "ZarvoCleanShutdown.h"
#include "ZarvoSimPlateAttach.h"
#include "zarvo_c_check.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Takes the cleaning build through one straight run: plug in the simulated plate, connect the
   driver, make the engine, check the history and parking functions, then take everything down in
   reverse. The steps build on each other. The history file is absent until WriteFile creates it at
   the path the engine reported, so the checks for a missing history come first. The parking checks
   likewise rely on the firmware not having been asked for yet. Both file helpers use binary mode,
   so contents compare byte for byte. */
static int WriteFile(const char* path, const char* text)
{
    FILE* file = fopen(path, "wb");
    if (!file)
        return 1;
    const size_t length = strlen(text);
    const int result = fwrite(text, 1, length, file) == length ? 0 : 1;
    /* Buffered bytes may reach the disk only in fclose, so its failure counts as a failed write
       too. */
    return fclose(file) == 0 ? result : 1;
}

/* The result points to a static buffer: it is not freed, and the next call overwrites it. Content
   past 4095 bytes is cut off, as one byte is kept for the terminator. */
static char* ReadFile(const char* path)
{
    FILE* file = fopen(path, "rb");
    if (!file)
        return NULL;
    static char buffer[4096];
    const size_t length = fread(buffer, 1, sizeof buffer - 1, file);
    buffer[length] = '\0';
    fclose(file);
    return buffer;
}

int main(int argc, char** argv)
{
    (void)argc;
    setvbuf(stdout, NULL, _IOLBF, 0);
    const char* root = getenv("ZARVO_ROOT");
    if (!root)
    {
        fprintf(stderr, "ZARVO_ROOT is not set\n");
        return 2;
    }
    CHECK(CreateQtApplication(argv[0]) != -1, "CreateQtApplication");
    CHECK(ZarvoSimPlate_Attach(100, 100, 500.0) == 0, "the simulated plate instrument is plugged");
    ZarvoHandle driver = CreateZarvoInstrumentDriverTivan96();
    CHECK(driver != 0, "CreateZarvoInstrumentDriverTivan96");
    CHECK(ZarvoInstrumentDriverTivan_Connect(driver) == 0, "Connect");
    CHECK(ZarvoInstrumentDriverTivan_Initialize(driver) == 0, "Initialize");

    /* Starts at a value other than the expected 0, so the check below proves that the factory
       wrote it. */
    int result = -1;
    ZarvoHandle engine = CreateZarvoCleanShutdownAssayEngine(driver, &result);
    CHECK(engine != 0, "CreateZarvoCleanShutdownAssayEngine");
    CHECK(result == 0, "a missing Log folder is made and the engine starts");
    int bad = 0;
    /* No call returned 12345, so it stands for a driver that does not exist. An engine may come
       back even so, and is then shut down. */
    ZarvoHandle unbound = CreateZarvoCleanShutdownAssayEngine(12345, &bad);
    CHECK(bad == 1, "an engine without an instrument driver reports 1");
    if (unbound)
        ShutdownZarvoAssayEngine(unbound);

    uint16_t version[4] = {0, 0, 0, 0};
    GetZarvoDLLVersion(&version[0], &version[1], &version[2], &version[3]);
    CHECK(version[0] == 3 && version[1] == 1 && version[2] == 1 && version[3] == 2, "the build's version 3.1.1.2");

    /* The path only whole with its terminator: a buffer of exactly its length is refused and untouched. */
    char path[1024];
    CHECK(ZarvoAssayEngine_GetCleanHistoryFileName(engine, path, (int)sizeof path) == 0, "GetCleanHistoryFileName");
    printf("history %s\n", path);
    const int length = (int)strlen(path);
    char exact[1024];
    /* Filled without a terminator, so that any write by the refused call would show. */
    memset(exact, 'x', sizeof exact);
    /* A path of 20 characters needs 21 bytes: a size of 20 is refused with -1, and 21 succeeds. */
    CHECK(ZarvoAssayEngine_GetCleanHistoryFileName(engine, exact, length) == -1, "a buffer of the path's length");
    CHECK(exact[0] == 'x' && exact[length - 1] == 'x', "the short buffer is untouched");
    /* The comparison runs only after a successful call, since before that the buffer holds no
       terminator for strcmp to stop at. */
    CHECK(ZarvoAssayEngine_GetCleanHistoryFileName(engine, exact, length + 1) == 0 && strcmp(exact, path) == 0,
          "a buffer one longer takes the path");
    CHECK(ZarvoAssayEngine_GetCleanHistoryFileName(0, exact, (int)sizeof exact) == -1, "a bad engine handle");

    /* No history yet: no content, nothing to export. */
    char* text = (char*)1;
    /* The pointer starts as a non-null marker, so finding NULL shows that the call set it. */
    CHECK(ZarvoAssayEngine_GetHistoryContent(engine, &text) == 0 && text == NULL, "a missing history gives null");
    char target[1024];
    snprintf(target, sizeof target, "%s/export.csv", root);
    CHECK(ZarvoAssayEngine_ExportHistoryLog(engine, target) != 0, "nothing to export without a history");

    const char* history = "User, Date, Time, Status\r\nhost\\user, 05-MAR-2014, 14:03:22, Complete\r\n";
    CHECK(WriteFile(path, history) == 0, "history written");
    CHECK(ZarvoAssayEngine_GetHistoryContent(engine, &text) == 0 && text && strcmp(text, history) == 0,
          "GetHistoryContent gives the whole file");
    /* The text comes from the library's own allocation and goes back through its own function, not
       through free. */
    FreeLogBuffer(text);

    /* An existing file is replaced whole. */
    CHECK(WriteFile(target, "an older and longer file the user picked to be replaced\n") == 0, "target written");
    CHECK(ZarvoAssayEngine_ExportHistoryLog(engine, target) == 0, "ExportHistoryLog replaces a file");
    const char* exported = ReadFile(target);
    CHECK(exported && strcmp(exported, history) == 0, "the export is the history");

    /* A folder that cannot hold the file: the call fails and leaves nothing. */
    char folder[1024];
    snprintf(folder, sizeof folder, "%s/a-file/export.csv", root);
    char blocker[1024];
    snprintf(blocker, sizeof blocker, "%s/a-file", root);
    /* A plain file now stands where the export path needs a folder, so nothing can be created
       beneath it. */
    CHECK(WriteFile(blocker, "not a folder") == 0, "blocker written");
    CHECK(ZarvoAssayEngine_ExportHistoryLog(engine, folder) != 0, "an export into a path under a file fails");
    snprintf(folder, sizeof folder, "%s/no-such-folder/export.csv", root);
    CHECK(ZarvoAssayEngine_ExportHistoryLog(engine, folder) != 0, "an export into a missing folder fails");

    /* No event loop has run: the tray controller's firmware reply has not come, its version reads 0. Asked
     * first, the parking question asks the tray itself, whose firmware 0204 parks. */
    CHECK(!ZarvoCleanShutdownAssayEngine_CanPerformParking(engine), "an unknown firmware does not park");
    /* The call is expected to leave this at -1 when parking is allowed, so the answer is in the
       return value alone. */
    long firmware = -1;
    CHECK(ZarvoCleanShutdownAssayEngine_IsParkingAllowed(engine, &firmware) && firmware == -1,
          "parking is allowed by the firmware the tray gives when asked");
    /* The same question was answered with no a few lines above. The difference is the version that
       IsParkingAllowed obtained from the tray and the engine kept. */
    CHECK(ZarvoCleanShutdownAssayEngine_CanPerformParking(engine), "the version read stays");
    char commands[4096];
    ZarvoSimPlate_TrayCommands(commands, (int)sizeof commands);
    const char* first = strstr(commands, "@$FW");
    /* The second search starts one character after the first match, so it would find only a
       further request. */
    CHECK(first != NULL && strstr(first + 1, "@$FW") == NULL, "the firmware is asked for once");
    /* These three calls have no result checked here; the run only shows that they return, the last
       one with a null callback. */
    ZarvoCleanShutdownAssayEngine_SetParkingLocation(engine, 0, 5);
    ZarvoCleanShutdownAssayEngine_SetLaserStatus(engine, true);
    ZarvoCleanShutdownAssayEngine_RegisterSuperCleanMsgCallback(engine, NULL);

    ZarvoHandle protocol = 0;
    CHECK(ZarvoAssayEngine_FindProtocol(engine, "Zarvo Sequencer", &protocol) == 0 && protocol != 0,
          "the plate instrument has the sequencer");
    CHECK(ZarvoAssayEngine_FindProtocol(engine, "Clean and Shutdown Protocol", &protocol) != 0,
          "the plate instrument has no small-tube protocol");

    /* The engine goes before the driver it uses, and the driver is shut down, disconnected and
       destroyed before the simulated plate is unplugged. */
    ShutdownZarvoAssayEngine(engine);
    ZarvoInstrumentDriverTivan_Shutdown(driver);
    ZarvoInstrumentDriverTivan_Disconnect(driver);
    DestroyZarvoInstrumentDriverTivan(driver);
    ZarvoSimPlate_Detach();
    printf("failures %d\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
