/*
 * Gathers raw data on a repeating timer while a baseline is measured. Set starts the timer, whose
 * callback looks the run driver up afresh and hands it to RawDataCollTimerProc, which reads one
 * block into m_block and appends it to m_buffer. Switching on and Reset both empty that buffer,
 * while switching off leaves its contents for the getters.
 */
#include "legacy/engine/CZarvoLegacyBaselinePhase.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/engine/CZarvoAssayEngine.h"

namespace ZarvoLegacy
{
CZarvoLegacyBaselinePhase& CZarvoLegacyBaselinePhase::Instance()
{
    return CZarvoLibraryContext::Instance().Part<CZarvoLegacyBaselinePhase>(
        CZarvoLibraryContext::EPart::LegacyBaseline);
}

int CZarvoLegacyBaselinePhase::Set(intptr_t driver, bool on, const RunDriverOf& runDriverOf)
{
    if (!on)
    {
        if (m_timer != 0)
            CZarvoTimerService::ForThisThread().Kill(m_timer);
        m_timer = 0;
        CZarvoRunDriver* run = runDriverOf(driver);
        // A driver destroyed later must not be read: the next phase remembers its own.
        m_driver = 0;
        return run ? run->DisableRawDataCollection() : 1;
    }
    // The first driver stays until the phase is switched off or reset: after Set with driver 5 and
    // then 7, both on, m_driver is still 5.
    if (m_driver == 0)
        m_driver = driver;
    m_runDriverOf = runDriverOf;
    CZarvoRunDriver* run = runDriverOf(driver);
    const int enabled = run ? run->EnableRawDataCollection() : 1;
    m_buffer.Clear();
    if (m_timer != 0)
        return enabled;
    // The callback reads m_driver and m_runDriverOf at tick time, so a later Set with on replaces
    // the lookup without restarting the timer.
    m_timer = CZarvoTimerService::ForThisThread().Start(kPeriodMs, [this] {
        RawDataCollTimerProc(m_runDriverOf ? m_runDriverOf(m_driver) : nullptr);
    });
    return static_cast<int>(m_timer);
}

void CZarvoLegacyBaselinePhase::RawDataCollTimerProc(CZarvoRunDriver* run)
{
    if (!run)
        return;
    // Allocated on the first tick that has a run driver, then reused.
    if (m_block.empty())
        m_block.resize(kBlockBytes);
    int bytes = 0;
    try
    {
        if (run->GetRawData(m_block.data(), kBlockBytes, bytes) != 0)
            return;
    }
    catch (...)
    {
        return; // the tick ends; the next one reads again
    }
    // A driver that claims more than it was asked for is not believed.
    if (bytes <= 0 || bytes > kBlockBytes)
        return;
    if (!m_buffer.Append(m_block.data(), bytes))
        for (CZarvoAssayEngine* engine : CZarvoLegacyEngineList::Instance().Engines())
            engine->AddLogEntry(4, "The baseline's raw-data buffer is full: a block of raw data was dropped.");
}

void CZarvoLegacyBaselinePhase::Reset()
{
    if (m_timer != 0)
        CZarvoTimerService::ForThisThread().Kill(m_timer);
    m_timer = 0;
    m_driver = 0;
    m_runDriverOf = nullptr;
    m_buffer.Clear();
}
} // namespace ZarvoLegacy
