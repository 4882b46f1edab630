/*
 * Drives a data-acquisition card through register writes, multiplexed voltage reads and a
 * double-buffered scan, and models the syringe's position in software. All state sits in one
 * DaqState held by the library context, and the public methods are mostly thin steps over the
 * local helpers. Open has to succeed first: until then register reads give 0 and writes are
 * dropped. A move goes from StartMove through StartMotor to MoveTick, which advances the position
 * until an end is reached and then calls StopMotor. An acquisition goes from
 * StartDoubleBufferedAcquisition through BufferCallback into the buffer pool, until
 * StopDoubleBufferedAcquisition takes the pool back from the call-back.
 */
#include "legacy/drivers/tivan/CZarvoTivanDaq.h"

#include "legacy/base/CZarvoTimerService.h"

#include "acq/CAcqBuffMgr.h"
#include "base/ZarvoLibrary.h"
#include "drivers/tube/ZarvoTivanBus.h"
#include "drivers/tube/ZarvoTivanCardApi.h"
#include "platform/ZarvoCardLoader.h"
#include "platform/ZarvoClock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

// Everything runs on the host's thread except the buffer call-back, which the card calls on its own
// thread: the two share only the atomics and the pool, which has its own lock. The call-back never stops
// the card: it marks the transfer stopped and leaves stopping and reporting to the host's thread.

namespace ZarvoLegacy
{
namespace
{
using namespace ZarvoTivanCard;
namespace Bus = ZarvoTivanBus;

constexpr int kRegMotor = 0;
constexpr int kRegSettings = 1;
constexpr int kRegControl = 2;
constexpr int kRegMux = 3;
constexpr int kRegGains = 4;
constexpr int kRegHighVoltage = 5;
constexpr int kRegLeds = 6;
constexpr int kRegFirmware = 15;
constexpr int kMuxReadChannel = 7;
constexpr int kStatusIdle = 0x01;
constexpr int kStatusAcquisition = 0x20 | 0x40;
// Two halves of 30000 / 8 = 3750 scans over four channels make 30000 samples, the limit a start is
// checked against.
constexpr int kBufferShorts = 2 * (CZarvoTivanDaq::kMaxScanRate / 8) * 4;

// The legacy generation has no other card layer, so its part takes the card layer's slot.
struct DaqState : CZarvoLibraryPart
{
    void Reset() override;

    std::unique_ptr<IZarvoCardLibrary> library;
    ZarvoTivanCardEntries api;
    // Set once the library is bound, and kept when configuring fails, so the next Open configures
    // again without loading again; boardReady needs both.
    bool loaded = false;
    bool boardReady = false;
    // The last answer of CheckDevicePowerVoltages. CheckWasteEnd and the settings-memory methods
    // use it without measuring again.
    bool powered = false;
    int flowRate = 0;
    // Signed: negative towards the waste end (direction true), positive towards the far end.
    float motorSpeed = 0.0f;
    float position = 0.0f;
    bool atWasteEnd = false;
    bool atFarEnd = false;
    bool direction = false;
    bool halfStep = false;
    bool valve = false;
    bool running = false;
    int64_t moveStartMs = 0;
    int64_t lastUpdateMs = 0;
    unsigned moveTimer = 0;
    int statusWord = 0;
    // Kept from the start, because the stop removes the event message with the same scan count it
    // was added with.
    long halfScans = 0;
    std::atomic<bool> acquiring{false};
    std::atomic<bool> transferStopped{false};
    std::atomic<bool> callbackSeen{false};
    // Counts on across acquisitions; a start does not clear it, only Reset does.
    std::atomic<long> calls{0};
    std::atomic<int> fault{0};
    std::atomic<long> faultCalls{0};
    // Set only from a start to its stop. A call-back that finds it null ends as kNoFreeBuffer.
    std::atomic<CAcqBuffMgr*> pool{nullptr};
    int16_t buffer[kBufferShorts] = {};
};

DaqState& S()
{
    return CZarvoLibraryContext::Instance().Part<DaqState>(CZarvoLibraryContext::EPart::TivanHardware);
}

bool Ready()
{
    return S().loaded && S().boardReady;
}

unsigned char Read(int reg)
{
    // A missing card reads as 0, just like a register that holds 0, so callers that must tell the
    // two apart test Ready themselves.
    return Ready() ? Bus::ReadRegister(S().api, reg) : 0;
}

unsigned char Write(int reg, unsigned char value)
{
    return Ready() ? Bus::WriteRegister(S().api, reg, value) : 0;
}

bool ReadBit(int reg, int bit)
{
    return Ready() && Bus::ReadRegisterBit(S().api, reg, bit);
}

// The bit as read back after the write (the motor's running state is read so).
bool WriteBit(int reg, int bit, bool on)
{
    return Ready() && Bus::WriteRegisterBit(S().api, reg, bit, on);
}

// Whether the bit reads as written: a clear that holds is a success too.
bool WriteBitChecked(int reg, int bit, bool on)
{
    return Ready() && Bus::WriteRegisterBit(S().api, reg, bit, on) == on;
}

bool SelectMuxChannel(int channel)
{
    // Without a card Write gives 0, so channel 0 would seem selected; the callers test Ready
    // beforehand.
    return Write(kRegMux, static_cast<unsigned char>(channel)) == channel;
}

double ReadMuxVoltage(int channel)
{
    // All 16 inputs share one card channel, so the multiplexer has to be switched, and the switch
    // confirmed, before the voltage is read.
    if (channel >= 16 || !SelectMuxChannel(channel))
        return -1.0;
    double volts = 0.0;
    // A NaN or infinite reading counts as a failed read, so callers can compare the result with
    // plain limits.
    if (S().api.AI_VRead(kBoard, kMuxReadChannel, 1, &volts) != 0 || !std::isfinite(volts))
        return -1.0;
    return volts;
}

bool CheckDevicePowerVoltages()
{
    DaqState& s = S();
    // While a scan runs, the power is taken as present and the multiplexer is left alone.
    if (s.acquiring.load())
        return s.powered = true;
    s.powered = false;
    if (!Ready())
        return false;
    struct Window
    {
        int channel;
        double low, high;
    };
    static const Window kWindows[] = {{12, 2.0, 7.0}, {13, 2.5, 10.0}, {14, 2.5, 10.0}, {15, 2.0, 7.0}};
    // One supply inside its window is enough, and the limits themselves are outside. With 5.0 V on
    // channel 12 the answer is true and channels 13 to 15 are not read; a failed read gives -1,
    // which fits no window.
    for (const Window& w : kWindows)
    {
        const double v = ReadMuxVoltage(w.channel);
        if (v > w.low && v < w.high)
            return s.powered = true;
    }
    return false;
}

bool SelectHighVoltageChannel(int channel)
{
    WriteBit(kRegControl, 5, channel >= 1 && channel <= 4);
    Write(kRegHighVoltage, static_cast<unsigned char>(channel));
    WriteBit(kRegHighVoltage, 3, true);
    // For channel 2 the register has to read back as 2 | 8 = 10.
    return Read(kRegHighVoltage) == (channel | 8);
}

void SetMotorClock(int period)
{
    const ZarvoTivanCardEntries& api = S().api;
    // A period of 0 stops the clock by resetting both counters. Otherwise counter 0 is loaded with
    // 200 and counter 2 with the period, limited to what 16 bits hold.
    if (period < 1)
    {
        api.ICTR_Reset(kBoard, 0, 0);
        api.ICTR_Reset(kBoard, 2, 0);
        return;
    }
    api.ICTR_Setup(kBoard, 0, 3, 200, 1);
    api.ICTR_Setup(kBoard, 2, 3, static_cast<uint16_t>(std::min(period, 0xFFFF)), 1);
}

void SetGainCode(int code)
{
    const unsigned char old = Read(kRegGains);
    // Keeps the upper four bits, cuts the code to three bits and sets bit 3: an old value of 0xF2
    // with code 5 becomes 0xFD.
    Write(kRegGains, static_cast<unsigned char>((old & 0xF0) | (code & 0x07) | 8));
}

// Clears the run bits, sets step mode, direction and valve, then the clock, and sets the run bits
// last, so the settings change while the motor is off. Without power no motor bit is written and
// the state is taken from the arguments, so the position model still works. A rate of 0 makes this
// the stop sequence.
bool StartMotor(int rate, bool halfStep, bool direction, bool valve)
{
    DaqState& s = S();
    if (CheckDevicePowerVoltages())
    {
        WriteBit(kRegMotor, 7, false);
        WriteBit(kRegMotor, 0, false);
    }
    s.flowRate = rate;
    const int used = std::min(rate, CZarvoTivanDaq::kMaxMoveRate);
    // A rate of 400 gives a period of 25; 8000 is limited to 5000 and gives 2. A rate of 0 gives
    // 0, which stops the clock.
    int period = used > 0 ? 10000 / used : 0;
    if (CheckDevicePowerVoltages())
        WriteBit(kRegMotor, 2, halfStep);
    s.halfStep = halfStep;
    if (CheckDevicePowerVoltages())
    {
        if (ReadBit(kRegMotor, 1) != direction)
            WriteBit(kRegMotor, 1, direction);
        // Read back rather than assumed, so the speed's sign and the end checks below follow what
        // the register really holds.
        s.direction = ReadBit(kRegMotor, 1);
    }
    else
    {
        s.direction = direction;
    }
    s.valve = CheckDevicePowerVoltages() ? WriteBit(kRegControl, 3, valve) : valve;
    // A move towards an end already reached gets no clock, and so neither speed nor run bits.
    if ((!s.direction && s.atFarEnd) || (s.direction && s.atWasteEnd))
        period = 0;
    SetMotorClock(period);
    // A motor that does not step has no speed, so the position cannot drift while it stands.
    s.motorSpeed = period > 0 ? static_cast<float>(s.direction ? -used : used) : 0.0f;
    bool running = period > 0;
    if (CheckDevicePowerVoltages())
    {
        WriteBit(kRegMotor, 7, running);
        // With power, the answer is bit 0 as read back, so a motor that did not take the bit is
        // reported as not running.
        running = WriteBit(kRegMotor, 0, running);
    }
    s.running = running;
    // The first MoveTick measures its elapsed time from here.
    s.moveStartMs = s.lastUpdateMs = CZarvoTimerService::InstrumentMs();
    return running;
}

bool CheckWasteEnd()
{
    DaqState& s = S();
    // The end switch reads low at the waste end. Without power it means nothing, so the flag keeps
    // the value the caller or MoveTick gave it.
    if (s.powered)
        s.atWasteEnd = !ReadBit(kRegMotor, 4);
    // The switch is the model's reference point: reaching it sets the position to zero and removes
    // any drift gathered on the way.
    if (s.atWasteEnd)
        s.position = 0.0f;
    return s.atWasteEnd;
}

bool CheckFarEnd()
{
    DaqState& s = S();
    // No switch is read for this end; the modelled position alone decides.
    s.atFarEnd = s.position >= CZarvoTivanDaq::kFarEnd;
    return s.atFarEnd;
}

void KillMoveTimer()
{
    DaqState& s = S();
    if (s.moveTimer)
        CZarvoTimerService::ForThisThread().Kill(s.moveTimer);
    s.moveTimer = 0;
}

// The move timer: the position follows the speed; at the end the move stops and the status word shows
// idle again, its acquisition bits kept (an acquisition goes on beyond a move).
void MoveTick()
{
    DaqState& s = S();
    const int64_t now = CZarvoTimerService::InstrumentMs();
    const double dt = static_cast<double>(now - s.lastUpdateMs) / 1000.0;
    s.lastUpdateMs = now;
    // At speed 400, a tick of 100 ms adds 40 in full steps and 20 in half steps. At -400 from
    // position 10 the result would be -30 and is held at 0.
    s.position = static_cast<float>(std::max(0.0, s.position + s.motorSpeed * dt / (s.halfStep ? 2.0 : 1.0)));
    CheckFarEnd();
    // Moving away from the waste end releases the flag. Without power nothing later in the tick
    // would clear it, since the switch is not read.
    if (s.motorSpeed >= 0.0f)
        s.atWasteEnd = false;
    CheckWasteEnd();
    // Without power, a modelled position of 0 while heading for the waste end stands in for the
    // switch.
    if (!s.powered && s.position <= 0.0f && s.direction)
        s.atWasteEnd = true;
    // Zero speed ends the move too, so the timer of a move that got no clock stops on its first
    // tick.
    if ((s.direction && s.atWasteEnd) || (!s.direction && s.atFarEnd) || s.motorSpeed == 0.0f)
    {
        CZarvoTivanDaq::StopMotor();
        s.statusWord = (s.statusWord & kStatusAcquisition) | kStatusIdle;
    }
}

// What sets one move apart from another; the rate is not part of it and comes from the last
// SetFlowRate.
struct MoveRow
{
    bool towardsWaste; // refused at the waste end, else at the far end
    int timerMs;
    bool halfStep, direction, valve;
};

// Needs a rate set beforehand, because StopMotor clears it: with rate 0 the motor gets no clock
// and the answer is kMoveNotStarted. At the end of travel the motor and any running timer are left
// as they are.
CZarvoTivanDaq::EMove StartMove(const MoveRow& row, bool unpoweredAtWasteEnd)
{
    DaqState& s = S();
    if (!Ready())
        return CZarvoTivanDaq::kMoveNotStarted;
    const bool powered = CheckDevicePowerVoltages();
    // The switch cannot be read without power, so the move itself says where the syringe is
    // assumed to stand.
    if (!powered)
        s.atWasteEnd = unpoweredAtWasteEnd;
    const bool atEnd = row.towardsWaste ? CheckWasteEnd() : CheckFarEnd();
    if (atEnd)
        return powered ? CZarvoTivanDaq::kMoveAtEnd : CZarvoTivanDaq::kMoveNotStarted;
    // A new move replaces the timer of the one before, so two ticks never advance the position
    // together.
    KillMoveTimer();
    s.moveTimer = CZarvoTimerService::ForThisThread().Start(row.timerMs, MoveTick);
    return StartMotor(s.flowRate, row.halfStep, row.direction, row.valve) ? CZarvoTivanDaq::kMoveRunning
                                                                          : CZarvoTivanDaq::kMoveNotStarted;
}

// Moves the finished half from the card's double buffer into a pool buffer and queues it for the
// consumers. Every path after a buffer is taken either queues it or releases it, so the pool loses
// none.
void BufferCallback(int16_t, int16_t, uint32_t)
{
    DaqState& s = S();
    if (s.transferStopped.load())
        return;
    const long calls = ++s.calls;
    s.callbackSeen.store(true);
    CAcqBuffMgr* pool = s.pool.load();
    CAcqBuffer* buffer = pool ? pool->GetFreeBuffer() : nullptr;
    // The call count is stored before the fault, and TakeFault reads them in the opposite order,
    // so a fault seen there has its count already in place. After that, later call-backs return at
    // once until a new start clears the mark.
    auto stop = [&](CZarvoTivanDaq::EFault fault)
    {
        s.faultCalls.store(calls);
        s.fault.store(fault);
        s.transferStopped.store(true);
    };
    if (!buffer)
        return stop(CZarvoTivanDaq::kNoFreeBuffer);
    // A negative capacity would turn into a huge unsigned number, so it is raised to 0 first.
    const uint32_t capacity = static_cast<uint32_t>(std::max(0L, buffer->GetCapacity()));
    uint32_t points = 0;
    int16_t stopped = 0;
    // A failed transfer drops this half only; the acquisition goes on and no fault is recorded.
    if (s.api.DAQ_DB_Transfer(kBoard, buffer->GetData(), capacity, &points, &stopped) != 0)
    {
        pool->ReleaseBuffer(buffer, 0);
        return;
    }
    if (points > capacity)
    {
        pool->ReleaseBuffer(buffer, 0);
        return stop(CZarvoTivanDaq::kOversizeTransfer);
    }
    buffer->SetCount(static_cast<long>(points));
    pool->QueueFilledBuffer(buffer);
}

bool LoadAndConfigure()
{
    DaqState& s = S();
    // Cleared first, so that any early return leaves the board not ready, even if it was ready
    // before.
    s.boardReady = false;
    if (!s.loaded)
    {
        std::unique_ptr<IZarvoCardLibrary> library = ZarvoCardLoader::Load(QString::fromLatin1(kLibraryName));
        // When binding fails, the local pointer frees the library on return and loaded stays
        // false.
        if (!library || !Bus::Bind(*library, s.api))
            return false;
        s.library = std::move(library);
        s.loaded = true;
    }
    const ZarvoTivanCardEntries& api = s.api;
    int16_t code = 0;
    if (api.Init_DA_Brds(kBoard, &code) != 0 || (code != kDeviceCodeA && code != kDeviceCodeB))
        return false;
    auto configured = [&]
    {
        // The first call that fails ends the chain, and the board stays not ready.
        return api.DIG_Prt_Config(kBoard, kPortIn, 0, 0) == 0 &&
               api.DIG_Prt_Config(kBoard, kPortData, 0, 1) == 0 &&
               api.DIG_Prt_Config(kBoard, kPortSelect, 0, 1) == 0 &&
               api.Set_DAQ_Device_Info(kBoard, kDeviceInfoType, kDeviceInfoValue) == 0 &&
               api.AO_Configure(kBoard, 0, 1, 0, 10.0, 0) == 0 &&
               api.AO_Configure(kBoard, 1, 1, 0, 10.0, 0) == 0 &&
               api.AI_Configure(kBoard, -1, 1, 10, 1, 1) == 0 && api.DAQ_Config(kBoard, 0, 0) == 0 &&
               api.DAQ_DB_Config(kBoard, 1) == 0;
    };
    s.boardReady = configured();
    return s.boardReady;
}

// The order matters: the scan is stopped while the card's entries can still be called, the timer
// is killed, and only then are the entries cleared and the library they were bound from released.
void ReleaseCard()
{
    DaqState& s = S();
    if (s.acquiring.load())
        CZarvoTivanDaq::StopDoubleBufferedAcquisition();
    KillMoveTimer();
    s.api = ZarvoTivanCardEntries();
    s.library.reset();
    s.loaded = s.boardReady = s.powered = false;
}

void DaqState::Reset()
{
    // Comes first, so that no call-back is registered any more when the atomics below are cleared.
    ReleaseCard();
    flowRate = 0;
    motorSpeed = position = 0.0f;
    atWasteEnd = atFarEnd = direction = halfStep = valve = running = false;
    moveStartMs = lastUpdateMs = 0;
    statusWord = 0;
    halfScans = 0;
    transferStopped.store(false);
    callbackSeen.store(false);
    calls.store(0);
    fault.store(0);
    faultCalls.store(0);
    pool.store(nullptr);
}
} // namespace

int CZarvoTivanDaq::Open()
{
    return LoadAndConfigure() ? 0 : 1;
}

// Leaves the output registers as they are. Shutdown has to run before it, since afterwards the
// card can no longer be reached.
int CZarvoTivanDaq::Close()
{
    ReleaseCard();
    return 0;
}

bool CZarvoTivanDaq::IsBoardReady()
{
    return Ready();
}

bool CZarvoTivanDaq::IsInstrumentPowered()
{
    return CheckDevicePowerVoltages();
}

int CZarvoTivanDaq::ResetOutputs()
{
    if (!Ready())
        return 1;
    for (int reg : {kRegMotor, kRegControl, kRegLeds, kRegSettings})
        Write(reg, 0);
    WriteBit(kRegMotor, 3, true);
    SetMotorClock(0);
    SelectMuxChannel(0);
    SelectHighVoltageChannel(0);
    SetGainCode(0);
    // SetGainCode(0) leaves 8 in the lower half and keeps the upper one, so the register ends as
    // 0xF8.
    Write(kRegGains, static_cast<unsigned char>(Read(kRegGains) | 0xF0));
    WriteBit(kRegControl, 0, false);
    return 0;
}

int CZarvoTivanDaq::Shutdown()
{
    if (!Ready())
        return 0;
    // The scan is stopped before the registers are cleared, so its event message is removed and
    // the pool is told that no more data comes.
    if (S().acquiring.load())
        StopDoubleBufferedAcquisition();
    S().api.DAQ_Clear(kBoard);
    SetMotorClock(0);
    WriteBit(kRegMotor, 7, false);
    WriteBit(kRegMotor, 0, false);
    for (int reg : {kRegMotor, kRegSettings, kRegControl, kRegLeds})
        Write(reg, 0);
    SelectMuxChannel(0);
    SelectHighVoltageChannel(0);
    SetGainCode(0);
    Write(kRegGains, static_cast<unsigned char>(Read(kRegGains) | 0xF0));
    return 0;
}

int CZarvoTivanDaq::GetLaserState(bool& on)
{
    if (!Ready())
        return 1;
    on = !ReadBit(kRegControl, 0);
    return 0;
}

int CZarvoTivanDaq::SetLaserState(bool on)
{
    // The line is written inverted; the write holds when the bit reads so.
    return WriteBitChecked(kRegControl, 0, !on) ? 0 : 1;
}

int CZarvoTivanDaq::GetPDGain(int& code)
{
    if (!Ready())
        return 1;
    code = Read(kRegGains) & 0x07;
    return 0;
}

int CZarvoTivanDaq::SetPDGain(int code)
{
    if (!Ready())
        return 1;
    SetGainCode(code);
    return 0;
}

double CZarvoTivanDaq::GetDiagnosticVoltage(int channel)
{
    return channel < 0 || !Ready() ? -1.0 : ReadMuxVoltage(channel);
}

bool CZarvoTivanDaq::SetHighVoltageSelect(int value)
{
    return value >= 0 && value <= 7 && Ready() && SelectHighVoltageChannel(value);
}

int CZarvoTivanDaq::GetHighVoltageSelect()
{
    // The mask drops bit 3, which the select sets: a register value of 10 gives 2.
    return Read(kRegHighVoltage) & 0x07;
}

bool CZarvoTivanDaq::SetPMSupplyBit(bool on)
{
    return WriteBitChecked(kRegControl, 2, on);
}

int CZarvoTivanDaq::SetPMHighVoltage(int channel, int millivolts)
{
    if (!Ready())
        return 1;
    // Only a missing card answers 1. A negative voltage, a channel other than 0 or 1, or a select
    // that does not read back writes nothing and answers 0.
    if (millivolts < 0 || channel < 0 || channel > 1 || !SelectHighVoltageChannel(0))
        return 0;
    // With the supply bit off, 0 V is written whatever was asked, so SetPMSupplyBit has to come
    // first. With it on, 650 mV is written as 0.65 V.
    const double volts = ReadBit(kRegControl, 2) ? millivolts / 1000.0 : 0.0;
    S().api.AO_VWrite(kBoard, static_cast<int16_t>(channel), volts);
    return 0;
}

int CZarvoTivanDaq::GetMeasuredPMHighVoltage(int channel, int& millivolts)
{
    if (!Ready())
        return 1;
    millivolts = -1;
    double volts = 0.0;
    // Channels 0 and 1 are measured on inputs 4 and 5; a failed read leaves -1. The limit of 1.0e6
    // V keeps the millivolts within an int. The small offset counters rounding before the cut:
    // 649.9999999 gives 650, not 649.
    if (channel >= 0 && channel <= 1 && SelectHighVoltageChannel(0) &&
        S().api.AI_VRead(kBoard, static_cast<int16_t>(channel + 4), 1, &volts) == 0 && std::isfinite(volts) &&
        std::fabs(volts) < 1.0e6)
        millivolts = static_cast<int>(std::trunc(volts * 1000.0 + (volts >= 0 ? 1e-6 : -1e-6)));
    return 0;
}

int CZarvoTivanDaq::SetFlowRate(int rate)
{
    // Only stored: a running move keeps its clock, and the next move uses the new rate.
    S().flowRate = rate;
    return 0;
}

int CZarvoTivanDaq::GetFlowRate(int& rate)
{
    rate = S().flowRate;
    return 0;
}

float CZarvoTivanDaq::GetMotorSpeed()
{
    return S().motorSpeed;
}

float CZarvoTivanDaq::GetMotorPosition()
{
    // The modelled value as of the last move tick, not a measurement.
    return S().position;
}

bool CZarvoTivanDaq::GetHalfStepState()
{
    return ReadBit(kRegMotor, 2);
}

bool CZarvoTivanDaq::IsMotorRunning()
{
    return S().running;
}

CZarvoTivanDaq::EMove CZarvoTivanDaq::StartCapillaryRunMove()
{
    // Heads for the waste end in half steps with the valve bit off. Without power it still runs,
    // as a model only.
    return StartMove({true, 500, true, true, false}, false);
}

CZarvoTivanDaq::EMove CZarvoTivanDaq::StartWasteMove()
{
    // Heads for the far end, and differs from the back-flush move only in the valve bit.
    return StartMove({false, 100, false, false, true}, false);
}

CZarvoTivanDaq::EMove CZarvoTivanDaq::StartBackFlushMove()
{
    return StartMove({false, 100, false, false, false}, false);
}

CZarvoTivanDaq::EMove CZarvoTivanDaq::StartResetMove()
{
    // Without power the syringe is assumed to be at the waste end already, so the position is set
    // to 0 and the answer is kMoveNotStarted, not kMoveAtEnd.
    return StartMove({true, 100, false, true, true}, true);
}

int CZarvoTivanDaq::StopMotor()
{
    DaqState& s = S();
    s.running = false;
    KillMoveTimer();
    // Rate 0 stops the clock and clears the run bits; it also leaves half-step mode on, the
    // direction towards the waste end and the valve bit off.
    if (Ready())
        StartMotor(0, true, true, false);
    s.flowRate = 0;
    s.motorSpeed = 0.0f;
    return 0;
}

bool CZarvoTivanDaq::SetIndicatorLine(int line, bool on)
{
    if (line < 0 || line > 5)
        return false;
    return WriteBitChecked(kRegLeds, line, on);
}

bool CZarvoTivanDaq::IsSwitchPressed(int number)
{
    if (number < 0 || number > 1)
        return false;
    // The switches read low when pressed, on bits 5 and 6. Without the Ready test a missing card,
    // which reads as 0, would look like a pressed switch.
    return Ready() && !ReadBit(kRegMotor, 5 + number);
}

int CZarvoTivanDaq::GetFirmwareVersionByte(unsigned char& version)
{
    if (!Ready())
        return 1;
    version = Read(kRegFirmware);
    return 0;
}

int CZarvoTivanDaq::ReadSettingsMemory(unsigned char* buffer, int size, int& count)
{
    count = kSettingsSize;
    // The power state is the last one measured, so a power check has to have run before. The count
    // is 512 even when the read is refused.
    if (!buffer || size < kSettingsSize || !Ready() || !S().powered)
        return 1;
    Bus::ReadSettings(S().api, buffer);
    // The buffer is filled before the CRC is checked, so after a failure it may hold a block that
    // must not be used.
    return Bus::AcceptSettingsCrc(buffer) ? 0 : 1;
}

// Bytes 510-511 get the CRC of the block written: a memory that kept its old CRC would refuse any new
// block on the read-back.
int CZarvoTivanDaq::WriteSettingsMemory(const unsigned char* data, int size)
{
    if (!data || size < kSettingsSize || !Ready() || !S().powered)
        return 1;
    // A copy, so the caller's block keeps its own last two bytes.
    unsigned char image[kSettingsSize];
    std::memcpy(image, data, kSettingsSize);
    const unsigned crc = Bus::SettingsImageCrc(image);
    // A CRC of 0x12AB is stored as 0x12, then 0xAB.
    image[510] = static_cast<unsigned char>(crc >> 8);
    image[511] = static_cast<unsigned char>(crc & 0xFF);
    const ZarvoTivanCardEntries& api = S().api;
    // A memory that never gets ready would hold the host about 153 s (512 bytes, three tries of 100 ms).
    const qint64 start = ZarvoClock::MonotonicMs();
    for (int address = 0; address < kSettingsSize; ++address)
    {
        // Tested before each byte, so the tries of the last byte begun may still run past the
        // budget. Giving up here leaves the memory partly written.
        if (ZarvoClock::MonotonicMs() - start > kSettingsWriteBudgetMs)
            return 1;
        Bus::EnableSettingsWrite(api);
        bool written = false;
        for (int attempt = 0; attempt < Bus::kSettingsWriteTries && !written; ++attempt)
            written = Bus::WriteSettingsByteOnce(api, address, image[address]);
        // Runs before the result is looked at, so writing is disabled again after a failed byte
        // too.
        Bus::DisableSettingsWrite(api);
        if (!written)
            return 1;
    }
    unsigned char readBack[kSettingsSize];
    int count = 0;
    if (ReadSettingsMemory(readBack, kSettingsSize, count) != 0)
        return 1;
    // The CRC alone would also accept an older intact block; comparing the bytes proves that this
    // one was stored.
    return std::memcmp(readBack, image, kSettingsSize) == 0 ? 0 : 1;
}

int CZarvoTivanDaq::StatusWord()
{
    return S().statusWord;
}

void CZarvoTivanDaq::SetStatusWord(int word)
{
    S().statusWord = word;
}

int CZarvoTivanDaq::GetActualScanRate(int channels, int rate)
{
    return Ready() ? Bus::ActualScanRate(S().api, channels, rate) : 0;
}

bool CZarvoTivanDaq::StartDoubleBufferedAcquisition(int channels, int rate, bool resetPool)
{
    DaqState& s = S();
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    const long halfScans = rate / 8;
    // Rates below 8 give no scan per half and are refused. Four channels at 30000 need 3750 * 4 *
    // 2 = 30000 samples, which just fits.
    if (!Ready() || !pool || channels < 1 || halfScans < 1 || halfScans * channels * 2 > kBufferShorts)
        return false;
    if (resetPool && !s.acquiring.load())
        pool->ResetAllBuffers();
    s.halfScans = halfScans;
    // The marks are cleared and the pool is set before the call-back is registered, so the first
    // call already finds them in place.
    s.transferStopped.store(false);
    s.fault.store(kNoFault);
    s.pool.store(pool);
    const ZarvoTivanCardEntries& api = s.api;
    if (api.Config_DAQ_Event_Message(kBoard, kEventAdd, "AI0", kEventEveryNScans,
                                     static_cast<int32_t>(halfScans), 0, 0, 0, 0, nullptr, 0,
                                     BufferCallback) != 0)
    {
        s.pool.store(nullptr);
        return false;
    }
    int16_t timebase = 0;
    uint16_t interval = 0;
    const uint32_t count = static_cast<uint32_t>(channels * 2 * halfScans);
    // The card is asked for the rate over all channels: four channels at 1000 give 4000 samples a
    // second, with 125 scans per half and a buffer of 1000 samples.
    const bool started = api.DAQ_Rate(static_cast<double>(channels) * rate, 0, &timebase, &interval) == 0 &&
                         api.Lab_ISCAN_Start(kBoard, static_cast<int16_t>(channels), 1, s.buffer, count,
                                             timebase, interval, 0) == 0;
    if (!started)
    {
        // The message was already registered, so a failed start has to remove it again before the
        // pool is withdrawn.
        api.Config_DAQ_Event_Message(kBoard, kEventRemove, "AI0", kEventEveryNScans,
                                     static_cast<int32_t>(halfScans), 0, 0, 0, 0, nullptr, 0, BufferCallback);
        s.pool.store(nullptr);
        return false;
    }
    s.acquiring.store(true);
    return true;
}

void CZarvoTivanDaq::StopDoubleBufferedAcquisition()
{
    DaqState& s = S();
    // Tests loaded rather than Ready, so a scan can still be stopped on the card after a later
    // configuration has failed.
    if (s.loaded)
    {
        s.api.ICTR_Reset(kBoard, 1, 0);
        s.api.Config_DAQ_Event_Message(kBoard, kEventRemove, "AI0", kEventEveryNScans,
                                       static_cast<int32_t>(s.halfScans), 0, 0, 0, 0, nullptr, 0,
                                       BufferCallback);
    }
    s.acquiring.store(false);
    if (s.loaded)
        s.api.DAQ_Clear(kBoard);
    // The card calls back no more: the newest buffer may go to the consumers now.
    if (CAcqBuffMgr* pool = s.pool.exchange(nullptr))
        pool->ProducerStopped();
}

bool CZarvoTivanDaq::IsAcquiring()
{
    return S().acquiring.load();
}

int CZarvoTivanDaq::CheckScan()
{
    if (!Ready())
        return 0;
    int16_t stopped = 0;
    uint32_t retrieved = 0;
    // Only the call's own result counts; the stopped flag and the number of points are not looked
    // at.
    return S().api.DAQ_Check(kBoard, &stopped, &retrieved) == 0 ? 1 : 0;
}

long CZarvoTivanDaq::CallbackCount()
{
    return S().calls.load();
}

CZarvoTivanDaq::EFault CZarvoTivanDaq::TakeFault(long& calls)
{
    DaqState& s = S();
    // Taking and clearing are one step, so a fault is reported once and one set by the card's
    // thread in between is not lost.
    const int fault = s.fault.exchange(kNoFault);
    calls = s.faultCalls.load();
    return static_cast<EFault>(fault);
}

bool CZarvoTivanDaq::TakeCallbackSeen()
{
    return S().callbackSeen.exchange(false);
}

void CZarvoTivanDaq::ResetLayer()
{
    S().Reset();
}
} // namespace ZarvoLegacy
