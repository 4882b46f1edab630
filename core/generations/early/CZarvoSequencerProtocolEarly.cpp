/*
 * Mixes the current well or tube again once its last mix is too old, mixes a well further along
 * the row ahead of time, and winds the protocol down on an abort. CheckMixTime chooses the well or
 * tube path by the container's class; both paths ask Due first and then the loader, and only a mix
 * answered with 0 is stamped and logged. Each mixing attempt lowers the operation-pending flag
 * first and raises it only on success, so an early return leaves it lowered. Mix times are whole
 * seconds of the tick count.
 */
#include "generations/early/CZarvoSequencerProtocolEarly.h"

#include "base/CZarvoUtility.h"
#include "drivers/CZarvoLoadDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "runner/CZarvoProtocolEngine.h"
#include "worklist/CZarvoTray.h"
#include "worklist/CZarvoTube.h"
#include "worklist/CZarvoWell.h"
#include "worklist/CZarvoWorklist.h"

QString CZarvoSequencerProtocolEarly::SpeedText(int speed)
{
    switch (speed)
    {
    case 0:
        return QStringLiteral("Low rpm");
    case 1:
        return QStringLiteral("Medium rpm");
    case 2:
        return QStringLiteral("High rpm");
    default:
        return QString::number(speed);
    }
}

QString CZarvoSequencerProtocolEarly::TubeText(int number)
{
    // Tube 10 is still "T10"; tube 11 starts the second series as "w1", without padding.
    return number <= 10 ? QStringLiteral("T%1").arg(number, 2, 10, QLatin1Char('0'))
                        : QStringLiteral("w%1").arg(number - 10);
}

QString CZarvoSequencerProtocolEarly::WellText(const CZarvoWell& well)
{
    // Row and column count from 1 and are folded into one index of twelve columns a row: row 3,
    // column 5 gives 2 * 12 + 4 = 28, then 28 / 12 = 2 is the letter C and 28 % 12 + 1 = 5 prints
    // as 05.
    const int index = (well.GetRow() - 1) * 12 + (well.GetColumn() - 1);
    return QStringLiteral("%1%2").arg(QChar('A' + index / 12)).arg(index % 12 + 1, 2, 10, QLatin1Char('0'));
}

// The three out values are set only when there is both a worklist and a loader; without them the
// caller's zeros stay. The comparison is strict: with 60 seconds allowed and a last mix at 100,
// the container is due at 161, not at 160.
bool CZarvoSequencerProtocolEarly::Due(const CZarvoSampleContainer& container, int& speed, int& time,
                                       int& now) const
{
    CZarvoWorklist* worklist = m_pEngine ? m_pEngine->GetActiveWorklist() : nullptr;
    if (!worklist || !m_pLoadDriver)
        return false;
    now = static_cast<int>(CZarvoUtility::GetTickCount() / 1000);
    speed = worklist->GetMixSpeed();
    time = worklist->GetMixTime();
    return now - container.GetMixStartTime() > worklist->GetMaxAllowedTimeAfterMix();
}

bool CZarvoSequencerProtocolEarly::CheckMixTime()
{
    CZarvoSampleContainer* container = GetCurrentContainer();
    if (dynamic_cast<CZarvoWell*>(container))
        return CheckMixTimeForWell(container);
    if (dynamic_cast<CZarvoTube*>(container))
        return CheckMixTimeForTube(container);
    return false;
}

bool CZarvoSequencerProtocolEarly::CheckMixTimeForWell(CZarvoSampleContainer* container)
{
    SetOperationPending(false);
    auto* well = dynamic_cast<CZarvoWell*>(container);
    int speed = 0, time = 0, now = 0;
    if (!well || !Due(*well, speed, time, now))
        return false;
    // A refused mix returns before the start time is renewed, so the container stays due and the
    // next check tries again.
    if (const int error = MixWell(well, speed, time); error != 0)
        return MixFailed(QStringLiteral("Well ") + WellText(*well), error);
    well->SetMixStartTime(now);
    // The logged time is one more than the worklist's value, so 4 reads as 5 sec; the loader is
    // given the value unchanged.
    LogStatus(QStringLiteral("Mixing Well %1 ,for %2 sec, Speed: %3").arg(WellText(*well)).arg(time + 1).arg(SpeedText(speed)));
    SetOperationPending(true);
    return true;
}

bool CZarvoSequencerProtocolEarly::CheckMixTimeForTube(CZarvoSampleContainer* container)
{
    SetOperationPending(false);
    auto* tube = dynamic_cast<CZarvoTube*>(container);
    int speed = 0, time = 0, now = 0;
    if (!tube || !Due(*tube, speed, time, now))
        return false;
    const int number = tube->GetTubeNumber();
    // The mix is commanded only after the loader has taken the tube's position; an error from
    // either call ends in the same warning.
    int error = m_pLoadDriver->SetMixTubePosition(number);
    if (error == 0)
        error = m_pLoadDriver->MixTube(number, speed, time);
    if (error != 0)
        return MixFailed(QStringLiteral("Tube ") + TubeText(number), error);
    tube->SetMixStartTime(now);
    LogStatus(QStringLiteral("Mixing Tube %1, Time: %2, Speed: %3").arg(TubeText(number)).arg(time + 1).arg(SpeedText(speed)));
    SetOperationPending(true);
    return true;
}

bool CZarvoSequencerProtocolEarly::DoForwardMix(CZarvoWell* well)
{
    SetOperationPending(false);
    CZarvoWorklist* worklist = m_pEngine ? m_pEngine->GetActiveWorklist() : nullptr;
    CZarvoTray* tray = nullptr;
    if (!well || !worklist || !m_pLoadDriver || worklist->GetTray(tray) != 0 || !tray)
        return false;
    // The target lies in the same row and never wraps to the next: on a tray of 12 columns, a well
    // in column 11 would need column 13, so nothing is mixed.
    const int column = well->GetColumn() + 2;
    CZarvoWell* target = nullptr;
    if (column > tray->GetNumColumns() || tray->GetWell(well->GetRow(), column, target) != 0 || !target ||
        !target->GetAcquisitionState())
        return false;
    // Due is not asked here, so the well ahead is mixed however recent its last mix was. Stamping
    // it afterwards delays its own check once it becomes the current container.
    const int now = static_cast<int>(CZarvoUtility::GetTickCount() / 1000);
    const int speed = worklist->GetMixSpeed();
    const int time = worklist->GetMixTime();
    // A mix the loader refused is not logged as done: it is a warning.
    if (const int error = MixWell(target, speed, time); error != 0)
        return MixFailed(QStringLiteral("Well ") + WellText(*target), error);
    SetOperationPending(true);
    target->SetMixStartTime(now);
    LogStatus(QStringLiteral("Mixing Well %1 ,for %2 sec, Speed: %3").arg(WellText(*target)).arg(time + 1).arg(SpeedText(speed)));
    return true;
}

bool CZarvoSequencerProtocolEarly::MixFailed(const QString& container, int error)
{
    if (m_pEngine)
        m_pEngine->AddLogEntry(ZarvoLogWarning,
                               QStringLiteral("Mixing %1 failed: the loader answered %2").arg(container).arg(error));
    return false;
}

int CZarvoSequencerProtocolEarly::OnAbort()
{
    if (m_pChildProtocol)
    {
        // The child pointer is dropped even when there is no protocol engine to abort it, so a
        // second abort does not act on the same child again.
        if (m_pProtocolEngine)
            m_pProtocolEngine->AbortProtocol(m_pChildProtocol);
        m_pChildProtocol = nullptr;
    }
    SetStatus(ProtocolEnded);
    m_nServiceCount = 0;
    if (m_pRunDriver)
        m_pRunDriver->Abort();
    ReinitializeProtocolState();
    return 0;
}
