/*
 * Chooses, at compile time, which of the two older forms the linked code takes and supplies the
 * answers expected of each form. ZARVO_TEST_OLDER_FORM decides the form once, during static
 * initialisation, and the switch is shared by the whole program. Tests look up a row by its full
 * question text and pick the quantitation or the five-parameter answer according to
 * OlderFiveParameterForm().
 */
#include "GenerationOlderAnswers.h"

#include "generations/older/ZarvoOlderForm.h"

#include <cstring>

namespace
{
// The build sets its form on loading; so does this program, before main.
const bool kFormSet = [] {
    // Only the exact text "5param" gives the five-parameter form; any other value, a misspelt one
    // included, gives quantitation.
    SetZarvoOlderForm(std::strcmp(ZARVO_TEST_OLDER_FORM, "5param") == 0 ? EZarvoOlderForm::FiveParameter
                                                                       : EZarvoOlderForm::Quantitation);
    // The value carries nothing; it gives the constant an initialiser, so that the call above
    // runs.
    return true;
}();
} // namespace

bool OlderFiveParameterForm()
{
    // Asks the library for the form in force instead of comparing the macro again, so it follows a
    // later SetZarvoOlderForm.
    return ZarvoOlderForm() == EZarvoOlderForm::FiveParameter;
}

const std::map<std::string, OlderAnswer>& OlderAnswers()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Each pair is in the order of OlderAnswer: quantitation first, then five-parameter.
    static const std::map<std::string, OlderAnswer> rows = {
        {"generation name", {"older", "older"}},
        {"regions one gating engine holds at most", {"32", "32"}},
        {"keywords of a logarithmic height and of its channel",
         {"$P2E 4.0,1.0; ZRV$CHAN7TOPARAM 0,1", "$P2E 4.0,1.0; ZRV$CHAN7TOPARAM none"}},
        {"instrument driver's settings from data sets: pairs of configuration 3's channel 0",
         {"PD 1 1,5; PMTs 0", "-"}},
        {"channel 0 of configuration 7 into 5 and 4 bytes; calibration voltage of PMTs 4, 6 after PMT 4's",
         {"1:- 1:- 11", "0:- 0:- 11"}},
        {"peak search of cut-off presets 0, 5, 6, 7, 11, 12",
         {"0:0 0:5 0:6 0:7 0:11 6:11", "0:0 0:5 0:0 0:1 0:5 6:5"}},
        {"up-sampling switch of a new detection, after a block", {"on on", "on off"}},
        // The five-parameter form interpolates by eight: its pulses' steepness and areas come out halved.
        {"width and area of a slow and a fast pulse without an area/width channel",
         {"W 2447 A 1; W 0 A 1; clipped 1", "W 0 A 1; W 0 A 1; clipped 0"}},
        {"width and area of a slow and a fast pulse measured on the master",
         {"W 2447 A 829; W 0 A 1134; clipped 1", "W 0 A 414; W 0 A 754; clipped 0"}},
        {"engine base: reads $P1R, ZRV$SPILLOVERUUID; unknown count gate; append log line; raw header of 9",
         {"11 '---' Data File Appended: %1 9", "11 '---' Data File Appended: %1 9"}},
        {"16-bit master threshold stored/read back: 100 and 5000, then 100 at linear scale 10000",
         {"800/100 32767/4095 306/100", "800/100 32767/4095 800/100"}},
        {"keywords of a data set with events: $P1R, ZRV$PARAM1TYPE, ZRV$CHAN0TOPARAM, ZRV$TIMESCALE, $DATE, $ETIM",
         {"[10000][0][0,0][60][01-JAN-1970 ][00:00:00 ]", "[4096]nonenonenone[01-JAN-1970 ][00:00:00 ]"}},
        {"keywords of a data set without events: $BYTEORD, $P1B, $P1S, $P1E, ZRV$PARAM1TYPE, $DATE",
         {"++++++ doubled", "--++-- doubled"}},
        {"compensation keyword of colours 0 and 1 of a five-channel detection",
         {"ZRV$CompensationPM3PM2/0.0000", "ZRV$CompensationPM3PM2/0.0000"}},
        {"channel 3 of configuration 5 into 4 and 3 bytes", {"0:YLW 6:-", "0:- 0:-"}},
    };
    return rows;
}
