#include "drivers/playback/CZarvoLoadDriverDetached.h"

#include "drivers/plate/CZarvoTrayComm.h"

CZarvoLoadDriverDetached::CZarvoLoadDriverDetached(QObject* parent) : CZarvoLoadDriverTivan96(parent) {}

CZarvoLoadDriverDetached::~CZarvoLoadDriverDetached() = default;

// The base transport is the link without hardware: its dummy reply counts as success for every command.
int CZarvoLoadDriverDetached::Connect()
{
    if (!GetTransport())
        SetTransport(new CZarvoTrayComm());
    CZarvoTrayComm* transport = GetTransport();
    return transport && transport->Open() ? 0 : 1;
}
