#include "drivers/tube/ZarvoTivanHardware.h"

#include "acq/CAcqBuffMgr.h"
#include "base/CZarvoUtility.h"
#include "base/ZarvoLibrary.h"
#include "drivers/ZarvoDriverStatus.h"
#include "drivers/tube/CZarvoTivanInternalTimer.h"
#include "drivers/tube/ZarvoTivanBus.h"
#include "drivers/tube/ZarvoTivanCardApi.h"
#include "platform/ZarvoCardLoader.h"
#include "platform/ZarvoClock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

// One card drives one instrument, so the layer keeps its state library-wide, as a part of the library
// context. Everything here runs on the host's thread except TivanDAQEventCallback, which the card calls
// on its own thread; the two share only the atomics below and the thread-safe buffer pool. The call-back
// never stops the card itself: it marks the transfer stopped and leaves stopping, reporting and
// restarting to the host thread (run driver).

namespace
{
using namespace ZarvoTivanCard;

using CardApi = ZarvoTivanCardEntries;

struct HardwareState : CZarvoLibraryPart
{
    // Acquisition stopped, card library unloaded, counters and motor model fresh.
    void Reset() override;

    std::unique_ptr<IZarvoCardLibrary> library;
    CardApi api;
    bool bLoaded = false;
    bool bCardPresent = false;
    bool bPowered = false;
    std::atomic<bool> bAcquiring{false};
    std::atomic<long> lnEventCallCount{0};
    long lnHalfBufferScans = 20000;
    short shCounter = 1;
    int nChannels = 4;
    ZarvoTivanMotorState motor;
    CZarvoTivanInternalTimer* pPositionTimer = nullptr; // kept for the process: see TivanResetHardwareLayer
    int nPositionTimerId = 0;
    long lnDriverStatus = 0;
    std::atomic<bool> bWatchdogFlag{false};
    // Card thread to host thread.
    std::atomic<CAcqBuffMgr*> pPool{nullptr};
    std::atomic<bool> bTransferStopped{false};
    std::atomic<int> nFault{0};
    std::atomic<long> lnFaultCallCount{0};
    short acquisitionBuffer[kTivanAcquisitionBufferSize] = {};
};

HardwareState& State()
{
    return CZarvoLibraryContext::Instance().Part<HardwareState>(CZarvoLibraryContext::EPart::TivanHardware);
}

CardApi& Api()
{
    return State().api;
}

bool Loaded()
{
    return State().bLoaded;
}

const char kChannelList[] = "AI0";

constexpr int kRegMotor = 0;
constexpr int kRegSettings = 1;
constexpr int kRegControl = 2;
constexpr int kRegMonitor = 3;
constexpr int kRegGains = 4;
constexpr int kRegHighVoltage = 5;
constexpr int kRegLeds = 6;
constexpr int kRegFirmware = 15;

// Register 2 bit 5 cleared, register 5 written 0 and its bit 3 set: the interface then reads 8.
bool PrepareHighVoltageInterface()
{
    WriteRegisterBit(kRegControl, 5, false);
    WriteRegister(kRegHighVoltage, 0);
    WriteRegisterBit(kRegHighVoltage, 3, true);
    return ReadRegister(kRegHighVoltage) == 8;
}

void SetPhotodiodeStartGains()
{
    TivanSetPD0Gain(0);
    TivanSetPD1Gain();
}

void StartPositionTimer(int intervalMs)
{
    HardwareState& s = State();
    if (!s.pPositionTimer)
        s.pPositionTimer = new CZarvoTivanInternalTimer();
    if (s.nPositionTimerId)
        s.pPositionTimer->killTimer(s.nPositionTimerId);
    s.nPositionTimerId = s.pPositionTimer->startTimer(intervalMs);
}

void StopPositionTimer()
{
    HardwareState& s = State();
    if (s.pPositionTimer && s.nPositionTimerId)
        s.pPositionTimer->killTimer(s.nPositionTimerId);
    s.nPositionTimerId = 0;
}

// A reading from the card is an untrusted number: anything not finite or beyond any voltage the inputs
// can take is treated as no reading.
bool PlausibleVolts(double volts)
{
    return std::isfinite(volts) && std::fabs(volts) < 1.0e6;
}
} // namespace

bool TivanLoadDAQLibrary()
{
    HardwareState& s = State();
    if (!s.bLoaded)
    {
        std::unique_ptr<IZarvoCardLibrary> library = ZarvoCardLoader::Load(QString::fromLatin1(kLibraryName));
        if (!library)
        {
            s.bCardPresent = false;
            return false;
        }
        if (!ZarvoTivanBus::Bind(*library, s.api))
        {
            s.bCardPresent = false;
            return false;
        }
        s.library = std::move(library);
        s.bLoaded = true;
    }
    int16_t deviceCode = 0;
    const bool supported = s.api.Init_DA_Brds(kBoard, &deviceCode) == 0 &&
                           (deviceCode == kDeviceCodeA || deviceCode == kDeviceCodeB);
    s.bCardPresent = supported && TivanConfigureBoard();
    if (!s.bCardPresent)
        TivanUnloadDAQLibrary();
    return s.bCardPresent;
}

// Unloading while the card still calls back would pull its code from under the call-back thread, and a
// position timer would go on driving registers that are gone: both are stopped first.
bool TivanUnloadDAQLibrary()
{
    HardwareState& s = State();
    if (!s.bLoaded)
        return true;
    if (s.bAcquiring.load())
    {
        bool acquiring = true;
        StopDoubleBufferedAcquisition(acquiring);
    }
    StopPositionTimer();
    s.api = CardApi();
    s.library.reset();
    s.bLoaded = false;
    s.bCardPresent = false;
    s.bPowered = false;
    return true;
}

bool TivanConfigureBoard()
{
    if (!Loaded())
        return false;
    CardApi& api = Api();
    const int16_t statuses[] = {
        api.DIG_Prt_Config(kBoard, kPortIn, 0, 0),
        api.DIG_Prt_Config(kBoard, kPortData, 0, 1),
        api.DIG_Prt_Config(kBoard, kPortSelect, 0, 1),
        api.Set_DAQ_Device_Info(kBoard, kDeviceInfoType, kDeviceInfoValue),
        api.AO_Configure(kBoard, 0, 1, 0, 10.0, 0),
        api.AO_Configure(kBoard, 1, 1, 0, 10.0, 0),
        api.AI_Configure(kBoard, -1, 1, 10, 1, 1),
        api.DAQ_Config(kBoard, 0, 0),
        api.DAQ_DB_Config(kBoard, 1),
    };
    return std::all_of(std::begin(statuses), std::end(statuses), [](int16_t status) { return status == 0; });
}

bool TivanIsDAQLibraryLoaded()
{
    return Loaded();
}

bool TivanIsCardPresent()
{
    return State().bCardPresent;
}

bool TivanIsPowered()
{
    return State().bPowered;
}

// The analog inputs are busy during a scan, so a running acquisition stands for a powered instrument.
bool CheckDevicePowerVoltages()
{
    HardwareState& s = State();
    if (s.bAcquiring.load())
        return s.bPowered = true;
    s.bPowered = false;
    if (!s.bCardPresent)
        return false;
    struct Window
    {
        unsigned char monitor;
        double low;
        double high;
    };
    static const Window kWindows[] = {{12, 2.0, 7.0}, {13, 2.5, 10.0}, {14, 2.5, 10.0}, {15, 2.0, 7.0}};
    for (const Window& window : kWindows)
    {
        if (WriteRegister(kRegMonitor, window.monitor) != window.monitor)
            continue;
        double volts = 0.0;
        if (Api().AI_VRead(kBoard, 7, 1, &volts) != 0 || !PlausibleVolts(volts))
            continue;
        if (volts > window.low && volts < window.high)
            return s.bPowered = true;
    }
    return false;
}

int32_t CheckIfTheDeviceIsOn(void)
{
    return CheckDevicePowerVoltages() ? 1 : 0;
}

unsigned char ReadRegister(int reg)
{
    return Loaded() ? ZarvoTivanBus::ReadRegister(Api(), reg) : 0;
}

unsigned char WriteRegister(int reg, unsigned char value)
{
    return Loaded() ? ZarvoTivanBus::WriteRegister(Api(), reg, value) : 0;
}

bool ReadRegisterBit(int reg, int bit)
{
    return Loaded() && ZarvoTivanBus::ReadRegisterBit(Api(), reg, bit);
}

bool WriteRegisterBit(int reg, int bit, bool state)
{
    return Loaded() && ZarvoTivanBus::WriteRegisterBit(Api(), reg, bit, state);
}

void StrobeDigitalLine7()
{
    if (Loaded())
        ZarvoTivanBus::Strobe(Api());
}

void TivanInitializeHardware()
{
    if (!Loaded())
        return;
    WriteRegister(kRegMotor, 0);
    WriteRegister(kRegControl, 0);
    WriteRegister(kRegLeds, 0);
    WriteRegister(kRegSettings, 0);
    WriteRegisterBit(kRegMotor, 3, true);
    Api().ICTR_Reset(kBoard, 0, 0);
    Api().ICTR_Reset(kBoard, 2, 0);
    WriteRegister(kRegMonitor, 0);
    PrepareHighVoltageInterface();
    SetPhotodiodeStartGains();
    WriteRegisterBit(kRegControl, 0, false);
}

void TivanShutdownHardware()
{
    HardwareState& s = State();
    if (!s.bCardPresent)
        return;
    // Stopping the card through the acquisition path also takes the call-back away, so it cannot fire
    // into a pool the host may be about to free.
    if (s.bAcquiring.load())
    {
        bool acquiring = true;
        StopDoubleBufferedAcquisition(acquiring);
    }
    Api().DAQ_Clear(kBoard);
    Api().ICTR_Reset(kBoard, 0, 0);
    Api().ICTR_Reset(kBoard, 2, 0);
    WriteRegisterBit(kRegMotor, 7, false);
    WriteRegisterBit(kRegMotor, 0, false);
    for (int reg : {kRegMotor, kRegSettings, kRegControl, kRegLeds, kRegMonitor})
        WriteRegister(reg, 0);
    PrepareHighVoltageInterface();
    SetPhotodiodeStartGains();
}

void TivanSetLaserState(bool on)
{
    WriteRegisterBit(kRegControl, 0, !on);
}

bool TivanGetLaserState()
{
    return Loaded() && !ReadRegisterBit(kRegControl, 0);
}

void TivanSetPD0Gain(int gain)
{
    if (!Loaded())
        return;
    const unsigned char value = ReadRegister(kRegGains);
    WriteRegister(kRegGains, static_cast<unsigned char>((value & 0xF0) | 0x08 | (gain & 0x07)));
}

int TivanGetPD0Gain()
{
    return ReadRegister(kRegGains) & 0x07;
}

void TivanSetPD1Gain()
{
    if (!Loaded())
        return;
    WriteRegister(kRegGains, static_cast<unsigned char>(ReadRegister(kRegGains) | 0xF0));
}

int TivanGetPD1Gain()
{
    return (ReadRegister(kRegGains) >> 4) & 0x07;
}

bool TivanSetLEDState(int led, bool on)
{
    if (led < 0 || led > 5)
        return false;
    WriteRegisterBit(kRegLeds, led, on);
    return true;
}

bool TivanGetSwitchState(int switchNo)
{
    if (!Loaded() || switchNo < 0 || switchNo > 1)
        return false;
    return !ReadRegisterBit(kRegMotor, 5 + switchNo);
}

bool TivanGetHalfStepState()
{
    return ReadRegisterBit(kRegMotor, 2);
}

unsigned char TivanGetFirmwareVersion()
{
    return ReadRegister(kRegFirmware);
}

bool TivanGetPMSupplyState()
{
    return ReadRegisterBit(kRegControl, 2);
}

void SetPMSupplyBit(bool state)
{
    WriteRegisterBit(kRegControl, 2, state);
}

ZarvoTivanMotorState& TivanMotor()
{
    return State().motor;
}

CZarvoTivanInternalTimer* TivanPositionTimer()
{
    return State().nPositionTimerId ? State().pPositionTimer : nullptr;
}

int TivanPositionTimerId()
{
    return State().nPositionTimerId;
}

void TivanSetStepClock(int divisor)
{
    if (!Loaded())
        return;
    if (divisor > 0)
    {
        Api().ICTR_Setup(kBoard, 0, 3, 200, 1);
        Api().ICTR_Setup(kBoard, 2, 3, static_cast<uint16_t>(std::min(divisor, 0xFFFF)), 1);
    }
    else
    {
        Api().ICTR_Reset(kBoard, 0, 0);
        Api().ICTR_Reset(kBoard, 2, 0);
    }
}

bool TivanMotorControl(int speed, bool halfStep, bool direction, bool pathBit)
{
    HardwareState& s = State();
    ZarvoTivanMotorState& m = s.motor;
    const bool powered = s.bPowered && s.bLoaded;
    if (powered)
    {
        WriteRegisterBit(kRegMotor, 7, false);
        WriteRegisterBit(kRegMotor, 0, false);
    }
    // Stopping (speed 0) keeps the setting: the next stroke runs at the flow rate last asked for, not at 0.
    if (speed > 0)
        m.nSpeedSetting = speed;
    int divisor = 0;
    int effectiveSpeed = speed;
    if (speed > 5000)
    {
        divisor = 2;
        effectiveSpeed = 5000;
    }
    else if (speed >= 1)
    {
        divisor = 10000 / speed;
    }
    if (powered)
    {
        WriteRegisterBit(kRegMotor, 2, halfStep);
        if (ReadRegisterBit(kRegMotor, 1) != direction)
            WriteRegisterBit(kRegMotor, 1, direction);
        direction = ReadRegisterBit(kRegMotor, 1);
        WriteRegisterBit(kRegControl, 3, pathBit);
    }
    m.bHalfStep = halfStep;
    m.bDirection = direction;
    m.bPathBit = pathBit;
    if ((direction && m.bAtHome) || (!direction && m.bAtWasteEnd))
        divisor = 0;
    TivanSetStepClock(divisor);
    // A motor that does not step has no speed, so the position model cannot drift while it stands.
    m.fSignedSpeed = divisor > 0 ? static_cast<float>(direction ? -effectiveSpeed : effectiveSpeed) : 0.0f;
    bool running = divisor > 0;
    if (powered)
    {
        WriteRegisterBit(kRegMotor, 7, running);
        running = WriteRegisterBit(kRegMotor, 0, running);
    }
    m.bRunning = running;
    m.ulLastTick = static_cast<quint32>(CZarvoUtility::GetTickCount());
    return running;
}

namespace
{
enum class EStroke
{
    Waste,
    BackFlush,
    Reset,
    Capillary
};

bool StartStroke(EStroke stroke, int speed)
{
    HardwareState& s = State();
    ZarvoTivanMotorState& m = s.motor;
    const bool powered = s.bPowered && s.bLoaded;
    const bool towardsWaste = stroke == EStroke::Waste || stroke == EStroke::BackFlush;
    if (towardsWaste)
    {
        if (!powered)
            m.bAtHome = false;
        if (m.fPosition >= kTivanWasteEnd)
        {
            m.fPosition = kTivanWasteEnd;
            m.bAtWasteEnd = true;
            return false;
        }
    }
    else
    {
        if (powered)
            TivanIsAtHomeEOS();
        else
            m.bAtHome = stroke == EStroke::Reset;
        if (m.bAtHome)
        {
            m.fPosition = 0.0f;
            return false;
        }
    }
    switch (stroke)
    {
    case EStroke::Waste:
        StartPositionTimer(100);
        return TivanMotorControl(speed, false, false, true);
    case EStroke::BackFlush:
        StartPositionTimer(100);
        return TivanMotorControl(speed, false, false, false);
    case EStroke::Reset:
        StartPositionTimer(100);
        return TivanMotorControl(speed, false, true, true);
    case EStroke::Capillary:
        StartPositionTimer(500);
        return TivanMotorControl(speed, true, true, false);
    }
    return false;
}
} // namespace

bool TivanStartWasteStroke(int speed)
{
    return StartStroke(EStroke::Waste, speed);
}

bool TivanStartBackFlushStroke(int speed)
{
    return StartStroke(EStroke::BackFlush, speed);
}

bool TivanStartResetStroke(int speed)
{
    return StartStroke(EStroke::Reset, speed);
}

bool TivanStartCapillaryStroke(int speed)
{
    return StartStroke(EStroke::Capillary, speed);
}

bool TivanStopMotor()
{
    StopPositionTimer();
    return TivanMotorControl(0, true, true, false);
}

// The tick difference is taken modulo 2^32, so the 49-day wrap of the tick count costs nothing. Two
// updates within the same millisecond move nothing and keep the last measured speed instead of
// dividing by zero.
void TivanUpdateMotorPosition(quint32 tick)
{
    HardwareState& s = State();
    ZarvoTivanMotorState& m = s.motor;
    const quint32 elapsedMs = tick - m.ulLastTick;
    if (elapsedMs > 0)
    {
        // A demo or test running at a time scale moves the syringe that much faster.
        const double dt = elapsedMs / 1000.0 * ZarvoClock::TimeScale();
        const double before = m.fPosition;
        double position = before + m.fSignedSpeed * dt / (m.bHalfStep ? 2.0 : 1.0);
        position = std::max(position, 0.0);
        m.fPosition = static_cast<float>(position);
        m.fActualSpeed = static_cast<float>((position - before) / dt);
        m.ulLastTick = tick;
    }
    TivanIsAtHomeEOS();
    TivanIsAtWasteEOS();
    const bool towardsHome = s.bPowered && s.bLoaded ? ReadRegisterBit(kRegMotor, 1) : m.bDirection;
    if ((m.bAtHome && towardsHome) || (m.bAtWasteEnd && !towardsHome))
    {
        TivanStopMotor();
        // The stroke's bit goes and ready comes back; acquisition bits stay, since the acquisition runs on.
        s.lnDriverStatus = (s.lnDriverStatus & (kStatusEventDetection | kStatusRawData)) | kStatusReady;
    }
}

bool TivanIsAtHomeEOS()
{
    HardwareState& s = State();
    ZarvoTivanMotorState& m = s.motor;
    if (s.bPowered && s.bLoaded)
        m.bAtHome = !ReadRegisterBit(kRegMotor, 4);
    if (m.bAtHome)
        m.fPosition = 0.0f;
    return m.bAtHome;
}

void TivanIsAtWasteEOS()
{
    ZarvoTivanMotorState& m = State().motor;
    if (m.fPosition >= kTivanWasteEnd)
    {
        m.fPosition = kTivanWasteEnd;
        m.bAtWasteEnd = true;
    }
    else
    {
        m.bAtWasteEnd = false;
    }
}

bool TivanSetPMHighVoltage(int output, int value)
{
    if (!Loaded() || output < 0 || output > 1)
        return false;
    if (!PrepareHighVoltageInterface())
        return false;
    if (value < 0)
        return false;
    const double volts = TivanGetPMSupplyState() ? value / 1000.0 : 0.0;
    return Api().AO_VWrite(kBoard, static_cast<int16_t>(output), volts) == 0;
}

// Truncated to whole volts x 1000; the tiny bias keeps a reading such as 0.57 V, held as 0.5699999...,
// from losing a unit to the binary representation.
int TivanReadPMHighVoltage(int input)
{
    if (!Loaded() || input < 0 || input > 1)
        return -1;
    if (!PrepareHighVoltageInterface())
        return -1;
    double volts = 0.0;
    if (Api().AI_VRead(kBoard, static_cast<int16_t>(input + 4), 1, &volts) != 0 || !PlausibleVolts(volts))
        return -1;
    const double millivolts = volts * 1000.0;
    return static_cast<int>(std::trunc(millivolts + (millivolts >= 0 ? 1e-6 : -1e-6)));
}

bool TivanReadSettingsEEPROM(unsigned char* buffer)
{
    if (!Loaded() || !buffer)
        return false;
    ZarvoTivanBus::ReadSettings(Api(), buffer);
    return true;
}

bool TivanEnableEEPROMWrite()
{
    return Loaded() && ZarvoTivanBus::EnableSettingsWrite(Api());
}

bool TivanWaitEEPROMReady()
{
    return Loaded() && ZarvoTivanBus::WaitSettingsReady(Api());
}

// A memory that refuses to enable writes would make every try wait out its full ready time (512 bytes x
// 3 x 100 ms), so the byte fails at once.
bool TivanWriteSettingsEEPROMByte(int address, unsigned char value)
{
    if (!Loaded() || address < 0 || address >= kTivanSettingsSize)
        return false;
    if (!TivanEnableEEPROMWrite())
        return false;
    bool written = false;
    for (int attempt = 0; attempt < ZarvoTivanBus::kSettingsWriteTries && !written; ++attempt)
        written = ZarvoTivanBus::WriteSettingsByteOnce(Api(), address, value);
    ZarvoTivanBus::DisableSettingsWrite(Api());
    return written;
}

bool TivanVerifySettingsCRC(unsigned char* buffer)
{
    return ZarvoTivanBus::AcceptSettingsCrc(buffer);
}

bool TivanRetrievePersistentSettings(unsigned char* buffer)
{
    if (!buffer || !State().bPowered || !TivanReadSettingsEEPROM(buffer))
        return false;
    return TivanVerifySettingsCRC(buffer);
}

// The read-back is compared byte for byte: a memory that kept an older image with a valid CRC (writes
// silently lost) would pass a CRC check alone.
bool TivanStorePersistentSettings(unsigned char* buffer)
{
    if (!buffer || !State().bPowered || !Loaded())
        return false;
    const unsigned crc = ZarvoTivanBus::SettingsImageCrc(buffer);
    buffer[510] = static_cast<unsigned char>(crc >> 8);
    buffer[511] = static_cast<unsigned char>(crc & 0xFF);
    for (int address = 0; address < kTivanSettingsSize; ++address)
    {
        if (!TivanWriteSettingsEEPROMByte(address, buffer[address]))
            return false;
    }
    unsigned char scratch[kTivanSettingsSize];
    if (!TivanReadSettingsEEPROM(scratch) || !TivanVerifySettingsCRC(scratch))
        return false;
    return std::memcmp(scratch, buffer, kTivanSettingsSize) == 0;
}

short* TivanAcquisitionBuffer()
{
    return State().acquisitionBuffer;
}

// The double buffer must hold both halves: a rate whose halves do not fit, or that gives no scans per
// half, is refused rather than letting the card write past the buffer.
bool StartDoubleBufferedAcquisition(int channels, long rate, bool& acquiring, short* buffer, long bufferSize)
{
    HardwareState& s = State();
    acquiring = false;
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    if (!s.bCardPresent || !pool || !buffer || channels < 1)
        return false;
    pool->ResetAllBuffers();
    const long halfScans = rate / 8;
    if (halfScans < 1 || halfScans * channels * 2 > bufferSize)
        return false;
    s.lnHalfBufferScans = halfScans;
    s.nChannels = channels;
    s.bTransferStopped.store(false);
    s.nFault.store(0);
    s.pPool.store(pool);
    CardApi& api = Api();
    if (api.Config_DAQ_Event_Message(kBoard, kEventAdd, kChannelList, kEventEveryNScans,
                                     static_cast<int32_t>(halfScans), 0, 0, 0, 0, nullptr, 0,
                                     TivanDAQEventCallback) != 0)
    {
        s.pPool.store(nullptr);
        return false;
    }
    int16_t timebase = 0;
    uint16_t interval = 0;
    const uint32_t count = static_cast<uint32_t>(halfScans * channels * 2);
    if (api.DAQ_Rate(static_cast<double>(rate) * channels, 0, &timebase, &interval) != 0 ||
        api.Lab_ISCAN_Start(kBoard, static_cast<int16_t>(channels), 1, buffer, count, timebase, interval,
                            0) != 0)
    {
        api.Config_DAQ_Event_Message(kBoard, kEventRemove, kChannelList, kEventEveryNScans,
                                     static_cast<int32_t>(halfScans), 0, 0, 0, 0, nullptr, 0,
                                     TivanDAQEventCallback);
        s.pPool.store(nullptr);
        return false;
    }
    acquiring = true;
    s.bAcquiring.store(true);
    return true;
}

void StopDoubleBufferedAcquisition(bool& acquiring)
{
    HardwareState& s = State();
    if (s.bLoaded)
    {
        CardApi& api = Api();
        api.ICTR_Reset(kBoard, s.shCounter, 0);
        api.Config_DAQ_Event_Message(kBoard, kEventRemove, kChannelList, kEventEveryNScans,
                                     static_cast<int32_t>(s.lnHalfBufferScans), 0, 0, 0, 0, nullptr, 0,
                                     TivanDAQEventCallback);
    }
    acquiring = false;
    s.bAcquiring.store(false);
    if (s.bLoaded)
        Api().DAQ_Clear(kBoard);
    // The card calls back no more: the newest buffer may go to the consumers now.
    if (CAcqBuffMgr* pool = s.pPool.exchange(nullptr))
        pool->ProducerStopped();
}

void TivanDAQEventCallback(int16_t /*board*/, int16_t /*event*/, uint32_t /*scans*/)
{
    HardwareState& s = State();
    // A stopped transfer stays stopped until the host restarts the card; staying silent lets the
    // watchdog see it.
    if (s.bTransferStopped.load())
        return;
    const long calls = ++s.lnEventCallCount;
    s.bWatchdogFlag.store(true);
    CAcqBuffMgr* pool = s.pPool.load();
    CAcqBuffer* buffer = pool ? pool->GetFreeBuffer() : nullptr;
    if (!buffer)
    {
        s.lnFaultCallCount.store(calls);
        s.nFault.store(static_cast<int>(ETivanAcquisitionFault::NoFreeBuffer));
        s.bTransferStopped.store(true);
        return;
    }
    const uint32_t capacity = static_cast<uint32_t>(std::max(0L, buffer->GetCapacity()));
    uint32_t points = 0;
    int16_t stopped = 0;
    if (s.api.DAQ_DB_Transfer(kBoard, buffer->GetData(), capacity, &points, &stopped) != 0)
    {
        pool->ReleaseBuffer(buffer, 0);
        return;
    }
    if (points > capacity)
    {
        pool->ReleaseBuffer(buffer, 0);
        s.lnFaultCallCount.store(calls);
        s.nFault.store(static_cast<int>(ETivanAcquisitionFault::OversizeTransfer));
        s.bTransferStopped.store(true);
        return;
    }
    buffer->SetCount(static_cast<long>(points));
    pool->QueueFilledBuffer(buffer);
}

bool TivanCheckAcquisition()
{
    if (!Loaded())
        return false;
    int16_t stopped = 0;
    uint32_t retrieved = 0;
    return Api().DAQ_Check(kBoard, &stopped, &retrieved) == 0;
}

int TivanGetActualRawDataRate(int channels, long rate)
{
    return Loaded() ? ZarvoTivanBus::ActualScanRate(Api(), channels, rate) : 0;
}

bool TivanIsAcquiring()
{
    return State().bAcquiring.load();
}

long TivanGetEventCallCount()
{
    return State().lnEventCallCount.load();
}

long TivanGetHalfBufferScans()
{
    return State().lnHalfBufferScans;
}

ETivanAcquisitionFault TivanTakeAcquisitionFault(long& callCount)
{
    HardwareState& s = State();
    const int fault = s.nFault.exchange(0);
    callCount = s.lnFaultCallCount.load();
    return static_cast<ETivanAcquisitionFault>(fault);
}

long TivanGetDriverStatus()
{
    return State().lnDriverStatus;
}

void TivanSetDriverStatus(long status)
{
    State().lnDriverStatus = status;
}

void TivanSetWatchdogFlag()
{
    State().bWatchdogFlag.store(true);
}

bool TivanTestAndClearWatchdogFlag()
{
    return State().bWatchdogFlag.exchange(false);
}

// The position timer object is kept (only its timer stops): it may be the very object whose timer event
// is running when a stroke ends, and it must not be destroyed after the application object at exit.
void TivanResetHardwareLayer()
{
    State().Reset();
}

void HardwareState::Reset()
{
    HardwareState& s = *this;
    if (s.bAcquiring.load())
    {
        bool acquiring = true;
        StopDoubleBufferedAcquisition(acquiring);
    }
    TivanUnloadDAQLibrary();
    StopPositionTimer();
    s.lnEventCallCount.store(0);
    s.lnHalfBufferScans = 20000;
    s.shCounter = 1;
    s.nChannels = 4;
    s.motor = ZarvoTivanMotorState();
    s.lnDriverStatus = 0;
    s.bWatchdogFlag.store(false);
    s.pPool.store(nullptr);
    s.bTransferStopped.store(false);
    s.nFault.store(0);
    s.lnFaultCallCount.store(0);
}
