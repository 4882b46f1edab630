/* The quantitation build from C11 through its public header only: its version, and its own functions'
   answers to a handle that is none. */
#include "ZarvoKelvara.h"

#include <stdio.h>
#include <string.h>

/* Calls the quantitation functions with 0 as the engine handle and compares what they return and
   what they leave in the caller's variables. No driver or engine is made, so no instrument is
   needed. A failed check is counted and the run goes on; the count decides the exit code. */
static int failures = 0;

static void check(int ok, const char* what)
{
    if (!ok)
    {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    uint16_t major = 0, minor = 0, release = 0, build = 0;
    check(GetZarvoDLLVersion(&major, &minor, &release, &build) == 0, "the version is given");
    check(major == 5 && minor == 2 && release == 0 && build == 2, "version 5.2.0.2");

    char label[8] = "old";
    /* Starting values that no check expects as an answer, so an output still at -9 was not
       written. */
    int type = -9, group = -9;
    float mfi = -9.0f, quantity = -9.0f, dilution = -9.0f;
    ZarvoKelvaraAssayEngine_GetKVWellInfo(0, 1, &type, &mfi, &quantity, &dilution, &group, label, (int)sizeof label);
    check(label[0] == '\0' && type == -9 && quantity == -9.0f, "a bad handle clears the label only");
    check(ZarvoKelvaraAssayEngine_GetStdCurveParameter(0) == -1, "no curve parameter without an engine");
    check(ZarvoKelvaraAssayEngine_GetAvgMFIForReplicate(0, 0) == -1.0f, "no MFI without an engine");
    check(ZarvoKelvaraAssayEngine_GetDatasetForWell(0, 0) == -1, "no data set without an engine");
    check(!ZarvoKelvaraAssayEngine_CanAcquire(0), "no acquisition without an engine");
    char message[256];
    strcpy(message, "kept");
    /* Both halves matter: -1 reports the refusal, and the text "kept" shows that the message
       buffer was not written. */
    check(ZarvoKelvaraAssayEngine_ReadStdCurveSettings(0, "x.ZKV", message) == -1 && strcmp(message, "kept") == 0,
          "a bad handle reads no settings file");
    char unit[8] = "kept";
    ZarvoKelvaraAssayEngine_GetStdCurveUnit(0, unit, (int)sizeof unit);
    check(strcmp(unit, "kept") == 0, "a bad handle copies no unit");
    /* Nothing is compared for these two; they only have to return. */
    ZarvoKelvaraAssayEngine_LinearRegression(0);
    ZarvoSolvanePlusAssayEngine_SetESFStepTime(0, 5000);
    printf("%d failures\n", failures);
    return failures == 0 ? 0 : 1;
}
