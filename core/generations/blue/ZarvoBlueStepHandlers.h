// The blue-laser builds' handlers of the step elements "Motor", "RawDataRate", "Laser" and "PMT". Each
// answers 6 for an element it does not serve; an element it serves with an invalid action, speed or
// attribute gives 1 and an ERROR line in the engine's log (6 would read as "not mine" and let the step go
// on without it); run-driver errors come back unchanged.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>
#include <QXmlStreamAttributes>

class CZarvoProtocol;

namespace ZarvoBlueStepHandlers
{
// Registers the four handlers on a protocol in place of the core's.
ZARVO_EXPORT void Register(CZarvoProtocol& protocol);

ZARVO_EXPORT int Motor(CZarvoProtocol& protocol, const QString& name, const QXmlStreamAttributes& attributes);
ZARVO_EXPORT int RawDataRate(CZarvoProtocol& protocol, const QString& name, const QXmlStreamAttributes& attributes);
ZARVO_EXPORT int Laser(CZarvoProtocol& protocol, const QString& name, const QXmlStreamAttributes& attributes);
ZARVO_EXPORT int PMT(CZarvoProtocol& protocol, const QString& name, const QXmlStreamAttributes& attributes);
} // namespace ZarvoBlueStepHandlers
