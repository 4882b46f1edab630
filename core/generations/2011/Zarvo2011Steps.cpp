/*
 * Turns rows of literals into numbered protocol steps whose XML holds the commands for the motor,
 * raw data collection and acquisition. The two table functions go through Build and then overwrite
 * the first step's XML with RateStep's result, because only that step depends on the caller's
 * rate. A finished table can still get other times through SetStepTime. Each call returns its own
 * vector, and no state is shared between calls.
 */
#include "generations/2011/Zarvo2011Steps.h"

namespace Zarvo2011Steps
{
Steps Build(std::initializer_list<Row> rows)
{
    Steps steps;
    for (const Row& row : rows)
    {
        CZarvoProtocol::ProtocolStep step;
        // The number comes from the size before the push, so the first row gets 1 and the twelfth
        // 12; moving a row renumbers those behind it.
        step.nStepNumber = static_cast<int>(steps.size()) + 1;
        step.strDescription = QString::fromLatin1(row.description);
        step.lnTimeAllocated = row.ms;
        step.bAllowForcedNextStep = row.skip;
        step.strXML = QString::fromLatin1(row.xml);
        steps.push_back(step);
    }
    return steps;
}

void SetStepTime(Steps& steps, int number, long ms)
{
    // Step numbers start at 1 and the vector at 0: number 7 of a 12-step table changes steps[6],
    // while 0 or 13 changes nothing.
    if (number >= 1 && number <= static_cast<int>(steps.size()))
        steps[static_cast<std::size_t>(number - 1)].lnTimeAllocated = ms;
}

namespace
{
// Macros and not constants, so that they join the quoted text beside them into one string at
// compile time; THRESHOLDS_SET itself needs LOG.
#define LOG "<AssayLog str='' />"
#define STOP "<Motor action='Stop' />"
#define CAPILLARY "<Motor speed='5' action='Capillary' capSpeed='yes' />"
#define THRESHOLDS_SET "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"

QString RateStep(const char* before, int rawDataRate, const char* after)
{
    // A rate other than 20000 falls back to 40000, so a caller's 30000 is written as freq='40000'.
    return QString::fromLatin1(before) + QStringLiteral("<RawDataRate freq='%1' />").arg(rawDataRate == 20000 ? 20000 : 40000) +
           QString::fromLatin1(after);
}
} // namespace

Steps PlateSampling(int rawDataRate)
{
    Steps steps = Build({
        {"Loading Sample...", 1000, false, ""},
        {"Purging System...", 1000, false, "<Step>" LOG "<Motor speed='5' action='Capillary' /></Step>"},
        {"Purging System...", 2000, false, "<Step>" LOG "<Motor speed='15' action='Capillary' /></Step>"},
        {"Establishing Steady Flow...", 6000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Setting Thresholds...", 2000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, THRESHOLDS_SET},
        {"Acquiring...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},
        {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},
        {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Waste Cycle...", 10000, false, "<Step>" LOG "<Motor speed='500' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Current Sample Acquired", 0, false, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"},
    });
    // The first row's XML is empty only until this point; a row put in front of it would receive
    // the rate command instead.
    steps[0].strXML = RateStep("<Step>" LOG STOP, rawDataRate, "</Step>");
    return steps;
}

Steps PlateAdjustSettingsWithThresholds(int rawDataRate)
{
    Steps steps = Build({
        {"Waste Cycle", 10000, false, ""},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Establishing Steady Flow", 10000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, THRESHOLDS_SET},
        {"Adjust Settings...", 300000, true, "<Step>" LOG CAPILLARY "<DataAcq state='Start' /></Step>"},
        {"End of Settings", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},
        {"Setting Thresholds...", 3000, false, "<Step>" LOG CAPILLARY "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, THRESHOLDS_SET},
        {"Thresholds Set", 100, false, "<Step>" STOP "</Step>"},
        {"Waste Cycle", 10000, false, "<Step>" LOG "<Motor speed='500' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Adjust Settings Completed", 0, false, "<Step></Step>"},
    });
    // Within this step the motor is stopped first, then the rate is set, and the waste cycle
    // starts last.
    steps[0].strXML = RateStep("<Step><AssayLog str='AdjustSettings Protocol Started' />" LOG STOP, rawDataRate,
                               "<Motor speed='500' action='Waste' /></Step>");
    return steps;
}
} // namespace Zarvo2011Steps
