/*
 * Drives the instrument through fixed tables of timed steps, each a label, a time in milliseconds,
 * a flag and the XML for the motors and data collection. For the tube instrument, Create fills
 * m_vecSteps once and every OnStart then rewrites the steady-flow time in that same table, so
 * Create must have succeeded first. The plate protocol instead hands its table to its base class
 * through MakeSteps.
 */
#include "CZarvoDrevaneProtocols.h"

#include "engine/CZarvoAssayEngine.h"
#include "generations/2011/Zarvo2011EngineTables.h"
#include "runner/ZarvoProtocolNames.h"

namespace
{
// These macros are string literals that the compiler joins to their neighbours, so each must hold
// complete XML elements. WASTE is a whole step; the others go inside one.
#define LOG "<AssayLog str='' />"
#define STOP "<Motor action='Stop' />"
#define CAPILLARY "<Motor speed='5' action='Capillary' capSpeed='yes' />"
#define WASTE "<Step>" LOG "<Motor speed='250' action='Waste' /></Step>"

// The small tube runs at capillary speed 2 (10 s of steady flow) or else at 5 (5 s).
void ApplyTubeSpeed(CZarvoAssayEngine* engine, ZarvoStepTable::Steps& steps, int steadyFlowStep)
{
    // The speed is read anew at each start, so a change between two runs takes effect without
    // rebuilding the table.
    const int speed = Zarvo2011Protocols::CapillarySpeed(engine);
    if (speed == 2)
    {
        ZarvoStepTable::SetStepTime(steps, steadyFlowStep, 10000);
        return;
    }
    // Written even though the tables already hold 5000: an earlier start at speed 2 may have left
    // 10000 in the same table.
    ZarvoStepTable::SetStepTime(steps, steadyFlowStep, 5000);
    // Any other speed is brought to 5 to agree with the 5 s just set; a 3, for example, becomes 5.
    if (engine && speed != 5)
        engine->SetCapillaryRunSpeed(5);
}
} // namespace

namespace ZarvoDrevaneSteps
{
// Thresholds are computed twice, before and after the adjusting step of up to 300000 ms (5
// minutes). Each time collection runs for 3 s and is stopped before ComputeBaseline. The waste
// cycle between them ends with a motor stop, so the capillary has to be started again for the
// second pass.
ZarvoStepTable::Steps TubeAdjustSettings()
{
    return ZarvoStepTable::Build({
        {"", 0, false,
         "<Step><AssayLog str='AdjustSettings Protocol Started' /><Dialog text='MSG::Load Control Sample to set the "
         "Thresholds. ##TITLE::Ready for Control Sample '/>" STOP "<RawDataRate freq='40000' /></Step>"},
        {"Waste Cycle", 10000, false, WASTE},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Establishing Steady Flow", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, "<Step><RawDataColl state='Stop' /><ComputeBaseline /></Step>"},
        {"Adjust Settings...", 300000, true, "<Step>" LOG "<DataAcq state='Start' /></Step>"},
        {"End of Settings", 1000, false, "<Step><DataAcq state='Stop' />" STOP "</Step>"},
        {"Waste Cycle", 10000, false, WASTE},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Setting Thresholds...", 1000, false, "<Step><RawDataRate freq='40000' />" CAPILLARY "</Step>"},
        {"Setting Thresholds...", 3000, false, "<Step>" LOG "<RawDataColl state='Start' /></Step>"},
        {"Thresholds Set", 100, false, "<Step>" LOG "<RawDataColl state='Stop' /><ComputeBaseline />" STOP "</Step>"},
        {"Begin a New Data Set", 0, false, "<Step><AssayLog str='AdjustSettings Protocol Completed' /></Step>"},
    });
}

// The capillary purges at speed 25 before it settles at 5, and acquisition starts only after the
// steady-flow step. DataAcq stops one step before the motor does, so flow continues until
// acquisition has ended.
ZarvoStepTable::Steps TubeSampling()
{
    return ZarvoStepTable::Build({
        {"Start of Experiment", 1000, false, "<Step>" LOG STOP "<RawDataRate freq='40000' /></Step>"},
        {"Purging System...", 3000, false, "<Step>" LOG "<Motor speed='25' action='Capillary' /></Step>"},
        {"Establishing Steady Flow", 5000, false, "<Step>" LOG CAPILLARY "</Step>"},
        {"Acquiring...", 120000, true, "<Step>" LOG CAPILLARY "<DataAcq state='Start' /></Step>"},
        {"Acquisition Complete", 1000, false, "<Step>" LOG "<DataAcq state='Stop' /></Step>"},
        {"Calculating...", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Waste Cycle", 10000, false, WASTE},
        {"End of Waste Cycle", 1000, false, "<Step>" LOG STOP "</Step>"},
        {"Current Sample Acquired", 0, false, "<Step><AssayLog str='Sampling Protocol Completed' /></Step>"},
    });
}
} // namespace ZarvoDrevaneSteps

ZarvoStepTable::Steps CZarvoDrevaneAdjustSettingsProtocol::MakeSteps()
{
    return ZarvoStepTables::DrevanePlateAdjustSettings(Zarvo2011EngineTables::PlateRawDataRate(m_pInstrumentDriver));
}

CZarvoDrevaneVimo2AdjustSettingsProtocol::CZarvoDrevaneVimo2AdjustSettingsProtocol()
    : CZarvoProtocol(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3"))
{
}

// A nonzero status from the base ends the call before any steps are built.
int CZarvoDrevaneVimo2AdjustSettingsProtocol::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    UseXML(true);
    m_vecSteps = ZarvoDrevaneSteps::TubeAdjustSettings();
    return 0;
}

int CZarvoDrevaneVimo2AdjustSettingsProtocol::OnStart()
{
    const int result = CZarvoProtocol::OnStart();
    // Counting rows from 1, the fourth is "Establishing Steady Flow". A row added or removed
    // before it means changing this number.
    ApplyTubeSpeed(m_pEngine, m_vecSteps, 4);
    return result;
}

CZarvoDrevaneVimo2SamplingProtocol::CZarvoDrevaneVimo2SamplingProtocol()
    : CZarvoProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("1.3"))
{
}

int CZarvoDrevaneVimo2SamplingProtocol::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    UseXML(true);
    m_vecSteps = ZarvoDrevaneSteps::TubeSampling();
    return 0;
}

int CZarvoDrevaneVimo2SamplingProtocol::OnStart()
{
    const int result = CZarvoProtocol::OnStart();
    // Here steady flow is the third row, counted from 1, as this table has no waste cycle ahead of
    // it.
    ApplyTubeSpeed(m_pEngine, m_vecSteps, 3);
    if (m_pEngine)
        m_pEngine->AddLogEntry(ZarvoLogStatus,
                               QStringLiteral("Sampling Protocol Started for Sample # %1").arg(m_pEngine->GetSampleCounter()));
    return result;
}
