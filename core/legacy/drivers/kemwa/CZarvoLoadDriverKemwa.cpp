#include "legacy/drivers/kemwa/CZarvoLoadDriverKemwa.h"

#include "legacy/drivers/kemwa/CZarvoKemwaTray.h"
#include "legacy/drivers/tivan96/CZarvoTrayUSB.h"
#include "legacy/events/ZarvoLegacyForms.h"

#include "drivers/ZarvoDriverCallbacks.h"

#include <cstdio>
#include <cstring>

namespace ZarvoLegacy
{
namespace
{
using C = CZarvoTrayController;

CZarvoTrayController& Tray()
{
    return CZarvoKemwaTray::Instance().controller;
}

bool Digit(int value)
{
    return value >= 0 && value <= 9;
}

void ShowTrayStatus(const char* text)
{
    ZarvoDriverCallbacks::ShowTrayStatus(text);
}

void ShowProtocolStatus(const std::string& text, int seconds)
{
    ZarvoDriverCallbacks::ShowProtocolStatusMsg(text.c_str(), 0, seconds);
}

std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Tubes 11 and up are the wash tubes "w1" to "w6".
std::string TubeNumber(const char* format, const char* washFormat, int tube, int highestPlain)
{
    return tube > highestPlain ? Format(washFormat, tube - 10) : Format(format, tube);
}
} // namespace

CZarvoLoadDriverKemwa::CZarvoLoadDriverKemwa()
{
    CZarvoTrayController& tray = Tray();
    tray.ClearQueue();
    tray.SetState(C::kIdle);
    tray.StatusWord() = C::kReady;
    ResetWashCount();
}

// The records stay the tray link's; the timer goes with the loader it served, and so does the link's hold on
// the instrument, so that an instrument plugged in again is not reached through the old one.
CZarvoLoadDriverKemwa::~CZarvoLoadDriverKemwa()
{
    CZarvoTrayController& tray = Tray();
    tray.ClearQueue();
    KillTrayTimer();
    if (CZarvoTrayComm* link = tray.Transport())
        link->Close();
}

long& CZarvoLoadDriverKemwa::Word()
{
    return Tray().StatusWord();
}

bool CZarvoLoadDriverKemwa::Ready()
{
    return (Word() & C::kReady) != 0;
}

bool CZarvoLoadDriverKemwa::Append(int type, const std::string& text, int mode)
{
    return Tray().Queue(type, QString::fromLatin1(text.c_str()), mode);
}

int CZarvoLoadDriverKemwa::GetStatus(int& word)
{
    word = static_cast<int>(Word());
    return 0;
}

int CZarvoLoadDriverKemwa::Connect()
{
    CZarvoTrayController& tray = Tray();
    if (!tray.Transport())
        tray.SetTransport(std::make_unique<CZarvoTrayUSB>());
    return tray.Transport()->Open() ? 0 : 1;
}

int CZarvoLoadDriverKemwa::Disconnect()
{
    CZarvoTrayComm* link = Tray().Transport();
    return link && link->Close() ? 0 : 1;
}

int CZarvoLoadDriverKemwa::Initialize()
{
    CZarvoTrayController& tray = Tray();
    if (!tray.Commands().isEmpty())
    {
        CZarvoTrayCommand* front = tray.Commands().takeFirst();
        tray.Return(front);
        if (tray.Current() == front)
            tray.SetCurrent(nullptr);
    }
    if (CZarvoTrayComm* link = tray.Transport())
    {
        link->FlushBuffers();
        link->FlushReadBuffer();
    }
    tray.SetState(C::kIdle);
    m_nSelectedMixTube = m_nSelectedMixWell = m_nSelectedLoadTube = m_nSelectedLoadWell = -1;
    m_bWashBothNext = true;
    StartTrayTimer();
    if (tray.Firmware().isEmpty() && CZarvoLegacyClasses::Current().Traits().trayFirmwareQuery)
    {
        tray.Firmware() = QStringLiteral("0000");
        QueueFirmwareQuery();
    }
    ReadLocation();
    return 0;
}

int CZarvoLoadDriverKemwa::RestartTrayLink()
{
    CZarvoTrayController& tray = Tray();
    tray.ClearQueue();
    if (CZarvoTrayComm* link = tray.Transport())
    {
        link->FlushBuffers();
        link->FlushReadBuffer();
    }
    tray.SetState(C::kIdle);
    StartTrayTimer();
    m_nSelectedMixTube = m_nSelectedMixWell = m_nSelectedLoadTube = m_nSelectedLoadWell = -1;
    ReadLocation();
    return 0;
}

int CZarvoLoadDriverKemwa::StopTrayPolling()
{
    KillTrayTimer();
    return 0;
}

int CZarvoLoadDriverKemwa::Shutdown()
{
    Tray().SetState(C::kStopped);
    KillTrayTimer();
    return 0;
}

int CZarvoLoadDriverKemwa::EjectTray()
{
    if (!Append(C::kEject, "@$EJ"))
        return kNoRecord;
    ShowTrayStatus("Eject Tray.");
    return 0;
}

int CZarvoLoadDriverKemwa::HomeTray()
{
    if (!Append(C::kHome, "@$HI"))
        return kNoRecord;
    Word() &= ~C::kReady;
    ShowTrayStatus("Home Tray.");
    return 0;
}

int CZarvoLoadDriverKemwa::GetTubeInfo(int index, char* name)
{
    if (!name)
        return 1;
    std::memset(name, 0, 256);
    if (index >= 0 && index <= 15)
        std::snprintf(name, 256, "Eppendorf Tube Position #%d", index + 1);
    return 0;
}

int CZarvoLoadDriverKemwa::GetPlateInfo(int index, ZarvoPlateInfo& info)
{
    info = ZarvoPlateInfo();
    if (index == 0)
    {
        std::strcpy(info.name, "96 Well Plate");
        info.rows = 8;
        info.columns = 12;
    }
    return 0;
}

int CZarvoLoadDriverKemwa::SelectMixTube(int tube)
{
    if (tube < 0 || tube > 15)
        return kOutOfRange;
    if (!Ready())
        return kNotReady;
    m_nSelectedMixTube = tube;
    return 0;
}

int CZarvoLoadDriverKemwa::SelectMixWell(int plate, int well)
{
    if (plate != 0 || well < 0 || well > 95)
        return kOutOfRange;
    if (!Ready())
        return kNotReady;
    m_nSelectedMixWell = well;
    return 0;
}

int CZarvoLoadDriverKemwa::SelectLoadTube(int tube)
{
    if (tube < 0 || tube > 16)
        return kOutOfRange;
    if (!Ready())
        return kNotReady;
    m_nSelectedLoadTube = tube;
    return 0;
}

int CZarvoLoadDriverKemwa::SelectLoadWell(int plate, int well)
{
    if (plate != 0 || well < 0 || well > 95)
        return kOutOfRange;
    if (!Ready())
        return kNotReady;
    m_nSelectedLoadWell = well;
    return 0;
}

int CZarvoLoadDriverKemwa::MixTube(int tube, int speed, int time)
{
    if (tube < 0 || tube > 15 || !Digit(speed) || !Digit(time))
        return kOutOfRange;
    if (tube != m_nSelectedMixTube)
        return kNotReady;
    return Mix(true, tube, speed, time);
}

int CZarvoLoadDriverKemwa::MixWell(int plate, int well, int speed, int time)
{
    if (plate != 0 || well < 0 || well > 95 || !Digit(speed) || !Digit(time))
        return kOutOfRange;
    if (well != m_nSelectedMixWell)
        return kNotReady;
    return Mix(false, well, speed, time);
}

// A mix in the container under the capillary goes while sampling ("@$MS"); any other moves there first.
int CZarvoLoadDriverKemwa::Mix(bool tube, int index, int speed, int time)
{
    if (!Ready())
        return kNotReady;
    std::string position, digits;
    if (!(tube ? FormatTubePosition(index, position) : FormatWellPosition(index, position)) ||
        !FormatMixParameters(speed, time, digits))
        return kOutOfRange;
    int loaded = -1, plate = -1;
    const bool inPlace = tube ? GetLoadedTube(loaded) == 0 && loaded == index
                              : GetLoadedWell(plate, loaded) == 0 && plate == 0 && loaded == index;
    if (inPlace)
    {
        if (!Append(C::kMixInPlace, "@$MS" + digits))
            return kNoRecord;
        ShowTrayStatus(tube ? "Mixing Tube while sampling." : "Mixing Well while sampling.");
    }
    else
    {
        if (!Append(C::kMix, "@$MW" + position + digits))
            return kNoRecord;
        ShowTrayStatus(tube ? "Mixing Tube" : "Mixing Well.");
        ShowProtocolStatus(tube ? TubeNumber("Mixing Tube no. %d", "Mixing Tube no. w%d", index, 10)
                                : "Mixing Well " + position,
                           time);
    }
    Word() = (Word() | C::kMixing) & ~C::kReady;
    m_bWashBothNext = true;
    return 0;
}

int CZarvoLoadDriverKemwa::LoadTube(int tube)
{
    if (tube < 0 || tube > 16)
        return kOutOfRange;
    if (tube != m_nSelectedLoadTube)
        return kNotReady;
    return Load(true, tube);
}

int CZarvoLoadDriverKemwa::LoadWell(int plate, int well)
{
    if (plate != 0 || well < 0 || well > 95)
        return kOutOfRange;
    if (well != m_nSelectedLoadWell)
        return kNotReady;
    return Load(false, well);
}

// The record is taken before the status bits change, so that a full pool leaves the loader ready.
int CZarvoLoadDriverKemwa::Load(bool tube, int index)
{
    if (!Ready())
        return kNotReady;
    std::string position;
    if (!(tube ? FormatTubePosition(index, position) : FormatWellPosition(index, position)))
        return kOutOfRange;
    if (!Append(C::kLoad, "@$LW" + position))
        return kNoRecord;
    Word() = (Word() | C::kLoading) & ~C::kReady;
    ShowTrayStatus(tube ? "Loading Tube." : "Loading Well.");
    ShowProtocolStatus(tube ? TubeNumber("Loading Tube no. %d", "Loading Tube no. w%d", index, 10)
                            : "Loading Well " + position,
                       0);
    return 0;
}

// The exact inverse of FormatTubePosition: "T05" is tube 5.
int CZarvoLoadDriverKemwa::GetLoadedTube(int& tube)
{
    tube = -1;
    int row = 0, column = 0;
    char height = 0;
    if (const int result = GetTrayPosition(row, column, height))
        return result;
    const QString& position = Tray().Location();
    if (position[0] == QLatin1Char('T') && position[1].isDigit() && position[2].isDigit() && column >= 0 &&
        column <= 16)
        tube = column;
    return 0;
}

// The exact inverse of FormatWellPosition: "B03" is well 14.
int CZarvoLoadDriverKemwa::GetLoadedWell(int& plate, int& well)
{
    plate = -1;
    well = -1;
    int row = 0, column = 0;
    char height = 0;
    if (const int result = GetTrayPosition(row, column, height))
        return result;
    const QString& position = Tray().Location();
    if (row >= 1 && row <= 8 && position[1].isDigit() && position[2].isDigit() && column >= 1 && column <= 12)
    {
        plate = 0;
        well = (row - 1) * 12 + column - 1;
    }
    return 0;
}

int CZarvoLoadDriverKemwa::SendZZ()
{
    return Append(C::kZZ, "@$ZZ") ? 0 : kNoRecord;
}

int CZarvoLoadDriverKemwa::GetPositionIndex(int& index, bool& isTube)
{
    index = -1;
    isTube = false;
    const QString& position = Tray().Location();
    if (position.size() != 3)
        return 1;
    if (position == QLatin1String("Z00") || position == QLatin1String("X-1"))
        return 0;
    const int number = position.mid(1, 2).toInt();
    if (position[0] == QLatin1Char('T'))
    {
        isTube = true;
        index = number;
    }
    else
        index = number + (position[0].unicode() - 'A') * 12 - 1;
    return 0;
}

int CZarvoLoadDriverKemwa::GetCurrentTube(int& tube)
{
    tube = -1;
    int index = -1;
    bool isTube = false;
    const int result = GetPositionIndex(index, isTube);
    if (result == 0 && isTube)
        tube = index;
    return result;
}

int CZarvoLoadDriverKemwa::GetCurrentWell(int& plate, int& well)
{
    plate = -1;
    well = -1;
    int index = -1;
    bool isTube = false;
    const int result = GetPositionIndex(index, isTube);
    if (result == 0 && !isTube && index >= 0)
    {
        plate = 0;
        well = index;
    }
    return result;
}

int CZarvoLoadDriverKemwa::WashTubePosition(std::string& position)
{
    if (!CZarvoLegacyClasses::Current().Traits().washPositions)
        return 0;
    int washTube = -1;
    const int found = FindWashTube(washTube);
    if (found == 7)
        return found;
    if (found == 0 && !FormatTubePosition(washTube, position))
        return kOutOfRange;
    return 0;
}

int CZarvoLoadDriverKemwa::WashBoth(int tube, int speed, int time)
{
    if (!m_bWashBothNext)
        return WashCapillary(tube);
    if (!Digit(tube) || !Digit(speed) || !Digit(time))
        return kOutOfRange;
    if (!Ready())
        return kNotReady;
    std::string position;
    // The 2.5 builds queue the command alone.
    if (const int r = WashTubePosition(position))
        return r;
    if (!Append(C::kWashBoth, "@$WM" + position))
        return kNoRecord;
    Word() = (Word() | C::kWashing) & ~C::kReady;
    ShowTrayStatus("Washing both cap. & mixer.");
    ShowProtocolStatus("Washing both capillary && mixer", 0);
    m_bWashBothNext = false;
    if (CZarvoLegacyClasses::Current().Traits().washCount)
        ++m_nWashCount;
    return 0;
}

int CZarvoLoadDriverKemwa::WashCapillary(int tube)
{
    if (!Digit(tube))
        return kOutOfRange;
    if (!Ready())
        return kNotReady;
    std::string position = Format("%d", tube);
    // The 2.5 builds send the cycle count, Zarvo30 the worklist's wash tube where it has one.
    if (const int r = WashTubePosition(position))
        return r;
    if (!Append(C::kWash, "@$WC" + position))
        return kNoRecord;
    Word() = (Word() | C::kWashing) & ~C::kReady;
    ShowTrayStatus("Washing capillary.");
    ShowProtocolStatus("Washing capillary", 0);
    if (CZarvoLegacyClasses::Current().Traits().washCount)
        ++m_nWashCount;
    return 0;
}

int CZarvoLoadDriverKemwa::ResetWashCount()
{
    m_nWashCount = 0;
    return 0;
}

int CZarvoLoadDriverKemwa::ReadLocation()
{
    if (!Append(C::kLocation, "@$RL", 0))
        return kNoRecord;
    Word() = (Word() & ~C::kReady) | C::kReadingLocation;
    return 0;
}

int CZarvoLoadDriverKemwa::GetTrayPosition(int& row, int& column, char& height)
{
    if (Word() & C::kReadingLocation)
        return kNotReady;
    const QString& position = Tray().Location();
    if (position.size() < 4)
        return 1;
    height = position[3].toLatin1();
    const QString first = position.left(3);
    if (first == QLatin1String("Z00"))
    {
        row = 0;
        column = 0;
        return 0;
    }
    if (first == QLatin1String("X-1"))
    {
        row = -1;
        column = -1;
        return 0;
    }
    row = position[0] == QLatin1Char('T') ? 0 : position[0].unicode() - '@';
    column = position.mid(1, 2).toInt();
    return 0;
}

// The record is taken before the status bits change, so that a full pool leaves the loader ready.
int CZarvoLoadDriverKemwa::UnloadTray()
{
    if (!Append(C::kUnload, "@$UW"))
        return kNoRecord;
    Word() = (Word() | C::kUnloading) & ~C::kReady;
    ShowTrayStatus("Unloading Tray.");
    ShowProtocolStatus("Unloading Tray", 0);
    return 0;
}

bool CZarvoLoadDriverKemwa::FormatWellPosition(int well, std::string& text)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%02d", 'A' + well / 12, well % 12 + 1);
    text = buffer;
    if (text.size() == 3)
        return true;
    text.clear();
    return false;
}

bool CZarvoLoadDriverKemwa::FormatTubePosition(int tube, std::string& text)
{
    text = Format("T%02d", tube);
    if (text.size() == 3)
        return true;
    text.clear();
    return false;
}

bool CZarvoLoadDriverKemwa::FormatMixParameters(int speed, int time, std::string& text)
{
    text.clear();
    if (!Digit(speed) || !Digit(time))
        return false;
    text = {static_cast<char>('0' + speed), static_cast<char>('0' + time)};
    return true;
}

int CZarvoLoadDriverKemwa::FindWashTube(int& /*tube*/)
{
    return kNoWashTube;
}

int CZarvoLoadDriverKemwa::QueueFirmwareQuery()
{
    return Append(C::kFirmware, "@$FW", 0) ? 0 : kNoRecord;
}

CZarvoLoadDriverDetached::~CZarvoLoadDriverDetached() = default;

int CZarvoLoadDriverDetached::Connect()
{
    CZarvoTrayController& tray = Tray();
    if (!tray.Transport())
        tray.SetTransport(std::make_unique<CZarvoTrayComm>());
    return tray.Transport()->Open() ? 0 : 1;
}
} // namespace ZarvoLegacy
