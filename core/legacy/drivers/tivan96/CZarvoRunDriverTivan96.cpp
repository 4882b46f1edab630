/*
 * Drives the plate instrument by setting port bits and reading a sample stream through the command
 * layer that Connect opens and Disconnect drops. That layer, the timer ids, the syringe position
 * and the status word sit in the shared CZarvoPlateState, so a method that needs the link asks
 * Layer() and gives up when it is null. Start calls set the motor going and MotorTick follows the
 * position until an end is reached. Enabling detection or collection starts the stream, DataTick
 * queues filled pool buffers, and GetRawData copies them out for consumer 1. Timers have to stop
 * before the layer is released, because stopping them cancels the read in flight through it.
 */
#include "legacy/drivers/tivan96/CZarvoRunDriverTivan96.h"

#include "legacy/drivers/kemwa/CZarvoKemwaTray.h"

#include "acq/CAcqBuffMgr.h"
#include "legacy/base/CZarvoTimerService.h"
#include "platform/ZarvoClock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace ZarvoLegacy
{
namespace
{
// Instrument lines (port, bit).
constexpr int kPortMotor = 0;
// Set holds the motor, clear lets it run.
constexpr int kBitStop = 0;
// 0 moves towards the waste end, 1 moves forward to fill the capillary.
constexpr int kBitDirection = 2;
constexpr int kBitHalfStep = 4;
constexpr int kBitWasteSwitch = 7; // clear: the syringe is at the waste end
constexpr int kPortControl = 1;
constexpr int kBitLaser = 0;
constexpr int kBitSupply = 3;
// MoveMotor switches this bit with each move; kBitValve is a separate bit that SetValveStatus
// controls.
constexpr int kBitMoveValve = 4;
constexpr int kBitValve = 5;
constexpr int kBitMotorEnable = 7;
constexpr int kPortGain = 6;
constexpr int kGainBits = 0x7;
constexpr int kBitLine6 = 6;
constexpr int kPortCounter = 11;
constexpr int kBitCounterReset = 7;
constexpr int kPortFirmware = 12;

constexpr int kFlowConstantOffset = 440;
// Position above which the capillary counts as full, in the units MotorTick adds up.
constexpr double kCapillaryFull = 1000.0;
// Moving back past this position counts as having reached the waste end even if the switch has not
// reported it.
constexpr double kBackLimit = -1500.0;
constexpr int kWastePeriodMs = 200;
constexpr int kStopPeriodMs = 500;
// Divided by the speed to give the motor period: speed 2 gives 8192, and a higher speed gives a
// shorter period.
constexpr int kMotorClock = 16384;

CAcqBuffMgr* Pool()
{
    return CZarvoLibraryContext::Instance().GetBufferPool();
}

// Consumer 0 is event detection and consumer 1 is raw-data collection. Without a pool the call
// does nothing.
void SetConsumer(int consumer, bool on)
{
    if (CAcqBuffMgr* pool = Pool())
        pool->SetConsumerActive(consumer, on);
}
} // namespace

CZarvoPlateState& CZarvoPlateState::Instance()
{
    return CZarvoLibraryContext::Instance().Part<CZarvoPlateState>(CZarvoLibraryContext::EPart::LegacyPlate);
}

// Defined here rather than in the header because the tray's unique_ptr needs the complete
// CZarvoKemwaTray type to delete it.
CZarvoPlateState::~CZarvoPlateState() = default;

void CZarvoPlateState::Reset()
{
    // The assignment at the end wipes the timer ids, so the timers are killed while the ids are
    // still known; otherwise they would go on ticking with nothing left to stop them by.
    CZarvoTimerService& timers = CZarvoTimerService::ForThisThread();
    if (dataTimer)
        timers.Kill(dataTimer);
    if (motorTimer)
        timers.Kill(motorTimer);
    *this = CZarvoPlateState();
}

CZarvoRunDriverTivan96::CZarvoRunDriverTivan96()
{
    // Bits 0 and 1: the first two detectors are selected until SetPMTstoUse replaces the mask.
    m_pmtMask = 3;
}

// The timers reach the driver through the state: they stop with it, so that no tick finds it destroyed.
CZarvoRunDriverTivan96::~CZarvoRunDriverTivan96()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    if (state.owner == this || !state.owner)
    {
        // Goes before the command layer is released, since cancelling the read in flight needs it.
        StopDataTimer();
        if (state.motorTimer)
            CZarvoTimerService::ForThisThread().Kill(state.motorTimer);
        state.motorTimer = 0;
        // The timer callbacks test this pointer before calling the driver.
        state.owner = nullptr;
    }
    state.commandLayer.reset();
}

CZarvoRunDriverUSB* CZarvoRunDriverTivan96::Layer()
{
    return CZarvoPlateState::Instance().commandLayer.get();
}

std::string CZarvoRunDriverTivan96::Now()
{
    // Local time of day without a date, so a run that crosses midnight ends at a smaller time than
    // it started.
    const std::time_t now = static_cast<std::time_t>(ZarvoClock::WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

int CZarvoRunDriverTivan96::GetStatus(int& word)
{
    const int status = CZarvoPlateState::Instance().statusWord;
    // The word is 0 until something sets it; the call then returns 1 and leaves the caller's value
    // untouched.
    if (status <= 0)
        return 1;
    word = status;
    return 0;
}

int CZarvoRunDriverTivan96::Connect()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    // A second Connect keeps the open link and succeeds.
    if (state.commandLayer)
        return 0;
    state.commandLayer = std::make_unique<CZarvoRunDriverUSB>();
    if (!state.commandLayer->Open())
    {
        // A layer that failed to open is dropped, so Layer() reports no link and a later Connect
        // tries afresh.
        state.commandLayer.reset();
        return 1;
    }
    return 0;
}

int CZarvoRunDriverTivan96::Disconnect()
{
    // The stream's read and the moves stop before the link goes.
    StopDataTimer();
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    if (state.motorTimer)
        CZarvoTimerService::ForThisThread().Kill(state.motorTimer);
    state.motorTimer = 0;
    state.commandLayer.reset();
    return 0;
}

int CZarvoRunDriverTivan96::Initialize()
{
    // Before Connect the port writes below do nothing and GetPersistentSettings returns 1, so
    // Initialize fails, though the status word has already become idle.
    CZarvoPlateState::Instance().statusWord = kIdle;
    SetLaserLineState(0, true);
    if (CZarvoRunDriverUSB* layer = Layer())
        layer->SetPortBit(kPortControl, kBitValve, false);
    if (CZarvoLegacyClasses::Current().Traits().plateLine6Operation)
        SetPDLine6State(0, true);
    unsigned char block[kSettingsSize] = {};
    int bytes = 0;
    if (const int result = GetPersistentSettings(block, kSettingsSize, bytes); result != 0)
        return result;
    // The constant fills bytes 440 to 443, so at least 444 are needed. A shorter block leaves the
    // member as it was, and GetFlowConstant uses the default while that is not positive. The copy
    // avoids reading a float from an address that may not be aligned.
    if (bytes >= kFlowConstantOffset + 4)
        std::memcpy(&m_fFlowConstant, block + kFlowConstantOffset, sizeof m_fFlowConstant);
    return 0;
}

// Asks the instrument until a block has been cached, then answers from the cache, though it still
// needs an open layer and room for 512 bytes. A refused request or a read of unusable length gives
// result 0 with bytes at 0, so callers have to check the count as well as the result.
int CZarvoRunDriverTivan96::GetPersistentSettings(void* buffer, int size, int& bytes)
{
    CZarvoRunDriverUSB* layer = Layer();
    if (!layer || !buffer || size < kSettingsSize)
        return 1;
    if (m_nSettingsCacheLength == 0 && layer->RequestSettings())
    {
        long read = 0;
        if (!layer->ReadWithTimeout(buffer, kSettingsSize, read))
            return 1;
        // Only lengths from 1 to 512 are kept. Anything else becomes 0, which marks the cache as
        // empty, so the next call asks again.
        m_nSettingsCacheLength = static_cast<uint32_t>(read > 0 && read <= kSettingsSize ? read : 0);
        std::memcpy(m_SettingsCache, buffer, m_nSettingsCacheLength);
    }
    std::memcpy(buffer, m_SettingsCache, m_nSettingsCacheLength);
    bytes = static_cast<int>(m_nSettingsCacheLength);
    return 0;
}

int CZarvoRunDriverTivan96::GetFirmwareRevision()
{
    uint8_t value = 0;
    CZarvoRunDriverUSB* layer = Layer();
    return layer && layer->ReadPort(kPortFirmware, value) ? value : 0;
}

int CZarvoRunDriverTivan96::SetPDLine6State(int, bool on)
{
    CZarvoRunDriverUSB* layer = Layer();
    return layer && layer->SetPortBit(kPortGain, kBitLine6, on) ? 0 : 1;
}

int CZarvoRunDriverTivan96::GetLaserLineState(int, bool& on)
{
    CZarvoRunDriverUSB* layer = Layer();
    if (!layer)
        return 1;
    on = layer->ReadPortBit(kPortControl, kBitLaser) != 0;
    return 0;
}

int CZarvoRunDriverTivan96::SetLaserLineState(int, bool on)
{
    CZarvoRunDriverUSB* layer = Layer();
    return layer && layer->SetPortBit(kPortControl, kBitLaser, on) ? 0 : 1;
}

int CZarvoRunDriverTivan96::GetPDParameterState(int index, bool& on)
{
    if (index > 0)
    {
        on = false;
        return 1;
    }
    on = m_bPDParameterState;
    return 0;
}

int CZarvoRunDriverTivan96::SetPDParameterState(int index, bool on)
{
    // There is one photodiode parameter, index 0. Its state is a flag in this object and nothing
    // goes to the instrument.
    if (index > 0)
        return 1;
    m_bPDParameterState = on;
    return 0;
}

int CZarvoRunDriverTivan96::GetPDGain(int, int& gain)
{
    uint8_t value = 0;
    CZarvoRunDriverUSB* layer = Layer();
    // When the port cannot be read, the caller still gets the last known gain, with result 2 to
    // tell it from a fresh one.
    if (!layer || !layer->ReadPort(kPortGain, value))
    {
        gain = m_nPDGainCache;
        return 2;
    }
    // The port counts from 0 and callers from 1: port bits 4 mean gain 5.
    m_nPDGainCache = (value & kGainBits) + 1;
    gain = m_nPDGainCache;
    return 0;
}

int CZarvoRunDriverTivan96::SetPDGain(int, int gain)
{
    // A gain outside 1 to 8 is replaced by 5 rather than refused, which also keeps gain - 1 within
    // the three bits.
    if (gain < 1 || gain > 8)
        gain = 5;
    // Remembered before the port is touched, so GetPDGain can report the request even if the link
    // fails.
    m_nPDGainCache = gain;
    uint8_t value = 0;
    CZarvoRunDriverUSB* layer = Layer();
    if (!layer || !layer->ReadPort(kPortGain, value))
        return 1;
    // Reads, masks and writes to keep the upper five bits: port 0x42 with gain 5 becomes 0x40 | 4
    // = 0x44.
    return layer->WritePort(kPortGain, (value & ~kGainBits) | (gain - 1)) ? 0 : 1;
}

int CZarvoRunDriverTivan96::GetNumPMParameters()
{
    return CountPMTs();
}

int CZarvoRunDriverTivan96::GetPMParameterState(int index, bool& on)
{
    CZarvoRunDriverUSB* layer = Layer();
    if (!IsPMTIndex(index) || !layer)
    {
        on = false;
        return 1;
    }
    // One supply bit serves all detectors, so every valid index reads the same state.
    m_PMSupplyState[index] = layer->ReadPortBit(kPortControl, kBitSupply) != 0;
    on = m_PMSupplyState[index];
    return 0;
}

int CZarvoRunDriverTivan96::SetPMParameterState(int index, bool on)
{
    CZarvoRunDriverUSB* layer = Layer();
    // Switching one index switches the shared supply bit, but only that index's remembered state
    // is updated; the others follow when GetPMParameterState next reads the bit.
    if (!IsPMTIndex(index) || !layer || !layer->SetPortBit(kPortControl, kBitSupply, on))
        return 1;
    m_PMSupplyState[index] = on;
    return 0;
}

int CZarvoRunDriverTivan96::GetPMHighVoltage(int index, int& volts)
{
    if (!IsPMTIndex(index))
        return 1;
    volts = m_PMHighVoltage[index];
    return 0;
}

// Only a changed converter value goes to the instrument; one that did not get there is not remembered as
// sent, so the next call sends it again.
int CZarvoRunDriverTivan96::SetPMHighVoltage(int index, int volts)
{
    if (!IsPMTIndex(index))
        return 1;
    // Stored before the write, so GetPMHighVoltage returns the requested voltage even when sending
    // fails.
    m_PMHighVoltage[index] = volts;
    // Integer steps of roughly 4.9 V: 500 V gives 512000 / 5000 = 102, less 1 is 101. 501 V gives
    // 101 too and sends nothing, while 504 V gives 102 and is sent.
    const int value = static_cast<int16_t>(volts * 1024 / 5000 - 1);
    if (value == m_PMDacValue[index])
        return 0;
    CZarvoRunDriverUSB* layer = Layer();
    // The instrument's converter channels are numbered from 1, the indexes here from 0.
    if (!layer || !layer->WriteHighVoltage(index + 1, value))
        return 1;
    m_PMDacValue[index] = value;
    return 0;
}

int CZarvoRunDriverTivan96::GetMeasuredPMHighVoltage(int index, int& volts)
{
    if (!IsPMTIndex(index))
        return 1;
    int16_t raw = 0;
    CZarvoRunDriverUSB* layer = Layer();
    if (!layer || !layer->ReadHighVoltage(index + 1, raw))
    {
        // A failed reading still hands back the last known voltage, with result 1.
        volts = m_PMHighVoltage[index];
        return 1;
    }
    // A raw reading of 100 gives 1000000 / 2048 = 488 V. The measured value replaces the requested
    // one, so GetPMHighVoltage returns it from now on. m_PMDacValue stays, and requesting the old
    // voltage again sends nothing.
    m_PMHighVoltage[index] = raw * 10000 / 2048;
    volts = m_PMHighVoltage[index];
    return 0;
}

int CZarvoRunDriverTivan96::SetPMTstoUse(uint16_t mask)
{
    m_pmtMask = mask;
    // Covers the six entries of the detector arrays: mask 5 turns on indexes 0 and 2. Cleared bits
    // turn nothing off, and failures of single calls are not reported.
    for (int i = 0; i <= 5; ++i)
        if ((mask >> i) & 1)
            SetPMParameterState(i, true);
    return 0;
}

int CZarvoRunDriverTivan96::GetMotorPosition(float& position)
{
    position = static_cast<float>(CZarvoPlateState::Instance().motorPosition);
    return 0;
}

int CZarvoRunDriverTivan96::GetMotorHalfStepStatus()
{
    return CZarvoPlateState::Instance().halfStep;
}

// Sets direction, valve and speed, then starts the timer that tracks the position. Returns true
// only when the motor was started and the timer replaced; a stop, an end already reached and a
// failed command all return false. A speed of 0 or less is a stop.
bool CZarvoRunDriverTivan96::MoveMotor(int speed, int halfStep, int direction, int valve, int periodMs)
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    CZarvoRunDriverUSB* layer = Layer();
    if (!layer)
        return false;
    int s = speed > 0 ? speed : 0;
    // A stop holds the motor before its direction changes: between the two commands it would otherwise run
    // the other way at its old speed (a loaded host took the syringe 128 steps back up so).
    if (s == 0)
        layer->SetPortBit(kPortMotor, kBitStop, true);
    if (s > 0)
        layer->SetPortBit(kPortMotor, kBitHalfStep, halfStep != 0);
    state.halfStep = halfStep;
    // Written only when it differs, then read back, so the end checks below and in MotorTick use
    // the direction the instrument reports.
    if (layer->ReadPortBit(kPortMotor, kBitDirection) != direction)
        layer->SetPortBit(kPortMotor, kBitDirection, direction != 0);
    state.direction = layer->ReadPortBit(kPortMotor, kBitDirection);
    layer->SetPortBit(kPortControl, kBitMoveValve, valve != 0);
    state.valve = valve;
    const bool atWasteEnd = layer->ReadPortBit(kPortMotor, kBitWasteSwitch) == 0;
    // Refuses to drive into an end already reached: the speed becomes 0 and the branch below sets
    // the stop bit instead.
    if ((state.direction == 0 && atWasteEnd) || (state.direction == 1 && state.capillaryFull))
        s = 0;
    // Negative towards the waste, so that MotorTick can simply add it to the position.
    state.signedSpeed = direction == 0 ? -speed : speed;
    state.moving = false;

    // Becomes the timer period when the motor runs, 0 for a stop and -1 for a failed command; only
    // a positive value starts a timer.
    int result = -1;
    if (layer->SetPortBit(kPortControl, kBitMotorEnable, true))
    {
        // s is above 0 here, so the division cannot fail. The stop bit is cleared last, once the
        // new period is set.
        if (s > 0)
            result = layer->SetMotorPeriod(kMotorClock / s) && layer->SetPortBit(kPortMotor, kBitStop, false)
                         ? periodMs
                         : -1;
        else
            result = layer->SetPortBit(kPortMotor, kBitStop, true) ? 0 : -1;
    }
    if (result > 0)
    {
        CZarvoTimerService& timers = CZarvoTimerService::ForThisThread();
        state.moving = true;
        state.lastMotorTick = CZarvoTimerService::InstrumentMs();
        state.owner = this;
        // The old timer goes first, so one move is never counted by two timers.
        if (state.motorTimer)
            timers.Kill(state.motorTimer);
        // The callback captures nothing and looks the driver up at each tick, so a cleared owner
        // makes it harmless.
        state.motorTimer = timers.Start(periodMs,
                                        []
                                        {
                                            if (CZarvoRunDriverTivan96* owner = CZarvoPlateState::Instance().owner)
                                                owner->MotorTick();
                                        });
    }
    return state.moving;
}

void CZarvoRunDriverTivan96::StopMotor()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    if (state.motorTimer)
        CZarvoTimerService::ForThisThread().Kill(state.motorTimer);
    state.motorTimer = 0;
    // Speed 0 takes the stop path, which sets the stop bit, switches the move valve off and leaves
    // the direction at 1. No timer is started, so the period has no effect.
    MoveMotor(0, 1, 1, 0, kStopPeriodMs);
}

void CZarvoRunDriverTivan96::MotorTick()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    const qint64 now = CZarvoTimerService::InstrumentMs();
    // Uses the time that really passed, so a late tick loses no distance. Speed 10 over 200 ms
    // gives 2 units, or 1 in half steps; from 0 the capillary is then full after about 200
    // seconds.
    double step = state.signedSpeed * ((now - state.lastMotorTick) / 1000.0);
    if (state.halfStep)
        step /= 2.0;
    state.motorPosition += step;
    state.lastMotorTick = now;
    CZarvoRunDriverUSB* layer = Layer();
    // Going forward, the syringe is at the waste only while the position is exactly 0, so the
    // first real step clears the flag.
    if (state.direction == 1)
        state.atWaste = state.motorPosition == 0.0;
    else
    {
        // Going back, the switch decides, and the limit on the position takes over if it never
        // closes.
        state.atWaste = layer && layer->ReadPortBit(kPortMotor, kBitWasteSwitch) == 0;
        if (!state.atWaste && state.motorPosition < kBackLimit)
        {
            state.atWaste = true;
            state.motorPosition = 0.0;
        }
    }
    // Each arrival at the waste end sets the position to 0 again, so timing errors do not build up
    // from run to run.
    if (state.atWaste && state.motorPosition != 0.0)
        state.motorPosition = 0.0;
    state.capillaryFull = !state.atWaste && state.motorPosition > kCapillaryFull;
    // Each end stops only the movement towards it, so the syringe can still leave an end it rests
    // at.
    if ((state.capillaryFull && state.direction == 1) || (state.atWaste && state.direction == 0))
    {
        StopMotor();
        state.statusWord = kIdle;
    }
}

int CZarvoRunDriverTivan96::StartTowardsWaste(int valve, int bit)
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    CZarvoRunDriverUSB* layer = Layer();
    if (!layer)
        return 1;
    // Checked before MoveMotor, which would refuse the move and return false: a syringe already at
    // the waste is a success and needs no timer or status bit.
    if (layer->ReadPortBit(kPortMotor, kBitWasteSwitch) == 0)
    {
        state.capillaryFull = false;
        if (state.motorPosition != 0.0)
        {
            layer->SetPortBit(kPortCounter, kBitCounterReset, true);
            layer->SetPortBit(kPortCounter, kBitCounterReset, false);
        }
        // The 2003 build's backflush keeps the position it pulsed the counter for.
        if (bit != kBackFlush || CZarvoLegacyClasses::Current().Traits().backFlushClearsPosition)
            state.motorPosition = 0.0;
        return 0;
    }
    if (!MoveMotor(m_nFlowRate, 1, 0, valve, kWastePeriodMs))
        return 1;
    // Replaces the idle bit with this operation's bit and keeps the others, such as detection or
    // collection.
    state.statusWord = (state.statusWord & ~kIdle) | bit;
    return 0;
}

int CZarvoRunDriverTivan96::StartForward(int valve, int periodMs, int bit)
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    // Worked out from the position again, since the flag may be left from an earlier move. If
    // already full, the call succeeds without moving.
    state.capillaryFull = state.motorPosition > kCapillaryFull;
    if (state.capillaryFull)
        return 0;
    if (!MoveMotor(m_nFlowRate, 1, 1, valve, periodMs))
        return 1;
    state.statusWord = (state.statusWord & ~kIdle) | bit;
    return 0;
}

int CZarvoRunDriverTivan96::Abort()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    if (state.detectionOn)
        DisableEventDetection();
    if (state.collectionOn)
        DisableRawDataCollection();
    // Set after both disable calls, which only clear their own bits, so the word ends as idle
    // alone.
    state.statusWord = kIdle;
    StopMotor();
    return 0;
}

bool CZarvoRunDriverTivan96::StartStream()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    CZarvoRunDriverUSB* layer = Layer();
    CZarvoRunDriverUSB::StreamConfiguration configuration{1, 99, 20000, kTransferBytes};
    if (!layer || !layer->ConfigureStream(configuration))
        return false;
    // Nothing is in flight yet, so the first DataTick skips the completion part and goes straight
    // to starting a read.
    state.bytesPending = 0;
    if (!layer->GetStreamConfiguration(configuration))
        return false;
    // Set before the timer starts, because each tick finds the driver through it.
    state.owner = this;
    state.dataTimer = CZarvoTimerService::ForThisThread().Start(kDataPeriodMs,
                                                                []
                                                                {
                                                                    if (CZarvoRunDriverTivan96* owner =
                                                                            CZarvoPlateState::Instance().owner)
                                                                        owner->DataTick();
                                                                });
    return state.dataTimer != 0;
}

// The read in flight writes into a pool buffer: it is cancelled and the buffer given back rather than left
// to a transfer nobody completes.
void CZarvoRunDriverTivan96::StopDataTimer()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    // A buffer held here means a read is still writing into it, so the transfer is cancelled
    // before the pool gets the buffer back.
    if (state.currentBuffer)
    {
        if (CZarvoRunDriverUSB* layer = Layer())
            layer->CancelTransfers();
        if (CAcqBuffMgr* pool = Pool())
            pool->ReleaseBuffer(state.currentBuffer, 0);
        state.currentBuffer = nullptr;
    }
    state.bytesPending = 0;
    if (state.dataTimer)
    {
        CZarvoTimerService::ForThisThread().Kill(state.dataTimer);
        // Stamped only when a timer was running, so stopping again does not move the end time.
        state.endTime = Now();
    }
    state.dataTimer = 0;
}

int CZarvoRunDriverTivan96::EnableEventDetection(CZarvoEventDetection* detection)
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    if (state.detectionOn || !Layer())
        return 0;
    if (m_hooks.resetTermination)
        m_hooks.resetTermination();
    // Detection and collection share one stream, and a running data timer means it is already
    // started.
    if (!state.dataTimer && !StartStream())
        return 1;
    // If collection is already running, its start time is kept.
    if (!state.collectionOn)
        m_strStartTime = Now();
    m_pDetectionArgument = detection;
    state.detectionOn = true;
    SetConsumer(0, true);
    state.statusWord |= kDetection;
    return 0;
}

int CZarvoRunDriverTivan96::DisableEventDetection()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    // Does nothing when detection is off, so repeated calls neither stop the stream nor touch the
    // consumer.
    if (!state.detectionOn)
        return 0;
    state.detectionOn = false;
    if (CZarvoRunDriverUSB* layer = Layer())
        layer->StopStream();
    StopDataTimer();
    state.statusWord &= ~kDetection;
    SetConsumer(0, false);
    return 0;
}

int CZarvoRunDriverTivan96::EnableRawDataCollection()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    if (state.collectionOn || !Layer())
        return 0;
    if (!state.dataTimer && !StartStream())
        return 1;
    m_strStartTime = Now();
    SetConsumer(1, true);
    state.collectionOn = true;
    state.statusWord |= kCollection;
    return 0;
}

int CZarvoRunDriverTivan96::DisableRawDataCollection()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    if (!state.collectionOn)
        return 0;
    state.collectionOn = false;
    if (CZarvoRunDriverUSB* layer = Layer())
        layer->StopStream();
    StopDataTimer();
    state.statusWord &= ~kCollection;
    SetConsumer(1, false);
    return 0;
}

// First finishes the previous read and queues its buffer, then starts the next read into a free
// one. A missing link or pool, a failed transfer or an empty pool stops the timer and logs the
// reason with the tick count.
void CZarvoRunDriverTivan96::DataTick()
{
    CZarvoPlateState& state = CZarvoPlateState::Instance();
    ++state.dataTicks;
    CZarvoRunDriverUSB* layer = Layer();
    CAcqBuffMgr* pool = Pool();
    auto stop = [&](const char* why)
    {
        StopDataTimer();
        if (m_hooks.logError)
        {
            char text[200];
            std::snprintf(text, sizeof text, "%s after %d Calls. DAQ for Plate Run Driver Stopped!!!", why,
                          state.dataTicks);
            m_hooks.logError(text);
        }
    };
    if (!layer || !pool)
    {
        stop("The plate instrument's link is gone");
        return;
    }
    if (state.bytesPending > 0 && state.currentBuffer)
    {
        // Still running: the buffer stays with the transfer and the next tick looks again.
        if (layer->IsReadPending())
            return;
        unsigned long read = 0;
        if (!layer->GetOverlappedResult(read))
        {
            // A read that ended in failure (device gone, cancelled): the run cannot go on.
            stop("The plate instrument's transfer failed");
            return;
        }
        CAcqBuffer* buffer = state.currentBuffer;
        // Two bytes per sample, so a full transfer gives 16384; the cap keeps the loop inside the
        // requested transfer size.
        const long samples = static_cast<long>(std::min<unsigned long>(read, kTransferBytes) / 2);
        short* data = buffer->GetData();
        // Drops the low three bits of each sample, in place: 32760 becomes 4095.
        for (long i = 0; i < samples; ++i)
            data[i] = static_cast<short>(data[i] >> 3);
        state.bytesPending -= static_cast<long>(read);
        buffer->SetCount(samples);
        pool->QueueFilledBuffer(buffer);
        // The pool has the buffer now; leaving the pointer set would make StopDataTimer release a
        // buffer that is already queued.
        state.currentBuffer = nullptr;
    }
    state.bytesPending = kTransferBytes;
    layer->ArmTransfer();
    CAcqBuffer* buffer = pool->GetFreeBuffer();
    if (!buffer)
    {
        stop("No Free buffers available in the ACQ Manager");
        return;
    }
    // Recorded before the read starts, so StopDataTimer can find and return the buffer from then
    // on.
    state.currentBuffer = buffer;
    if (!layer->BeginRead(buffer->GetData(), kTransferBytes))
    {
        // The buffer is returned here and the pointer cleared, so the stop below does not release
        // it a second time.
        state.bytesPending = 0;
        pool->ReleaseBuffer(buffer, 0);
        state.currentBuffer = nullptr;
        layer->CancelTransfers();
        // A read that cannot even start (the instrument gone) would be retried silently for ever.
        stop("The plate instrument's transfer could not start");
        return;
    }
    // Reached only on ticks that started a new read, so the hook runs with the previous block
    // queued and the next one on its way.
    if (state.detectionOn && m_hooks.acquisitionTick)
        m_hooks.acquisitionTick();
}

int CZarvoRunDriverTivan96::GetRawDataRate()
{
    return CZarvoPlateState::Instance().rawDataRate;
}

void CZarvoRunDriverTivan96::SetRawDataRate(int samplesPerSecond)
{
    CZarvoPlateState::Instance().rawDataRate = samplesPerSecond;
}

int CZarvoRunDriverTivan96::GetRawData(void* buffer, int sizeBytes, int& bytes)
{
    bytes = 0;
    CAcqBuffMgr* pool = Pool();
    if (!CZarvoPlateState::Instance().collectionOn || !buffer || sizeBytes <= 0 || !pool)
        return 1;
    char* out = static_cast<char*>(buffer);
    while (CAcqBuffer* block = pool->GetNextFilledBuffer(1))
    {
        // The count is in samples of two bytes.
        const long blockBytes = block->GetCount() * 2;
        // Only whole blocks are copied. With 70000 bytes of room, two blocks of 32768 fit and a
        // third does not fit in the remaining 4464; it is left unreleased. Result 0 with 0 bytes
        // means nothing was ready or the first block was too big.
        if (blockBytes > sizeBytes - bytes)
            break;
        std::memcpy(out + bytes, block->GetData(), static_cast<size_t>(blockBytes));
        bytes += static_cast<int>(blockBytes);
        pool->ReleaseBuffer(block, 1);
    }
    return 0;
}

std::string CZarvoRunDriverTivan96::GetDataAcquisitionEndTime()
{
    // Empty until a stream has first been stopped, and during a new run it still holds the
    // previous end.
    return CZarvoPlateState::Instance().endTime;
}

int CZarvoRunDriverTivan96::SetValveStatus(bool open)
{
    CZarvoRunDriverUSB* layer = Layer();
    return layer && layer->SetPortBit(kPortControl, kBitValve, open) ? 0 : 1;
}

int CZarvoRunDriverTivan96::GetValveStatus(bool& open)
{
    CZarvoRunDriverUSB* layer = Layer();
    if (!layer)
        return 1;
    open = layer->ReadPortBit(kPortControl, kBitValve) != 0;
    return 0;
}
} // namespace ZarvoLegacy
