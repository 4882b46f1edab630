#include "drivers/CZarvoLoadDriver.h"

CZarvoLoadDriver::CZarvoLoadDriver(QObject* parent) : QObject(parent) {}

CZarvoLoadDriver::~CZarvoLoadDriver() = default;

// Parking needs tray firmware that knows the command; a loader must say so itself.
bool CZarvoLoadDriver::CanPerformParking()
{
    return false;
}

// Tray texts are 8-bit Latin-1; a null text shows as an empty status.
void CZarvoLoadDriver::ShowTrayStatusMsg(const char* text)
{
    emit ShowStatus(text ? QString::fromLatin1(text) : QString());
}
