#include "drivers/tube/CZarvoTivanInternalTimer.h"

#include "drivers/tube/ZarvoTivanHardware.h"
#include "base/CZarvoUtility.h"

#include <QTimerEvent>

CZarvoTivanInternalTimer::CZarvoTivanInternalTimer(QObject* parent) : QObject(parent) {}

CZarvoTivanInternalTimer::~CZarvoTivanInternalTimer() = default;

// Only the layer's own position timer moves the model; a stray timer id of this object does nothing.
void CZarvoTivanInternalTimer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == TivanPositionTimerId())
        TivanUpdateMotorPosition(static_cast<quint32>(CZarvoUtility::GetTickCount()));
}
