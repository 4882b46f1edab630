/*
 * Services adjust settings in two stages. While the step number is 0, service calls work through
 * the tray preparation; once that is done the first XML step runs, the host is told that adjusting
 * began, and the step advances. From then on OnServiceXML handles the remaining steps.
 */
#include "check/CZarvoCheckAdjustSettingsProtocolTivan96.h"

#include "check/CZarvoCheckAssayEngine.h"
#include "check/ZarvoCheckStepTables.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "runner/ZarvoProtocolNames.h"

CZarvoCheckAdjustSettingsProtocolTivan96::CZarvoCheckAdjustSettingsProtocolTivan96()
    : CZarvoAdjustSettingsProtocolTivan96(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3"))
{
}

CZarvoCheckAdjustSettingsProtocolTivan96::~CZarvoCheckAdjustSettingsProtocolTivan96() = default;

int CZarvoCheckAdjustSettingsProtocolTivan96::Create(IZarvoProtocolHost* host)
{
    // The plate forms drive the tray as well as the pump.
    if (CZarvoProtocol::Create(host) != 0 || !m_pRunDriver || !m_pLoadDriver)
        return 1;
    // Loaded only after the driver checks, so a failed Create leaves the step table unset.
    m_vecSteps = ZarvoCheckStepTables::AdjustSteps(true);
    return 0;
}

bool CZarvoCheckAdjustSettingsProtocolTivan96::GetCheckEnginePosition(int& row, int& column)
{
    // Without a check engine the result is false and both outputs stay untouched.
    auto* check = m_pEngine->GetInstrumentCheckEngine();
    if (!check)
        return false;
    row = check->GetAdjustSettingsRow();
    column = check->GetAdjustSettingsColumn();
    return true;
}

int CZarvoCheckAdjustSettingsProtocolTivan96::OnService()
{
    if (const int result = ServiceOrReset(m_pRunDriver != nullptr))
        return result;
    if (m_nCurrentStepNumber != 0)
        return OnServiceXML();
    if (m_nPreparationPhase == 0)
        StartPreparation();
    if (m_nPreparationPhase < kCheckPreparationDone)
        return DoCheckAdjustSteps();
    // Cleared before the first XML step, so the next pass through step 0 starts with
    // StartPreparation again.
    m_nPreparationPhase = 0;
    const int first = OnServiceXML();
    if (first != 0 || m_nStatus != ProtocolRunning)
        return first;
    TellHostAdjustingBegan();
    NextStep();
    return 0;
}

int CZarvoCheckAdjustSettingsProtocolTivan96::OnComplete()
{
    // Completion still returns 0 without an engine or a registered callback.
    if (m_pEngine)
    {
        if (ZarvoAdjustSettingsCompleteCallback complete = m_pEngine->CallAdjustSettingsComplete())
            complete(CZarvoAssayEngine::GetHostContext());
        m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("AdjustSettings Protocol Completed"));
    }
    return 0;
}
