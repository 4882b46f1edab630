#include "sim/card/CZarvoSimCard.h"

#include "sim/common/CZarvoSimGeneratorSource.h"
#include "sim/common/CZarvoSimRecordingSource.h"

#include <algorithm>
#include <chrono>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// The board behind the card library's entry points. Register bus: port 2 bits 0-3 select a register and
// bit 7 is the strobe; on its rising edge the byte on port 1 is latched into the selected register; port 0
// reads the selected register back, with the instrument's inputs in it (home sensor, switches, the
// settings memory's data and write-enable lines, the high-voltage interface, the firmware version).
//
// Settings memory: a 512 x 8 serial memory with the three-wire command set. Register 1 bit 7 is chip
// select, bit 6 the clock, bit 5 the data into the memory; data is taken on the clock's rising edge. A
// read puts a dummy 0 on the data line after the address, then each rising edge shifts out the next bit,
// most significant first, running on into the next byte. A write is programmed when chip select falls
// after the eighth data bit, if writes are enabled; selecting again then shows busy (0) on the data line
// for two reads and ready (1) after. Port 0 bit 7 reads 1 while writes are disabled.
//
// Acquisition: the card's thread fills the halves of the host's double buffer alternately and calls the
// call-back once per half, in real time (scaled by the pacing speed) or, in stepped pacing, only when a
// test asks for half buffers. Its lock order is call-back lock, then board lock; whoever removes the
// call-back drops the board lock before waiting on the call-back lock.

namespace
{
constexpr int kSelectMask = 0x0F;
constexpr uint8_t kStrobeBit = 0x80;
constexpr uint8_t kChipSelectBit = 0x80;
constexpr uint8_t kClockBit = 0x40;
constexpr uint8_t kDataBit = 0x20;
constexpr int kBusyPolls = 2;
constexpr int kGeneratedPulses = 1000;
// The sources give the four channels of the instrument at the generator's slower rate: the card's 12-bit
// converter samples at most 40,000 frames per second.
constexpr int kSourceChannels = 4;
constexpr int kSourceRate = 40000;
// A headerless recording holds the card's four channels at the instrument's own rate.
constexpr int kHeaderlessRate = 30000;
thread_local bool t_onCardThread = false;
// What the supply monitors behind multiplexer channels 12 to 15 read on a healthy instrument.
constexpr double kOwnSupply[4] = {5.0, 6.0, 6.0, 3.3};

// The image an instrument leaves the factory with: zeros, the settings tag (format 2) at 416, the serial
// number at 477 (length) and 478, and the CRC-16 (polynomial 0x1021, start 0) of bytes 0-509 in 510-511.
void FactoryImage(uint8_t* memory)
{
    std::memset(memory, 0, CZarvoSimCard::kSettingsSize);
    const uint8_t tag[] = {4, 'E', 'E', '0', '2'};
    std::memcpy(memory + 416, tag, sizeof(tag));
    const char serial[] = "ZRV0100000";
    memory[477] = sizeof(serial) - 1;
    std::memcpy(memory + 478, serial, sizeof(serial) - 1);
    const uint16_t crc = CZarvoSimCard::SettingsCrc(memory, 510);
    memory[510] = static_cast<uint8_t>(crc >> 8);
    memory[511] = static_cast<uint8_t>(crc & 0xFF);
}

double Power10(int exponent)
{
    double value = 1.0;
    for (int i = 0; i < exponent; ++i)
        value *= 10.0;
    for (int i = 0; i > exponent; --i)
        value /= 10.0;
    return value;
}
// The generator models a 16-bit converter; the card converts to 12 bits, so every generated sample is
// divided by 8 and held within 0..4095, as the card's own converter would clip it.
void ToCardRange(int16_t* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::clamp(static_cast<int>(std::lround(samples[i] / 8.0)), 0, 4095));
}
} // namespace

CZarvoSimCard& CZarvoSimCard::Instance()
{
    static CZarvoSimCard card;
    return card;
}

CZarvoSimCard::CZarvoSimCard()
    : m_faults({EZarvoSimFault::PowerOff, EZarvoSimFault::StalledCallback, EZarvoSimFault::OversizeTransfer,
                EZarvoSimFault::EepromBusy, EZarvoSimFault::EepromWriteProtect,
                EZarvoSimFault::HighVoltageInterface})
{
    FactoryImage(m_eeprom.memory);
}

CZarvoSimCard::~CZarvoSimCard()
{
    std::unique_lock<std::mutex> lock(m_lock);
    StopThread(lock);
}

uint16_t CZarvoSimCard::SettingsCrc(const uint8_t* data, int size)
{
    unsigned crc = 0;
    for (int i = 0; i < size; ++i)
    {
        crc ^= static_cast<unsigned>(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
        crc &= 0xFFFF;
    }
    return static_cast<uint16_t>(crc);
}

void CZarvoSimCard::SetSupplyVoltage(int channel, double volts)
{
    if (channel < 12 || channel > 15)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_supply[channel - 12] = volts < 0 ? kOwnSupply[channel - 12] : volts;
}

void CZarvoSimCard::Reset()
{
    std::unique_lock<std::mutex> lock(m_lock);
    StopThread(lock);
    m_deviceCode = ZarvoTivanCard::kDeviceCodeA;
    std::memset(m_registers, 0, sizeof(m_registers));
    m_port1 = m_port2 = 0;
    m_firmware = 0x23;
    m_analogOut[0] = m_analogOut[1] = 0.0;
    std::copy(std::begin(kOwnSupply), std::end(kOwnSupply), std::begin(m_supply));
    m_clock = nullptr;
    m_ownBaseMs = 0.0;
    m_ownRealBase = std::chrono::steady_clock::now();
    m_syringeSteps = kSyringePowerOnSteps;
    m_syringeMs = 0.0;
    m_switches[0] = m_switches[1] = false;
    std::fill(std::begin(m_counterCount), std::end(m_counterCount), 0);
    m_eeprom = Eeprom();
    FactoryImage(m_eeprom.memory);
    m_faults.ClearAll();
    m_callback = nullptr;
    m_eventScans = 0;
    m_doubleBuffered = false;
    m_running = false;
    m_buffer = nullptr;
    m_count = 0;
    m_halfReady = false;
    m_halves = m_halvesDone = m_callbacks = 0;
    m_stepped = false;
    m_speed = 1.0;
    m_credits = 0;
    m_dataCeilingMs = -1.0;
    // The generated samples are kept, back at their first stretch: making them again gives the same samples.
    m_recording.reset();
    if (m_generator)
        m_generator->Rewind();
    m_log.clear();
}

bool CZarvoSimCard::SetFault(const std::string& name, bool on)
{
    std::lock_guard<std::mutex> guard(m_lock);
    EZarvoSimFault fault;
    // The card's faults hold until they are switched off.
    return ZarvoSimFault::FromName(QString::fromStdString(name), fault) && m_faults.Set(fault, on ? -1 : 0);
}

void CZarvoSimCard::SetDeviceCode(int16_t code)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_deviceCode = code;
}

void CZarvoSimCard::SetSwitch(int index, bool on)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (index == 0 || index == 1)
        m_switches[index] = on;
}

void CZarvoSimCard::SetHomeSensor(bool atHome)
{
    std::lock_guard<std::mutex> guard(m_lock);
    AdvanceSyringe();
    m_syringeSteps = atHome ? 0.0 : kSyringeTravelSteps / 2;
}

double CZarvoSimCard::GetSyringePosition()
{
    std::lock_guard<std::mutex> guard(m_lock);
    AdvanceSyringe();
    return m_syringeSteps;
}

void CZarvoSimCard::SetClock(InstrumentClock clock)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The travel so far counts in the old clock's time; from here on the new one's.
    AdvanceSyringe();
    m_clock = clock;
    m_syringeMs = NowMs();
    if (!m_clock)
        m_dataCeilingMs = -1.0;
}

double CZarvoSimCard::OwnMs() const
{
    const auto real = std::chrono::steady_clock::now() - m_ownRealBase;
    return m_ownBaseMs + std::chrono::duration<double, std::milli>(real).count() * m_speed;
}

double CZarvoSimCard::NowMs()
{
    return m_clock ? static_cast<double>(m_clock()) : OwnMs();
}

void CZarvoSimCard::SetFirmware(uint8_t version)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_firmware = version;
}

int CZarvoSimCard::GetRegister(int reg)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return reg >= 0 && reg < 16 ? m_registers[reg] : -1;
}

double CZarvoSimCard::GetAnalogOutput(int channel)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return channel == 0 || channel == 1 ? m_analogOut[channel] : 0.0;
}

void CZarvoSimCard::GetSettingsMemory(uint8_t* out, int size)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (out && size > 0)
        std::memcpy(out, m_eeprom.memory, static_cast<size_t>(std::min(size, kSettingsSize)));
}

void CZarvoSimCard::SetSettingsMemory(const uint8_t* in, int size)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (in && size > 0)
        std::memcpy(m_eeprom.memory, in, static_cast<size_t>(std::min(size, kSettingsSize)));
}

bool CZarvoSimCard::SetSampleSource(const QString& path, QString* error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_running)
    {
        if (error)
            *error = QStringLiteral("The card is acquiring.");
        return false;
    }
    if (path.isEmpty())
    {
        m_recording.reset();
        return true;
    }
    auto recording = std::make_unique<CZarvoSimRecordingSource>();
    if (!recording->Open(path, error, kSourceChannels, kHeaderlessRate))
        return false;
    if (recording->RecordedChannels() != kSourceChannels || recording->FrameCount() < 1)
    {
        if (error)
            *error = QStringLiteral("The recording has %1 channels and %2 frames; the card samples %3 channels.")
                         .arg(recording->RecordedChannels())
                         .arg(recording->FrameCount())
                         .arg(kSourceChannels);
        return false;
    }
    m_recording = std::move(recording);
    // The generator starts afresh after a recording, with its first stretch.
    m_generator.reset();
    return true;
}

// A recording when one is set, else the generator (made when first needed).
IZarvoSimSampleSource* CZarvoSimCard::Source()
{
    if (m_recording)
        return m_recording.get();
    if (!m_generator)
        m_generator = std::make_unique<CZarvoSimGeneratorSource>(kGeneratedPulses, 1);
    return m_generator.get();
}

void CZarvoSimCard::SetPacing(bool stepped, double speed)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The card's own time runs on at the new speed from where it stands.
    AdvanceSyringe();
    m_ownBaseMs = OwnMs();
    m_ownRealBase = std::chrono::steady_clock::now();
    if (!m_clock)
        m_syringeMs = m_ownBaseMs;
    m_stepped = stepped;
    m_speed = std::isfinite(speed) && speed > 0.0 ? speed : 1.0;
    if (stepped)
        m_dataCeilingMs = -1.0;
    m_wake.notify_all();
}

int CZarvoSimCard::DeliverHalfBuffers(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_running || !m_stepped || count <= 0)
        return 0;
    const long callbacksBefore = m_callbacks;
    const long target = m_halvesDone + m_credits + count;
    m_credits += count;
    m_wake.notify_all();
    m_wake.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                    [&] { return m_halvesDone >= target || !m_running; });
    return static_cast<int>(m_callbacks - callbacksBefore);
}

long CZarvoSimCard::GetCallbackCount()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_callbacks;
}

std::string CZarvoSimCard::GetCommandLog()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string text;
    for (const std::string& line : m_log)
    {
        text += line;
        text += '\n';
    }
    return text;
}

void CZarvoSimCard::ClearCommandLog()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_log.clear();
}

void CZarvoSimCard::Log(const std::string& line)
{
    m_log.push_back(line);
    while (m_log.size() > kMaxLogLines)
        m_log.pop_front();
}

void CZarvoSimCard::LogCall(const char* name, std::initializer_list<double> args)
{
    std::string line = name;
    char number[32];
    for (double arg : args)
    {
        // Whole values below a million read as "%g" writes them; the card's calls are mostly such, and
        // formatting them as integers keeps a bit-serial memory transfer from spending its time here.
        if (arg == std::trunc(arg) && std::fabs(arg) < 1e6)
        {
            number[0] = ' ';
            const auto end = std::to_chars(number + 1, number + sizeof(number), static_cast<long>(arg)).ptr;
            line.append(number, static_cast<size_t>(end - number));
        }
        else
        {
            std::snprintf(number, sizeof(number), " %g", arg);
            line += number;
        }
    }
    Log(line);
}

void CZarvoSimCard::StopThread(std::unique_lock<std::mutex>& lock)
{
    m_running = false;
    m_dataCeilingMs = -1.0;
    m_halfReady = false;
    m_buffer = nullptr;
    if (!m_thread.joinable())
    {
        m_stopThread = false;
        return;
    }
    m_stopThread = true;
    m_wake.notify_all();
    // Stopped from inside its own call-back: the thread ends when the call-back returns and is
    // collected by the next start or reset.
    if (t_onCardThread)
        return;
    lock.unlock();
    m_thread.join();
    lock.lock();
    m_stopThread = false;
    m_wake.notify_all();
}

int16_t CZarvoSimCard::InitBoards(int16_t board, int16_t* deviceCode)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("Init_DA_Brds", {double(board)});
    if (!BoardOk(board) || !deviceCode)
        return kErrBoard;
    *deviceCode = m_deviceCode;
    return 0;
}

int16_t CZarvoSimCard::AOConfigure(int16_t board, int16_t channel, int16_t polarity, int16_t reference,
                                   double volts, int16_t updateMode)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("AO_Configure",
            {double(board), double(channel), double(polarity), double(reference), volts, double(updateMode)});
    if (!BoardOk(board))
        return kErrBoard;
    return channel == 0 || channel == 1 ? 0 : kErrParameter;
}

int16_t CZarvoSimCard::AIConfigure(int16_t board, int16_t channel, int16_t mode, int16_t range,
                                   int16_t polarity, int16_t driveAIS)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("AI_Configure", {double(board), double(channel), double(mode), double(range), double(polarity),
                             double(driveAIS)});
    if (!BoardOk(board))
        return kErrBoard;
    return channel >= -1 && channel < 16 ? 0 : kErrParameter;
}

int16_t CZarvoSimCard::AIVRead(int16_t board, int16_t channel, int16_t gain, double* volts)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("AI_VRead", {double(board), double(channel), double(gain)});
    if (!BoardOk(board))
        return kErrBoard;
    if (!volts || channel < 0 || channel >= 16)
        return kErrParameter;
    if (m_running)
        return kErrState;
    double value = 0.0;
    if (channel == 7)
    {
        // The instrument's supply monitors, selected by register 3.
        if (m_registers[3] >= 12 && m_registers[3] <= 15)
            value = m_supply[m_registers[3] - 12];
        if (m_faults.IsOn(EZarvoSimFault::PowerOff))
            value = 0.02;
    }
    else if (channel == 4 || channel == 5)
    {
        // The photomultiplier supplies follow their outputs while the supply is switched on.
        const bool supplyOn = (m_registers[2] & 0x04) != 0;
        value = supplyOn && !m_faults.IsOn(EZarvoSimFault::PowerOff) ? m_analogOut[channel - 4] : 0.0;
    }
    *volts = value;
    return 0;
}

int16_t CZarvoSimCard::AOVWrite(int16_t board, int16_t channel, double volts)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("AO_VWrite", {double(board), double(channel), volts});
    if (!BoardOk(board))
        return kErrBoard;
    if ((channel != 0 && channel != 1) || !std::isfinite(volts) || volts < -10.0 || volts > 10.0)
        return kErrParameter;
    m_analogOut[channel] = volts;
    return 0;
}

int16_t CZarvoSimCard::DAQClear(int16_t board)
{
    std::unique_lock<std::mutex> lock(m_lock);
    LogCall("DAQ_Clear", {double(board)});
    if (!BoardOk(board))
        return kErrBoard;
    StopThread(lock);
    return 0;
}

int16_t CZarvoSimCard::DAQConfig(int16_t board, int16_t startTrigger, int16_t externalConversion)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("DAQ_Config", {double(board), double(startTrigger), double(externalConversion)});
    return BoardOk(board) ? 0 : kErrBoard;
}

int16_t CZarvoSimCard::DAQCheck(int16_t board, int16_t* stopped, uint32_t* retrieved)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("DAQ_Check", {double(board)});
    if (!BoardOk(board))
        return kErrBoard;
    if (stopped)
        *stopped = m_running ? 0 : 1;
    if (retrieved)
        *retrieved = static_cast<uint32_t>(m_halves * static_cast<long>(m_halfScans));
    return 0;
}

int16_t CZarvoSimCard::DAQRate(double rate, int16_t units, int16_t* timebase, uint16_t* interval)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("DAQ_Rate", {rate, double(units)});
    if (!timebase || !interval || units != 0 || !std::isfinite(rate) || rate <= 0.0)
        return kErrParameter;
    // The fastest clock whose interval still fits the 16-bit counter.
    for (int16_t t = 0; t <= 5; ++t)
    {
        const double ticks = std::round(Power10(7 - t) / rate);
        if (ticks >= 2.0 && ticks <= 65535.0)
        {
            *timebase = t;
            *interval = static_cast<uint16_t>(ticks);
            return 0;
        }
    }
    return kErrParameter;
}

int16_t CZarvoSimCard::DAQDBConfig(int16_t board, int16_t doubleBuffered)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("DAQ_DB_Config", {double(board), double(doubleBuffered)});
    if (!BoardOk(board))
        return kErrBoard;
    m_doubleBuffered = doubleBuffered != 0;
    return 0;
}

int16_t CZarvoSimCard::DAQDBTransfer(int16_t board, int16_t* samples, uint32_t capacity, uint32_t* points,
                                     int16_t* stopped)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("DAQ_DB_Transfer", {double(board), double(capacity)});
    if (!BoardOk(board))
        return kErrBoard;
    if (!samples || !points)
        return kErrParameter;
    *points = 0;
    if (stopped)
        *stopped = m_running ? 0 : 1;
    if (!m_halfReady || !m_buffer)
        return kErrNoData;
    const uint32_t half = m_halfScans * static_cast<uint32_t>(m_channels);
    std::memcpy(samples, m_buffer + static_cast<size_t>(m_readyHalf) * half,
                sizeof(int16_t) * std::min(half, capacity));
    *points = m_faults.IsOn(EZarvoSimFault::OversizeTransfer) ? std::max(half, capacity + 1) : half;
    m_halfReady = false;
    return 0;
}

int16_t CZarvoSimCard::DIGPrtConfig(int16_t board, int16_t port, int16_t latchMode, int16_t direction)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("DIG_Prt_Config", {double(board), double(port), double(latchMode), double(direction)});
    if (!BoardOk(board))
        return kErrBoard;
    // The instrument's wiring: port 0 comes in, ports 1 and 2 go out.
    const bool wired = (port == 0 && direction == 0) || ((port == 1 || port == 2) && direction == 1);
    return wired ? 0 : kErrParameter;
}

int16_t CZarvoSimCard::ICTRReset(int16_t board, int16_t counter, int16_t state)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("ICTR_Reset", {double(board), double(counter), double(state)});
    if (!BoardOk(board))
        return kErrBoard;
    if (counter < 0 || counter > 2)
        return kErrParameter;
    AdvanceSyringe();
    m_counterCount[counter] = 0;
    return 0;
}

int16_t CZarvoSimCard::ICTRSetup(int16_t board, int16_t counter, int16_t mode, uint16_t count, int16_t binary)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("ICTR_Setup", {double(board), double(counter), double(mode), double(count), double(binary)});
    if (!BoardOk(board))
        return kErrBoard;
    if (counter < 0 || counter > 2 || mode < 0 || mode > 5)
        return kErrParameter;
    AdvanceSyringe();
    m_counterCount[counter] = count;
    return 0;
}

int16_t CZarvoSimCard::SetDeviceInfo(int16_t board, uint32_t type, uint32_t value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("Set_DAQ_Device_Info", {double(board), double(type), double(value)});
    return BoardOk(board) ? 0 : kErrBoard;
}

int16_t CZarvoSimCard::DIGInPort(int16_t board, int16_t port, int16_t* pattern)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("DIG_In_Port", {double(board), double(port)});
    if (!BoardOk(board))
        return kErrBoard;
    if (!pattern || port < 0 || port > 2)
        return kErrParameter;
    *pattern = port == 0 ? InputPort() : (port == 1 ? m_port1 : m_port2);
    return 0;
}

int16_t CZarvoSimCard::DIGOutPort(int16_t board, int16_t port, int16_t pattern)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("DIG_Out_Port", {double(board), double(port), double(pattern)});
    if (!BoardOk(board))
        return kErrBoard;
    if (port == 1)
        m_port1 = static_cast<uint8_t>(pattern);
    else if (port == 2)
        WritePort2(static_cast<uint8_t>(pattern));
    else
        return kErrParameter;
    return 0;
}

int16_t CZarvoSimCard::DIGOutLine(int16_t board, int16_t port, int16_t line, int16_t state)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("DIG_Out_Line", {double(board), double(port), double(line), double(state)});
    if (!BoardOk(board))
        return kErrBoard;
    if (line < 0 || line > 7 || (port != 1 && port != 2))
        return kErrParameter;
    const uint8_t mask = static_cast<uint8_t>(1u << line);
    uint8_t value = port == 1 ? m_port1 : m_port2;
    value = state ? static_cast<uint8_t>(value | mask) : static_cast<uint8_t>(value & ~mask);
    if (port == 1)
        m_port1 = value;
    else
        WritePort2(value);
    return 0;
}

int16_t CZarvoSimCard::DIGInLine(int16_t board, int16_t port, int16_t line, int16_t* state)
{
    std::lock_guard<std::mutex> guard(m_lock);
    LogCall("DIG_In_Line", {double(board), double(port), double(line)});
    if (!BoardOk(board))
        return kErrBoard;
    if (!state || line < 0 || line > 7 || port < 0 || port > 2)
        return kErrParameter;
    const uint8_t value = port == 0 ? InputPort() : (port == 1 ? m_port1 : m_port2);
    *state = (value >> line) & 1;
    return 0;
}

int16_t CZarvoSimCard::ConfigEventMessage(int16_t board, int16_t mode, const char* channels, int16_t event,
                                          int32_t trigger0, ZarvoDAQEventCallback callback)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        LogCall("Config_DAQ_Event_Message", {double(board), double(mode), double(event), double(trigger0)});
        if (!BoardOk(board))
            return kErrBoard;
        if (mode == ZarvoTivanCard::kEventAdd)
        {
            if (!channels || std::strcmp(channels, "AI0") != 0 ||
                event != ZarvoTivanCard::kEventEveryNScans || trigger0 <= 0 || !callback)
                return kErrParameter;
            m_callback = callback;
            m_eventScans = trigger0;
            return 0;
        }
        if (mode != ZarvoTivanCard::kEventRemove)
            return kErrParameter;
        m_callback = nullptr;
        m_eventScans = 0;
    }
    // A call-back already running finishes before the message counts as removed; the card's own thread
    // removing it from inside the call-back cannot wait for itself.
    if (!t_onCardThread)
        std::lock_guard<std::mutex> wait(m_callbackLock);
    return 0;
}

int16_t CZarvoSimCard::LabISCANStart(int16_t board, int16_t channels, int16_t gain, int16_t* buffer,
                                     uint32_t count, int16_t timebase, uint16_t interval,
                                     uint16_t scanInterval)
{
    std::unique_lock<std::mutex> lock(m_lock);
    LogCall("Lab_ISCAN_Start", {double(board), double(channels), double(gain), double(count),
                                double(timebase), double(interval), double(scanInterval)});
    if (!BoardOk(board))
        return kErrBoard;
    if (m_running)
        return kErrState;
    if (!buffer || channels < 1 || channels > 16 || count < 2u * channels || count % (2u * channels) != 0 ||
        interval < 1 || timebase < -3 || timebase > 7 || !m_doubleBuffered)
        return kErrParameter;
    const uint32_t halfScans = count / (2u * channels);
    if (m_callback && static_cast<uint32_t>(m_eventScans) != halfScans)
        return kErrParameter;
    if (!Source()->Start(kSourceChannels, kSourceRate, nullptr))
        return kErrState;
    // A thread that stopped itself from inside a call-back is collected here; it cannot collect itself.
    if (m_thread.joinable())
    {
        if (t_onCardThread)
            return kErrState;
        StopThread(lock);
    }
    m_buffer = buffer;
    m_count = count;
    m_channels = channels;
    m_halfScans = halfScans;
    m_scanRate = Power10(7 - timebase) / (static_cast<double>(interval) * channels);
    m_halves = m_halvesDone = 0;
    m_halfReady = false;
    m_credits = 0;
    // A stalled event mechanism recovers when the acquisition is programmed again.
    m_faults.Clear(EZarvoSimFault::StalledCallback);
    m_running = true;
    // On the host's clock the scan's halves are due at its own times, and that clock waits for them.
    m_scanStartMs = NowMs();
    m_dataCeilingMs = m_clock && !m_stepped ? m_scanStartMs + HalfMs() : -1.0;
    m_thread = std::thread(&CZarvoSimCard::ThreadMain, this);
    return 0;
}

void CZarvoSimCard::ThreadMain()
{
    using Clock = std::chrono::steady_clock;
    t_onCardThread = true;
    std::unique_lock<std::mutex> lock(m_lock);
    Clock::time_point due = Clock::now();
    std::vector<int16_t> frames;
    while (!m_stopThread)
    {
        if (m_stepped)
        {
            m_wake.wait(lock, [&] { return m_stopThread || m_credits > 0 || !m_stepped; });
            if (m_stopThread || !m_stepped)
            {
                due = Clock::now();
                continue;
            }
        }
        else if (m_clock)
        {
            // The next half when the host's clock reaches its time; the clock stands at that time until the
            // half is called back, so a card held off the processor delays the instrument, not its data.
            const double dueMs = m_scanStartMs + static_cast<double>(m_halves + 1) * HalfMs();
            const double nowMs = NowMs();
            if (nowMs < dueMs)
            {
                const double realMs = std::clamp((dueMs - nowMs) / m_speed, 0.05, 50.0);
                m_wake.wait_for(lock, std::chrono::duration<double, std::milli>(realMs),
                                [&] { return m_stopThread || m_stepped; });
                due = Clock::now();
                continue;
            }
        }
        else
        {
            const double seconds = m_halfScans / m_scanRate / m_speed;
            due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            if (m_wake.wait_until(lock, due, [&] { return m_stopThread || m_stepped; }))
                continue;
        }
        // One half of the double buffer: the source's frames cut or padded to the scanned channels.
        const int sourceChannels = kSourceChannels;
        frames.resize(static_cast<size_t>(m_halfScans) * sourceChannels);
        Source()->Fill(frames.data(), static_cast<int>(m_halfScans));
        if (!m_recording)
            ToCardRange(frames.data(), frames.size());
        ApplyDetectors(frames.data(), m_halfScans, sourceChannels);
        const int half = static_cast<int>(m_halves % 2);
        int16_t* target = m_buffer + static_cast<size_t>(half) * m_halfScans * m_channels;
        for (uint32_t scan = 0; scan < m_halfScans; ++scan)
        {
            for (int c = 0; c < m_channels; ++c)
                target[static_cast<size_t>(scan) * m_channels + c] =
                    c < sourceChannels ? frames[static_cast<size_t>(scan) * sourceChannels + c] : int16_t(0);
        }
        m_halfReady = true;
        m_readyHalf = half;
        ++m_halves;
        if (m_stepped)
            --m_credits;
        const bool stalled = m_faults.IsOn(EZarvoSimFault::StalledCallback);
        const uint32_t scans = m_halfScans;
        lock.unlock();
        bool called = false;
        if (!stalled)
        {
            std::lock_guard<std::mutex> callbackGuard(m_callbackLock);
            ZarvoDAQEventCallback callback = nullptr;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                callback = m_stopThread ? nullptr : m_callback;
            }
            if (callback)
            {
                callback(ZarvoTivanCard::kBoard, ZarvoTivanCard::kEventEveryNScans, scans);
                called = true;
            }
        }
        lock.lock();
        if (called)
            ++m_callbacks;
        ++m_halvesDone;
        if (m_dataCeilingMs.load() >= 0.0 && m_running)
            m_dataCeilingMs = m_scanStartMs + static_cast<double>(m_halvesDone + 1) * HalfMs();
        m_wake.notify_all();
    }
}

// The source gives what the detectors see at the lowest photodiode gain and, for the photomultipliers, at
// 0.4 V on their control inputs (the voltage the engines apply by default). The instrument scales each
// channel's excursion above its baseline (the median of the half buffer; cells cover a small share of it):
//   forward scatter (the fourth channel): 2 ^ (gain - 1) for its gain 1 to 6 in register 4 bits 0-2,
//     0 counting as 1;
//   yellow (third) and red (second): (V / 0.4 V) ^ 7.141, the power law of a photomultiplier's gain in its
//     voltage, for the voltage V on analog output 0 and 1 while the supply is on (register 2 bit 2); an
//     output at 0 V leaves the source's level.
// Green has no supply of its own on this board and keeps the source's level.
void CZarvoSimCard::ApplyDetectors(int16_t* frames, uint32_t scans, int channels)
{
    if (scans == 0 || channels < 4)
        return;
    double factors[4] = {1.0, 1.0, 1.0, 1.0};
    factors[3] = std::exp2(std::max(m_registers[4] & 0x07, 1) - 1);
    if (m_registers[2] & 0x04)
    {
        for (int output = 0; output < 2; ++output)
            if (m_analogOut[output] > 0.0)
                factors[2 - output] = std::pow(m_analogOut[output] / kReferenceControlVolts, 7.141);
    }
    m_scratch.resize(scans);
    for (int c = 0; c < 4; ++c)
    {
        if (factors[c] == 1.0)
            continue;
        for (uint32_t f = 0; f < scans; ++f)
            m_scratch[f] = frames[static_cast<size_t>(f) * channels + c];
        const auto middle = m_scratch.begin() + scans / 2;
        std::nth_element(m_scratch.begin(), middle, m_scratch.end());
        const int baseline = *middle;
        for (uint32_t f = 0; f < scans; ++f)
        {
            int16_t& sample = frames[static_cast<size_t>(f) * channels + c];
            // Clamped first, then rounded half up without a library call: this runs per sample.
            const double value = std::clamp(baseline + (sample - baseline) * factors[c], 0.0, 4095.0);
            sample = static_cast<int16_t>(value + 0.5);
        }
    }
}

void CZarvoSimCard::WritePort2(uint8_t value)
{
    const bool rising = (value & kStrobeBit) && !(m_port2 & kStrobeBit);
    m_port2 = value;
    if (rising)
        Latch();
}

void CZarvoSimCard::Latch()
{
    const int reg = m_port2 & kSelectMask;
    if (reg == 15)
        return;
    if (reg == 0)
        AdvanceSyringe();
    m_registers[reg] = m_port1;
    if (reg == 1)
        EepromSignal(m_port1);
}

// The syringe steps while register 0's run bits (0 and 7) are set and both counters count: towards home
// with bit 1 set, away from it otherwise, half as far per step with bit 2 (half step) set. It stops at
// either end of its travel; the home switch is on while it stands at 0.
void CZarvoSimCard::AdvanceSyringe()
{
    const double now = NowMs();
    const double elapsedMs = now - m_syringeMs;
    m_syringeMs = now;
    const uint8_t motor = m_registers[0];
    if (elapsedMs <= 0.0 || (motor & 0x81) != 0x81 || m_counterCount[0] <= 0 || m_counterCount[2] <= 0)
        return;
    const double stepsPerSecond =
        kStepClockHz / (static_cast<double>(m_counterCount[0]) * m_counterCount[2]) * ((motor & 0x04) ? 0.5 : 1.0);
    const double travelled = stepsPerSecond * elapsedMs / 1000.0;
    m_syringeSteps = std::clamp(m_syringeSteps + ((motor & 0x02) ? -travelled : travelled), 0.0,
                                kSyringeTravelSteps);
}

uint8_t CZarvoSimCard::InputPort()
{
    const int reg = m_port2 & kSelectMask;
    switch (reg)
    {
    case 0:
        AdvanceSyringe();
        return static_cast<uint8_t>((m_registers[0] & 0x8F) | (m_syringeSteps <= 0.0 ? 0 : 0x10) |
                                    (m_switches[0] ? 0 : 0x20) | (m_switches[1] ? 0 : 0x40));
    case 1:
    {
        Eeprom& e = m_eeprom;
        bool dataOut = false;
        if (e.phase == Eeprom::Phase::Status)
        {
            if (e.programming && !m_faults.IsOn(EZarvoSimFault::EepromBusy) && --e.busyPolls <= 0)
                e.programming = false;
            dataOut = !e.programming;
        }
        else if (e.phase == Eeprom::Phase::Reading)
        {
            dataOut = e.dataOut;
        }
        return static_cast<uint8_t>((dataOut ? 0x10 : 0) | (e.writeEnabled ? 0 : 0x80));
    }
    case 5:
        if (m_faults.IsOn(EZarvoSimFault::HighVoltageInterface))
            return 0;
        return (m_registers[2] & 0x20) ? 0xFF : static_cast<uint8_t>(m_registers[5] & 0x0F);
    case 15:
        return m_firmware;
    default:
        return m_registers[reg];
    }
}

void CZarvoSimCard::EepromSignal(uint8_t value)
{
    Eeprom& e = m_eeprom;
    const bool select = (value & kChipSelectBit) != 0;
    const bool clock = (value & kClockBit) != 0;
    if (!select)
    {
        if (e.chipSelect && e.phase == Eeprom::Phase::WriteReady && e.writeEnabled)
        {
            e.memory[e.address] = static_cast<uint8_t>(e.shift & 0xFF);
            e.programming = true;
            e.busyPolls = kBusyPolls;
        }
        if (e.chipSelect)
            e.phase = Eeprom::Phase::Idle;
        e.chipSelect = false;
        e.clock = clock;
        e.dataOut = false;
        return;
    }
    if (!e.chipSelect)
    {
        e.chipSelect = true;
        e.phase = e.programming ? Eeprom::Phase::Status : Eeprom::Phase::Idle;
        e.dataOut = false;
    }
    const bool rising = clock && !e.clock;
    e.clock = clock;
    if (rising)
        EepromClockBit((value & kDataBit) != 0);
}

void CZarvoSimCard::EepromClockBit(bool bit)
{
    Eeprom& e = m_eeprom;
    switch (e.phase)
    {
    case Eeprom::Phase::Idle:
    case Eeprom::Phase::Status:
        if (bit)
        {
            e.phase = Eeprom::Phase::Command;
            e.bits = 0;
            e.shift = 0;
        }
        break;
    case Eeprom::Phase::Command:
    {
        e.shift = (e.shift << 1) | (bit ? 1u : 0u);
        if (++e.bits < 11)
            break;
        const uint32_t opcode = (e.shift >> 9) & 3;
        const int address = static_cast<int>(e.shift & 0x1FF);
        e.phase = Eeprom::Phase::Done;
        if (opcode == 2)
        {
            e.phase = Eeprom::Phase::Reading;
            e.address = address;
            e.bitIndex = 8;
            e.dataOut = false;
        }
        else if (opcode == 1)
        {
            e.phase = Eeprom::Phase::WriteData;
            e.address = address;
            e.bits = 0;
            e.shift = 0;
        }
        else if (opcode == 0)
        {
            const int control = address >> 7;
            if (control == 3)
                e.writeEnabled = !m_faults.IsOn(EZarvoSimFault::EepromWriteProtect);
            else if (control == 0)
                e.writeEnabled = false;
        }
        break;
    }
    case Eeprom::Phase::Reading:
        if (e.bitIndex == 0)
        {
            e.address = (e.address + 1) % kSettingsSize;
            e.bitIndex = 8;
        }
        --e.bitIndex;
        e.dataOut = ((e.memory[e.address] >> e.bitIndex) & 1) != 0;
        break;
    case Eeprom::Phase::WriteData:
        e.shift = (e.shift << 1) | (bit ? 1u : 0u);
        if (++e.bits == 8)
            e.phase = Eeprom::Phase::WriteReady;
        break;
    case Eeprom::Phase::WriteReady:
    case Eeprom::Phase::Done:
        break;
    }
}
