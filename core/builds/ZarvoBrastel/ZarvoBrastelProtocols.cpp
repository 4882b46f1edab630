/*
 * Builds the early engine's two protocols by passing their step rows to the shared early protocol
 * classes. Each call makes a new object and gives it to the caller, keeping no state here. The
 * rows match those in CZarvoBrastelProtocolsTivan96.cpp, but the tables are separate, so a changed
 * time or command in one does not reach the other.
 */
#include "ZarvoBrastelProtocols.h"

#include "generations/early/CZarvoEarlyAssayProtocols.h"

namespace ZarvoBrastelProtocols
{
namespace
{
// String literals for building the rows; neighbouring literals become one XML string. A missing
// space or quote inside a macro would therefore alter every row that uses it.
#define LOG "<AssayLog str='' />"
#define STOP "<Motor action='Stop' />"
#define CAPILLARY "<Motor speed='5' action='Capillary' capSpeed='yes' />"
#define WASTE "<Motor speed='500' action='Waste' />"
#define RATE "<RawDataRate freq='20000' />"
} // namespace

// The header only forward-declares the returned type, so a caller that lets the pointer go out of
// scope needs CZarvoEarlyAssayProtocols.h for the full class.
std::unique_ptr<CZarvoEarlyAdjustSettingsProtocol> AdjustSettings()
{
    // The list type is spelled out because make_unique cannot deduce a type from a bare braced
    // list. The list's array lasts only until this statement ends, so the protocol cannot keep a
    // reference to it.
    return std::make_unique<CZarvoEarlyAdjustSettingsProtocol>(std::initializer_list<ZarvoStepTable::Row>{
        {"Waste Cycle...", 10000, false,
         "<Step><AssayLog str='AdjustSettings Protocol Started' />" LOG STOP RATE WASTE "</Step>"},
        {"Waste Cycle Complete", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Establishing Steady Flow...", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" RATE "</Step>"},
        {"Adjust Settings...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},
        {"Settings Adjusted", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},
        {"Settings Adjusted", 1000, false, "<Step>" STOP "</Step>"},
        {"Waste Cycle...", 10000, false, "<Step>" LOG WASTE "</Step>"},
        {"Waste Cycle Complete", 1000, false, "<Step>" LOG STOP RATE "</Step>"},
        {"Setting Thresholds...", 1000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Setting Thresholds...", 3000, false, "<Step><RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
        {"Thresholds Set", 100, false, "<Step></Step>"},
        {"Adjust Settings Completed", 0, false, "<Step>" STOP "</Step>"},
    });
}

// The version text comes before the rows here, whereas AdjustSettings passes rows alone. The row
// with the 10 ms time has an empty step and the same status text as the 240000 ms acquisition row
// after it.
std::unique_ptr<CZarvoEarlySamplingProtocol> Sampling()
{
    return std::make_unique<CZarvoEarlySamplingProtocol>(
        QStringLiteral("1.3"),
        std::initializer_list<ZarvoStepTable::Row>{
            {"Loading Sample...", 1000, false, "<Step>" LOG STOP RATE "</Step>"},
            {"Purging System...", 3000, false, "<Step>" LOG "<Motor speed='15' action='Capillary' /></Step>"},
            {"Establishing Steady Flow...", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},
            {"Acquiring...", 10, false, "<Step></Step>"},
            {"Acquiring...", 240000, true, "<Step>" LOG CAPILLARY "<DataAcq state='Start' /></Step>"},
            {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},
            {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},
            {"Waste Cycle...", 10000, false, "<Step>" LOG WASTE "</Step>"},
            {"Waste Cycle Complete", 1000, false, "<Step>" LOG STOP "</Step>"},
            {"Current Sample Acquired", 0, false, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"},
        });
}
} // namespace ZarvoBrastelProtocols
