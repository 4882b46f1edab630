/*
 * Turns single port and line calls of the card library into register reads and writes, and builds
 * a bit-by-bit serial exchange with the settings memory on top of them. An exchange addresses a
 * register on port 2, moves data over ports 1 and 0, and parks the address again at the end. The
 * serial routines depend on register 1 staying addressed from the first bit to the last, so
 * nothing else may use the bus in between. No lock guards this; callers must keep exchanges from
 * overlapping. Binding has to succeed before any other routine runs, because the entry pointers
 * are called unchecked.
 */
#include "drivers/tube/ZarvoTivanBus.h"

#include "base/CZarvoUtility.h"
#include "platform/ZarvoCardLoader.h"
#include "platform/ZarvoClock.h"

#include <cmath>
#include <thread>

namespace ZarvoTivanBus
{
using namespace ZarvoTivanCard;

namespace
{
// The hardware layer uses 6 as a real register as well; leaving it addressed changes nothing
// there, since data is latched by a strobe.
constexpr int kParkedRegister = 6;
constexpr int kSettingsRegister = 1;

// T is deduced from the slot, so the cast takes whatever signature the slot has; the compiler
// cannot notice an address that belongs to another function.
template <typename T> void BindOne(T& slot, void* address)
{
    slot = reinterpret_cast<T>(address);
}

void SelectRegister(const ZarvoTivanCardEntries& api, int reg)
{
    api.DIG_Out_Port(kBoard, kPortSelect, static_cast<int16_t>(reg & 0xFF));
}

void Park(const ZarvoTivanCardEntries& api)
{
    api.DIG_Out_Port(kBoard, kPortSelect, kParkedRegister);
}

// A failed read gives 0, which callers cannot tell from a register that holds 0.
unsigned char ReadInputPort(const ZarvoTivanCardEntries& api)
{
    int16_t pattern = 0;
    if (api.DIG_In_Port(kBoard, kPortIn, &pattern) != 0)
        return 0;
    return static_cast<unsigned char>(pattern & 0xFF);
}

// The settings memory speaks a three-wire serial protocol through register 1: port 1 line 5 carries the
// data to it, line 6 its clock, and every change is latched into the register by a strobe.
struct Memory
{
    static constexpr int kDataLine = 5;
    static constexpr int kClockLine = 6;
    static constexpr int kDataInLine = 4;
    static constexpr int kWriteEnabledLine = 7;
    // Bits 5 and 6 are 0 in this pattern, so selecting the memory leaves the data and clock lines
    // low.
    static constexpr int16_t kChipSelect = 0x95;
    static constexpr int kReadOpcode = 2;
    static constexpr int kWriteOpcode = 1;
    static constexpr int kControlOpcode = 0;
    static constexpr int kWriteEnableAddress = 0x180;
    static constexpr int kWriteDisableAddress = 0;
    static constexpr qint64 kMinimumWaitMs = 1;
    static constexpr qint64 kReadyTimeoutMs = 100;

    const ZarvoTivanCardEntries& api;

    void Port(int16_t value) const
    {
        api.DIG_Out_Port(kBoard, kPortData, value);
        Strobe(api);
    }
    // Changes one line and leaves the rest of port 1 alone, so the chip-select pattern survives
    // while data and clock toggle.
    void Line(int line, bool state) const
    {
        api.DIG_Out_Line(kBoard, kPortData, static_cast<int16_t>(line), state ? 1 : 0);
        Strobe(api);
    }
    void Clock() const
    {
        Line(kClockLine, true);
        Line(kClockLine, false);
    }
    // The data line is set and latched before the clock rises, so the bit is already stable at the
    // edge.
    void SendBit(bool bit) const
    {
        Line(kDataLine, bit);
        Clock();
    }
    bool DataIn() const
    {
        int16_t state = 0;
        if (api.DIG_In_Line(kBoard, kPortIn, kDataInLine, &state) != 0)
            return false;
        return state != 0;
    }
    // Ends the command in progress, then gives one clock pulse with the select pattern gone; data
    // and clock are left low.
    void Deselect() const
    {
        Port(0);
        SendBit(false);
    }
    void Select() const { Port(kChipSelect); }
    // Sends twelve bits: a start bit, two opcode bits and nine address bits, highest first. A read
    // at address 0 goes out as 1, 10, 000000000. For the control opcode the address field carries
    // the command itself, so 0x180 goes out as 110000000.
    void Command(int opcode, int address) const
    {
        Deselect();
        Select();
        SendBit(true);
        SendBit((opcode & 2) != 0);
        SendBit((opcode & 1) != 0);
        for (int bit = 8; bit >= 0; --bit)
            SendBit(((address >> bit) & 1) != 0);
    }
    // Clocks first and samples after, highest bit first: 1,0,0,0,0,0,1,1 gives 0x83. A failed line
    // read counts as a 0 bit.
    unsigned char ReadByte() const
    {
        unsigned value = 0;
        for (int i = 0; i < 8; ++i)
        {
            Clock();
            value = (value << 1) | (DataIn() ? 1u : 0u);
        }
        return static_cast<unsigned char>(value);
    }
    void SendByte(unsigned char value) const
    {
        for (int bit = 7; bit >= 0; --bit)
            SendBit(((value >> bit) & 1) != 0);
    }
    // Waits on the project clock at its time scale, so a test clock decides how long "1 ms" and "100 ms"
    // are, and a demo at a higher scale waits less.
    bool WaitReady() const
    {
        // Deselecting ends the command that was just sent; selecting again lets the data-in line
        // show the ready state.
        SelectRegister(api, kSettingsRegister);
        Deselect();
        Select();
        const qint64 start = ZarvoClock::MonotonicMs();
        const double scale = ZarvoClock::TimeScale();
        auto elapsed = [&] { return static_cast<double>(ZarvoClock::MonotonicMs() - start) * scale; };
        // Needs strictly more than 1 scaled ms: at scale 1 the clock must read 2 ms past the
        // start, at scale 10 a single millisecond counts as 10 and is enough.
        while (elapsed() <= kMinimumWaitMs)
            std::this_thread::yield();
        bool ready = false;
        for (;;)
        {
            ready = DataIn();
            // The line is sampled before the time is checked, so a ready seen on the last pass
            // still counts after the limit.
            if (ready || elapsed() >= kReadyTimeoutMs)
                break;
            std::this_thread::yield();
        }
        Deselect();
        Park(api);
        return ready;
    }
};
} // namespace

bool Bind(IZarvoCardLibrary& library, ZarvoTivanCardEntries& entries)
{
    // All names are resolved before the first slot is filled, so a missing one cannot leave a
    // half-bound table.
    void* found[kEntryPointCount];
    for (int i = 0; i < kEntryPointCount; ++i)
    {
        found[i] = library.Resolve(kEntryPointNames[i]);
        if (!found[i])
        {
            entries = ZarvoTivanCardEntries();
            return false;
        }
    }
    // The assignments must follow the order of kEntryPointNames exactly. Swapping two lines still
    // compiles but calls a function through the wrong signature.
    int i = 0;
    BindOne(entries.Init_DA_Brds, found[i++]);
    BindOne(entries.AO_Configure, found[i++]);
    BindOne(entries.AI_Configure, found[i++]);
    BindOne(entries.AI_VRead, found[i++]);
    BindOne(entries.AO_VWrite, found[i++]);
    BindOne(entries.DAQ_Clear, found[i++]);
    BindOne(entries.DAQ_Config, found[i++]);
    BindOne(entries.DAQ_Check, found[i++]);
    BindOne(entries.DAQ_Rate, found[i++]);
    BindOne(entries.DAQ_DB_Config, found[i++]);
    BindOne(entries.DAQ_DB_Transfer, found[i++]);
    BindOne(entries.DIG_Prt_Config, found[i++]);
    BindOne(entries.ICTR_Reset, found[i++]);
    BindOne(entries.ICTR_Setup, found[i++]);
    BindOne(entries.Set_DAQ_Device_Info, found[i++]);
    BindOne(entries.DIG_In_Port, found[i++]);
    BindOne(entries.DIG_Out_Port, found[i++]);
    BindOne(entries.DIG_Out_Line, found[i++]);
    BindOne(entries.DIG_In_Line, found[i++]);
    BindOne(entries.Config_DAQ_Event_Message, found[i++]);
    BindOne(entries.Lab_ISCAN_Start, found[i++]);
    return true;
}

void Strobe(const ZarvoTivanCardEntries& api)
{
    api.DIG_Out_Line(kBoard, kPortSelect, kStrobeLine, 1);
    api.DIG_Out_Line(kBoard, kPortSelect, kStrobeLine, 0);
}

unsigned char ReadRegister(const ZarvoTivanCardEntries& api, int reg)
{
    SelectRegister(api, reg);
    const unsigned char value = ReadInputPort(api);
    Park(api);
    return value;
}

// The read-back is taken while the register is still addressed; after parking, port 0 would belong
// to another register. Compare it with the value to learn whether the write took.
unsigned char WriteRegister(const ZarvoTivanCardEntries& api, int reg, unsigned char value)
{
    SelectRegister(api, reg);
    api.DIG_Out_Port(kBoard, kPortData, value);
    Strobe(api);
    Strobe(api);
    const unsigned char readBack = ReadInputPort(api);
    Park(api);
    return readBack;
}

bool ReadRegisterBit(const ZarvoTivanCardEntries& api, int reg, int bit)
{
    if (bit < 0 || bit > 7)
        return false;
    return ((ReadRegister(api, reg) >> bit) & 1) != 0;
}

// Rewrites the whole byte with the other bits as read: 0x05 with bit 3 set becomes 0x0D. The
// result is the bit's state, not success, so a bit cleared as asked returns false.
bool WriteRegisterBit(const ZarvoTivanCardEntries& api, int reg, int bit, bool state)
{
    if (bit < 0 || bit > 7)
        return false;
    unsigned char value = ReadRegister(api, reg);
    if (state)
        value = static_cast<unsigned char>(value | (1u << bit));
    else
        value = static_cast<unsigned char>(value & ~(1u << bit));
    return ((WriteRegister(api, reg, value) >> bit) & 1) != 0;
}

void ReadSettings(const ZarvoTivanCardEntries& api, unsigned char* buffer)
{
    const Memory memory{api};
    SelectRegister(api, kSettingsRegister);
    // One command at address 0 serves the whole block: the memory stays selected for 512 x 8 =
    // 4096 clocks, and the buffer must hold 512 bytes.
    memory.Command(Memory::kReadOpcode, 0);
    for (int i = 0; i < kSettingsSize; ++i)
        buffer[i] = memory.ReadByte();
    memory.Deselect();
    Park(api);
}

bool EnableSettingsWrite(const ZarvoTivanCardEntries& api)
{
    const Memory memory{api};
    SelectRegister(api, kSettingsRegister);
    memory.Command(Memory::kControlOpcode, Memory::kWriteEnableAddress);
    memory.Deselect();
    // Starts at 1 because a low line means writes are enabled. The line must be read before
    // parking, while register 1 is addressed.
    int16_t state = 1;
    const bool ok = api.DIG_In_Line(kBoard, kPortIn, Memory::kWriteEnabledLine, &state) == 0 && state == 0;
    Park(api);
    return ok;
}

// Needs writes enabled beforehand. Nine address bits are sent, so 512 would wrap to 0; the caller
// checks the range. WaitReady both ends the command and parks the bus.
bool WriteSettingsByteOnce(const ZarvoTivanCardEntries& api, int address, unsigned char value)
{
    const Memory memory{api};
    SelectRegister(api, kSettingsRegister);
    memory.Command(Memory::kWriteOpcode, address);
    memory.SendByte(value);
    return memory.WaitReady();
}

bool WaitSettingsReady(const ZarvoTivanCardEntries& api)
{
    return Memory{api}.WaitReady();
}

void DisableSettingsWrite(const ZarvoTivanCardEntries& api)
{
    const Memory memory{api};
    SelectRegister(api, kSettingsRegister);
    memory.Command(Memory::kControlOpcode, Memory::kWriteDisableAddress);
    memory.Deselect();
    Park(api);
}

unsigned SettingsImageCrc(unsigned char* buffer)
{
    buffer[510] = buffer[511] = 0;
    return CZarvoUtility::ComputeCRC16(0, buffer, kSettingsSize) & 0xFFFFu;
}

bool AcceptSettingsCrc(unsigned char* buffer)
{
    if (!buffer)
        return false;
    // Must be read before the CRC is computed, which zeroes these two bytes. The high byte comes
    // first: 0x12 and 0x34 give 0x1234.
    const unsigned stored = (static_cast<unsigned>(buffer[510]) << 8) | buffer[511];
    if (SettingsImageCrc(buffer) != stored)
        return false;
    buffer[510] = static_cast<unsigned char>(stored >> 8);
    buffer[511] = static_cast<unsigned char>(stored & 0xFF);
    return true;
}

int ActualScanRate(const ZarvoTivanCardEntries& api, int channels, long rate)
{
    if (rate < 1 || channels < 1)
        return 0;
    int16_t timebase = 0;
    uint16_t interval = 0;
    // The card is asked for the total over the channels: 1000 per channel on 4 channels is 4000.
    if (api.DAQ_Rate(static_cast<double>(rate) * channels, 0, &timebase, &interval) != 0)
        return 0;
    // Clocks from 10 GHz down to 1 Hz; any other code or a zero interval is not a rate.
    if (interval == 0 || timebase < -3 || timebase > 7)
        return 0;
    // Timebase 7 leaves 1 Hz and -3 gives 10 GHz. With timebase 1 the clock is 1,000,000, so
    // interval 250 over 4 channels gives 1000, and interval 300 gives 833.33, floored to 833.
    double clock = 1.0;
    for (int i = 0; i < 7 - timebase; ++i)
        clock *= 10.0;
    return static_cast<int>(std::floor(clock / (static_cast<double>(interval) * channels)));
}
} // namespace ZarvoTivanBus
