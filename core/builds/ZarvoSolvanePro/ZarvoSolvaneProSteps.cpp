/*
 * Builds the step tables that the protein-expression protocols copy into their step list when they
 * are created. Each row holds a status text, a time in milliseconds, a flag and the XML actions of
 * the step; the flag is set just on the rows that start data acquisition. The XML is put together
 * from string macros at compile time. Rows are addressed by their position, counted from 1, when a
 * protocol changes a time at its start, so the order of the rows is part of the contract with the
 * protocols. The plate sampling table comes from the shared 2011 tables.
 */
#include "ZarvoSolvaneProSteps.h"

#include "generations/2011/ZarvoStepTables.h"
#include "runner/ZarvoStepTable.h"

namespace ZarvoSolvaneProSteps
{
namespace
{
using ZarvoStepTable::Build;

// These macros are bare string literals that join with the literals beside them, so they can stand
// only between other literals, never next to a run-time string.
#define LOG "<AssayLog str='' />"
#define STOP "<Motor action='Stop' />"
// The capillary motor is written with speed 5 and marked capSpeed='yes'; the first purge row of
// the sampling steps uses the same speed without that mark.
#define CAPILLARY "<Motor speed='5' action='Capillary' capSpeed='yes' />"

// Steps 2 to 11 of both sampling protocols; waste at the given motor speed.
#define SAMPLING_STEPS(waste)                                                                                  \
    {"Purging System...", 1000, false, "<Step>" LOG "<Motor speed='5' action='Capillary' /></Step>"},          \
    {"Purging System...", 2000, false, "<Step>" LOG "<Motor speed='15' action='Capillary' /></Step>"},     \
    {"Establishing Steady Flow...", 6000, false, "<Step>" LOG CAPILLARY "</Step>"},                         \
    {"Setting Thresholds...", 2000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},            \
    {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},  \
    {"Acquiring...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},                        \
    {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},                  \
    {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},                                            \
    {"Waste Cycle...", 10000, false, "<Step>" LOG "<Motor speed='" waste "' action='Waste' /></Step>"},      \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"}
} // namespace

// Seventeen steps. The thresholds are taken twice, in steps 5 and 6 before the acquisition and in
// steps 12 and 13 after it; each time raw data collection starts in one row, and the next row
// stops it and computes the baseline, so these two rows belong together in this order. The times
// of steps 4 and 8 are replaced at the protocol's start.
Steps TubeAdjustSettings()
{
    return Build({
        {"", 0, false,
         "<Step><AssayLog str='AdjustSettings Protocol Started' /><Dialog text='MSG::Load Control Sample to set the "
         "Thresholds. ##TITLE::Ready for Control Sample ' />" STOP "<RawDataRate freq='40000' /></Step>"},
        {"Waste Cycle", 10000, false, "<Step>" LOG "<Motor speed='250' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Establishing Steady Flow", 10000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, "<Step><RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" LOG "</Step>"},
        {"Adjust Settings...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},
        {"End of Settings", 1000, false, "<Step><DataAcq state='Stop' /></Step>"},
        {"End of Settings", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Setting Thresholds...", 1000, false, "<Step>" CAPILLARY "</Step>"},
        {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, "<Step><RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" LOG "</Step>"},
        {"Waste Cycle", 10000, false, "<Step>" LOG "<Motor speed='250' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Begin a New Data Set", 0, false, "<Step>" STOP "<AssayLog str='AdjustSettings Protocol Completed' /></Step>"},
    });
}

Steps TubeSampling()
{
    // The macro argument must be a string literal, since it is joined into the XML: "250" yields
    // speed='250' in the waste row. With the first row before the ten macro rows, the steady flow
    // becomes step 4 and the acquisition step 7.
    return Build({
        {"Start of Experiment", 1000, false, "<Step>" LOG STOP "<RawDataRate freq='40000' /></Step>"},
        SAMPLING_STEPS("250"),
        {"Ready for Next Sample", 0, false, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"},
    });
}

Steps PlateAdjustSettings()
{
    // Waste runs at speed 500 here against 250 for the tube. In the first row the stop and the
    // data rate are written ahead of the waste motor, so that the stop does not follow the motion
    // it makes way for.
    return Build({
        {"Waste Cycle", 10000, false,
         "<Step><AssayLog str='AdjustSettings Protocol Started' />" LOG STOP
         "<RawDataRate freq='40000' /><Motor speed='500' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Establishing Steady Flow", 10000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Adjust Settings...", 300000, true, "<Step>" LOG CAPILLARY "<DataAcq state='Start' /></Step>"},
        {"End of Settings", 1000, false, "<Step>" LOG "<DataAcq state='Stop' />" STOP "</Step>"},
        {"Waste Cycle", 10000, false, "<Step>" LOG "<Motor speed='500' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Adjust Settings Completed", 0, false, "<Step></Step>"},
    });
}

Steps PlateSampling(int rawDataRate)
{
    // Just the raw-data rate varies; the rows are those of the shared 2011 plate table.
    return ZarvoStepTables::PlateSampling(rawDataRate);
}

void SetStepTime(Steps& steps, int number, long ms)
{
    // The change goes into the caller's table; the functions above build a new one on each call.
    ZarvoStepTable::SetStepTime(steps, number, ms);
}
} // namespace ZarvoSolvaneProSteps
