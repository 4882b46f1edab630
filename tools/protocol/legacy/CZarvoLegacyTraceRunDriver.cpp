/*
 * Plays the instrument against a clock that is handed in: commands set bits in one status word,
 * and Advance clears them again once the set time has passed. Most commands go through Call, which
 * looks up a scripted result by the call's name and reports it. Moves and enabling calls change
 * the word only on result 0, while Abort and the disabling calls change it whatever the result.
 * Start times come from the clock Advance stored last, so a command given before a tick's Advance
 * is stamped with the tick before.
 */
#include "CZarvoLegacyTraceRunDriver.h"

#include <algorithm>

using namespace ZarvoLegacy;

void CZarvoLegacyTraceRunDriver::Trace(const QString& line)
{
    if (m_sink)
        m_sink(line);
}

int CZarvoLegacyTraceRunDriver::Call(const QString& call, const QString& arguments)
{
    // A call with no scripted failure gives 0, which the other methods take as success.
    const int result = m_failures.value(call, 0);
    Trace(QStringLiteral("  %1(%2) = %3").arg(call, arguments).arg(result));
    return result;
}

int CZarvoLegacyTraceRunDriver::Move(const QString& call, int bit)
{
    const int r = Call(call);
    if (r == 0)
    {
        // The new move replaces an idle bit or an earlier move, but detection and collection go
        // on. A failed start leaves the word and the start time as they were.
        m_word = bit | (m_word & (kDetection | kCollection));
        m_moveStartMs = m_nowMs;
    }
    return r;
}

void CZarvoLegacyTraceRunDriver::Advance(qint64 nowMs)
{
    // The first call only sets the time base, so a clock that starts late does not drain the
    // syringe.
    const qint64 step = m_lastAdvanceMs < 0 ? 0 : nowMs - m_lastAdvanceMs;
    m_lastAdvanceMs = nowMs;
    m_nowMs = nowMs;
    // The syringe falls before the end of the move is tested, so the last tick counts in full:
    // with a pump time of 1000 ms and ticks of 300 ms the run ends at 1200 ms, 1.2 units down.
    if ((m_word & kCapillaryRun) && step > 0)
        m_position = std::max(0.0f, m_position - kSyringePerMs * float(step));
    const int moves = kBackFlush | kCapillaryRun | kWaste | kReset;
    // With a pump time of 0 a move lasts until another move or Abort replaces it.
    if ((m_word & moves) && m_pumpRunMs > 0 && nowMs - m_moveStartMs >= m_pumpRunMs)
    {
        // A waste cycle refills the syringe.
        if (m_word & kWaste)
            m_position = kSyringeFull;
        m_word = (m_word & ~moves) | kIdle;
    }
    if ((m_word & kDetection) && m_acquisitionMs > 0 && nowMs - m_acquisitionStartMs >= m_acquisitionMs)
    {
        m_word &= ~kDetection;
        Trace(QStringLiteral("  (termination count reached)"));
    }
}

int CZarvoLegacyTraceRunDriver::GetStatus(int& word)
{
    word = m_word;
    const int result = m_failures.value(QStringLiteral("GetStatus"), 0);
    Trace(QStringLiteral("  GetStatus() = %1, 0x%2").arg(result).arg(m_word, 2, 16, QLatin1Char('0')));
    return result;
}

int CZarvoLegacyTraceRunDriver::SetLaserLineState(int line, bool on)
{
    return Call(QStringLiteral("SetLaserLineState"), QStringLiteral("%1, %2").arg(line).arg(on ? "on" : "off"));
}

int CZarvoLegacyTraceRunDriver::SetPMParameterState(int channel, bool on)
{
    return Call(QStringLiteral("SetPMParameterState"), QStringLiteral("%1, %2").arg(channel).arg(on ? "on" : "off"));
}

int CZarvoLegacyTraceRunDriver::SetFlowRate(int rate)
{
    return Call(QStringLiteral("SetFlowRate"), QString::number(rate));
}

int CZarvoLegacyTraceRunDriver::GetMotorPosition(float& position)
{
    position = m_position;
    const int result = m_failures.value(QStringLiteral("GetMotorPosition"), 0);
    Trace(QStringLiteral("  GetMotorPosition() = %1, %2").arg(result).arg(double(m_position), 0, 'f', 1));
    return result;
}

int CZarvoLegacyTraceRunDriver::Abort()
{
    const int r = Call(QStringLiteral("Abort"));
    // This drops detection and collection as well as the move, even when the call is scripted to
    // fail; the syringe stays where it is.
    m_word = kIdle;
    return r;
}

int CZarvoLegacyTraceRunDriver::EnableEventDetection(CZarvoEventDetection*)
{
    const int r = Call(QStringLiteral("EnableEventDetection"));
    if (r == 0)
    {
        m_word |= kDetection;
        m_acquisitionStartMs = m_nowMs;
    }
    return r;
}

int CZarvoLegacyTraceRunDriver::DisableEventDetection()
{
    m_word &= ~kDetection;
    return Call(QStringLiteral("DisableEventDetection"));
}

void CZarvoLegacyTraceRunDriver::SetRawDataRate(int rate)
{
    Trace(QStringLiteral("  SetRawDataRate(%1)").arg(rate));
}

int CZarvoLegacyTraceRunDriver::EnableRawDataCollection()
{
    const int r = Call(QStringLiteral("EnableRawDataCollection"));
    if (r == 0)
        m_word |= kCollection;
    return r;
}

int CZarvoLegacyTraceRunDriver::GetRawData(void*, int size, int& bytes)
{
    // Only the count is given and the buffer is not written: a request for 5000 bytes gives 2000,
    // one for 500 gives 500.
    bytes = std::min(size, kRawReadBytes);
    const int result = m_failures.value(QStringLiteral("GetRawData"), 0);
    Trace(QStringLiteral("  GetRawData(%1) = %2, %3 bytes").arg(size).arg(result).arg(bytes));
    return result;
}

int CZarvoLegacyTraceRunDriver::DisableRawDataCollection()
{
    m_word &= ~kCollection;
    return Call(QStringLiteral("DisableRawDataCollection"));
}
