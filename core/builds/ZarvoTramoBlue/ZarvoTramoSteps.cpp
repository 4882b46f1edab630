/*
 * Supplies the adjust-settings and sampling step tables of this assay as one shared constant
 * object. A row holds a description, a number, a flag and the XML text of the step. Rows common to
 * the tube and blue forms sit in macros, and Steps() puts in front of them the leading rows in
 * which the two forms differ. The XML is pasted together from neighbouring string literals, so the
 * fragments have to be macros that expand to literals; a constant pointer would not compile there.
 */
#include "ZarvoTramoSteps.h"

#include "generations/blue/ZarvoBlueStepTables.h"
#include "generations/blue/ZarvoBlueStepXml.h"

using namespace ZarvoBlueProtocols;

namespace ZarvoTramoSteps
{
namespace
{
// The tube table logs this in its second row, after the prompt; the blue table has a single
// leading row and logs it there ahead of the prompt.
#define STARTED "<AssayLog str='AdjustSettings Protocol Started' />"
#define PROMPT                                                                                                 \
    "<Dialog text='MSG::Load Negative Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample ' />"

// Steps 3 to 18 of the tube adjust-settings protocol, 2 to 17 of the blue one.
#define ADJUST_STEPS                                                                                           \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},                                          \
    {"Establishing Steady Flow", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},                               \
    {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},               \
    {"Thresholds Set", 100, false, "<Step><RawDataColl state='Stop' /><ComputeBaseline /></Step>"},            \
    {"Thresholds Set", 100, false, "<Step>" LOG RATE "</Step>"},                                               \
    {"Adjust Settings...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},                     \
    {"End of Settings", 1000, false, "<Step><DataAcq state='Stop' /></Step>"},                                 \
    {"End of Settings", 1000, false, "<Step>" LOG STOP "</Step>"},                                             \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},                                          \
    {"Setting Thresholds...", 1000, false, "<Step>" RATE CAPILLARY "</Step>"},                                 \
    {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},               \
    {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},     \
    {"Thresholds Set", 100, false, "<Step>" STOP "</Step>"},                                                   \
    {"Begin a New Data Set", 0, false, "<Step><AssayLog str='AdjustSettings Protocol Completed' /></Step>"}

// Kept apart from SAMPLING_STEPS because the tube form places a pump-reset row between the two,
// while the blue form joins them directly. That gives 11 sampling rows for the tube and 10 for the
// blue form.
#define START_OF_EXPERIMENT {"Start of Experiment", 1000, false, "<Step>" LOG STOP RATE "</Step>"}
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
    {"Current Sample Acquired", 0, false, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"}
} // namespace

// The tables are built on the first call and live until the program ends, so callers may keep the
// reference. Initialization of a local static is thread-safe in C++11 and later.
const CBlueStepTables& Steps()
{
    // Argument order carries the meaning: tube adjust, tube sampling, blue adjust, blue sampling.
    // A row added to ADJUST_STEPS or SAMPLING_STEPS reaches both forms at once and shifts the step
    // numbers quoted above the macros.
    static const CBlueStepTables tables(
        AdjustTable(
            {{"", 0, false, "<Step>" PROMPT STOP RATE "</Step>"},
             {"", 0, false,
              "<Step>" STARTED PUMP_RESET "</Step>"},
             ADJUST_STEPS}),
        SamplingTable(
            {START_OF_EXPERIMENT,
             {"", 0, false,
              "<Step>" PUMP_RESET_EVERY_20 "</Step>"},
             SAMPLING_STEPS}),
        AdjustTable({{"", 0, false, "<Step>" STARTED PROMPT STOP RATE "</Step>"}, ADJUST_STEPS}),
        SamplingTable({START_OF_EXPERIMENT, SAMPLING_STEPS}));
    return tables;
}
} // namespace ZarvoTramoSteps
