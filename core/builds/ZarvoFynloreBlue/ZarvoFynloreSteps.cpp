#include "ZarvoFynloreSteps.h"

using namespace ZarvoBlueProtocols;

namespace ZarvoFynloreSteps
{
namespace
{
#define LOG "<AssayLog str='' />"
#define STOP "<Motor action='Stop' />"
#define CAPILLARY "<Motor speed='5' action='Capillary' capSpeed='yes' />"
#define WASTE "<Motor speed='250' action='Waste' />"
#define RATE "<RawDataRate freq='20000' />"
#define HALT "<DataAcq state='Stop' /><RawDataColl state='Stop' />"
#define PROMPT "MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control Sample "
#define STARTED "<AssayLog str='AdjustSettings Protocol Started' /><AssayLog str='Ready for Control Sample' />"

// Steps 2 to 17 of the blue adjust-settings protocol, 3 to 18 of the tube one.
#define ADJUST_STEPS                                                                                           \
    {"Waste Cycle...", 10000, false, "<Step>" LOG WASTE "</Step>"},                                            \
    {"Waste Cycle Complete", 1000, false, "<Step>" LOG STOP "</Step>"},                                        \
    {"Establishing Steady Flow...", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},                            \
    {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},               \
    {"Thresholds Set", 100, false, "<Step><RawDataColl state='Stop' /><ComputeBaseline /></Step>"},            \
    {"Thresholds Set", 100, false, "<Step>" LOG RATE "</Step>"},                                               \
    {"Adjust Settings...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},                     \
    {"Settings Adjusted", 1000, false, "<Step><DataAcq state='Stop' /></Step>"},                               \
    {"Settings Adjusted", 1000, false, "<Step>" LOG STOP "</Step>"},                                           \
    {"Waste Cycle...", 10000, false, "<Step>" LOG WASTE "</Step>"},                                            \
    {"Waste Cycle Complete", 1000, false, "<Step>" LOG STOP RATE "</Step>"},                                   \
    {"Setting Thresholds...", 1000, false, "<Step>" CAPILLARY "</Step>"},                                      \
    {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},               \
    {"Thresholds Set", 100, false, "<Step><RawDataColl state='Stop' /><ComputeBaseline /></Step>"},            \
    {"Thresholds Set", 100, false, "<Step>" LOG "</Step>"},                                                    \
    {"Begin a New Data Set", 0, false, "<Step><AssayLog str='AdjustSettings Protocol Completed' />" STOP "</Step>"}

#define START_OF_EXPERIMENT {"Start of Experiment", 1000, false, "<Step>" LOG HALT STOP RATE "</Step>"}
#define PURGE {"Purging System...", 3000, false, "<Step>" LOG "<Motor speed='25' action='Capillary' /></Step>"}
#define SETTLE {"Establishing Steady Flow", 5000, false, "<Step>" LOG CAPILLARY "</Step>"}
#define ACQUIRE_WAIT {"Acquiring", 10, false, "<Step></Step>"}
#define ACQUIRE                                                                                                \
    {"Acquiring...", 240000, true, "<Step>" LOG CAPILLARY "<DataAcq state='Start' /></Step>"}
// The steps after "Acquisition Complete".
#define SAMPLING_END                                                                                           \
    {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},                                              \
    {"Waste Cycle", 10000, false, "<Step>" LOG WASTE "</Step>"},                                               \
    {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},                                          \
    {"Ready for Next Sample", 0, false, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"}

// Speed 2 settles for 10 s, speed 5 for 5 s; any other speed becomes 5.
const std::vector<SpeedTime> kSettling{{2, 10000}, {5, 5000}};
} // namespace

const ProtocolTable& BlueAdjustSettings()
{
    static const ProtocolTable table{
        "Adjust Settings Protocol",
        "1.3",
        {
            {"", 0, false, "<Step>" STARTED "<Dialog text='" PROMPT "'/>" HALT STOP RATE "</Step>"},
            ADJUST_STEPS,
        },
        StartLog::None,
        {4, kSettling, 5, 5000, {4, 6, 7, 8, 13}, true},
        false,
    };
    return table;
}

const ProtocolTable& TubeAdjustSettings()
{
    static const ProtocolTable table{
        "Adjust Settings Protocol",
        "1.3",
        {
            {PROMPT, 0, false, "<Step>" STARTED HALT STOP RATE "</Step>"},
            {"", 0, false, "<Step><ChildProtocol name='Pump Reset Protocol' /></Step>"},
            ADJUST_STEPS,
        },
        StartLog::None,
        {},
        false,
    };
    return table;
}

const ProtocolTable& BlueSampling()
{
    static const ProtocolTable table{
        "Sampling Protocol",
        "1.3",
        {
            START_OF_EXPERIMENT,
            PURGE,
            SETTLE,
            ACQUIRE_WAIT,
            ACQUIRE,
            {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},
            SAMPLING_END,
        },
        StartLog::Counter,
        {3, kSettling, 5, 5000, {}, false},
        false,
    };
    return table;
}

const ProtocolTable& TubeSampling()
{
    static const ProtocolTable table{
        "Sampling Protocol",
        "1.3",
        {
            START_OF_EXPERIMENT,
            {"", 0, false,
             "<Step><AssayLog str='Pump Reset protocol to start' /><ChildProtocol name='Pump Reset Protocol' /></Step>"},
            PURGE,
            SETTLE,
            ACQUIRE_WAIT,
            ACQUIRE,
            {"Acquisition Complete", 1000, false,
             "<Step><AssayLog str='The run timed out before enough events were acquired.' />" LOG
             "<DataAcq state='Stop' /></Step>"},
            SAMPLING_END,
        },
        StartLog::Counter,
        {},
        false,
    };
    return table;
}

const ProtocolPair& TubePair()
{
    static const ProtocolPair pair{&TubeAdjustSettings(), &TubeSampling()};
    return pair;
}

const ProtocolPair& BluePair()
{
    static const ProtocolPair pair{&BlueAdjustSettings(), &BlueSampling()};
    return pair;
}
} // namespace ZarvoFynloreSteps
