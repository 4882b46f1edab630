/*
 * Drives the instrument through step tables: Create builds a protocol's table of titles, times in
 * milliseconds and XML commands, and the start of a run then adapts single step times to the
 * capillary speed or to the engine's steady-flow time. The sampling protocols leave the walk
 * through the table to the base tick, while the adjust-settings protocols service their steps
 * themselves. Steps are addressed by number, counted from 1, so a table, the SetStepTime calls on
 * it and the lists of flowing steps must change together. Besides the table, adjusting keeps an
 * abort flag, which decides whether completion is logged.
 */
#include "CZarvoSolvanePlusProtocols.h"

#include "CZarvo5ParamSolvanePlusAssayEngine.h"

#include "drivers/CZarvoRunDriver.h"
#include "generations/2011/Zarvo2011EngineTables.h"
#include "generations/2011/ZarvoStepTables.h"
#include "runner/ZarvoProtocolNames.h"
#include "runner/ZarvoStepTable.h"

#include <initializer_list>

using ZarvoStepTable::SetStepTime;

namespace
{
// These fragments are joined to their neighbours as adjacent string literals at compile time, so
// they have to stay macros; a const char* variable could not be joined this way.
#define LOG "<AssayLog str='' />"
#define STOP "<Motor action='Stop' />"
// The purge steps write out their own Motor element instead, one without the capSpeed attribute.
#define CAPILLARY "<Motor speed='5' action='Capillary' capSpeed='yes' />"

// The result is 0 without an engine and when the engine reports an error. This unknown speed falls
// to each caller's own default: 6000 ms of steady flow in the plate adjustment, no change in plate
// sampling, the longest limit in single-tube sampling.
int CapillarySpeed(CZarvoAssayEngine* engine)
{
    int speed = 0;
    if (!engine || engine->GetCapillaryRunSpeed(speed) != 0)
        return 0;
    return speed;
}

// The cast of a null pointer is null again, so one test by the caller covers both a missing engine
// and an engine of another type.
CZarvo5ParamSolvanePlusAssayEngine* FiveParameter(CZarvoAssayEngine* engine)
{
    return dynamic_cast<CZarvo5ParamSolvanePlusAssayEngine*>(engine);
}

// A running protocol at one of the flowing steps restarts the capillary at the engine's speed.
void RestartCapillaryIfFlowing(CZarvoProtocol& protocol, CZarvoRunDriver* run, int speed, int step,
                               std::initializer_list<int> flowing)
{
    // Without a run driver or a running protocol there is no flow to correct; only the step times
    // set by the caller change then.
    if (!run || protocol.GetStatus() != CZarvoProtocol::ProtocolRunning)
        return;
    for (int number : flowing)
        if (number == step)
        {
            // The flow rate goes in first, so that the preparation and the start after it work
            // with the new speed.
            run->SetFlowRate(speed);
            run->PrepareForCapillaryRun();
            run->StartCapillaryRun();
            return;
        }
}

// The counter does not include the starting sample yet: at 4 the entry reads "Sample # 5". The
// error total and baselines are recorded here because they have to be those from before the
// acquisition.
void LogSampleStart(CZarvoAssayEngine* engine)
{
    if (!engine)
        return;
    engine->AddLogEntry(ZarvoLogStatus,
                        QStringLiteral("Sampling Protocol Started for Sample # %1").arg(engine->GetSampleCounter() + 1));
    if (CZarvo5ParamSolvanePlusAssayEngine* five = FiveParameter(engine))
        five->UpdateLastNumErrWarnings();
}
} // namespace

// ---- plate ------------------------------------------------------------------------------------------------

// OnService runs the steps itself, after the tray's loading phase: the base tick must not start them first.
CZarvo5ParamSolvanePlusAdjustSettingsProtocol::CZarvo5ParamSolvanePlusAdjustSettingsProtocol()
    : CZarvoAdjustSettingsProtocolTivan96(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3"))
{
}

int CZarvo5ParamSolvanePlusAdjustSettingsProtocol::Create(IZarvoProtocolHost* host)
{
    // The base class goes first, and a non-zero result from it ends the creation with no table
    // built; the table needs the m_pInstrumentDriver the base class holds.
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    // The apoptosis-enzyme table, except two steps that start no capillary run.
    m_vecSteps = ZarvoStepTables::DrevanePlateAdjustSettings(Zarvo2011EngineTables::PlateRawDataRate(m_pInstrumentDriver));
    // Both entries are replaced in place, so the numbers of the other steps, on which
    // ApplyCapillarySpeed and OnService rely, do not shift.
    ZarvoStepTable::SetStep(m_vecSteps, 6,
                            {"Adjust Settings...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"});
    ZarvoStepTable::SetStep(m_vecSteps, 8,
                            {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"});
    return 0;
}

void CZarvo5ParamSolvanePlusAdjustSettingsProtocol::ApplyCapillarySpeed()
{
    const int speed = CapillarySpeed(m_pEngine);
    // The slower the flow, the longer the wait for it to settle: speed 1 gets 12000 ms and 2 gets
    // 10000, while every other value, the unknown 0 included, gets 6000.
    SetStepTime(m_vecSteps, 3, speed == 1 ? 12000 : speed == 2 ? 10000 : 6000);
    RestartCapillaryIfFlowing(*this, m_pRunDriver, speed, m_nCurrentStepNumber, {3, 4, 7, 8, 9});
}

int CZarvo5ParamSolvanePlusAdjustSettingsProtocol::OnStart()
{
    // Cleared at each start, or one aborted run would suppress the completion entry of the later
    // ones.
    m_bAborted = false;
    const int result = CZarvoProtocol::OnStart();
    ApplyCapillarySpeed();
    return result;
}

int CZarvo5ParamSolvanePlusAdjustSettingsProtocol::OnService()
{
    // In automation mode the end of settings only passes.
    return ServicePreparationThenSteps([this] {
        if (m_pEngine && m_pEngine->GetAutomationMode())
            SetStepTime(m_vecSteps, 7, 100);
    });
}

int CZarvo5ParamSolvanePlusAdjustSettingsProtocol::OnAbort()
{
    // Set ahead of the base call, so that a completion reached from within it already finds the
    // flag.
    m_bAborted = true;
    return CZarvoAdjustSettingsProtocolTivan96::OnAbort();
}

int CZarvo5ParamSolvanePlusAdjustSettingsProtocol::OnComplete()
{
    if (!m_pEngine)
        return 0;
    // The callback, when there is one, is made for aborted runs as well; only the log entry below
    // depends on the flag.
    if (ZarvoAdjustSettingsCompleteCallback complete = m_pEngine->CallAdjustSettingsComplete())
        complete(CZarvoAssayEngine::GetHostContext());
    if (!m_bAborted)
        m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("AdjustSettings Protocol Completed"));
    return 0;
}

CZarvo5ParamSolvanePlusSamplingProtocol::CZarvo5ParamSolvanePlusSamplingProtocol()
    : CZarvoProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("2.5"))
{
    // OnService hands over to the base tick, which needs this switch to work from the XML commands
    // of the table.
    UseXML(true);
}

int CZarvo5ParamSolvanePlusSamplingProtocol::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    // Only two rates are told apart: 20000 selects the first string, and any other result the one
    // with 40000. Both are complete literals, since a number cannot be put into a joined literal
    // at run time.
    const bool slow = Zarvo2011EngineTables::PlateRawDataRate(m_pInstrumentDriver) == 20000;
    // Step 4 sets up the flow and step 7 is the first to stop it, so the flow holds through the
    // acquisition in step 5 and its end in step 6: the data stop before the pump does.
    m_vecSteps = ZarvoStepTable::Build({
        {"Loading Sample...", 1000, false,
         slow ? "<Step>" LOG STOP "<RawDataRate freq='20000' /></Step>" : "<Step>" LOG STOP "<RawDataRate freq='40000' /></Step>"},
        {"Purging System...", 1000, false, "<Step>" LOG "<Motor speed='5' action='Capillary' /></Step>"},
        {"Purging System...", 2000, false, "<Step>" LOG "<Motor speed='15' action='Capillary' /></Step>"},
        {"Establishing Steady Flow...", 6000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Acquiring...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},
        {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},
        {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Waste Cycle...", 10000, false, "<Step>" LOG "<Motor speed='500' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Current Sample Acquired", 0, false, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"},
    });
    return 0;
}

int CZarvo5ParamSolvanePlusSamplingProtocol::OnStart()
{
    const int result = CZarvoProtocol::OnStart();
    // A speed without a case, the unknown 0 included, leaves step 4 as it stands, which at first
    // is the 6000 ms from Create.
    switch (CapillarySpeed(m_pEngine))
    {
    case 1: SetStepTime(m_vecSteps, 4, 12000); break;
    case 2: SetStepTime(m_vecSteps, 4, 10000); break;
    case 5: SetStepTime(m_vecSteps, 4, 6000); break;
    case 10: SetStepTime(m_vecSteps, 4, 5000); break;
    default: break;
    }
    LogSampleStart(m_pEngine);
    return result;
}

int CZarvo5ParamSolvanePlusSamplingProtocol::OnService()
{
    // The base tick runs the XML steps.
    return CZarvoProtocol::OnService();
}

void CZarvo5ParamSolvanePlusSamplingProtocol::ChangeMaxTimeToAcquire(long ms)
{
    // Step 5 is this table's "Acquiring..." entry, built with 300000 ms. The new limit is kept in
    // the table, so it holds for later samples too until it is changed again.
    SetStepTime(m_vecSteps, 5, ms);
}

// ---- single tube ----------------------------------------------------------------------------------------

CZarvoSolvanePlusAdjustSettingsProtocolTivan::CZarvoSolvanePlusAdjustSettingsProtocolTivan()
    : CZarvoProtocol(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3"))
{
}

int CZarvoSolvanePlusAdjustSettingsProtocolTivan::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    // The baseline is computed twice, each time at the 3000 raw data rate: in steps 6 and 7 before
    // the settings are adjusted, and in steps 13 and 14 afterwards, as the adjustment may have
    // changed the signal. Step 8 raises the rate to 20000 for the adjustment and step 12 lowers it
    // again.
    m_vecSteps = ZarvoStepTable::Build({
        {"", 0, false,
         "<Step>" STOP "<Dialog text='MSG::Load Control Sample to set the Thresholds. ##TITLE::Ready for Control "
         "Sample ' /><RawDataRate freq='3000' /></Step>"},
        {"", 0, false,
         "<Step><AssayLog str='AdjustSettings Protocol Started' /><ChildProtocol name='Pump Reset Protocol' "
         "onFirstRun='yes' /></Step>"},
        {"Waste Cycle", 10000, false, "<Step>" LOG "<Motor speed='250' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Establishing Steady Flow", 10000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Setting Thresholds...", 3000, false, "<Step>" LOG CAPILLARY "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" CAPILLARY "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" LOG CAPILLARY "<RawDataRate freq='20000' /></Step>"},
        {"Adjust Settings...", 300000, true,
         "<Step>" LOG "<Motor speed='5' action='Capillary' capSpeed='yes' onComplete='wait' /><DataAcq state='Start' "
         "/></Step>"},
        {"End of Settings", 100, false, "<Step><DataAcq state='Stop' /></Step>"},
        {"End of Settings", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Setting Thresholds...", 1000, false, "<Step>" CAPILLARY "<RawDataRate freq='3000' /></Step>"},
        {"Setting Thresholds...", 3000, false, "<Step>" LOG CAPILLARY "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" CAPILLARY "<RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" LOG STOP "</Step>"},
        {"Waste Cycle", 10000, false, "<Step>" LOG "<Motor speed='250' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Begin a New Data Set", 0, false, "<Step>" STOP "<AssayLog str='AdjustSettings Protocol Completed' /></Step>"},
    });
    return 0;
}

void CZarvoSolvanePlusAdjustSettingsProtocolTivan::ApplyCapillarySpeed()
{
    // With an engine of another type, step 5 keeps the 10000 ms of the table.
    if (CZarvo5ParamSolvanePlusAssayEngine* five = FiveParameter(m_pEngine))
        SetStepTime(m_vecSteps, 5, five->GetESFStepTime());
    // Steps 6 and 7 flow as well but are not listed: a speed change does not restart the capillary
    // while the baseline is being collected and computed.
    RestartCapillaryIfFlowing(*this, m_pRunDriver, CapillarySpeed(m_pEngine), m_nCurrentStepNumber, {5, 8, 9, 10});
}

int CZarvoSolvanePlusAdjustSettingsProtocolTivan::OnStart()
{
    m_bAborted = false;
    const int result = CZarvoProtocol::OnStart();
    ApplyCapillarySpeed();
    return result;
}

int CZarvoSolvanePlusAdjustSettingsProtocolTivan::OnService()
{
    // A non-zero result ends this tick before any XML step runs. As OnServiceXML is called
    // directly here, the constructor does not turn on UseXML.
    if (const int result = ServiceOrReset(true))
        return result;
    return OnServiceXML();
}

int CZarvoSolvanePlusAdjustSettingsProtocolTivan::OnAbort()
{
    m_bAborted = true;
    return CZarvoProtocol::OnAbort();
}

int CZarvoSolvanePlusAdjustSettingsProtocolTivan::OnComplete()
{
    // Unlike the plate protocol, this one makes no host callback and needs the engine for the log
    // alone.
    if (m_pEngine && !m_bAborted)
        m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("AdjustSettings Protocol Completed"));
    return 0;
}

CZarvoSolvanePlusSamplingProtocolTivan::CZarvoSolvanePlusSamplingProtocolTivan()
    : CZarvoProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("2.5"))
{
    UseXML(true);
}

int CZarvoSolvanePlusSamplingProtocolTivan::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    // The short empty step 5 moves the acquisition to step 6, where the plate table has it at 5;
    // steady flow is step 4 in both.
    m_vecSteps = ZarvoStepTable::Build({
        {"Start of Experiment", 1000, false, "<Step>" LOG STOP "<RawDataRate freq='20000' /></Step>"},
        {"", 0, false, "<Step><ChildProtocol name='Pump Reset Protocol' onFirstRun='yes' repeatAtRun='20' /></Step>"},
        {"Purging System...", 3000, false, "<Step>" LOG "<Motor speed='25' action='Capillary' /></Step>"},
        {"Establishing Steady Flow", 6000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Acquiring", 10, false, "<Step></Step>"},
        {"Acquiring...", 120000, true, "<Step>" LOG CAPILLARY "<DataAcq state='Start' /></Step>"},
        {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},
        {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Waste Cycle", 10000, false, "<Step>" LOG "<Motor speed='250' action='Waste' /></Step>"},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Ready for Next Sample", 0, false, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"},
    });
    return 0;
}

int CZarvoSolvanePlusSamplingProtocolTivan::OnStart()
{
    const int result = CZarvoProtocol::OnStart();
    const int speed = CapillarySpeed(m_pEngine);
    if (CZarvo5ParamSolvanePlusAssayEngine* five = FiveParameter(m_pEngine))
        SetStepTime(m_vecSteps, 4, five->GetESFStepTime());
    // Slower flow gets a longer limit: speeds 0 and 1 give 600000 ms, 2 to 4 give 420000, and 5 or
    // more 210000. This replaces the 120000 of the table at each start.
    SetStepTime(m_vecSteps, 6, speed < 2 ? 600000 : speed >= 5 ? 210000 : 420000);
    LogSampleStart(m_pEngine);
    return result;
}

int CZarvoSolvanePlusSamplingProtocolTivan::OnService()
{
    // The base tick runs the XML steps.
    return CZarvoProtocol::OnService();
}
