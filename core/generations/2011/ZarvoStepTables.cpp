/*
 * Builds two plate protocols as step tables in which the motor, raw data and acquisition commands
 * are XML text. Both pass literal rows to ZarvoStepTable::Build and then adapt the first step to
 * the caller's rate, each in its own way: one replaces text that already names 40000 Hz, the other
 * fills in an empty entry. Nothing is kept between calls.
 */
#include "generations/2011/ZarvoStepTables.h"

namespace ZarvoStepTables
{
namespace
{
using ZarvoStepTable::Build;
using ZarvoStepTable::Steps;

// Macros, so that the pieces join with neighbouring literals, also inside QStringLiteral, which
// takes a literal and no variable.
#define LOG "<AssayLog str='' />"
#define STOP "<Motor action='Stop' />"
#define CAPILLARY "<Motor speed='5' action='Capillary' capSpeed='yes' />"
} // namespace

Steps DrevanePlateAdjustSettings(int rawDataRate)
{
    // The first row is complete for 40000 Hz and stands for any rate but 20000. The thresholds are
    // taken twice, in steps 4 and 5 before the adjusting and in steps 8 and 9 after it.
    Steps steps = Build({
        {"Waste Cycle", 10000, false,
         "<Step><AssayLog str='AdjustSettings Protocol Started' />" LOG STOP
         "<RawDataRate freq='40000' /><Motor speed='500' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Establishing Steady Flow", 10000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
        {"Adjust Settings...", 300000, true, "<Step>" LOG CAPILLARY "<DataAcq state='Start' /></Step>"},
        {"End of Settings", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},
        {"Setting Thresholds...", 3000, false, "<Step>" LOG CAPILLARY "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" STOP "</Step>"},
        {"Waste Cycle", 10000, false, "<Step>" LOG "<Motor speed='500' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Adjust Settings Completed", 0, false, "<Step></Step>"},
    });
    // The whole text is replaced and not just the number, so a change to the first row's commands
    // has to be made here as well.
    if (rawDataRate == 20000)
        steps[0].strXML = QStringLiteral("<Step><AssayLog str='AdjustSettings Protocol Started' />" LOG STOP
                                         "<RawDataRate freq='20000' /><Motor speed='500' action='Waste' /></Step>");
    return steps;
}

Steps PlateSampling(int rawDataRate)
{
    Steps steps = Build({
        {"Loading Sample...", 1000, false, ""},
        {"Purging System...", 1000, false, "<Step>" LOG "<Motor speed='5' action='Capillary' /></Step>"},
        {"Purging System...", 2000, false, "<Step>" LOG "<Motor speed='15' action='Capillary' /></Step>"},
        {"Establishing Steady Flow...", 6000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Setting Thresholds...", 2000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
        {"Acquiring...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},
        {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},
        {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Waste Cycle...", 10000, false, "<Step>" LOG "<Motor speed='500' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Current Sample Acquired", 0, false, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"},
    });
    // Only 20000 and 40000 can reach the XML: 20000 is kept, and a value such as 0 or 10000 gives
    // 40000.
    steps[0].strXML = QStringLiteral("<Step>" LOG STOP "<RawDataRate freq='%1' /></Step>").arg(rawDataRate == 20000 ? 20000 : 40000);
    return steps;
}
} // namespace ZarvoStepTables
