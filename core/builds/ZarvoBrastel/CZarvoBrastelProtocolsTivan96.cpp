/*
 * Runs the early build's adjust-settings and sampling protocols from fixed step tables. Create
 * lets CZarvoProtocol set itself up, checks the host and the engine, switches to XML steps and
 * installs a table, so a failed Create installs no steps. The adjust protocol ends by telling the
 * host and writing a log line, while the sampling protocol logs its sample number at the start.
 */
#include "CZarvoBrastelProtocolsTivan96.h"

#include "engine/CZarvoAssayEngine.h"
#include "runner/IZarvoProtocolHost.h"
#include "runner/ZarvoProtocolNames.h"
#include "runner/ZarvoStepTable.h"

namespace
{
// These macros are string literals that the language joins with their neighbours into one XML
// string per row. The unnamed namespace does not confine them; they hold to the end of the file.
#define LOG "<AssayLog str='' />"
#define STOP "<Motor action='Stop' />"
#define CAPILLARY "<Motor speed='5' action='Capillary' capSpeed='yes' />"
#define WASTE "<Motor speed='500' action='Waste' />"
#define RATE "<RawDataRate freq='20000' />"

// A row gives a status text, a time in milliseconds, a flag and the step's XML. Raw data is
// collected for 3000 ms before the next row stops it and computes the baseline, so those two rows
// depend on their order. At full length the times add up to 336400 ms, 300000 of them in the one
// flagged acquisition row.
ZarvoStepTable::Steps AdjustSteps()
{
    return ZarvoStepTable::Build({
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

// The capillary purges at speed 15, then settles for 5000 ms at speed 5 before acquisition starts.
// At full length the rows take 262010 ms, 240000 of them acquiring.
ZarvoStepTable::Steps SamplingSteps()
{
    return ZarvoStepTable::Build({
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

// The base's parts and the engine: a protocol without them is listed without steps.
bool HasParts(IZarvoProtocolHost* host, const CZarvoAssayEngine* engine)
{
    return host && engine;
}
} // namespace

CZarvoBrastelAdjustSettingsProtocolTivan96::CZarvoBrastelAdjustSettingsProtocolTivan96()
    : CZarvoAdjustSettingsProtocolTivan96(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3"))
{
}

int CZarvoBrastelAdjustSettingsProtocolTivan96::Create(IZarvoProtocolHost* host)
{
    // Calls CZarvoProtocol::Create by name, so any Create of the direct base is passed over. It
    // has to run first: m_pEngine is tested only after it has returned 0.
    if (CZarvoProtocol::Create(host) != 0 || !HasParts(host, m_pEngine))
        return 1;
    UseXML(true);
    m_vecSteps = AdjustSteps();
    return 0;
}

// The plate's loading phases 1 to 8 first, then the steps; the host hears that adjusting began on the
// tick step 1 begins.
int CZarvoBrastelAdjustSettingsProtocolTivan96::OnService()
{
    return ServicePreparationThenSteps();
}

int CZarvoBrastelAdjustSettingsProtocolTivan96::OnComplete()
{
    if (!m_pEngine)
        return 0;
    // The host may have set no call-back, so the pointer is tested before the call. The log line
    // is written either way.
    if (ZarvoAdjustSettingsCompleteCallback complete = m_pEngine->CallAdjustSettingsComplete())
        complete(CZarvoAssayEngine::GetHostContext());
    m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("AdjustSettings Protocol Completed"));
    return 0;
}

CZarvoBrastelSamplingProtocolTivan96::CZarvoBrastelSamplingProtocolTivan96()
    : CZarvoEarlyStepProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("1.3"))
{
}

int CZarvoBrastelSamplingProtocolTivan96::Create(IZarvoProtocolHost* host)
{
    if (CZarvoProtocol::Create(host) != 0 || !HasParts(host, m_pEngine))
        return 1;
    UseXML(true);
    // The table goes in through SetSteps here, not straight into m_vecSteps as in the adjust
    // protocol.
    SetSteps(SamplingSteps());
    return 0;
}

int CZarvoBrastelSamplingProtocolTivan96::OnStart()
{
    CZarvoEarlyStepProtocol::OnStart();
    // The sample about to run is not counted yet: with the counter at 4 the log says sample 5.
    if (m_pEngine)
        m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Sampling Protocol Started for Sample # %1")
                                                   .arg(m_pEngine->GetSampleCounter() + 1));
    return 0;
}
