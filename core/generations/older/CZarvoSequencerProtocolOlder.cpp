/*
 * Decides whether the current well is due for mixing, requests the mix and logs it. The
 * operation-pending flag is set only once MixWell has accepted the request, so it agrees with the
 * returned value on every path.
 */
#include "generations/older/CZarvoSequencerProtocolOlder.h"

#include "engine/CZarvoAssayEngine.h"
#include "platform/ZarvoClock.h"
#include "worklist/CZarvoWell.h"
#include "worklist/CZarvoWorklist.h"

QString CZarvoSequencerProtocolOlder::SpeedText(int speed)
{
    if (speed <= 0)
        return QStringLiteral("low rpm (0)");
    if (speed == 1)
        return QStringLiteral("medium rpm (1)");
    return QStringLiteral("high (%1)").arg(speed);
}

bool CZarvoSequencerProtocolOlder::CheckMixTimeForWell(CZarvoSampleContainer* container)
{
    SetOperationPending(false);
    auto* well = dynamic_cast<CZarvoWell*>(container);
    CZarvoWorklist* worklist = m_pEngine ? m_pEngine->GetActiveWorklist() : nullptr;
    if (!well || !worklist)
        return false;
    const bool check = IsCheckEngine();
    const qint64 now = ZarvoClock::MonotonicMs() / 1000;
    // The limit itself is not yet due: with 30 seconds allowed, a well mixed 30 seconds ago is
    // skipped and one mixed 31 seconds ago is mixed.
    if (!check && now - well->GetMixStartTime() <= worklist->GetMaxAllowedTimeAfterMix())
        return false;
    const int speed = worklist->GetMixSpeed();
    const int time = worklist->GetMixTime();
    if (MixWell(well, speed, time) != 0)
        return false;
    if (!check)
        well->SetMixStartTime(static_cast<int>(now));
    // Row and column count from 1, twelve columns a row: row 2, column 3 gives index 14, shown as
    // B03.
    const int index = (well->GetRow() - 1) * 12 + (well->GetColumn() - 1);
    const QString position = QStringLiteral("%1%2").arg(QChar('A' + index / 12)).arg(index % 12 + 1, 2, 10, QChar('0'));
    LogStatus(QString::fromLatin1(check ? "Mixing Well %1, for %2 sec, Speed: %3 rpm" : "Mixing Well %1 ,for %2 sec, Speed: %3 rpm")
                  .arg(position)
                  .arg(time + 1)
                  .arg(SpeedText(speed)));
    SetOperationPending(true);
    return true;
}
