/*
 * Runs the adjust-settings and sampling protocols from step tables built once in their
 * constructors. Create copies the table into the live step list, and OnService then drives
 * adjust-settings tick by tick: loading phases first, then BeginSteps, then the step service
 * alone. The step index and the preparation phase together decide which of these a tick does.
 */
#include "generations/early/CZarvoEarlyAssayProtocols.h"

#include "engine/CZarvoAssayEngine.h"
#include "runner/ZarvoProtocolNames.h"

CZarvoEarlyAdjustSettingsProtocol::CZarvoEarlyAdjustSettingsProtocol(std::initializer_list<ZarvoStepTable::Row> rows)
    : TZarvoEarlySteps(ZarvoProtocolNames::kAdjustSettings, QStringLiteral("1.3")), m_table(ZarvoStepTable::Build(rows))
{
}

int CZarvoEarlyAdjustSettingsProtocol::Create(IZarvoProtocolHost* host)
{
    // Emptied before the base Create, so that a failure leaves no steps from an earlier run;
    // m_table stays intact for the next Create.
    m_vecSteps.clear();
    if (CZarvoProtocol::Create(host) != 0)
        return 1;
    m_vecSteps = m_table;
    return 0;
}

int CZarvoEarlyAdjustSettingsProtocol::BeginSteps()
{
    m_bBusy = false;
    m_nPreparationPhase = 0;
    const int first = OnServiceXML();
    // The host is told only when the first tick succeeded and the protocol is still running after
    // it.
    if (first != 0 || GetStatus() != ProtocolRunning)
        return first;
    TellHostAdjustingBegan();
    return 0;
}

// No step text is read before the loading phases are through. Without a load driver (the simulated
// instrument) there is nothing to load, and the steps begin at once.
int CZarvoEarlyAdjustSettingsProtocol::OnService()
{
    if (GetStatus() != ProtocolRunning)
    {
        ReinitializeProtocolState();
        return 1;
    }
    ++m_nServiceCount;
    if (!m_pRunDriver)
    {
        ReinitializeProtocolState();
        return 1;
    }
    // BeginSteps sets the phase back to 0, so with a load driver it is this nonzero index that
    // keeps later ticks from starting the loading again.
    if (m_nNextStepIndex != 0)
        return OnServiceXML();
    if (!m_pLoadDriver)
        return BeginSteps();
    if (m_nPreparationPhase == 0)
    {
        StartPreparation();
        DoAdjustSteps();
        return 0;
    }
    if (m_nPreparationPhase < kPreparationDone)
    {
        DoAdjustSteps();
        return 0;
    }
    return BeginSteps();
}

int CZarvoEarlyAdjustSettingsProtocol::OnComplete()
{
    if (!m_pEngine)
        return 0;
    // The host may have set no call-back; the log entry is written either way.
    if (ZarvoAdjustSettingsCompleteCallback complete = m_pEngine->CallAdjustSettingsComplete())
        complete(CZarvoAssayEngine::GetHostContext());
    m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("AdjustSettings Protocol Completed"));
    return 0;
}

CZarvoEarlySamplingProtocol::CZarvoEarlySamplingProtocol(const QString& version,
                                                         std::initializer_list<ZarvoStepTable::Row> rows)
    : CZarvoEarlyStepProtocol(ZarvoProtocolNames::kSampling, version), m_table(ZarvoStepTable::Build(rows))
{
}

int CZarvoEarlySamplingProtocol::Create(IZarvoProtocolHost* host)
{
    m_vecSteps.clear();
    if (CZarvoProtocol::Create(host) != 0)
        return 1;
    m_vecSteps = m_table;
    return 0;
}

int CZarvoEarlySamplingProtocol::OnStart()
{
    CZarvoEarlyStepProtocol::OnStart();
    ++m_nStartCount;
    // The counter is raised by one for the text: a counter of 0 logs "Sample # 1".
    if (m_pEngine)
        m_pEngine->AddLogEntry(ZarvoLogStatus, QStringLiteral("Sampling Protocol Started for Sample # %1")
                                                   .arg(m_pEngine->GetSampleCounter() + 1));
    return 0;
}
