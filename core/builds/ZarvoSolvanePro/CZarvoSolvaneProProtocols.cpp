// The step protocols of the protein-expression build, small-tube and plate.
#include "CZarvoSallowmarPlateProtocols.h"
#include "CZarvoSolvaneProTubeProtocols.h"

#include "CZarvoSallowmarAssayEngine.h"
#include "ZarvoSolvaneProSteps.h"

#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "generations/2011/Zarvo2011EngineTables.h"
#include "runner/ZarvoProtocolNames.h"

namespace Steps = ZarvoSolvaneProSteps;
using Zarvo2011Protocols::CapillarySpeed;
using Zarvo2011Protocols::LogSampleStart;
using Zarvo2011Protocols::SetTimeBySpeed;

// ---- small tube ------------------------------------------------------------------------------------------

CZarvoSolvaneProAdjustSettingsProtocolBlue::CZarvoSolvaneProAdjustSettingsProtocolBlue()
    : CZarvoProtocol(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3"))
{
    // Create fills m_vecSteps with rows whose actions are XML strings, and the base tick runs them
    // in this mode.
    UseXML(true);
}

int CZarvoSolvaneProAdjustSettingsProtocolBlue::Create(IZarvoProtocolHost* host)
{
    // A non-zero result from the base ends creation here, and m_vecSteps is then left without the
    // table.
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    m_vecSteps = Steps::TubeAdjustSettings();
    return 0;
}

int CZarvoSolvaneProAdjustSettingsProtocolBlue::OnStart()
{
    const int result = CZarvoProtocol::OnStart();
    const int speed = CapillarySpeed(m_pEngine);
    // Step 4 is the steady flow and step 8 the acquisition, counted from 1 in TubeAdjustSettings,
    // so a row inserted before them there shifts both numbers. Speed 1 gives 12 s and 10 min,
    // speed 2 gives 10 s and 7 min, and every other speed 6 s and 3.5 min; the table's own 10000
    // and 300000 are replaced at each start.
    Steps::SetStepTime(m_vecSteps, 4, speed == 1 ? 12000 : speed == 2 ? 10000 : 6000);
    Steps::SetStepTime(m_vecSteps, 8, speed == 1 ? 600000 : speed == 2 ? 420000 : 210000);
    return result;
}

int CZarvoSolvaneProAdjustSettingsProtocolBlue::OnService()
{
    // The base tick runs the XML steps.
    return CZarvoProtocol::OnService();
}

CZarvoSolvaneProSamplingProtocolBlue::CZarvoSolvaneProSamplingProtocolBlue()
    : CZarvoProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("2.5"))
{
    UseXML(true);
}

int CZarvoSolvaneProSamplingProtocolBlue::Create(IZarvoProtocolHost* host)
{
    if (const int result = CZarvoProtocol::Create(host))
        return result;
    m_vecSteps = Steps::TubeSampling();
    return 0;
}

int CZarvoSolvaneProSamplingProtocolBlue::OnStart()
{
    const int result = CZarvoProtocol::OnStart();
    const int speed = CapillarySpeed(m_pEngine);
    // In TubeSampling step 4 is the steady flow and step 7 the acquisition; these numbers must
    // move with the rows.
    SetTimeBySpeed(m_vecSteps, 4, speed, 10000, 8000, 4000, -1);
    SetTimeBySpeed(m_vecSteps, 7, speed, 600000, 420000, 210000, -1);
    // Without an engine the start is logged with sample number 0.
    LogSampleStart(m_pEngine, m_pEngine ? m_pEngine->GetSampleCounter() : 0);
    return result;
}

int CZarvoSolvaneProSamplingProtocolBlue::OnService()
{
    // The base tick runs the XML steps.
    return CZarvoProtocol::OnService();
}

int CZarvoSolvaneProSamplingProtocolBlue::OnComplete()
{
    // The base completes before the velocity warning is raised; its result is dropped, and
    // completion reports 0.
    CZarvoProtocol::OnComplete();
    Zarvo2011Protocols::WarnOfMaximumVelocity(m_pEngine, m_pEventDetection);
    return 0;
}

// ---- plate --------------------------------------------------------------------------------------------

ZarvoStepTable::Steps CZarvoSallowmarAdjustSettingsProtocol::MakeSteps()
{
    // Eight steps, with neither the control-sample dialog nor the threshold steps of the small
    // tube.
    return Steps::PlateAdjustSettings();
}
