/*
 * Supplies the adjust-settings steps for the driver's raw data rate, and passes each sample that
 * completes unaborted on to the engine.
 */
#include "CZarvoKelvaraProtocols.h"

#include "CZarvoKelvaraAssayEngine.h"

#include "generations/2011/Zarvo2011EngineTables.h"

ZarvoStepTable::Steps CZarvoKelvaraAdjustSettingsProtocol::MakeSteps()
{
    return ZarvoStepTables::DrevanePlateAdjustSettings(Zarvo2011EngineTables::PlateRawDataRate(m_pInstrumentDriver));
}

int CZarvoKelvaraSamplingProtocol::OnAbort()
{
    m_bAborted = true;
    return CZarvoProtocol::OnAbort();
}

int CZarvoKelvaraSamplingProtocol::OnComplete()
{
    CZarvo2011PlateSamplingProtocol::OnComplete();
    if (m_bAborted)
    {
        // Cleared once used, so that the next sample completed by this same object updates its
        // well again.
        m_bAborted = false;
        return 0;
    }
    if (auto* kelvara = dynamic_cast<CZarvoKelvaraAssayEngine*>(m_pEngine))
        kelvara->UpdateCurrentWellInfo();
    return 0;
}
