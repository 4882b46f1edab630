/*
 * Describes the instrument runs as data: each step holds a text, a time in milliseconds, a flag
 * and an XML command string. Macros hold the step runs that the tube and blue forms share, and
 * Steps() joins them with each form's own opening steps into four tables. Both adjust-settings
 * forms take a baseline, acquire, wash and take a second baseline, while sampling purges, settles,
 * acquires and washes. The blue tables also carry a rule that fits the settling time to the
 * capillary speed.
 */
#include "ZarvoMarloSteps.h"

#include "generations/blue/ZarvoBlueStepTables.h"
#include "generations/blue/ZarvoBlueStepXml.h"

using namespace ZarvoBlueProtocols;

namespace ZarvoMarloSteps
{
namespace
{
// The commands are joined as adjacent string literals, so each of these macros must expand to a
// plain literal. Attributes use single quotes to avoid escapes inside the C++ strings.
#define HALT "<DataAcq state='Stop' /><RawDataColl state='Stop' />"
// Used in two ways: as the text of the first tube step and inside a single-quoted Dialog attribute
// in the blue table. An apostrophe in it would end that attribute early.
#define PROMPT "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample "
#define STARTED "<AssayLog str='AdjustSettings Protocol Staretd' /><AssayLog str='Ready for Control Sample' />"

// Steps 3 to 13 of the tube adjust-settings protocol, 2 to 12 of the blue one.
#define ADJUST_FIRST_PASS                                                                                      \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},                                          \
    {"Establishing Steady Flow", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},                               \
    {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},               \
    {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},     \
    {"Thresholds Set", 100, false, "<Step><RawDataRate freq='20000' /></Step>"},                               \
    {"Adjust Settings...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},                     \
    {"End of Settings", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},                          \
    {"End of Settings", 1000, false, "<Step>" STOP "</Step>"},                                                 \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"}

// Steps 15 to 18 of the tube form, 14 to 17 of the blue one.
#define ADJUST_END                                                                                             \
    {"Setting Thresholds...", 3000, false, "<Step><RawDataColl state='Start' /></Step>"},                      \
    {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},     \
    {"Thresholds Set", 100, false, "<Step></Step>"},                                                           \
    {"Begin a New Data Set", 0, false, "<Step><AssayLog str='AdjustSettings Protocol Completed' />" STOP "</Step>"}

// Opens both sampling tables. It has to set the rate to 20000 itself, because the tube
// adjust-settings run ends with the rate at 3000.
#define START_OF_EXPERIMENT                                                                                    \
    {"Start of Experiment", 1000, false, "<Step>" LOG HALT STOP "<RawDataRate freq='20000' /></Step>"}
// Steps 3 to 11 of the tube sampling protocol, 2 to 10 of the blue one.
#define SAMPLING_STEPS                                                                                         \
    {"Purging System...", 3000, false, "<Step>" LOG "<Motor speed='25' action='Capillary' /></Step>"},         \
    {"Establishing Steady Flow", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},                               \
    {"Acquiring", 10, false, "<Step></Step>"},                                                                 \
    {"Acquiring...", 120000, true, "<Step>" LOG CAPILLARY "<DataAcq state='Start' /></Step>"},                 \
    {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},                     \
    {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},                                              \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},                                          \
    {"Ready for Next Sample", 0, false, "<Step><AssayLog str='Samplings Protocol Completed' /></Step>"}

// The settling rule: speed 2 settles for 10 s, speed 5 for 5 s; any other speed becomes 5.
const std::vector<SpeedTime> kSettling{{2, 10000}, {5, 5000}};
} // namespace

// The tables are built on the first call and live until the program ends, so references to them
// stay valid. Steps are numbered from 1, and the speed rules refer to them by number: adding or
// removing a step ahead of a numbered one means changing the rule too.
const CBlueStepTables& Steps()
{
    // The tube adjust run starts at rate 3000 and takes its baseline in step 7, switches to 20000
    // in step 8 for the acquisition of step 9, and returns to 3000 in step 14 for the second
    // baseline in step 16. The blue form stays at 20000 throughout. Its rule names step 4,
    // "Establishing Steady Flow", and the sampling rule names step 3, the same step there: at
    // speed 2 its 5000 ms become 10000, while speed 7 falls back to speed 5 and 5000 ms.
    static const CBlueStepTables tables(
        AdjustTable({{PROMPT, 0, false, "<Step>" STARTED HALT STOP "<RawDataRate freq='3000' /></Step>"},
                     {"", 0, false, "<Step><ChildProtocol name='Pump Reset Protocol' /></Step>"},
                     ADJUST_FIRST_PASS,
                     {"Setting Thresholds...", 1000, false,
                      "<Step>" LOG "<RawDataRate freq='3000' />" CAPILLARY "</Step>"},
                     ADJUST_END}),
        SamplingTable({START_OF_EXPERIMENT,
                       {"", 0, false,
                        "<Step><AssayLog str='Pump Reset protocol to start' /><ChildProtocol name='Pump "
                        "Reset Protocol' /></Step>"},
                       SAMPLING_STEPS}),
        AdjustTable(
            {{"", 0, false,
              "<Step>" STARTED "<Dialog text='" PROMPT "'/>" HALT STOP "<RawDataRate freq='20000' /></Step>"},
             ADJUST_FIRST_PASS,
             {"Setting Thresholds...", 1000, false,
              "<Step>" LOG "<RawDataRate freq='20000' />" CAPILLARY "</Step>"},
             ADJUST_END},
            {4, kSettling, 5, 5000, {4, 6, 7, 8, 13}, true}),
        SamplingTable({START_OF_EXPERIMENT, SAMPLING_STEPS}, {3, kSettling, 5, 5000, {}, false}));
    return tables;
}
} // namespace ZarvoMarloSteps
