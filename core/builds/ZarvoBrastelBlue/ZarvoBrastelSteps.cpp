/*
 * Holds the step tables of the blue generation's adjust-settings and sampling protocols, one pair
 * for tubes and one for the blue instrument. Rows common to a pair are written once as macros and
 * differ only in what is put before them. Steps builds the four tables together with their speed
 * rules and hands out one shared constant object. The speed rules name rows by number, counted
 * from 1, so adding or removing a row means renumbering them.
 */
#include "ZarvoBrastelSteps.h"

#include "generations/blue/ZarvoBlueStepTables.h"
#include "generations/blue/ZarvoBlueStepXml.h"

using namespace ZarvoBlueProtocols;

namespace ZarvoBrastelSteps
{
namespace
{
// Both collectors are stopped before adjusting starts, so an acquisition still running does not
// carry over into the new protocol.
#define HALT "<DataAcq state='Stop' /><RawDataColl state='Stop' />"
// Serves as the status text in the tube table and as the dialog text in the blue one. There it
// stands inside a single-quoted XML attribute, so an apostrophe in it would end the attribute
// early.
#define PROMPT "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample "
// Two log elements in one literal, written by the first row of both adjust tables.
#define STARTED "<AssayLog str='AdjustSettings Protocol Started' /><AssayLog str='Ready for Control Sample' />"
#define COMPLETED "AdjustSettings Protocol Completed"

// Steps 2 to 17 of the blue adjust-settings protocol, 3 to 18 of the tube one.
#define ADJUST_STEPS                                                                                           \
    {"Waste Cycle...", 10000, false, "<Step>" LOG WASTE "</Step>"},                                            \
    {"Waste Cycle Complete", 1000, false, "<Step>" LOG STOP "</Step>"},                                        \
    {"Establishing Steady Flow...", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},                            \
    {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},               \
    {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},     \
    {"Thresholds Set", 100, false, "<Step>" RATE "</Step>"},                                                   \
    {"Adjust Settings...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},                     \
    {"Settings Adjusted", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},                        \
    {"Settings Adjusted", 1000, false, "<Step>" STOP "</Step>"},                                               \
    {"Waste Cycle...", 10000, false, "<Step>" LOG WASTE "</Step>"},                                            \
    {"Waste Cycle Complete", 1000, false, "<Step>" LOG STOP RATE "</Step>"},                                   \
    {"Setting Thresholds...", 1000, false, "<Step>" LOG CAPILLARY "</Step>"},                                  \
    {"Setting Thresholds...", 3000, false, "<Step><RawDataColl state='Start' /></Step>"},                      \
    {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},     \
    {"Thresholds Set", 100, false, "<Step></Step>"},                                                           \
    {"Begin a New Data Set", 0, false, "<Step>" STOP "</Step>"}

// The sampling steps after the first.
#define SAMPLING_STEPS                                                                                         \
    {"Purging System...", 3000, false, "<Step>" LOG "<Motor speed='25' action='Capillary' /></Step>"},         \
    {"Establishing Steady Flow...", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},                            \
    {"Acquiring...", 10, false, "<Step></Step>"},                                                              \
    {"Acquiring...", 240000, true, "<Step>" LOG CAPILLARY "<DataAcq state='Start' /></Step>"},                 \
    {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},                     \
    {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},                                              \
    {"Waste Cycle...", 10000, false, "<Step>" LOG WASTE "</Step>"},                                            \
    {"Waste Cycle Complete", 1000, false, "<Step>" LOG STOP "</Step>"},                                        \
    {"Current Sample Acquired", 0, false, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"}

// The first sampling row differs between the two instruments only in its status text; time and
// commands are shared.
#define FIRST_SAMPLING_STEP(description) {description, 1000, false, "<Step>" LOG STOP RATE "</Step>"}
} // namespace

// The tables are built on the first call and kept until the program ends, so the reference stays
// valid and later calls cost nothing. The language makes that first build happen once, even with
// several threads.
const CBlueStepTables& Steps()
{
    // The tube pair comes first, then the blue pair. The 4 in the blue adjust rule is the
    // Establishing Steady Flow row: prompt 1, waste 2, waste complete 3, flow 4. In sampling the
    // same row is number 3, after the start and the purge. In the list 4, 6, 7, 8, 13, rows 4 and
    // 13 start the capillary themselves, and 6 to 8 run while it is turning. The tube adjust table
    // has one row more in front, so these numbers do not fit it.
    static const CBlueStepTables tables(
        AdjustTable({{PROMPT, 0, false, "<Step>" STARTED HALT STOP RATE "</Step>"},
                     {"", 0, false, "<Step><ChildProtocol name='Pump Reset Protocol' /></Step>"},
                     ADJUST_STEPS},
                    {}, COMPLETED),
        SamplingTable({FIRST_SAMPLING_STEP("Loading Sample..."), SAMPLING_STEPS}, {},
                      StartLog::CounterPlusOne),
        // Speed 2 settles for 10 s, 5 for 6 s; any other speed becomes 5. A change during the capillary
        // steps restarts the capillary at once.
        AdjustTable({{"", 0, false, "<Step>" STARTED "<Dialog text='" PROMPT "'/>" HALT STOP RATE "</Step>"},
                     ADJUST_STEPS},
                    {4, {{2, 10000}, {5, 6000}}, 5, 6000, {4, 6, 7, 8, 13}, true}, COMPLETED),
        // Speed 1 settles for 12 s, 2 for 10 s, 5 for 6 s; any other speed becomes 5.
        SamplingTable({FIRST_SAMPLING_STEP("Start of Experiment"), SAMPLING_STEPS},
                      {3, {{1, 12000}, {2, 10000}, {5, 6000}}, 5, 6000, {}, false}));
    return tables;
}
} // namespace ZarvoBrastelSteps
