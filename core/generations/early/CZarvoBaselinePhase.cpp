/*
 * Switches the run driver's raw-data collection on and off and gathers the samples while it runs.
 * Start remembers the driver in the library context, and each timer tick fetches it from there,
 * reads into a scratch buffer and appends to the store. Stop ends the ticks but leaves the store
 * readable until the next successful Start or a Reset.
 */
#include "generations/early/CZarvoBaselinePhase.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "platform/ZarvoClock.h"

#include <QTimerEvent>

#include <algorithm>
#include <cstring>

CZarvoProcessBufferTimer::CZarvoProcessBufferTimer(std::function<void()> step) : m_step(std::move(step))
{
    // The scaled period is held at 1 ms or more, since a Qt timer of 0 ms would fire on every pass
    // of the event loop.
    m_nTimerId =
        startTimer(int(std::max<qint64>(1, ZarvoClock::ScaledMs(CZarvoBaselinePhase::kPeriodMs))));
}

CZarvoProcessBufferTimer::~CZarvoProcessBufferTimer()
{
    if (m_nTimerId != 0)
        killTimer(m_nTimerId);
}

void CZarvoProcessBufferTimer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimerId && m_step)
        m_step();
}

CZarvoBaselinePhase& CZarvoBaselinePhase::Instance()
{
    return CZarvoLibraryContext::Instance().Part<CZarvoBaselinePhase>(CZarvoLibraryContext::EPart::BaselinePhase);
}

int CZarvoBaselinePhase::Start(CZarvoInstrumentDriver* driver)
{
    CZarvoRunDriver* run = driver ? driver->GetRunDriver() : nullptr;
    if (!run)
        return 1;
    CZarvoLibraryContext::Instance().RememberDriver(driver);
    const int result = run->EnableRawDataCollection();
    if (result != 0)
        return result;
    // Cleared only once collection is on, so a failed Start keeps the earlier samples. Starting
    // again while running empties the store and keeps the same timer.
    m_store.Clear();
    if (!m_timer)
        m_timer = std::make_unique<CZarvoProcessBufferTimer>([this] { RawDataCollTimerProc(); });
    return 0;
}

int CZarvoBaselinePhase::Stop(CZarvoInstrumentDriver* driver)
{
    m_timer.reset();
    CZarvoRunDriver* run = driver ? driver->GetRunDriver() : nullptr;
    return run ? run->DisableRawDataCollection() : 1;
}

void CZarvoBaselinePhase::RawDataCollTimerProc()
{
    CZarvoInstrumentDriver* driver = CZarvoLibraryContext::Instance().GetRememberedDriver();
    CZarvoRunDriver* run = driver ? driver->GetRunDriver() : nullptr;
    if (!run)
        return;
    // The limit counts bytes and the buffer holds shorts: 200000 / 2 = 100000 samples, allocated
    // on the first tick and reused.
    if (m_read.empty())
        m_read.resize(size_t(kReadBytes / 2));
    long bytes = 0;
    try
    {
        if (run->GetRawData(m_read.data(), kReadBytes, bytes) != 0)
            return;
    }
    catch (...)
    {
        // The phase goes on with the next tick.
        return;
    }
    // A driver that claims more than it was asked for is not believed.
    if (bytes <= 0 || bytes > kReadBytes)
        return;
    // Data that would overflow the store are dropped; what it holds stays.
    m_store.Append(m_read.data(), bytes);
}

void CZarvoBaselinePhase::Reset()
{
    m_timer.reset();
    m_store.Clear();
}
