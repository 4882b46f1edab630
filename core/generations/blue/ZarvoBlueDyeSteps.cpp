/*
 * Composes the step tables of the two-dye engines from rows of description, time and XML. Rows
 * that do not vary are constants, while the acquisition time and the timeout line are filled in
 * from the form. An adjust table is one or two opening rows joined to a common list; a sampling
 * table gets its first part from Sampling and ends in common rows. The constructor hands the
 * finished tables to its base and keeps nothing itself.
 */
#include "generations/blue/ZarvoBlueDyeSteps.h"
#include "generations/blue/ZarvoBlueStepXml.h"

namespace ZarvoBlueProtocols
{
namespace
{
// These macros are bare string literals that join with the literals beside them, so each one must
// be well-formed XML or text at the place where it is used.
#define HALT "<DataAcq state='Stop' /><RawDataColl state='Stop' />"
// Serves both as a row's description and inside the single-quoted text attribute of a Dialog
// element, so it must contain no apostrophe, "<" or "&".
#define PROMPT "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample "
#define STARTED "<AssayLog str='AdjustSettings Protocol Started' /><AssayLog str='Ready for Control Sample' />"
#define TIMEOUT "<AssayLog str='The run timed out before enough events were acquired.' />"

// Steps 2 to 17 of the blue adjust-settings protocol, 3 to 18 of the tube one.
const std::vector<StepRow> kAdjustSteps = {
    {"Waste Cycle...", 10000, false, "<Step>" LOG WASTE "</Step>"},
    {"Waste Cycle Complete", 1000, false, "<Step>" LOG STOP "</Step>"},
    {"Establishing Steady Flow...", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},
    {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},
    {"Thresholds Set", 100, false, "<Step><RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
    {"Thresholds Set", 100, false, "<Step>" LOG RATE "</Step>"},
    {"Adjust Settings...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},
    {"Settings Adjusted", 1000, false, "<Step><DataAcq state='Stop' /></Step>"},
    {"Settings Adjusted", 1000, false, "<Step>" LOG STOP "</Step>"},
    {"Waste Cycle...", 10000, false, "<Step>" LOG WASTE "</Step>"},
    {"Waste Cycle Complete", 1000, false, "<Step>" LOG STOP RATE "</Step>"},
    {"Setting Thresholds...", 1000, false, "<Step>" CAPILLARY "</Step>"},
    {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},
    {"Thresholds Set", 100, false, "<Step><RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
    {"Thresholds Set", 100, false, "<Step>" LOG "</Step>"},
    {"Begin a New Data Set", 0, false, "<Step><AssayLog str='AdjustSettings Protocol Completed' />" STOP "</Step>"},
};

const StepRow kStartOfExperiment{"Start of Experiment", 1000, false, "<Step>" LOG HALT STOP RATE "</Step>"};
const StepRow kPumpReset{"", 0, false,
                         "<Step><AssayLog str='Pump Reset protocol to start' /><ChildProtocol name='Pump Reset Protocol' /></Step>"};
// Purging to "Acquiring" (whose time is the form's), then "Acquisition Complete" in its two forms.
const StepRow kPurge{"Purging System...", 3000, false, "<Step>" LOG "<Motor speed='25' action='Capillary' /></Step>"};
const StepRow kSettle{"Establishing Steady Flow", 5000, false, "<Step>" LOG CAPILLARY "</Step>"};
const StepRow kAcquireWait{"Acquiring", 10, false, "<Step></Step>"};
// Kept as XML alone, because the row's time is known only when Sampling gets acquireMs.
const char* const kAcquireXml = "<Step>" LOG CAPILLARY "<DataAcq state='Start' /></Step>";
const StepRow kComplete{"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"};
// Sampling puts either this row or kComplete in the same place, so a change to the stop command
// belongs in both.
const StepRow kCompleteTimeout{"Acquisition Complete", 1000, false, "<Step>" TIMEOUT LOG "<DataAcq state='Stop' /></Step>"};
// The steps after "Acquisition Complete".
const std::vector<StepRow> kSamplingEnd = {
    {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
    {"Ready for Next Sample", 0, false, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"},
};

// Takes the head by value and extends that copy, so the common tail stays unchanged for the next
// table.
std::vector<StepRow> Joined(std::vector<StepRow> head, const std::vector<StepRow>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Gives 10 rows, or 11 with the pump reset, which goes second, before the purge. The order
// matters: acquisition starts only after the purge and settling rows, and is stopped by the
// completion row before the waste cycle begins.
std::vector<StepRow> Sampling(bool tube, long acquireMs, bool timeoutLine)
{
    std::vector<StepRow> steps{kStartOfExperiment};
    if (tube)
        steps.push_back(kPumpReset);
    steps.insert(steps.end(), {kPurge, kSettle, kAcquireWait, {"Acquiring...", acquireMs, true, kAcquireXml},
                               timeoutLine ? kCompleteTimeout : kComplete});
    return Joined(steps, kSamplingEnd);
}
} // namespace

// The settling times and the fallback reach only the last two tables, the ones without a pump
// reset. Their leading numbers, 4 and 3, count rows from 1 and land on the "Establishing Steady
// Flow" rows. A row inserted ahead of those shifts the numbering, so the numbers here must move
// with it.
CDyeSteps::CDyeSteps(const DyeStepsForm& form)
    : CBlueStepTables(
          AdjustTable(Joined({{PROMPT, 0, false, "<Step>" STARTED HALT STOP RATE "</Step>"},
                              {"", 0, false, "<Step><ChildProtocol name='Pump Reset Protocol' /></Step>"}},
                             kAdjustSteps),
                      {}, form.tubeAdjustCompleteLog ? "AdjustSettings Protocol Completed" : nullptr),
          SamplingTable(Sampling(true, form.acquireMs, true)),
          // The prompt comes from the Dialog element; the description stays empty.
          AdjustTable(Joined({{"", 0, false, "<Step>" STARTED "<Dialog text='" PROMPT "'/>" HALT STOP RATE "</Step>"}},
                             kAdjustSteps),
                      {4, form.settling, 5, form.fallbackMs, {4, 6, 7, 8, 13}, true}),
          SamplingTable(Sampling(false, form.acquireMs, form.blueTimeoutLine),
                        {3, form.settling, 5, form.fallbackMs, {}, false}))
{
}
} // namespace ZarvoBlueProtocols
