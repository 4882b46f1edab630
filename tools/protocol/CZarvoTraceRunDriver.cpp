/*
 * Plays a run driver whose pump runs and acquisitions end by themselves on ZarvoClock time.
 * Commands go through Call, which looks up a scripted failure and reports the call to the sink; a
 * call made to fail changes no state and doesn't reach the base class. Nothing ends on a timer of
 * its own: the owner moves the clock and then calls Advance, and GetStatus shows the outcome.
 */
#include "CZarvoTraceRunDriver.h"

#include <algorithm>

#include "platform/ZarvoClock.h"

namespace
{
// Bits of the word GetStatus puts together: a pump run during an acquisition gives 0x22.
constexpr long kPumpBusy = 0x02;
constexpr long kAcquiring = 0x20;
} // namespace

CZarvoTraceRunDriver::CZarvoTraceRunDriver(int channels) : CTestRunDriver(channels) {}

void CZarvoTraceRunDriver::Trace(const QString& line)
{
    if (m_sink)
        m_sink(QStringLiteral("driver ") + line);
}

// The key is the whole text of the call, arguments included: a failure stored under
// "SetFlowRate(3)" leaves SetFlowRate(4) alone. A stored 7 for "StartWaste" is reported as
// "StartWaste -> 7".
int CZarvoTraceRunDriver::Call(const QString& call)
{
    const int result = m_failures.value(call, 0);
    Trace(result == 0 ? call : QStringLiteral("%1 -> %2").arg(call).arg(result));
    return result;
}

// A start during a run takes a new start time, so the run's length counts from the latest start. A
// failed start leaves a run already going untouched.
int CZarvoTraceRunDriver::StartPump(const QString& call)
{
    const int result = Call(call);
    if (result == 0)
    {
        m_pumpRunning = true;
        m_pumpStartMs = ZarvoClock::MonotonicMs();
    }
    return result;
}

void CZarvoTraceRunDriver::Advance()
{
    const qint64 now = ZarvoClock::MonotonicMs();
    if (m_pumpRunning && m_pumpRunMs > 0 && now - m_pumpStartMs >= ZarvoClock::ScaledMs(m_pumpRunMs))
    {
        m_pumpRunning = false;
        Trace(QStringLiteral("pump run ended"));
    }
    if (m_bEventDetectionOn && m_acquisitionMs > 0 &&
        now - m_acquisitionStartMs >= ZarvoClock::ScaledMs(m_acquisitionMs))
    {
        // As a real instrument does when the acquisition is complete: it stops acquiring by itself.
        m_bEventDetectionOn = false;
        m_pEventDetection = nullptr;
        Trace(QStringLiteral("acquisition ended"));
    }
}

bool CZarvoTraceRunDriver::IsIntakeValveOpen()
{
    bool open = false;
    CTestRunDriver::GetIntakeValveStatus(open);
    return open;
}

// Puts the state back without going through Call, so nothing is reported and no scripted failure
// can stop it. The sink and the two run lengths stay as they were set.
void CZarvoTraceRunDriver::Reset()
{
    m_pumpRunning = false;
    m_bEventDetectionOn = false;
    m_pEventDetection = nullptr;
    m_bRawDataCollectionOn = false;
    CTestRunDriver::SetIntakeValveStatus(false);
    m_failures.clear();
    m_flowRateSet = 0;
    m_rawReads = 0;
    m_overstateRawData = false;
    m_rawPieceSamples = -1;
    calls.clear();
}

int CZarvoTraceRunDriver::GetStatus(long& status)
{
    // Looked up without Call, so status polls leave no lines in the trace. On a failure the
    // caller's status is not written.
    const int result = m_failures.value(QStringLiteral("GetStatus"), 0);
    if (result != 0)
        return result;
    status = (m_pumpRunning ? kPumpBusy : 0) | (m_bEventDetectionOn ? kAcquiring : 0);
    return 0;
}

int CZarvoTraceRunDriver::SetFlowRate(int rate)
{
    const int result = Call(QStringLiteral("SetFlowRate(%1)").arg(rate));
    if (result == 0)
        m_flowRateSet = rate;
    return result == 0 ? CTestRunDriver::SetFlowRate(rate) : result;
}

int CZarvoTraceRunDriver::Abort()
{
    const int result = Call(QStringLiteral("Abort"));
    // Only the pump run ends here; an acquisition goes on until it is disabled or its time is up.
    if (result == 0)
        m_pumpRunning = false;
    return result;
}

int CZarvoTraceRunDriver::EnableEventDetection(CZarvoEventDetection* detection)
{
    const int result = Call(QStringLiteral("EnableEventDetection"));
    if (result != 0)
        return result;
    // A second enable during an acquisition keeps the first start time, so it can't put off the
    // end.
    if (!m_bEventDetectionOn)
        m_acquisitionStartMs = ZarvoClock::MonotonicMs();
    return CTestRunDriver::EnableEventDetection(detection);
}

int CZarvoTraceRunDriver::DisableEventDetection()
{
    const int result = Call(QStringLiteral("DisableEventDetection"));
    return result == 0 ? CTestRunDriver::DisableEventDetection() : result;
}

void CZarvoTraceRunDriver::SetRawDataRate(long rate)
{
    Trace(QStringLiteral("SetRawDataRate(%1)").arg(rate));
    CTestRunDriver::SetRawDataRate(rate);
}

int CZarvoTraceRunDriver::EnableRawDataCollection()
{
    const int result = Call(QStringLiteral("EnableRawDataCollection"));
    return result == 0 ? CTestRunDriver::EnableRawDataCollection() : result;
}

int CZarvoTraceRunDriver::GetRawData(short* buffer, long size, long& bytes)
{
    bytes = 0;
    const int result = m_failures.value(QStringLiteral("GetRawData"), 0);
    if (result != 0)
        return result;
    // A flat signal with a little ripple: enough for a baseline.
    const long samples = m_rawPieceSamples >= 0 ? std::min(size / 2, m_rawPieceSamples) : size / 2;
    // The size counts bytes and a sample takes two: a size of 10 with pieces of 3 samples gives
    // min(5, 3) = 3 samples, with the values 100, 101 and 102.
    for (long i = 0; i < samples; ++i)
        buffer[i] = static_cast<short>(100 + (i % 7));
    bytes = samples * 2 + (m_overstateRawData ? 2 : 0);
    // A read that hands out no samples counts too; a failed one doesn't.
    ++m_rawReads;
    return 0;
}

int CZarvoTraceRunDriver::DisableRawDataCollection()
{
    const int result = Call(QStringLiteral("DisableRawDataCollection"));
    return result == 0 ? CTestRunDriver::DisableRawDataCollection() : result;
}

int CZarvoTraceRunDriver::SetIntakeValveStatus(bool open)
{
    const int result = Call(QStringLiteral("SetIntakeValveStatus(%1)").arg(open ? "open" : "closed"));
    return result == 0 ? CTestRunDriver::SetIntakeValveStatus(open) : result;
}

// A line outside 0 to 2 is refused before Call, so it leaves nothing in the trace.
int CZarvoTraceRunDriver::SetLaserLineState(int line, bool on)
{
    // Three laser lines here (blue, red, violet), where the test instrument has one.
    if (line < 0 || line > 2)
        return 6;
    return Call(QStringLiteral("SetLaserLineState(%1, %2)").arg(line).arg(on ? "on" : "off"));
}

int CZarvoTraceRunDriver::SetPMParameterState(int channel, bool supplyOn)
{
    const int result =
        Call(QStringLiteral("SetPMParameterState(%1, %2)").arg(channel).arg(supplyOn ? "on" : "off"));
    return result == 0 ? CTestRunDriver::SetPMParameterState(channel, supplyOn) : result;
}
