#include "check/CZarvoCheckVimo2SamplingProtocol.h"

#include "check/CZarvoCheckAssayEngine.h"
#include "check/ZarvoCheckStepTables.h"
#include "drivers/plate/CZarvoRunDriverTivan96.h"
#include "engine/CZarvoAssayEngine.h"
#include "runner/ZarvoProtocolNames.h"

CZarvoCheckVimo2SamplingProtocol::CZarvoCheckVimo2SamplingProtocol()
    : CZarvoProtocol(ZarvoProtocolNames::kSampling, QStringLiteral("1.3"))
{
}

CZarvoCheckVimo2SamplingProtocol::~CZarvoCheckVimo2SamplingProtocol() = default;

int CZarvoCheckVimo2SamplingProtocol::Create(IZarvoProtocolHost* host)
{
    // The base leaves the run driver unchecked; every step here drives it.
    if (CZarvoProtocol::Create(host) != 0 || !m_pRunDriver)
        return 1;
    UseXML(true);
    m_vecSteps = ZarvoCheckStepTables::SamplingSteps(false);
    return 0;
}

int CZarvoCheckVimo2SamplingProtocol::OnService()
{
    if (!m_pRunDriver)
    {
        ReinitializeProtocolState();
        return 1;
    }
    const int step = m_nCurrentStepNumber;
    if (step >= 1 && step <= ZarvoCheckStepTables::kNumSamplingSteps)
    {
        using Kind = ZarvoCheckStepTables::SamplingStepKind;
        const Kind kind = ZarvoCheckStepTables::kSamplingSteps[static_cast<size_t>(step - 1)].kind;
        const int replicate = ZarvoCheckStepTables::ReplicateOfStep(step);
        if (kind == Kind::Flow)
            m_bSSCDCLevelRecorded = false;
        // The level read at the baseline is the replicate's: the engine keeps it for the history row.
        else if (kind == Kind::Baseline && m_bRecordSSCDCLevel && !m_bSSCDCLevelRecorded && m_pEngine)
            if (auto* plate = dynamic_cast<CZarvoRunDriverTivan96*>(m_pRunDriver))
            {
                plate->ReadMonitorChannel();
                if (auto* check = m_pEngine->GetInstrumentCheckEngine())
                    check->StoreDCLevels(replicate);
                m_pEngine->AddLogEntry(
                    ZarvoLogStatus,
                    QStringLiteral("Recorded SSCDC level for replicate no. %1").arg(replicate));
                m_bSSCDCLevelRecorded = true;
            }
    }
    return CZarvoProtocol::OnService();
}

// The third replicate ran with the low calibration voltage and ten-times gain.
int CZarvoCheckVimo2SamplingProtocol::OnComplete()
{
    if (m_pEngine)
    {
        m_pEngine->SetHighCaliberationVoltageForAllChannels();
        m_pEngine->RestoreNormalGain();
    }
    return 0;
}
