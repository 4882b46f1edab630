/*
 * Holds the four step tables of the blue Sybrath build in one object that is built on first use
 * and shared by later callers. Adjust settings and sampling each exist for the single tube and for
 * the blue laser, and the two variants share their main rows through macros and differ in the
 * opening rows. The tube variants begin with additional pump-reset rows, and the blue ones carry a
 * settling rule that refers to a step by number. A shared row inserted or removed therefore shifts
 * step numbers in both variants.
 */
#include "ZarvoSybrathSteps.h"

#include "generations/blue/ZarvoBlueStepTables.h"
#include "generations/blue/ZarvoBlueStepXml.h"

using namespace ZarvoBlueProtocols;

namespace ZarvoSybrathSteps
{
namespace
{
// The same text serves as the status text of the first tube step and as the dialog text of the
// first blue step. There it stands inside a single-quoted XML attribute, so an apostrophe in it
// would end the attribute early.
#define PROMPT "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample "

// Steps 3 to 16 of the tube adjust-settings protocol, 2 to 15 of the blue one.
#define ADJUST_STEPS                                                                                           \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},                                          \
    {"Establishing Steady Flow", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},                               \
    {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},               \
    {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},     \
    {"Adjust Settings...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},                     \
    {"End of Settings", 1000, false, "<Step>" LOG "<DataAcq state='Stop' />" STOP "</Step>"},                  \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},                                          \
    {"Setting Thresholds...", 1000, false, "<Step>" LOG CAPILLARY "</Step>"},                                  \
    {"Setting Thresholds...", 3000, false, "<Step><RawDataColl state='Start' /></Step>"},                      \
    {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},     \
    {"Thresholds Set", 100, false, "<Step>" STOP "</Step>"},                                                   \
    {"Begin a New Data Set", 0, false, "<Step><AssayLog str='AdjustSettings Protocol completed' /></Step>"}

// Both sampling tables open with this row, which stops the motor and sets the raw-data rate to
// 20000 Hz before the capillary moves.
#define START_OF_EXPERIMENT                                                                                    \
    {"Start of Experiment", 1000, false, "<Step>" LOG STOP "<RawDataRate freq='20000' /></Step>"}
// Steps 3 to 10 of the tube sampling protocol, 2 to 9 of the blue one: acquisition starts right after
// the steady flow.
#define SAMPLING_STEPS                                                                                         \
    {"Purging System...", 3000, false, "<Step>" LOG "<Motor speed='25' action='Capillary' /></Step>"},         \
    {"Establishing Steady Flow", 10000, false, "<Step>" LOG CAPILLARY "</Step>"},                              \
    {"Acquiring...", 120000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},                           \
    {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},                     \
    {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},                                              \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},                                          \
    {"Ready for Next Sample", 0, false, "<Step>" LOG "<AssayLog str='Sampling Protocol completed' /></Step>"}

// The settling rule: speed 2 settles for 10 s, speed 5 for 6 s; any other speed becomes 5.
const std::vector<SpeedTime> kSettling{{2, 10000}, {5, 6000}};
} // namespace

// Returns a reference to a function-local static, so the tables are built once, safely even when
// first calls overlap, and the reference stays valid afterwards.
const CBlueStepTables& Steps()
{
    // The arguments are ordered as tube adjust settings, tube sampling, blue adjust settings, blue
    // sampling; the engine takes them back as the tube pair and the blue pair. The tube tables
    // have two rows ahead of the shared ones and the blue tables one, so the steady flow is step 5
    // in tube adjust settings but step 4 in the blue one, and step 4 against step 3 for sampling.
    // The leading 4 and 3 in the blue settling rules are these step numbers. At speed 5 the rule
    // gives 6 s in place of the written 5 s or 10 s; speed 3 becomes 5 and gets the same 6 s. The
    // tube tables are given no such rule.
    static const CBlueStepTables tables(
        AdjustTable({{PROMPT, 0, false, "<Step>" STOP "<RawDataRate freq='20000' /></Step>"},
                     {"", 0, false,
                      "<Step><AssayLog str='AdjustSettings Protocol Started' /><ChildProtocol name='Pump "
                      "Reset Protocol' "
                      "onFirstRun='yes' /></Step>"},
                     ADJUST_STEPS}),
        SamplingTable(
            {START_OF_EXPERIMENT,
             {"", 0, false,
              "<Step>" PUMP_RESET_EVERY_20 "</Step>"},
             SAMPLING_STEPS},
            {}, StartLog::Counter, "2.5"),
        AdjustTable({{"", 0, false,
                      "<Step><AssayLog str='AdjustSettings Protocol Started' /><Dialog text='" PROMPT
                      "'/>" STOP "<RawDataRate freq='20000' /></Step>"},
                     ADJUST_STEPS},
                    {4, kSettling, 5, 6000, {4, 6, 7, 11}, true}),
        SamplingTable({START_OF_EXPERIMENT, SAMPLING_STEPS}, {3, kSettling, 5, 6000, {}, false},
                      StartLog::Counter, "2.5"));
    return tables;
}
} // namespace ZarvoSybrathSteps
