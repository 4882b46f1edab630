/*
 * Runs the single-tube instrument through the card interface: connection, laser, detectors,
 * syringe moves and data acquisition. Event detection and raw data collection share one scan,
 * which the first to be enabled starts and which is stopped normally when neither needs it. A
 * watchdog timer restarts a scan that has gone quiet, while a reported fault ends it. Moves and
 * consumers record themselves as bits in the card's status word, so changes to one group must keep
 * the other's bits. Connect has to succeed before Initialize or Disconnect will do anything.
 */
#include "legacy/drivers/tivan/CZarvoRunDriverTivan.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/tivan/CZarvoTivanDaq.h"

#include "acq/CAcqBuffMgr.h"
#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace ZarvoLegacy
{
namespace
{
// These numbers identify the pool's readers. GetRawData must fetch and release with the same
// number that EnableRawDataCollection activates.
constexpr int kDetectionConsumer = 0;
constexpr int kCollectionConsumer = 1;

void SetConsumer(int consumer, bool on)
{
    if (CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool())
        pool->SetConsumerActive(consumer, on);
}
} // namespace

CZarvoRunDriverTivan::CZarvoRunDriverTivan()
{
    m_pmtMask = 3;
}

// Both timer callbacks capture this object, so they must be gone before its members are.
CZarvoRunDriverTivan::~CZarvoRunDriverTivan()
{
    KillWatchdog();
    if (m_nEngineTickTimer)
        CZarvoTimerService::ForThisThread().Kill(m_nEngineTickTimer);
    if (m_bAcquisitionRunning)
        CZarvoTivanDaq::StopDoubleBufferedAcquisition();
}

std::string CZarvoRunDriverTivan::Now()
{
    const std::time_t now = static_cast<std::time_t>(ZarvoClock::WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

int CZarvoRunDriverTivan::GetStatus(int& word)
{
    word = CZarvoTivanDaq::StatusWord();
    // The word is handed out even when the result is 1; zero and negative words count as failure.
    return word <= 0 ? 1 : 0;
}

bool CZarvoRunDriverTivan::CanConnect()
{
    // The card is opened once and the success remembered, but power is tested on each call, so an
    // instrument switched off later is noticed. A failed open is tried again next time.
    if (!m_bDeviceInitialised)
        m_bDeviceInitialised = CZarvoTivanDaq::Open() == 0;
    if (!m_bDeviceInitialised)
        return false;
    m_bDevicePresent = CZarvoTivanDaq::IsInstrumentPowered();
    return m_bDevicePresent;
}

int CZarvoRunDriverTivan::Connect()
{
    m_bConnected = CanConnect();
    return m_bConnected ? 0 : 1;
}

int CZarvoRunDriverTivan::Disconnect()
{
    if (!m_bConnected)
        return 1;
    // A failed close keeps both flags, so Disconnect can be called again. After a successful one,
    // the cleared device flag makes the next CanConnect open the card anew.
    if (const int r = CZarvoTivanDaq::Close())
        return r;
    m_bConnected = false;
    m_bDeviceInitialised = false;
    return 0;
}

int CZarvoRunDriverTivan::Initialize()
{
    if (!m_bConnected)
        return 1;
    // The word differs from idle while the outputs are being reset, and idle is set once
    // ResetOutputs has returned.
    CZarvoTivanDaq::SetStatusWord(0x80);
    CZarvoTivanDaq::ResetOutputs();
    CZarvoTivanDaq::SetStatusWord(kIdle);
    return 0;
}

int CZarvoRunDriverTivan::Shutdown()
{
    CZarvoTivanDaq::SetStatusWord(0x100);
    CZarvoTivanDaq::Shutdown();
    return 0;
}

int CZarvoRunDriverTivan::GetLaserLineState(int, bool& on)
{
    return CZarvoTivanDaq::GetLaserState(on);
}

int CZarvoRunDriverTivan::SetLaserLineState(int, bool on)
{
    return CZarvoTivanDaq::SetLaserState(on);
}

void CZarvoRunDriverTivan::GetPDParameterInfo(int, ZarvoParameterInfo& info)
{
    info = ZarvoParameterInfo{};
}

int CZarvoRunDriverTivan::GetPDParameterState(int index, bool& on)
{
    if (index > 0)
        return 1;
    on = m_bPDParameterState;
    return 0;
}

int CZarvoRunDriverTivan::SetPDParameterState(int index, bool on)
{
    if (index > 0)
        return 1;
    // The state is just remembered for the getter; nothing is sent to the card.
    m_bPDParameterState = on;
    return 0;
}

int CZarvoRunDriverTivan::GetPDGain(int, int& gain)
{
    return CZarvoTivanDaq::GetPDGain(gain);
}

int CZarvoRunDriverTivan::SetPDGain(int, int gain)
{
    return CZarvoTivanDaq::SetPDGain(gain);
}

void CZarvoRunDriverTivan::GetPMParameterInfo(int, ZarvoParameterInfo& info)
{
    info = ZarvoParameterInfo{};
}

int CZarvoRunDriverTivan::GetPMParameterState(int index, bool& on)
{
    if (index < 0 || index > 1)
        return 1;
    on = m_bPMSupplyState[index];
    return 0;
}

int CZarvoRunDriverTivan::SetPMParameterState(int index, bool on)
{
    if (index < 0 || index > 1)
        return 1;
    m_bPMSupplyState[index] = on;
    CZarvoTivanDaq::SetPMSupplyBit(on);
    return 0;
}

int CZarvoRunDriverTivan::GetPMHighVoltage(int index, int& volts)
{
    if (index < 0 || index > 1)
        return 1;
    volts = m_nPMHighVoltage[index];
    return 0;
}

int CZarvoRunDriverTivan::SetPMHighVoltage(int index, int volts)
{
    if (index < 0 || index > 1)
        return 1;
    // The voltage is stored after the card accepts it, so GetPMHighVoltage reports the last
    // accepted setting. The measured value is a separate reading from the card.
    if (const int r = CZarvoTivanDaq::SetPMHighVoltage(index, volts))
        return r;
    m_nPMHighVoltage[index] = volts;
    return 0;
}

int CZarvoRunDriverTivan::GetMeasuredPMHighVoltage(int index, int& volts)
{
    if (index < 0 || index > 1)
        return 1;
    return CZarvoTivanDaq::GetMeasuredPMHighVoltage(index, volts);
}

int CZarvoRunDriverTivan::GetFlowRate(int& rate)
{
    rate = static_cast<int>(CZarvoTivanDaq::GetMotorSpeed());
    return 0;
}

int CZarvoRunDriverTivan::SetFlowRate(int rate)
{
    return CZarvoTivanDaq::SetFlowRate(rate);
}

int CZarvoRunDriverTivan::GetFlowConstant(float& constant)
{
    // A constant that is zero or negative is replaced by 0.0995, so callers get a positive factor.
    constant = m_fFlowConstant > 0.0f ? m_fFlowConstant : 0.0995f;
    return 0;
}

int CZarvoRunDriverTivan::GetMotorPosition(float& position)
{
    position = CZarvoTivanDaq::GetMotorPosition();
    return 0;
}

int CZarvoRunDriverTivan::GetMotorHalfStepStatus()
{
    return CZarvoTivanDaq::GetHalfStepState() ? 1 : 0;
}

// A move refused because the syringe already stands at its end is done: 0, and its bit stays clear so the
// protocol's wait ends at once. Any other refusal (no card, no power) is a failure.
int CZarvoRunDriverTivan::StartMove(int moveResult, int bit)
{
    if (moveResult == CZarvoTivanDaq::kMoveAtEnd)
        return 0;
    if (moveResult != CZarvoTivanDaq::kMoveRunning)
        return 1;
    // The idle and motion bits give way to the new move's bit, while other bits such as kDetection
    // and kCollection stay. Idle plus detection followed by a waste move becomes detection plus
    // waste.
    CZarvoTivanDaq::SetStatusWord(
        (CZarvoTivanDaq::StatusWord() & ~(kIdle | kBackFlush | kCapillaryRun | kWaste | kReset)) | bit);
    return 0;
}

int CZarvoRunDriverTivan::StartWaste()
{
    // The move is commanded while the argument is evaluated, so the status word changes after the
    // card has answered. The other three starts work the same way.
    return StartMove(CZarvoTivanDaq::StartWasteMove(), kWaste);
}

int CZarvoRunDriverTivan::StartCapillaryRun()
{
    return StartMove(CZarvoTivanDaq::StartCapillaryRunMove(), kCapillaryRun);
}

int CZarvoRunDriverTivan::StartBackFlush()
{
    return StartMove(CZarvoTivanDaq::StartBackFlushMove(), kBackFlush);
}

int CZarvoRunDriverTivan::StartReset()
{
    return StartMove(CZarvoTivanDaq::StartResetMove(), kReset);
}

int CZarvoRunDriverTivan::Abort()
{
    // The consumers go first because each one edits the status word, which is then overwritten
    // with plain idle. With both on, the first call leaves the scan running for the other, and the
    // second stops it.
    if (m_bDetectionOn)
        DisableEventDetection();
    if (m_bCollectionOn)
        DisableRawDataCollection();
    CZarvoTivanDaq::SetStatusWord(kIdle);
    CZarvoTivanDaq::StopMotor();
    return 0;
}

void CZarvoRunDriverTivan::StartWatchdog()
{
    KillWatchdog();
    m_nWatchdogTimer = CZarvoTimerService::ForThisThread().Start(kWatchdogMs, [this] { WatchdogTick(); });
    // A new scan may not have filled a buffer by the first tick, so that tick is forgiven; silence
    // at the second one triggers a restart.
    m_bSkipNextTick = true;
}

void CZarvoRunDriverTivan::KillWatchdog()
{
    if (m_nWatchdogTimer)
        CZarvoTimerService::ForThisThread().Kill(m_nWatchdogTimer);
    m_nWatchdogTimer = 0;
}

int CZarvoRunDriverTivan::StartPollTimer(bool resetPool)
{
    // A second consumer joins the running scan here, and its resetPool value has no effect.
    if (m_bAcquisitionRunning)
        return 0;
    StartWatchdog();
    CZarvoTivanDaq::TakeCallbackSeen();
    m_bAcquisitionRunning =
        CZarvoTivanDaq::StartDoubleBufferedAcquisition(kChannels, m_nRawDataRate, resetPool);
    return m_bAcquisitionRunning ? 0 : 1;
}

int CZarvoRunDriverTivan::StopPollTimer()
{
    if (!m_bAcquisitionRunning)
        return 0;
    KillWatchdog();
    // The caller must clear its own flag before coming here. While the other consumer is on, the
    // scan continues and the result is 1, which the Disable methods pass on.
    if (m_bDetectionOn || m_bCollectionOn)
        return 1;
    CZarvoTivanDaq::StopDoubleBufferedAcquisition();
    m_bAcquisitionRunning = false;
    m_strEndTime = Now();
    return 0;
}

// Ends the acquisition after a fault that the card interface has recorded, and does nothing
// without one. Both timers call it, so a fault is picked up by whichever ticks first. The logError
// hook is optional.
void CZarvoRunDriverTivan::ReportStoppedTransfer()
{
    long calls = 0;
    const CZarvoTivanDaq::EFault fault = CZarvoTivanDaq::TakeFault(calls);
    if (fault == CZarvoTivanDaq::kNoFault)
        return;
    std::string text;
    if (fault == CZarvoTivanDaq::kNoFreeBuffer)
        text = "No Free buffers available in the ACQ Manager after " + std::to_string(calls) +
               " Calls. DAQ Stopped!!!";
    else
        text = "Number of Readings returned by NiDAQ card is greater than the buffer size. DAQ Stopped!!!";
    if (m_hooks.logError)
        m_hooks.logError(text);
    KillWatchdog();
    CZarvoTivanDaq::StopDoubleBufferedAcquisition();
    m_bAcquisitionRunning = false;
    m_strEndTime = Now();
}

// Only a scan that has gone quiet is restarted: a restart of a working scan would cost its half buffer,
// and the pool keeps the filled buffers the consumers have not read.
void CZarvoRunDriverTivan::WatchdogTick()
{
    // Faults are handled first: they clear the running flag, so the return below keeps a faulted
    // scan from being restarted.
    ReportStoppedTransfer();
    if (!m_bAcquisitionRunning)
        return;
    // Taken before the test, not inside it, so that the skipped first tick takes the flag too.
    const bool seen = CZarvoTivanDaq::TakeCallbackSeen();
    if (!m_bSkipNextTick && !seen)
    {
        CZarvoTivanDaq::CheckScan();
        CZarvoTivanDaq::StopDoubleBufferedAcquisition();
        // StartPollTimer returns at once while this flag is set, so it must be cleared for the
        // restart to happen.
        m_bAcquisitionRunning = false;
        StartPollTimer(false);
        return;
    }
    m_bSkipNextTick = false;
}

int CZarvoRunDriverTivan::EnableEventDetection(CZarvoEventDetection* detection)
{
    if (m_bDetectionOn)
        return 0;
    if (m_hooks.resetTermination)
        m_hooks.resetTermination();
    // The pool is reset only if collection is off, since a reset would drop buffers that
    // collection has yet to read. A failed start returns before the detection flag, consumer or
    // status bit is set.
    if (const int r = StartPollTimer(!m_bCollectionOn))
        return r;
    m_pDetectionArgument = detection;
    m_bDetectionOn = true;
    SetConsumer(kDetectionConsumer, true);
    CZarvoTivanDaq::SetStatusWord(CZarvoTivanDaq::StatusWord() | kDetection);
    if (m_nEngineTickTimer == 0)
    {
        m_nEngineTickTimer = CZarvoTimerService::ForThisThread().Start(kEngineTickMs,
                                                                       [this]
                                                                       {
                                                                           // Faults are reported before the hook runs, so the
                                                                           // hook finds a faulted scan already stopped.
                                                                           ReportStoppedTransfer();
                                                                           if (m_hooks.acquisitionTick)
                                                                               m_hooks.acquisitionTick();
                                                                       });
        m_strStartTime = Now();
    }
    return 0;
}

int CZarvoRunDriverTivan::DisableEventDetection()
{
    if (!m_bDetectionOn)
        return 0;
    // The tick is stopped before detection is marked off, so the hook is not called for a run that
    // has ended.
    if (m_nEngineTickTimer)
        CZarvoTimerService::ForThisThread().Kill(m_nEngineTickTimer);
    m_nEngineTickTimer = 0;
    m_strEndTime = Now();
    m_bDetectionOn = false;
    SetConsumer(kDetectionConsumer, false);
    CZarvoTivanDaq::SetStatusWord(CZarvoTivanDaq::StatusWord() & ~kDetection);
    return StopPollTimer();
}

int CZarvoRunDriverTivan::GetRawDataRate()
{
    // The card is asked for the rate it really achieves with these channels, which may differ from
    // the one requested. Without a positive request the answer is 0.
    return m_nRawDataRate > 0 ? CZarvoTivanDaq::GetActualScanRate(kChannels, m_nRawDataRate) : 0;
}

void CZarvoRunDriverTivan::SetRawDataRate(int samplesPerSecond)
{
    // Only the upper limit is enforced here. The rate reaches the card when a scan starts, so set
    // it before enabling a consumer.
    m_nRawDataRate = std::min(samplesPerSecond, kMaxRawDataRate);
}

int CZarvoRunDriverTivan::EnableRawDataCollection()
{
    if (m_bCollectionOn)
        return 0;
    // The mirror of EnableEventDetection: the pool is reset only if detection is not reading from
    // it.
    if (const int r = StartPollTimer(!m_bDetectionOn))
        return r;
    m_bCollectionOn = true;
    SetConsumer(kCollectionConsumer, true);
    CZarvoTivanDaq::SetStatusWord(CZarvoTivanDaq::StatusWord() | kCollection);
    return 0;
}

int CZarvoRunDriverTivan::DisableRawDataCollection()
{
    if (!m_bCollectionOn)
        return 0;
    m_bCollectionOn = false;
    SetConsumer(kCollectionConsumer, false);
    CZarvoTivanDaq::SetStatusWord(CZarvoTivanDaq::StatusWord() & ~kCollection);
    return StopPollTimer();
}

int CZarvoRunDriverTivan::GetRawData(void* buffer, int sizeBytes, int& bytes)
{
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    // On this failure bytes is left unset, so check the result first. An empty pool is not a
    // failure: it gives 0 with bytes at 0.
    if (!m_bCollectionOn || !buffer || sizeBytes <= 0 || !pool)
        return 1;
    bytes = 0;
    char* out = static_cast<char*>(buffer);
    while (CAcqBuffer* block = pool->GetNextFilledBuffer(kCollectionConsumer))
    {
        const long blockBytes = block->GetCount() * 2;
        // Blocks are copied whole or not at all. With 8192-byte blocks and a 20000-byte buffer,
        // two are copied (16384 bytes) and the third does not fit in the remaining 3616, so it is
        // left unreleased. A buffer smaller than one block therefore receives nothing.
        if (blockBytes > sizeBytes - bytes)
            break;
        std::memcpy(out + bytes, block->GetData(), static_cast<size_t>(blockBytes));
        bytes += static_cast<int>(blockBytes);
        // Released after the copy, because the pool may refill the block once its readers are done
        // with it.
        pool->ReleaseBuffer(block, kCollectionConsumer);
    }
    return 0;
}

int CZarvoRunDriverTivan::SetLEDState(int led, int state)
{
    // A number outside 0 to 5 is ignored and still reported as success, unlike the PM setters,
    // which return 1 for a bad index.
    if (led < 0 || led > 5)
        return 0;
    CZarvoTivanDaq::SetIndicatorLine(led, state != 0);
    return 0;
}

int CZarvoRunDriverTivan::GetSwitchStatus(int switchNumber)
{
    return CZarvoTivanDaq::IsSwitchPressed(switchNumber) ? 1 : 0;
}
} // namespace ZarvoLegacy
