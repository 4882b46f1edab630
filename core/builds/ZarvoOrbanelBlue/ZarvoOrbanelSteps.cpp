/*
 * Holds the DNA-content runs as step tables and answers whether a given table is one of the two
 * adjust-settings ones. Shared step runs are macros, placed behind the opening steps of the tube
 * or blue form. Adjusting takes a baseline, acquires, washes and takes a second baseline; sampling
 * purges, settles, acquires and washes. The tables exist once for the whole program, and the
 * recognition of a table relies on that.
 */
#include "ZarvoOrbanelSteps.h"

#include "generations/blue/ZarvoBlueStepTables.h"
#include "generations/blue/ZarvoBlueStepXml.h"

using namespace ZarvoBlueProtocols;

namespace ZarvoOrbanelSteps
{
namespace
{
// The slow capillary command, used to settle the flow before each acquisition and again before the
// second baseline. The faster prime and purge steps write their own speeds, so a change here does
// not reach them.
#define SLOW "<Motor speed='1' action='Capillary' capSpeed='yes' />"
#define STARTED "<AssayLog str='AdjustSettings Protocol Started' />"
// Stands inside a single-quoted Dialog attribute in both adjust-settings tables, so it must not
// contain an apostrophe. The tube table adds a space after it, the blue one does not.
#define PROMPT "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample"

// Steps 3 to 17 of the tube adjust-settings protocol, 2 to 16 of the blue one.
#define ADJUST_STEPS                                                                                           \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},                                          \
    {"Fast Prime", 3000, false, "<Step>" LOG "<Motor speed='5' action='Capillary' /></Step>"},                 \
    {"Establishing Steady Flow", 10000, false, "<Step>" LOG SLOW "</Step>"},                                   \
    {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},               \
    {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},     \
    {"Adjust Settings...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},                     \
    {"End of Settings", 1000, false, "<Step>" LOG "<DataAcq state='Stop' />" STOP "</Step>"},                  \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},                                          \
    {"Setting Thresholds...", 1000, false, "<Step>" LOG SLOW "</Step>"},                                       \
    {"Setting Thresholds...", 3000, false, "<Step><RawDataColl state='Start' /></Step>"},                      \
    {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},     \
    {"Thresholds Set", 100, false, "<Step>" STOP "</Step>"},                                                   \
    {"Begin a New Data Set", 0, false, "<Step><AssayLog str='AdjustSettings Protocol completed' /></Step>"}

// Step 1 of both sampling tables. The tube form puts a pump-reset step behind it, which is why the
// shared steps begin at 3 there and at 2 in the blue form.
#define START_OF_EXPERIMENT {"Start of Experiment", 1000, false, "<Step>" LOG STOP RATE "</Step>"}
// Steps 3 to 10 of the tube sampling protocol, 2 to 9 of the blue one.
#define SAMPLING_STEPS                                                                                         \
    {"Purging System...", 3000, false, "<Step>" LOG "<Motor speed='25' action='Capillary' /></Step>"},         \
    {"Establishing Steady Flow", 12000, false, "<Step>" LOG SLOW "</Step>"},                                   \
    {"Acquiring...", 600000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},                           \
    {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},                     \
    {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},                                              \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},                                          \
    {"Ready for Next Sample", 0, false, "<Step><AssayLog str='Sampling Protocol completed' />" LOG "</Step>"}

// The acquisition's time by run speed: speed 1 up to 10 minutes, 2 up to 5; any other speed becomes 1.
const std::vector<SpeedTime> kAcquiring{{1, 600000}, {2, 300000}};
} // namespace

// Built on the first call and never rebuilt, so the returned reference and the addresses of its
// tables hold until the program ends. IsAdjustSettings depends on those fixed addresses.
const CBlueStepTables& Steps()
{
    // The tube adjust-settings table shows its dialog in step 1 and logs the start and resets the
    // pump in step 2; the blue one logs and prompts in its single opening step. Only the blue
    // sampling table has a speed rule, for step 4 counted from 1, which is "Acquiring...". At
    // speed 2 its 600000 ms become 300000, so speed times time stays the same; speed 3 falls back
    // to speed 1 and the full 600000. A step added before it shifts that number.
    static const CBlueStepTables tables(
        AdjustTable(
            {{"", 0, false, "<Step><Dialog text='" PROMPT " ' />" STOP RATE "</Step>"},
             {"", 0, false,
              "<Step>" STARTED PUMP_RESET "</Step>"},
             ADJUST_STEPS}),
        SamplingTable(
            {START_OF_EXPERIMENT,
             {"", 0, false,
              "<Step>" PUMP_RESET_EVERY_20 "</Step>"},
             SAMPLING_STEPS}),
        AdjustTable({{"", 0, false, "<Step>" STARTED "<Dialog text='" PROMPT "' />" STOP RATE "</Step>"},
                     ADJUST_STEPS}),
        SamplingTable({START_OF_EXPERIMENT, SAMPLING_STEPS}, {4, kAcquiring, 1, 600000, {}, false},
                      StartLog::Counter, "1.3", true));
    return tables;
}

// Compares addresses, not contents: a copy of an adjust-settings table would not be recognised, so
// a protocol has to hand back the very table it was prepared from.
bool IsAdjustSettings(const ProtocolTable& table)
{
    return &table == &Steps().TubeAdjustSettings() || &table == &Steps().BlueAdjustSettings();
}
} // namespace ZarvoOrbanelSteps
