#include "drivers/tube/CZarvoRunDriverTivan.h"

#include "drivers/tube/ZarvoTivanHardware.h"
#include "base/CZarvoUtility.h"

#include <QTimerEvent>

#include <algorithm>

// The status word and the watchdog flag belong to the one instrument and live in the hardware layer,
// whose position model ends strokes and whose card call-back feeds the watchdog.
//
// Results: 0 success, 1 failure (also: no card), 4 not supported, 5 refused in the current state, 6 a
// channel outside its mask.

namespace
{
constexpr int kCardChannels = 4;
constexpr float kDefaultFlowConstant = 0.0995f;
} // namespace

CZarvoRunDriverTivan::CZarvoRunDriverTivan(QObject* parent)
    : CZarvoRunDriver(parent), m_pUtility(std::make_unique<CZarvoUtility>())
{
    m_nPMTstoUse = 3;
    m_fDefaultFlowConstant = kDefaultFlowConstant;
}

CZarvoRunDriverTivan::~CZarvoRunDriverTivan()
{
    StopAll();
}

// The card's call-back fills the library's pool: it must be gone before the driver (and perhaps the
// pool) is.
void CZarvoRunDriverTivan::StopAll()
{
    StopTimer(m_nDataTimerId);
    StopTimer(m_nWatchdogTimerId);
    StopTimer(m_nSwitchPollTimerId);
    if (m_bAcquiring)
        StopDoubleBufferedAcquisition(m_bAcquiring);
    if (m_bEventDetectionOn)
        SetPoolConsumer(0, false);
    if (m_bRawDataCollectionOn)
        SetPoolConsumer(1, false);
    m_bEventDetectionOn = m_bRawDataCollectionOn = false;
    TivanSetDriverStatus(TivanGetDriverStatus() & ~(kStatusEventDetection | kStatusRawData));
}

bool CZarvoRunDriverTivan::CardReady() const
{
    return TivanIsCardPresent();
}

int CZarvoRunDriverTivan::GetStatus(long& status)
{
    const long word = TivanGetDriverStatus();
    if (word < 1)
    {
        status = 0;
        return 1;
    }
    status = word;
    return 0;
}

bool CZarvoRunDriverTivan::CanConnect()
{
    if (!m_bLibraryLoaded)
    {
        if (!TivanLoadDAQLibrary())
            return m_bCardReady = false;
        m_bLibraryLoaded = true;
    }
    return m_bCardReady = CheckDevicePowerVoltages();
}

int CZarvoRunDriverTivan::Connect()
{
    m_bConnected = CanConnect();
    return m_bConnected ? 0 : 1;
}

// The acquisition and the timers stop first: they would otherwise run on into a card library that is
// no longer loaded.
int CZarvoRunDriverTivan::Disconnect()
{
    if (!m_bConnected)
        return 1;
    StopAll();
    if (!TivanUnloadDAQLibrary())
        return 1;
    m_bConnected = false;
    m_bLibraryLoaded = false;
    return 0;
}

int CZarvoRunDriverTivan::Initialize()
{
    if (!m_bConnected)
        return 1;
    TivanSetDriverStatus(kStatusInitialising);
    TivanInitializeHardware();
    TivanSetDriverStatus(kStatusReady);
    m_bSwitchState = TivanGetSwitchState(0) || TivanGetSwitchState(1);
    StopTimer(m_nSwitchPollTimerId);
    m_nSwitchPollTimerId = startTimer(kSwitchPollMs);
    return 0;
}

// A running acquisition is switched off first: the hardware shutdown clears the card, and the watchdog
// would otherwise start it again a second later.
int CZarvoRunDriverTivan::Shutdown()
{
    StopAcquisitionUsers();
    TivanSetDriverStatus(kStatusShutDown);
    StopTimer(m_nSwitchPollTimerId);
    TivanShutdownHardware();
    return 0;
}

void CZarvoRunDriverTivan::GetLaserLineInfo(int, CZarvoLaserLineInfo& info)
{
    info = CZarvoLaserLineInfo();
}

// Without the card a cleared register would read as "laser on": no answer is given instead.
int CZarvoRunDriverTivan::GetLaserLineState(int, bool& on)
{
    on = false;
    if (!CardReady())
        return 1;
    on = TivanGetLaserState();
    return 0;
}

int CZarvoRunDriverTivan::SetLaserLineState(int, bool on)
{
    if (!CardReady())
        return 1;
    TivanSetLaserState(on);
    return 0;
}

void CZarvoRunDriverTivan::GetPDParameterInfo(int, CZarvoPDParameterInfo& info)
{
    info.nMinGain = 1;
    info.nMaxGain = 6;
    info.nGainStep = 1;
}

int CZarvoRunDriverTivan::GetPDParameterState(int channel, bool& on)
{
    if (!InPDMask(channel))
    {
        on = false;
        return 1;
    }
    on = m_bPDStates[channel];
    return 0;
}

int CZarvoRunDriverTivan::SetPDParameterState(int channel, bool on)
{
    if (!InPDMask(channel))
        return 1;
    m_bPDStates[channel] = on;
    return 0;
}

int CZarvoRunDriverTivan::GetPDGain(int channel, int& index)
{
    index = 0;
    if (!InPDMask(channel))
        return kDriverInvalid;
    if (!CardReady())
        return 1;
    index = channel == 0 ? TivanGetPD0Gain() : TivanGetPD1Gain();
    return 0;
}

int CZarvoRunDriverTivan::SetPDGain(int channel, int index)
{
    if (!InPDMask(channel))
        return kDriverInvalid;
    if (!CardReady())
        return 1;
    if (channel == 0)
        TivanSetPD0Gain(std::clamp(index, 1, 6));
    else
        TivanSetPD1Gain();
    return 0;
}

void CZarvoRunDriverTivan::GetPMParameterInfo(int, CZarvoPMParameterInfo& info)
{
    info.nMinGain = 0;
    info.nMaxGain = 0;
    info.nMinHighVoltage = 300;
    info.nMaxHighVoltage = 950;
    info.nHighVoltageStep = 1;
}

int CZarvoRunDriverTivan::GetPMParameterState(int channel, bool& supplyOn)
{
    if (!InPMMask(channel))
    {
        supplyOn = false;
        return kDriverInvalid;
    }
    supplyOn = m_bPMStates[channel];
    return 0;
}

int CZarvoRunDriverTivan::SetPMParameterState(int channel, bool supplyOn)
{
    if (!InPMMask(channel))
        return kDriverInvalid;
    m_bPMStates[channel] = supplyOn;
    if (!CardReady())
        return 1;
    SetPMSupplyBit(supplyOn);
    return 0;
}

int CZarvoRunDriverTivan::GetPMHighVoltage(int channel, int& setting)
{
    if (!InPMMask(channel))
    {
        setting = 0;
        return kDriverInvalid;
    }
    setting = m_nPMHighVoltages[channel];
    return 0;
}

// A voltage the hardware did not take (negative, no card, interface check failed) is reported and not
// remembered as set.
int CZarvoRunDriverTivan::SetPMHighVoltage(int channel, int setting)
{
    if (!InPMMask(channel))
        return 1;
    if (!TivanSetPMHighVoltage(channel, setting))
        return 1;
    m_nPMHighVoltages[channel] = setting;
    return 0;
}

int CZarvoRunDriverTivan::GetMeasuredPMHighVoltage(int channel, int& voltage)
{
    if (!InPMMask(channel))
    {
        voltage = 0;
        return kDriverInvalid;
    }
    voltage = TivanReadPMHighVoltage(channel);
    return 0;
}

int CZarvoRunDriverTivan::GetFlowRate(int& rate)
{
    rate = TivanMotor().nSpeedSetting;
    return 0;
}

int CZarvoRunDriverTivan::SetFlowRate(int rate)
{
    TivanMotor().nSpeedSetting = rate;
    return 0;
}

int CZarvoRunDriverTivan::GetMotorPosition(float& position)
{
    position = TivanMotor().fPosition;
    return 0;
}

int CZarvoRunDriverTivan::GetMotorActualSpeed(float& speed)
{
    speed = -TivanMotor().fActualSpeed;
    return 0;
}

int CZarvoRunDriverTivan::GetMotorHalfStepStatus()
{
    return TivanGetHalfStepState() ? 1 : 0;
}

bool CZarvoRunDriverTivan::IsMotorAtHomeEOS()
{
    return TivanIsAtHomeEOS();
}

bool CZarvoRunDriverTivan::IsMotorAtWasteEOS()
{
    TivanIsAtWasteEOS();
    return TivanMotor().bAtWasteEnd;
}

// A stroke that cannot start (the syringe already at the end it moves to) is refused with 5 and leaves
// the status as it was, so a caller cannot take it for a running stroke. The ready bit is cleared rather
// than toggled: a driver that was not ready must not become ready by starting a stroke.
int CZarvoRunDriverTivan::StartStroke(bool (*stroke)(int), long bit)
{
    if (!CardReady())
        return 1;
    if (!stroke(TivanMotor().nSpeedSetting))
        return kDriverRefused;
    TivanSetDriverStatus((TivanGetDriverStatus() & ~kStatusReady) | bit);
    return 0;
}

int CZarvoRunDriverTivan::StartWaste()
{
    return StartStroke(TivanStartWasteStroke, kStatusWaste);
}

int CZarvoRunDriverTivan::StartCapillaryRun()
{
    return StartStroke(TivanStartCapillaryStroke, kStatusCapillaryRun);
}

int CZarvoRunDriverTivan::StartBackFlush()
{
    return StartStroke(TivanStartBackFlushStroke, kStatusBackFlush);
}

int CZarvoRunDriverTivan::StartReset()
{
    return StartStroke(TivanStartResetStroke, kStatusReset);
}

int CZarvoRunDriverTivan::Abort()
{
    StopAcquisitionUsers();
    TivanSetDriverStatus(kStatusReady);
    TivanStopMotor();
    return 0;
}

// A start that fails for a new user leaves no watchdog behind, which would otherwise start an acquisition
// nobody asked for once the card answers; for a running user the watchdog stays and tries again.
int CZarvoRunDriverTivan::StartAcquisition()
{
    if (m_bAcquiring)
        return 0;
    StopTimer(m_nWatchdogTimerId);
    m_nWatchdogTimerId = startTimer(kWatchdogMs);
    TivanSetWatchdogFlag();
    WatchdogStarted();
    if (!StartDoubleBufferedAcquisition(kCardChannels, m_lnRawDataRate, m_bAcquiring,
                                        TivanAcquisitionBuffer(), kTivanAcquisitionBufferSize))
    {
        if (!m_bEventDetectionOn && !m_bRawDataCollectionOn)
            StopTimer(m_nWatchdogTimerId);
        return 1;
    }
    return 0;
}

// The watchdog keeps guarding an acquisition that runs on for the other user, and switching off one of
// two users is a success, not a failure.
int CZarvoRunDriverTivan::StopAcquisitionIfIdle()
{
    if (!m_bAcquiring)
    {
        StopTimer(m_nWatchdogTimerId);
        return 0;
    }
    if (m_bEventDetectionOn || m_bRawDataCollectionOn)
        return 0;
    StopTimer(m_nWatchdogTimerId);
    StopDoubleBufferedAcquisition(m_bAcquiring);
    m_strEndTime = LocalTimeText();
    return 0;
}

int CZarvoRunDriverTivan::EnableEventDetection(CZarvoEventDetection* detection)
{
    if (m_bEventDetectionOn)
        return 0;
    NotifyAcquisitionStarting();
    if (StartAcquisition() != 0)
        return 1;
    JoinEventDetection(detection);
    TivanSetDriverStatus(TivanGetDriverStatus() | kStatusEventDetection);
    NotifyRecordingStart();
    if (!m_nDataTimerId)
    {
        m_nDataTimerId = startTimer(kDataTimerMs);
        m_strStartTime = LocalTimeText();
    }
    return 0;
}

// The card is stopped before event detection lets go of the pool, and one last tick takes the buffers
// still queued (the newest included, now that the producer has stopped) to event detection: the end of
// every acquisition would otherwise be lost.
int CZarvoRunDriverTivan::DisableEventDetection()
{
    if (!m_bEventDetectionOn)
        return 0;
    StopTimer(m_nDataTimerId);
    m_strEndTime = LocalTimeText();
    m_bEventDetectionOn = false;
    const int result = StopAcquisitionIfIdle();
    CheckAcquisitionFault();
    NotifyBuffersFilled();
    SetPoolConsumer(0, false);
    TivanSetDriverStatus(TivanGetDriverStatus() & ~kStatusEventDetection);
    return result;
}

int CZarvoRunDriverTivan::GetRawDataRate()
{
    return TivanGetActualRawDataRate(kCardChannels, m_lnRawDataRate);
}

void CZarvoRunDriverTivan::SetRawDataRate(long rate)
{
    m_lnRawDataRate = std::min(rate, kTivanMaxRate);
}

int CZarvoRunDriverTivan::EnableRawDataCollection()
{
    if (m_bRawDataCollectionOn)
        return 0;
    if (StartAcquisition() != 0)
        return 1;
    JoinRawDataCollection();
    TivanSetDriverStatus(TivanGetDriverStatus() | kStatusRawData);
    return 0;
}

int CZarvoRunDriverTivan::DisableRawDataCollection()
{
    if (!m_bRawDataCollectionOn)
        return 0;
    m_bRawDataCollectionOn = false;
    SetPoolConsumer(1, false);
    const int result = StopAcquisitionIfIdle();
    TivanSetDriverStatus(TivanGetDriverStatus() & ~kStatusRawData);
    return result;
}

int CZarvoRunDriverTivan::GetRawData(short* buffer, long size, long& bytes)
{
    return CopyQueuedRawData(buffer, size, bytes, 0);
}

int CZarvoRunDriverTivan::SetLEDState(unsigned char led, int state)
{
    if (!CardReady())
        return 1;
    TivanSetLEDState(led, state != 0);
    return 0;
}

int CZarvoRunDriverTivan::GetSwitchStatus(unsigned char switchNo)
{
    return TivanGetSwitchState(switchNo) ? 1 : 0;
}

void CZarvoRunDriverTivan::SetPMTstoUse(short mask)
{
    m_nPMTstoUse = mask;
    for (int channel = 0; channel < kNumPM; ++channel)
        SetPMParameterState(channel, ((mask >> channel) & 1) != 0);
}

void CZarvoRunDriverTivan::SetPDstoUse(short mask)
{
    m_nPDstoUse = mask;
    for (int channel = 0; channel < kNumPD; ++channel)
        SetPDParameterState(channel, ((mask >> channel) & 1) != 0);
}

void CZarvoRunDriverTivan::PollSwitches()
{
    const bool state = TivanGetSwitchState(0) || TivanGetSwitchState(1);
    if (state == m_bSwitchState)
        return;
    m_bSwitchState = state;
    // Hosts that registered the autoloader-state call-back are reached through this signal.
    emit AutoLoaderStateChanged(state);
}

// The card's thread only marks a transfer it had to stop; the report and the stop happen here, on the
// host's thread, where the event log and the card may be used. The watchdog then restarts the card.
void CZarvoRunDriverTivan::CheckAcquisitionFault()
{
    long calls = 0;
    const ETivanAcquisitionFault fault = TivanTakeAcquisitionFault(calls);
    if (fault == ETivanAcquisitionFault::None)
        return;
    const QString text =
        fault == ETivanAcquisitionFault::NoFreeBuffer
            ? QStringLiteral("No Free buffers available in the ACQ Manager after %1 Calls. DAQ Stopped!!!")
                  .arg(calls)
            : QStringLiteral("Number of Readings returned by NiDAQ card is greater than the buffer size. DAQ "
                             "Stopped!!!");
    if (m_bAcquiring)
        StopDoubleBufferedAcquisition(m_bAcquiring);
    ReportAcquisitionFault(text);
}

void CZarvoRunDriverTivan::WatchdogTick()
{
    CheckAcquisitionFault();
    if (!TivanTestAndClearWatchdogFlag())
    {
        TivanCheckAcquisition();
        RestartAcquisition();
    }
}

int CZarvoRunDriverTivan::RestartAcquisition()
{
    StopDoubleBufferedAcquisition(m_bAcquiring);
    return StartAcquisition();
}

void CZarvoRunDriverTivan::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    if (id == 0)
        return;
    if (id == m_nDataTimerId)
    {
        CheckAcquisitionFault();
        NotifyBuffersFilled(static_cast<unsigned>(id));
    }
    else if (id == m_nWatchdogTimerId)
    {
        WatchdogTick();
    }
    else if (id == m_nSwitchPollTimerId)
    {
        PollSwitches();
    }
}
