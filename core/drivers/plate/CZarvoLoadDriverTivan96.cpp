/*
 * Turns load, mix, wash, parking and tray movement calls into short text commands, queues them on
 * the tray controller, and turns the controller's reports back into status bits, signals and host
 * call-backs. Initialize needs a transport, which Connect creates if none is set and opens; it
 * then starts the timer whose ticks step the controller. A movement call returns as soon as its
 * command is queued, with the ready bit cleared in the shared status word, and the nested CHost
 * follows up when the command completes or runs out of tries. Mixing and loading also need their
 * position chosen beforehand, while the tray is ready. AskTrayFirmwareVersion is the one call that
 * blocks, stepping the controller itself while it waits.
 */
#include "drivers/plate/CZarvoLoadDriverTivan96.h"

#include "drivers/plate/CZarvoTrayUSB.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "platform/ZarvoClock.h"

#include <QElapsedTimer>
#include <QMetaMethod>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// Given for an automatic wash once 1152 wells have run: four tubes of 288 wells each are then used
// up.
constexpr int kNoWashTubeLeft = kDriverOutOfTable;
constexpr int kNumTubes = 16;
constexpr int kNumWells = 96;
QString TubeText(int tube)
{
    return QString::asprintf("T%02d", tube);
}

// Wells count from 0 along the rows of twelve: well 13 gives row 'A' + 1 and column 13 % 12 + 1,
// so "B02".
QString WellText(int well)
{
    return QString::asprintf("%c%02d", 'A' + well / 12, well % 12 + 1);
}

// Each value becomes one character, so both must have passed Digit: speed 5 and time 3 give "53",
// while a 10 would give ':'.
QString DigitsText(int speed, int time)
{
    return QString::asprintf("%c%c", '0' + speed, '0' + time);
}

// Tubes 11 and up are the wash tubes "w1" to "w6".
QString TubeNumberText(const char* format, const char* washFormat, int tube)
{
    return tube >= 11 ? QString::asprintf(washFormat, tube - 10) : QString::asprintf(format, tube);
}

bool Digit(int value)
{
    return value >= 0 && value <= 9;
}

} // namespace

CZarvoLoadDriverTivan96::CZarvoLoadDriverTivan96(QObject* parent) : CZarvoLoadDriver(parent)
{
}

CZarvoLoadDriverTivan96::~CZarvoLoadDriverTivan96()
{
    StopTimer();
}

// The core's rules of the controller: any reply may be the placeholder, a wash reply's short checksum is
// taken wherever "WM" stands, a tray error's home goes last.
CZarvoTrayController::Options CZarvoLoadDriverTivan96::ControllerOptions()
{
    CZarvoTrayController::Options options;
    options.maxReceive = kMaxReceiveBuffer + 1;
    return options;
}

// ---- CRC-8 and the wire form ----------------------------------------------------------------------------

quint8 CZarvoLoadDriverTivan96::ComputeCRC8(const QByteArray& text)
{
    return CZarvoTrayController::CRC8(text);
}

// The checksum is appended before the line end, so CR and LF are not covered by it.
QByteArray CZarvoLoadDriverTivan96::WireText(const QString& command)
{
    QByteArray text = command.toLatin1();
    CZarvoTrayController::AppendCRC(text);
    return text + "\r\n";
}

// ---- transport, timer and the command pool --------------------------------------------------------------

void CZarvoLoadDriverTivan96::SetTransport(CZarvoTrayComm* transport)
{
    m_Controller.SetTransport(std::unique_ptr<CZarvoTrayComm>(transport));
}

int CZarvoLoadDriverTivan96::Connect()
{
    if (!m_Controller.Transport())
        m_Controller.SetTransport(std::make_unique<CZarvoTrayUSB>());
    if (m_Controller.Transport()->Open())
        return 0;
    // A transport that fails to open is dropped, also one given through SetTransport. The next
    // Connect then creates a USB transport unless another has been set in between.
    m_Controller.SetTransport(nullptr);
    return 1;
}

// A controller left running on a closed link would only report its stopped state every tick.
int CZarvoLoadDriverTivan96::Disconnect()
{
    if (!m_Controller.Transport())
        return 1;
    // The timer stops before the link closes, so no tick can run on a closed transport. The
    // transport object itself is kept, and a later Connect opens it again.
    StopTimer();
    m_bTrayControllerStarted = false;
    return m_Controller.Transport()->Close() ? 0 : 1;
}

void CZarvoLoadDriverTivan96::StartTimer()
{
    // Stopping first keeps a repeated Initialize from leaving two timers running, of which only
    // the last id would be known.
    StopTimer();
    m_nControllerTimerId = startTimer(static_cast<int>(ZarvoClock::ScaledMs(kControllerTimerMs)));
}

void CZarvoLoadDriverTivan96::StopTimer()
{
    if (m_nControllerTimerId != 0)
        killTimer(m_nControllerTimerId);
    m_nControllerTimerId = 0;
}

void CZarvoLoadDriverTivan96::timerEvent(QTimerEvent* event)
{
    // An id of 0 means that no timer is running, so a tick is taken only when it carries the id of
    // the running controller timer.
    if (event->timerId() != 0 && event->timerId() == m_nControllerTimerId)
        TrayControllerProc();
}

void CZarvoLoadDriverTivan96::connectNotify(const QMetaMethod& signal)
{
    // Remembers that somebody has connected to the ejected-tray signal, which HasLocationListener
    // counts as a listener besides the host's call-back.
    if (signal == QMetaMethod::fromSignal(&CZarvoLoadDriver::ShowTrayEjectedMesg))
        m_bEjectedTrayListener = true;
    CZarvoLoadDriver::connectNotify(signal);
}

QStringList CZarvoLoadDriverTivan96::QueuedCommands() const
{
    QStringList texts;
    for (const CZarvoTrayCommand* command : m_Controller.Commands())
        texts << command->strCommand;
    return texts;
}

void CZarvoLoadDriverTivan96::ShowStatusText(const QString& text)
{
    emit ShowStatus(text);
    // The Latin-1 bytes are a temporary that lives until the end of this statement, so the pointer
    // is good only during the call.
    ZarvoDriverCallbacks::ShowTrayStatus(text.toLatin1().constData());
}

void CZarvoLoadDriverTivan96::Announce(const QString& status, bool movement, int seconds,
                                       const QString& protocolStatus)
{
    // Commands queued without a status text, such as the firmware and location questions, stay
    // silent on both the tray and the protocol display.
    if (status.isEmpty())
        return;
    ShowStatusText(status);
    if (movement)
        ZarvoDriverCallbacks::ShowProtocolStatusMsg(
            (protocolStatus.isEmpty() ? status : protocolStatus).toLatin1().constData(), 0, seconds);
}

// Results: 1 when the controller is stopped or no command object is free; the caller's state bits change
// only once the command is queued.
int CZarvoLoadDriverTivan96::Queue(int type, const QString& text, int expectsFinal, const QString& status,
                                   int seconds, const QString& protocolStatus, bool front, short tries)
{
    if (!m_Controller.Queue(type, text, expectsFinal, front, tries))
        return 1;
    // Cleared only after the command is accepted, so a refused command leaves an earlier failure
    // readable through GetStatus.
    m_nFailedCommand = 0;
    Announce(status, expectsFinal != 0, seconds, protocolStatus);
    return 0;
}

// ---- start-up and state ---------------------------------------------------------------------------------

int CZarvoLoadDriverTivan96::Initialize()
{
    CZarvoTrayComm* transport = m_Controller.Transport();
    if (!transport)
        return 1;
    // Old commands, bytes still in the transport and a half-received line all go before the
    // controller runs, so that nothing left from an earlier session is taken as the reply to a new
    // command.
    m_Controller.ClearQueue();
    transport->FlushBuffers();
    transport->FlushReadBuffer();
    m_Controller.ReceiveBuffer().clear();
    // With -1 no valid tube or well matches, so every mix and load must have its position chosen
    // again after a start.
    m_nMixTubePosition = m_nMixWellPosition = m_nLoadTubePosition = m_nLoadWellPosition = -1;
    // The controller has to leave its stopped state before the questions below, because a stopped
    // controller refuses to queue them.
    m_Controller.SetState(kIdle);
    m_bTrayControllerStarted = true;
    m_Controller.FirstLocationRead() = true;
    StartTimer();
    if (m_Controller.Firmware().isEmpty())
    {
        // The placeholder reads as version 0, so parking counts as unsupported until the real
        // version arrives. It also keeps a later Initialize from asking again;
        // AskTrayFirmwareVersion still does, as it goes by m_bTrayFirmwareRead.
        m_Controller.Firmware() = QStringLiteral("0000");
        Queue(kFirmware, QStringLiteral("@$FW"), 0, QString());
    }
    // This takes the tray out of ready, so right after Initialize positions cannot be chosen yet;
    // they are refused until the ready bit is back.
    RequestTrayLocation();
    return 0;
}

int CZarvoLoadDriverTivan96::Shutdown()
{
    m_bTrayControllerStarted = false;
    StopTimer();
    return 0;
}

// A command whose tries ran out is reported (1) until the next command is queued.
int CZarvoLoadDriverTivan96::GetStatus(long& state)
{
    state = m_Controller.StatusWord();
    return m_nFailedCommand;
}

// Names the activity bit that goes with a command type, so that RetriesExpired can clear it. The
// pairs must agree with the bits handed to TrayBusyWith: a new command with an activity but no
// case here would stay marked as busy after its last try. Types without a bit of their own give 0.
long CZarvoLoadDriverTivan96::ActivityOf(int type)
{
    switch (type)
    {
    case kLoad: return kTrayLoading;
    case kMix:
    case kMixInPlace: return kTrayMixing;
    case kWashCapillary:
    case kWashCapillaryAndMixer: return kTrayWashing;
    case kRequestLocation: return kTrayReadingLocation;
    case kUnload: return kTrayUnloading;
    case kPlaceCapillary: return kTrayPlacingCapillary;
    default: return 0;
    }
}

int CZarvoLoadDriverTivan96::GetTubePositionName(int position, char* name, int size)
{
    if (!name || size <= 0)
        return kDriverInvalid;
    // The buffer is zeroed first and at most size - 1 characters are copied, so the name always
    // ends in a zero: with size 10, nine characters remain. A position out of range returns 3 and
    // leaves an empty name.
    std::memset(name, 0, static_cast<size_t>(size));
    if (position < 0 || position >= kNumTubes)
        return 3;
    const QByteArray text = QString::asprintf("Eppendorf Tube Position #%d", position + 1).toLatin1();
    std::memcpy(name, text.constData(),
                static_cast<size_t>(std::min<int>(static_cast<int>(text.size()), size - 1)));
    return 0;
}

void CZarvoLoadDriverTivan96::GetPlateFormatInfo(int format, CZarvoPlateFormatInfo* info)
{
    if (!info)
        return;
    *info = CZarvoPlateFormatInfo();
    // Format 0 is the one known format; for others the caller gets the default-constructed info.
    if (format != 0)
        return;
    std::strcpy(info->szName, "96 Well Plate");
    info->nRows = 8;
    info->nColumns = 12;
}

// ---- tray commands --------------------------------------------------------------------------------------

// A position is chosen only while the tray is ready, for the command that follows.
int CZarvoLoadDriverTivan96::ChoosePosition(bool valid, int& chosen, int position)
{
    if (!valid)
        return kDriverInvalid;
    if (!(m_Controller.StatusWord() & kTrayReady))
        return kDriverRefused;
    // The choice is not used up by the command that follows: the same position can be mixed or
    // loaded again without a new choice, until another is chosen or Initialize resets it.
    chosen = position;
    return 0;
}

// A queued command takes the tray out of ready, marked with what it is doing (0: nothing to show).
int CZarvoLoadDriverTivan96::TrayBusyWith(int result, long activity)
{
    // With the word at 1 (ready), a mix gives (1 | 4) & ~1 = 4. When queueing failed the word is
    // left alone, so a refused command does not make the tray look busy.
    if (result == 0)
        m_Controller.StatusWord() = (m_Controller.StatusWord() | activity) & ~kTrayReady;
    return result;
}

// Ejecting does not ask for the ready bit, so it can be queued behind a command that is still
// running; homing and unloading work the same way.
int CZarvoLoadDriverTivan96::EjectTray()
{
    const int result = Queue(kEject, QStringLiteral("@$EJ"), 1, QStringLiteral("Eject Tray."));
    return TrayBusyWith(result, 0);
}

int CZarvoLoadDriverTivan96::HomeTray()
{
    const int result = Queue(kHome, QStringLiteral("@$HI"), 1, QStringLiteral("Home Tray."));
    return TrayBusyWith(result, 0);
}

int CZarvoLoadDriverTivan96::SetMixTubePosition(int position)
{
    return ChoosePosition(position >= 0 && position <= 15, m_nMixTubePosition, position);
}

int CZarvoLoadDriverTivan96::MixTube(int tube, int speed, int time)
{
    if (tube < 0 || tube >= 16 || !Digit(speed) || !Digit(time))
        return kDriverInvalid;
    if (tube != m_nMixTubePosition || !(m_Controller.StatusWord() & kTrayReady))
        return kDriverRefused;
    // The result of the lookup may be ignored: on failure current stays -1, which equals no
    // accepted tube, and the command that names the tube is sent. For tube 5, speed 5 and time 3
    // that is "@$MWT0553"; with the tray already there it is "@$MS53".
    int current = -1;
    GetCurrentTubePosition(current);
    int result;
    if (current == tube)
        result = Queue(kMixInPlace, QStringLiteral("@$MS") + DigitsText(speed, time), 1,
                       QStringLiteral("Mixing Tube while sampling."), time);
    else
        result = Queue(kMix, QStringLiteral("@$MW") + TubeText(tube) + DigitsText(speed, time), 1,
                       TubeNumberText("Mixing Tube no. %d", "Mixing Tube no. w%d", tube), time);
    return TrayBusyWith(result, kTrayMixing);
}

// The controller reports the rack's own codes: tubes 1 to 8 stand at codes 3 to 10, 9 to 13 at 12 to 16.
int CZarvoLoadDriverTivan96::GetCurrentTubePosition(int& tube)
{
    tube = -1;
    int row = 0;
    int column = 0;
    char state = 0;
    if (const int result = GetTrayLocation(row, column, state))
        return result;
    if (m_bLocationIsTube && row == 0)
    {
        // The position a load or parking put there: the tube's own number.
        if (column >= 1 && column <= kNumTubes)
            tube = column;
    }
    else if (m_Controller.Location().startsWith(QLatin1Char('T')) && row == 0)
    {
        if (column >= 3 && column <= 10)
            tube = column - 2;
        else if (column >= 12 && column <= 16)
            tube = column - 3;
    }
    // A result of 0 with tube at -1 means that the location is known but is no tube, for example a
    // well or rack code 11, which lies between the two groups of tubes.
    return 0;
}

int CZarvoLoadDriverTivan96::SetMixWellPosition(int plate, int well)
{
    return ChoosePosition(plate == 0 && well >= 0 && well < kNumWells, m_nMixWellPosition, well);
}

int CZarvoLoadDriverTivan96::MixWell(int plate, int well, int speed, int time)
{
    if (plate != 0 || well < 0 || well >= kNumWells || !Digit(speed) || !Digit(time))
        return kDriverInvalid;
    if (well != m_nMixWellPosition || !(m_Controller.StatusWord() & kTrayReady))
        return kDriverRefused;
    // As in MixTube, a failed lookup leaves -1 and leads to the command that names the well: well
    // 13 at speed 5 and time 3 is sent as "@$MWB0253".
    int currentPlate = -1;
    int currentWell = -1;
    GetCurrentWellPosition(currentPlate, currentWell);
    int result;
    if (currentPlate == plate && currentWell == well)
        result = Queue(kMixInPlace, QStringLiteral("@$MS") + DigitsText(speed, time), 1,
                       QStringLiteral("Mixing Well while sampling."), time);
    else
        result = Queue(kMix, QStringLiteral("@$MW") + WellText(well) + DigitsText(speed, time), 1,
                       QStringLiteral("Mixing Well %1").arg(WellText(well)), time);
    return TrayBusyWith(result, kTrayMixing);
}

int CZarvoLoadDriverTivan96::GetCurrentWellPosition(int& plate, int& well)
{
    plate = -1;
    well = -1;
    int row = 0;
    int column = 0;
    char state = 0;
    if (const int result = GetTrayLocation(row, column, state))
        return result;
    if (row >= 1 && column >= 0 && column <= 10)
    {
        plate = 0;
        well = column + row * 12 - 11;
    }
    return 0;
}

// Queued without TrayBusyWith, so the ready and activity bits stay as they are, and without a
// status text, so nothing is announced.
int CZarvoLoadDriverTivan96::QueueZZCommand()
{
    return Queue(kZZ, QStringLiteral("@$ZZ"), 1, QString());
}

int CZarvoLoadDriverTivan96::QueueZZCommandAlt()
{
    return QueueZZCommand();
}

int CZarvoLoadDriverTivan96::SetLoadTubePosition(int position)
{
    return ChoosePosition(position >= 0 && position <= kNumTubes, m_nLoadTubePosition, position);
}

int CZarvoLoadDriverTivan96::LoadTube(int tube)
{
    if (tube < 1 || tube > kNumTubes)
        return kDriverInvalid;
    if (tube != m_nLoadTubePosition || !(m_Controller.StatusWord() & kTrayReady))
        return kDriverRefused;
    // The wire text keeps the plain number while the display uses the wash name: tube 12 is sent
    // as "@$LWT12" and shown as "w2".
    const int result = Queue(kLoad, QStringLiteral("@$LW") + TubeText(tube), 1,
                             TubeNumberText("Loading Tube no. %d", "Loading Tube no. w%d", tube));
    return TrayBusyWith(result, kTrayLoading);
}

// The stored location's first three characters name the position.
int CZarvoLoadDriverTivan96::GetLoadedTubePosition(int& tube)
{
    tube = -1;
    if (m_Controller.Location().size() < 3)
        return 1;
    const QString position = m_Controller.Location().left(3);
    bool ok = false;
    const int number = position.mid(1).toInt(&ok);
    // Both characters are tested as digits because toInt also accepts a sign, so "T-1" would
    // otherwise pass as tube -1.
    if (position[0] == QLatin1Char('T') && ok && position[1].isDigit() && position[2].isDigit())
        tube = number;
    return 0;
}

int CZarvoLoadDriverTivan96::SetLoadWellPosition(int plate, int well)
{
    return ChoosePosition(plate == 0 && well >= 0 && well < kNumWells, m_nLoadWellPosition, well);
}

int CZarvoLoadDriverTivan96::LoadWell(int plate, int well)
{
    if (plate != 0 || well < 0 || well >= kNumWells)
        return kDriverInvalid;
    if (well != m_nLoadWellPosition || !(m_Controller.StatusWord() & kTrayReady))
        return kDriverRefused;
    const int result = Queue(kLoad, QStringLiteral("@$LW") + WellText(well), 1,
                             QStringLiteral("Loading Well %1").arg(WellText(well)));
    return TrayBusyWith(result, kTrayLoading);
}

int CZarvoLoadDriverTivan96::GetLoadedWellPosition(int& plate, int& well)
{
    plate = -1;
    well = -1;
    if (m_Controller.Location().size() < 3)
        return 1;
    const QString position = m_Controller.Location().left(3);
    const QChar row = position[0];
    bool ok = false;
    const int column = position.mid(1).toInt(&ok);
    if (row >= QLatin1Char('A') && row <= QLatin1Char('H') && ok && position[1].isDigit() &&
        position[2].isDigit() && column >= 1 && column <= 12)
    {
        plate = 0;
        // The reverse of WellText: "B07" gives 7 + 1 * 12 - 1 = 18, and well 18 is written as
        // "B07" again. A location that is no well leaves plate and well at -1 with result 0.
        well = column + (row.unicode() - 'A') * 12 - 1;
    }
    return 0;
}

// The next wash tube follows the number of wells run; firmware before "0087" chooses it itself.
int CZarvoLoadDriverTivan96::WashTubeText(int washTube, int highestTube, QString& text)
{
    // An empty text means that the command goes out without a tube. That is the outcome for a
    // number outside 1 to highestTube, which is not treated as an error, and for an automatic
    // choice on older firmware.
    text.clear();
    if (washTube == 100)
    {
        // Each tube serves 288 wells: after 300 wells the second one, tube 10, is due. The limit
        // of 1152 holds for older firmware too, since it is tested before the version.
        int tube;
        if (m_nWellsRun < 288)
            tube = 15;
        else if (m_nWellsRun < 576)
            tube = 10;
        else if (m_nWellsRun < 864)
            tube = 9;
        else if (m_nWellsRun < 1152)
            tube = 6;
        else
            return kNoWashTubeLeft;
        // This compares text, not numbers, which gives the right order only while versions are
        // four digits with leading zeros. The placeholder "0000" sorts lowest, so no tube is named
        // until the version is known.
        if (m_Controller.Firmware() >= QLatin1String("0087"))
            text = TubeText(tube);
        return 0;
    }
    if (washTube >= 1 && washTube <= highestTube)
        text = TubeText(washTube);
    return 0;
}

int CZarvoLoadDriverTivan96::WashCapillaryAndMixer(int washTime, int mixSpeed, int mixTime, int washTube)
{
    // Without a started controller the call is passed on to the plain capillary wash, and its
    // result is returned.
    if (!m_bTrayControllerStarted)
        return WashCapillary(washTime, washTube);
    if (!Digit(washTime) || !Digit(mixSpeed) || !Digit(mixTime))
        return kDriverInvalid;
    if (!(m_Controller.StatusWord() & kTrayReady))
        return kDriverRefused;
    QString text;
    // Tube 16 is accepted by WashCapillary but not here, where it leaves the text empty and the
    // wash names no tube.
    if (const int result = WashTubeText(washTube, 15, text))
        return result;
    const int result = Queue(kWashCapillaryAndMixer, QStringLiteral("@$WM") + text, 1,
                             QStringLiteral("Washing both cap. & mixer."), 0,
                             QStringLiteral("Washing both capillary && mixer"));
    return TrayBusyWith(result, kTrayWashing);
}

int CZarvoLoadDriverTivan96::WashCapillary(int washTime, int washTube)
{
    if (!Digit(washTime))
        return kDriverInvalid;
    if (!(m_Controller.StatusWord() & kTrayReady))
        return kDriverRefused;
    QString text;
    if (const int result = WashTubeText(washTube, kNumTubes, text))
        return result;
    const int result = Queue(kWashCapillary, QStringLiteral("@$WC") + text, 1,
                             QStringLiteral("Washing capillary."), 0, QStringLiteral("Washing capillary"));
    return TrayBusyWith(result, kTrayWashing);
}

// Starts the series of wash tubes over, so the next automatic wash takes tube 15 again. Otherwise
// the count changes only through SetWellsRun.
int CZarvoLoadDriverTivan96::ResetWellCount()
{
    m_nWellsRun = 0;
    return 0;
}

int CZarvoLoadDriverTivan96::RequestTrayLocation()
{
    const int result = Queue(kRequestLocation, QStringLiteral("@$RL"), 0, QString());
    return TrayBusyWith(result, kTrayReadingLocation);
}

int CZarvoLoadDriverTivan96::GetTrayLocation(int& row, int& column, char& state)
{
    // While a location question is open the stored text may be out of date, so it is not given
    // out; callers get a refusal rather than an old position.
    if (m_Controller.StatusWord() & kTrayReadingLocation)
        return kDriverRefused;
    if (m_Controller.Location().size() < 4)
        return 1;
    state = m_Controller.Location()[3].toLatin1();
    const QString position = m_Controller.Location().left(3);
    // "Z00" and "X-1" are handled before the general rule, which would turn their letters into
    // rows 26 and 24.
    if (position == QLatin1String("Z00"))
    {
        row = 0;
        column = 0;
        return 0;
    }
    if (position == QLatin1String("X-1"))
    {
        row = -1;
        column = -1;
        return 0;
    }
    // Rows count from 1 because 'A' is 65, and row 0 is kept for tubes: "B07" gives row 2 and
    // column 7, "T05" gives row 0 and column 5.
    row = position[0] == QLatin1Char('T') ? 0 : position[0].unicode() - 64;
    column = position.mid(1).toInt();
    return 0;
}

int CZarvoLoadDriverTivan96::PlaceCapillaryInTube(int tube)
{
    // Support is tested before the position, so old firmware answers "not supported" even for a
    // tube out of range. The lowest tube comes from a virtual method, as derived loaders may start
    // higher.
    if (!CanPerformParking())
        return kDriverNotSupported;
    if (tube < LowestParkingTube() || tube > kNumTubes)
        return kDriverInvalid;
    QString trayStatus, protocolStatus;
    ParkingTexts(true, tube, trayStatus, protocolStatus);
    const int result =
        Queue(kPlaceCapillary, QStringLiteral("@$ZP") + TubeText(tube), 1, trayStatus, 0, protocolStatus);
    return TrayBusyWith(result, kTrayPlacingCapillary);
}

int CZarvoLoadDriverTivan96::PlaceCapillaryInWell(int plate, int well)
{
    if (!CanPerformParking())
        return kDriverNotSupported;
    if (plate != 0 || well < 0 || well >= kNumWells)
        return kDriverInvalid;
    QString trayStatus, protocolStatus;
    ParkingTexts(false, well, trayStatus, protocolStatus);
    const int result =
        Queue(kPlaceCapillary, QStringLiteral("@$ZP") + WellText(well), 1, trayStatus, 0, protocolStatus);
    return TrayBusyWith(result, kTrayPlacingCapillary);
}

void CZarvoLoadDriverTivan96::ParkingTexts(bool tube, int position, QString& trayStatus, QString&) const
{
    trayStatus = tube ? TubeNumberText("Placing Capillary in Tube no. %d", "Placing Capillary in Tube no. w%d", position)
                      : QStringLiteral("Placing Capillary in Well %1").arg(WellText(position));
}

QString CZarvoLoadDriverTivan96::AskTrayFirmwareVersion()
{
    // Returns at once when the version is already known, or when no reply could come because there
    // is no transport or the controller is not running.
    if (m_bTrayFirmwareRead || !m_Controller.Transport() || !m_bTrayControllerStarted || m_Controller.State() == kStopped)
        return m_Controller.Firmware();
    // A question still waiting in the queue, such as the one from Initialize, is used as it stands
    // instead of adding a second one.
    const bool asked = std::any_of(m_Controller.Commands().cbegin(), m_Controller.Commands().cend(),
                                   [](const CZarvoTrayCommand* command) { return command->nType == kFirmware; });
    // Next after the command on the wire, so that no tray movement queued before it is waited for.
    if (!asked && Queue(kFirmware, QStringLiteral("@$FW"), 0, QString(), 0, QString(), true) != 0)
        return m_Controller.Firmware();
    QElapsedTimer waited;
    waited.start();
    // This loop blocks the caller, so the timer cannot deliver its ticks and the controller is
    // stepped by hand. CHost::Completing sets the flag when the reply is in. A stopped or held-off
    // controller ends the wait early, since waiting out the full time would gain nothing.
    while (!m_bTrayFirmwareRead && m_Controller.State() != kStopped && m_Controller.State() != kHoldOff &&
           waited.elapsed() < kFirmwareQuestionMs)
    {
        TrayControllerProc();
        // The short sleep keeps the wait from spinning at full load, and is skipped once the
        // answer is there.
        if (!m_bTrayFirmwareRead)
            QThread::msleep(1);
    }
    return m_Controller.Firmware();
}

bool CZarvoLoadDriverTivan96::CanPerformParking()
{
    // Leading zeros do not matter here, "0204" reads as 204, and text that is no number gives 0
    // and so no parking. Versions 200 to 203 fall between the two ranges and are refused.
    const int version = m_Controller.Firmware().toInt();
    return version >= 204 || (version >= 102 && version <= 199);
}

int CZarvoLoadDriverTivan96::UnloadTray()
{
    const int result = Queue(kUnload, QStringLiteral("@$UW"), 1, QStringLiteral("Unloading Tray."));
    return TrayBusyWith(result, kTrayUnloading);
}

// ---- the tray controller procedure ----------------------------------------------------------------------

void CZarvoLoadDriverTivan96::TrayControllerProc()
{
    m_Controller.Tick();
}

// The flag is stored before the call-back and the signal go out, so IdleTick reports a change once
// and not on every tick.
void CZarvoLoadDriverTivan96::SetTrayMovingFlag(bool moving)
{
    m_bTrayMoving = moving;
    ZarvoDriverCallbacks::UpdateButtonState(moving);
    emit NotifyTrayMoving(moving);
}

void CZarvoLoadDriverTivan96::ReportLoadButton()
{
    ZarvoDriverCallbacks::UpdateLoadBtn(m_Controller.LoadButton());
    emit UpdateLoadButton(m_Controller.LoadButton());
}

void CZarvoLoadDriverTivan96::ShowError(const QString& text)
{
    ZarvoDriverCallbacks::ShowLoadErrMesg(text.toLatin1().constData());
    emit ShowErrorMesg(text);
}

void CZarvoLoadDriverTivan96::AbortWorklist()
{
    ZarvoDriverCallbacks::WorklistAbort();
    emit AbortAllProtocols();
}

void CZarvoLoadDriverTivan96::CHost::ShowHoldOff(int seconds)
{
    emit m_loader.ShowStatus(QStringLiteral("Tray HOLD OFF state."));
    ZarvoDriverCallbacks::ShowProtocolStatusMsg("Tray HOLD OFF state", 0, seconds);
}

bool CZarvoLoadDriverTivan96::CHost::HasLocationListener()
{
    return ZarvoDriverCallbacks::Instance().updateLoadBtn || m_loader.m_bEjectedTrayListener;
}

// Out with its door open: the operator is warned and the tray brought home.
bool CZarvoLoadDriverTivan96::CHost::TrayFoundEjected()
{
    ZarvoDriverCallbacks::ShowEjectedTrayWarning();
    // The call-back and directly connected slots finish before the home command is queued, so a
    // warning that waits for the operator also holds back the tray's return.
    emit m_loader.ShowTrayEjectedMesg();
    m_loader.HomeTray();
    return true;
}

void CZarvoLoadDriverTivan96::CHost::IdleTick(bool queueEmpty)
{
    // The flag should be the opposite of queueEmpty, so equal values mean that it is out of date:
    // moving with an empty queue turns it off, not moving with a waiting command turns it on.
    if (m_loader.m_bTrayMoving == queueEmpty)
        m_loader.SetTrayMovingFlag(!queueEmpty);
}

// The tray is no longer busy with the command, and it says so to whoever reads its status next.
void CZarvoLoadDriverTivan96::CHost::RetriesExpired(CZarvoTrayCommand& command)
{
    // For a load the word goes from 2 to (2 & ~2) | 1 = 1. Ready has to come back even after a
    // failure, otherwise every later choice of a position, mix, load or wash would be refused.
    long& word = m_loader.m_Controller.StatusWord();
    word = (word & ~ActivityOf(command.nType)) | kTrayReady;
    m_loader.m_nFailedCommand = kDriverFailed;
}

void CZarvoLoadDriverTivan96::CHost::Completing(const CZarvoTrayCommand& command)
{
    // The flag must change together with the kind of location text that is stored, because
    // GetCurrentTubePosition reads the same text in two ways: "T05" is tube 5 after a load but
    // rack code 5, tube 3, after a location reply. Commands not listed leave it as it was.
    switch (command.nType)
    {
    case kHome:
    case kEject:
    case kRequestLocation: m_loader.m_bLocationIsTube = false; break;
    case kLoad: m_loader.m_bLocationIsTube = true; break;
    case kFirmware: m_loader.m_bTrayFirmwareRead = true; break;
    default: break;
    }
}

void CZarvoLoadDriverTivan96::CHost::CompleteOther(const CZarvoTrayCommand& command)
{
    if (command.nType != kPlaceCapillary)
        return;
    // The other types need nothing from the loader here; parking has its activity bit cleared and
    // its location stored by hand.
    m_loader.m_Controller.StatusWord() &= ~kTrayPlacingCapillary;
    // The position is cut from the command itself, behind the four characters "@$ZP": "@$ZPT05"
    // gives "T05" and is stored as "T05U". The fourth character is required, as GetTrayLocation
    // rejects shorter text.
    m_loader.m_Controller.Location() = command.strCommand.mid(4, 3) + QLatin1Char('U');
    m_loader.m_bLocationIsTube = true;
    int row = 0;
    int column = 0;
    char state = 0;
    if (m_loader.GetTrayLocation(row, column, state) == 0)
    {
        // Rows above 0 are wells, so row 2 and column 7 read "B07"; tubes above 10 get their wash
        // name, so column 12 reads "w2".
        const QString text = row > 0       ? QString::asprintf("Capillary in Well no. %c%02d", 'A' + row - 1, column)
                             : column > 10 ? QString::asprintf("Capillary in Tube no. w%d", column - 10)
                                           : QString::asprintf("Capillary in Tube no. %d", column);
        emit m_loader.ShowStatus(text);
        ZarvoDriverCallbacks::ShowProtocolStatusMsg(text.toLatin1().constData(), 0, 0);
    }
}
