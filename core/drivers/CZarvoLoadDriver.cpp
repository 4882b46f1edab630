/*
 * Gives a tray loader its default answers, so a concrete loader overrides just what its tray can
 * do. Capability questions answer false, counts answer 0, and operations return
 * kDriverNotSupported without sending a command or writing to their reference arguments. The code
 * keeps no state of its own and leaves the tray-moving flag alone. The one working path is the
 * status text, which goes in through ShowTrayStatusMsg and leaves as the ShowStatus signal.
 */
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
    // fromLatin1 turns each byte into one character and rejects none: 0xB5 becomes the micro sign.
    // UTF-8 text would come out garbled, with several characters for one non-ASCII letter.
    emit ShowStatus(text ? QString::fromLatin1(text) : QString());
}

// ---- what a loader without that part answers ----------------------------------------------------------

bool CZarvoLoadDriver::CanConnect()
{
    return false;
}

bool CZarvoLoadDriver::CanLoadEjectTray()
{
    return false;
}

bool CZarvoLoadDriver::CanMixTube()
{
    return false;
}

bool CZarvoLoadDriver::CanMixWell()
{
    return false;
}

int CZarvoLoadDriver::GetNumTubePositions()
{
    return 0;
}

// With 0 formats, a caller that loops over the format numbers does not get as far as
// GetPlateFormatInfo.
int CZarvoLoadDriver::GetNumPlateFormats()
{
    return 0;
}

// Leaves info as the caller prepared it. A loader that reports plate formats has to override this
// together with GetNumPlateFormats.
void CZarvoLoadDriver::GetPlateFormatInfo(int, CZarvoPlateFormatInfo*) {}

// The state keeps the caller's value, so check the return code before reading it.
int CZarvoLoadDriver::GetStatus(long&)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::Connect()
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::Disconnect()
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::Initialize()
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::Shutdown()
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::EjectTray()
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::HomeTray()
{
    return kDriverNotSupported;
}

// The name buffer is not even terminated here, so after kDriverNotSupported it holds whatever the
// caller had put there.
int CZarvoLoadDriver::GetTubePositionName(int, char*, int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::SetMixTubePosition(int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::MixTube(int, int, int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::GetCurrentTubePosition(int&)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::SetMixWellPosition(int, int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::MixWell(int, int, int, int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::GetCurrentWellPosition(int&, int&)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::QueueZZCommand()
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::SetLoadTubePosition(int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::LoadTube(int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::GetLoadedTubePosition(int&)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::SetLoadWellPosition(int, int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::LoadWell(int, int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::GetLoadedWellPosition(int&, int&)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::QueueZZCommandAlt()
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::WashCapillaryAndMixer(int, int, int, int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::WashCapillary(int, int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::ResetWellCount()
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::RequestTrayLocation()
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::GetTrayLocation(int&, int&, char&)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::PlaceCapillaryInTube(int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::PlaceCapillaryInWell(int, int)
{
    return kDriverNotSupported;
}

int CZarvoLoadDriver::UnloadTray()
{
    return kDriverNotSupported;
}
