#include "sim/plate/CZarvoSimPlateDevice.h"

#include "platform/ZarvoClock.h"
#include "platform/usb/CZarvoUsbRegistry.h"
#include "platform/usb/CZarvoUsbTransfer.h"
#include "sim/plate/CZarvoSimSettingsImage.h"
#include "sim/plate/IZarvoSimPlateExtension.h"

#include <QUuid>

#include <algorithm>
#include <cstring>

namespace
{
constexpr quint32 kMagic = 0xAADAADAA;
constexpr int kPacketSize = 64;
constexpr int kHeaderSize = 16;
constexpr int kMaxData = kPacketSize - kHeaderSize;
constexpr quint32 kStartRequest = 0x220018;
constexpr int kWritePipe = 0;
constexpr int kReadPipe = 1;
// Bulk transfers are logged with their size and first bytes only, so that a long stream stays small.
constexpr int kLoggedBytes = 64;
constexpr int kMaxLogEntries = 100000;

// Register 0 inputs, as the instrument reports them.
constexpr quint8 kBitPumpStop = 1u << 0;
constexpr quint8 kBitDirection = 1u << 2;
constexpr quint8 kBitMicrostep = 1u << 3;
constexpr quint8 kBitHalfStep = 1u << 4;
constexpr quint8 kBitSwitch = 1u << 5;
constexpr quint8 kBitNotAtWasteEnd = 1u << 7;
constexpr quint8 kBitPumpEnable = 1u << 7; // register 1
constexpr int kRegFirmware = 12;

quint16 word(const QByteArray& data, int index)
{
    const int at = 2 * index;
    if (at + 1 >= data.size())
        return 0;
    return static_cast<quint16>(static_cast<quint8>(data[at]) | (static_cast<quint8>(data[at + 1]) << 8));
}

quint32 dword(const QByteArray& data, int at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        if (at + i < data.size())
            v |= static_cast<quint32>(static_cast<quint8>(data[at + i])) << (8 * i);
    return v;
}

void appendWord(QByteArray& out, quint16 v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void appendDword(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

quint32 get32(const unsigned char* p)
{
    return static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) | (static_cast<quint32>(p[2]) << 16) |
           (static_cast<quint32>(p[3]) << 24);
}
} // namespace

CZarvoSimPlateDevice::CZarvoSimPlateDevice(const ZarvoSimPlateConfig& config)
    : m_config(config),
      m_faults(FaultSwitches()),
      m_pipeOpen(static_cast<size_t>(std::max(config.numEndpoints, 0)), false),
      m_pending(static_cast<size_t>(std::max(config.numEndpoints, 0)), nullptr)
{
    m_gain.fill(65535);
    m_registers[0] = kBitPumpStop;
    m_image = CZarvoSimSettingsImage::Build(config.settings);
    // Mid-scale until a signal or a test says otherwise.
    m_signalMonitor[9] = 2048;
    m_pumpLastMs = ZarvoClock::MonotonicMs();
}

CZarvoSimPlateDevice::~CZarvoSimPlateDevice()
{
    Unplug();
}

bool CZarvoSimPlateDevice::Plug()
{
    if (m_plugged)
        return true;
    m_plugged = CZarvoUsbRegistry::Instance().Attach(QUuid(QString::fromLatin1(kInterfaceId)), m_config.path, this);
    if (m_plugged)
        AddLog({ZarvoSimLogEntry::Arrival, 0, 0, {}});
    // Its host's log says which firmware form the host meets.
    if (m_plugged && m_config.legacyFirmware)
        AddLog({ZarvoSimLogEntry::Event, 0, 0, "legacy firmware form"});
    return m_plugged;
}

void CZarvoSimPlateDevice::Unplug()
{
    if (!m_plugged)
        return;
    m_plugged = false;
    for (auto& transfer : m_pending)
    {
        if (transfer)
            transfer->Complete(EZarvoUsbResult::NoDevice, 0);
        transfer = nullptr;
    }
    std::fill(m_pipeOpen.begin(), m_pipeOpen.end(), false);
    AddLog({ZarvoSimLogEntry::Removal, 0, 0, {}});
    CZarvoUsbRegistry::Instance().Detach(m_config.path);
}

CZarvoSimFaultSwitches CZarvoSimPlateDevice::FaultSwitches()
{
    return CZarvoSimFaultSwitches({EZarvoSimFault::NoReply, EZarvoSimFault::StaleReply, EZarvoSimFault::ShortBulkRead,
                                   EZarvoSimFault::BadCrc, EZarvoSimFault::DeviceRemoval, EZarvoSimFault::DoubledBlock,
                                   EZarvoSimFault::DroppedBlock});
}

void CZarvoSimPlateDevice::SetFault(EZarvoSimFault fault, int times)
{
    m_faults.Set(fault, times);
}

void CZarvoSimPlateDevice::ClearFaults()
{
    m_faults.ClearAll();
}

bool CZarvoSimPlateDevice::ConsumeFault(EZarvoSimFault fault)
{
    return m_faults.Consume(fault);
}

void CZarvoSimPlateDevice::AddLog(const ZarvoSimLogEntry& entry)
{
    if (entry.kind == ZarvoSimLogEntry::Event)
        m_events << QString::fromLatin1(entry.data);
    if (m_log.size() >= kMaxLogEntries)
        m_log.removeFirst();
    m_log.append(entry);
}

QStringList CZarvoSimPlateDevice::LogLines() const
{
    QStringList lines;
    for (const auto& entry : m_log)
        lines << entry.ToString();
    return lines;
}

QList<quint16> CZarvoSimPlateDevice::CommandCodes() const
{
    QList<quint16> codes;
    for (const auto& entry : m_log)
        if (entry.kind == ZarvoSimLogEntry::Command)
            codes << static_cast<quint16>(entry.code);
    return codes;
}

int CZarvoSimPlateDevice::OpenPipeCount() const
{
    return static_cast<int>(std::count(m_pipeOpen.begin(), m_pipeOpen.end(), true));
}

void CZarvoSimPlateDevice::Refuse(const QString& why)
{
    AddLog({ZarvoSimLogEntry::Refused, 0, 0, why.toLatin1()});
}

// ---- registers and the syringe -------------------------------------------------------------------------

// The syringe moves while the pump is enabled and not stopped: 16384/divider steps per second, a quarter
// of that with microstepping and half of it in half steps. Position 0 is the waste end.
void CZarvoSimPlateDevice::AdvancePump()
{
    const qint64 now = ZarvoClock::MonotonicMs();
    // Instrument time: the clock's milliseconds stretched by the time scale the waits are shortened by.
    const double seconds = (now - m_pumpLastMs) / 1000.0 * ZarvoClock::TimeScale();
    m_pumpLastMs = now;
    const quint8 pump = m_registers[0];
    const bool running = (m_registers[1] & kBitPumpEnable) && !(pump & kBitPumpStop) && m_pumpDivider > 0;
    if (!running || seconds <= 0.0)
        return;
    double rate = 16384.0 / m_pumpDivider;
    if (pump & kBitMicrostep)
        rate /= 4.0;
    if (pump & kBitHalfStep)
        rate /= 2.0;
    m_pumpPosition += (pump & kBitDirection) ? rate * seconds : -rate * seconds;
    m_pumpPosition = std::clamp(m_pumpPosition, 0.0, kSyringeStroke);
}

bool CZarvoSimPlateDevice::PumpRunning() const
{
    return (m_registers[1] & kBitPumpEnable) && !(m_registers[0] & kBitPumpStop) && m_pumpDivider > 0;
}

// Register 24 switches the lasers line by line (bits 0, 1 and 4); register 1 bit 0 is the one laser of
// the older analog boards.
void CZarvoSimPlateDevice::LogLaserChanges(int reg, quint8 before, quint8 after)
{
    struct Line
    {
        int reg;
        quint8 bit;
        int line;
    };
    static constexpr Line kLines[] = {{24, 1u << 0, 0}, {24, 1u << 1, 1}, {24, 1u << 4, 2}, {1, 1u << 0, 0}};
    for (const Line& l : kLines)
        if (l.reg == reg && ((before ^ after) & l.bit))
            AddLog({ZarvoSimLogEntry::Event, 0, 0,
                    QStringLiteral("laser line %1 %2").arg(l.line).arg((after & l.bit) ? "on" : "off").toLatin1()});
}

void CZarvoSimPlateDevice::LogPumpStroke()
{
    if (!PumpRunning())
    {
        AddLog({ZarvoSimLogEntry::Event, 0, 0,
                QStringLiteral("pump stroke stop at %1").arg(qRound(m_pumpPosition)).toLatin1()});
        return;
    }
    const char* direction = (m_registers[0] & kBitDirection) ? "up" : "down";
    AddLog({ZarvoSimLogEntry::Event, 0, 0,
            QStringLiteral("pump stroke %1 divider %2 from %3").arg(direction).arg(m_pumpDivider).arg(qRound(m_pumpPosition)).toLatin1()});
}

double CZarvoSimPlateDevice::PumpPosition()
{
    AdvancePump();
    return m_pumpPosition;
}

bool CZarvoSimPlateDevice::IsAtWasteEnd()
{
    return PumpPosition() <= 0.0;
}

quint8 CZarvoSimPlateDevice::Register(int reg)
{
    if (reg < 0 || reg >= kNumRegisters)
        return 0;
    if (reg == kRegFirmware)
        return m_config.firmwareByte;
    quint8 value = m_registers[static_cast<size_t>(reg)];
    if (reg == 0)
    {
        value = static_cast<quint8>(value & ~(kBitSwitch | kBitNotAtWasteEnd));
        if (!m_config.autoloaderPresent)
            value |= kBitSwitch;
        if (m_config.endSwitchStuck || !IsAtWasteEnd())
            value |= kBitNotAtWasteEnd;
    }
    return value;
}

void CZarvoSimPlateDevice::SetRegister(int reg, quint8 value)
{
    if (reg < 0 || reg >= kNumRegisters || reg == kRegFirmware)
        return;
    // The pump runs with the old setting up to now.
    AdvancePump();
    const bool wasRunning = PumpRunning();
    const quint8 before = m_registers[static_cast<size_t>(reg)];
    m_registers[static_cast<size_t>(reg)] = value;
    LogLaserChanges(reg, before, value);
    if (PumpRunning() != wasRunning)
        LogPumpStroke();
    // A syringe pump turned round while it runs pushes the other way at its old speed: told, since a driver
    // should stop it first.
    else if (wasRunning && reg == 0 && ((before ^ value) & kBitDirection))
        AddLog({ZarvoSimLogEntry::Event, 0, 0,
                QStringLiteral("pump turned round while running at %1").arg(qRound(m_pumpPosition)).toLatin1()});
}

void CZarvoSimPlateDevice::SetVersionWord(int index, quint32 value)
{
    if (index >= 0 && index < static_cast<int>(m_config.versionWords.size()))
        m_config.versionWords[static_cast<size_t>(index)] = value;
}

void CZarvoSimPlateDevice::SetMonitorValue(int input, quint16 value)
{
    m_monitor[input] = value;
}

void CZarvoSimPlateDevice::SetSignalMonitorValue(int input, quint16 value)
{
    m_signalMonitor[input] = value;
}

quint16 CZarvoSimPlateDevice::MonitorValue(int input) const
{
    if (const auto set = m_monitor.find(input); set != m_monitor.end())
        return set->second;
    const auto signal = m_signalMonitor.find(input);
    return signal != m_signalMonitor.end() ? signal->second : 0;
}

void CZarvoSimPlateDevice::SetSettingsImage(const QByteArray& image)
{
    m_image = image.left(CZarvoSimSettingsImage::kSize);
    m_image.resize(CZarvoSimSettingsImage::kSize, '\0');
}

quint16 CZarvoSimPlateDevice::HighVoltageCode(int channel) const
{
    return channel >= 0 && channel < kNumDetectors ? m_hv[static_cast<size_t>(channel)] : 0;
}

double CZarvoSimPlateDevice::HighVoltageVolts(int channel) const
{
    const quint16 code = HighVoltageCode(channel);
    if (m_config.legacyFirmware)
        return code > 0 ? (std::min<int>(code, 1023) + 1) * 5000.0 / 1024.0 : 0.0;
    return (code & 0x8000) ? ((code & 0x7FFF) + 1) * 5000.0 / 2048.0 : 0.0;
}

quint16 CZarvoSimPlateDevice::GainDivider(int detector) const
{
    return detector >= 0 && detector < kNumDetectors ? m_gain[static_cast<size_t>(detector)] : 0;
}

quint16 CZarvoSimPlateDevice::GainOffset(int detector) const
{
    return detector >= 0 && detector < kNumDetectors ? m_gainOffset[static_cast<size_t>(detector)] : 0;
}

// ---- descriptors ---------------------------------------------------------------------------------------

QByteArray CZarvoSimPlateDevice::DeviceDescriptor() const
{
    const unsigned char d[18] = {18, 1, 0x00, 0x02, 0xFF, 0, 0, 64, 0x52, 0x5A, 0x96, 0x00, 0x00, 0x01, 0, 0, 0, 1};
    return QByteArray(reinterpret_cast<const char*>(d), sizeof d);
}

QByteArray CZarvoSimPlateDevice::ConfigurationDescriptor() const
{
    if (!m_config.configurationDescriptor.isEmpty())
        return m_config.configurationDescriptor;
    const int endpoints = std::clamp(m_config.numEndpoints, 0, 255);
    const int total = 9 + 9 + 7 * endpoints;
    QByteArray c;
    c.append(char(9)).append(char(2));
    appendWord(c, static_cast<quint16>(total));
    c.append(char(1)).append(char(1)).append(char(0)).append(char(0x80)).append(char(50));
    c.append(char(9)).append(char(4)).append(char(0)).append(char(0)).append(char(endpoints));
    c.append(char(0xFF)).append(char(0)).append(char(0)).append(char(0));
    for (int n = 0; n < endpoints; ++n)
    {
        // Pipe 0 is the bulk-out endpoint, every further pipe a bulk-in endpoint.
        const quint8 address = n == 0 ? 0x02 : static_cast<quint8>(0x80 | (n + 5));
        c.append(char(7)).append(char(5)).append(static_cast<char>(address)).append(char(2));
        appendWord(c, 512);
        c.append(char(0));
    }
    return c;
}

// ---- control requests ----------------------------------------------------------------------------------

EZarvoUsbResult CZarvoSimPlateDevice::ControlTransfer(const ZarvoUsbSetupPacket& setup, unsigned char* data,
                                                      int& transferred)
{
    transferred = 0;
    if (!m_plugged)
        return EZarvoUsbResult::NoDevice;
    AdvancePump();

    if (setup.bmRequestType == 0x80 && setup.bRequest == 6)
    {
        QByteArray descriptor;
        if (setup.wValue == 0x0100)
            descriptor = DeviceDescriptor();
        else if (setup.wValue == 0x0200)
            descriptor = ConfigurationDescriptor();
        else
        {
            Refuse(QStringLiteral("descriptor 0x%1").arg(setup.wValue, 4, 16, QLatin1Char('0')));
            return EZarvoUsbResult::Stalled;
        }
        const int n = std::min<int>(setup.wLength, static_cast<int>(descriptor.size()));
        if (n > 0 && data)
            std::memcpy(data, descriptor.constData(), static_cast<size_t>(n));
        transferred = n;
        AddLog({ZarvoSimLogEntry::Descriptor, setup.wValue, 0, descriptor.left(n)});
        return EZarvoUsbResult::Ok;
    }

    const bool commandRequest = setup.bRequest == 0x20 && setup.wValue == 0 && setup.wIndex == 1 &&
                                setup.wLength == kPacketSize && data;
    if (setup.bmRequestType == 0x40 && commandRequest)
    {
        if (ConsumeFault(EZarvoSimFault::DeviceRemoval))
        {
            Unplug();
            return EZarvoUsbResult::NoDevice;
        }
        const EZarvoUsbResult result = ReceiveCommand(data);
        if (result == EZarvoUsbResult::Ok)
            transferred = kPacketSize;
        return result;
    }
    if (setup.bmRequestType == 0xC0 && commandRequest)
    {
        if (ConsumeFault(EZarvoSimFault::NoReply))
        {
            Refuse(QStringLiteral("reply withheld"));
            return EZarvoUsbResult::TimedOut;
        }
        std::memcpy(data, m_reply.data(), kPacketSize);
        transferred = kPacketSize;
        AddLog({ZarvoSimLogEntry::Reply, static_cast<quint32>(m_reply[8] | (m_reply[9] << 8)),
                      get32(m_reply.data() + 4), {}});
        return EZarvoUsbResult::Ok;
    }
    Refuse(QStringLiteral("control request 0x%1/0x%2").arg(setup.bmRequestType, 2, 16, QLatin1Char('0'))
               .arg(setup.bRequest, 2, 16, QLatin1Char('0')));
    return EZarvoUsbResult::Stalled;
}

EZarvoUsbResult CZarvoSimPlateDevice::DriverRequest(quint32 code, quint32 value)
{
    if (!m_plugged)
        return EZarvoUsbResult::NoDevice;
    AddLog({ZarvoSimLogEntry::DriverRequest, code, value, {}});
    if (code != kStartRequest)
        return EZarvoUsbResult::InvalidArgument;
    ++m_startCount;
    return EZarvoUsbResult::Ok;
}

EZarvoUsbResult CZarvoSimPlateDevice::ReceiveCommand(const unsigned char* packet)
{
    const quint32 sequence = get32(packet + 4);
    const quint16 code = static_cast<quint16>(packet[8] | (packet[9] << 8));
    const int length = packet[12] | (packet[13] << 8);
    if (get32(packet) != kMagic || length < kHeaderSize || length > kPacketSize)
    {
        Refuse(QStringLiteral("malformed packet"));
        return EZarvoUsbResult::Stalled;
    }
    const QByteArray data(reinterpret_cast<const char*>(packet + kHeaderSize), length - kHeaderSize);
    AddLog({ZarvoSimLogEntry::Command, code, sequence, data});

    QByteArray reply;
    bool handled = false;
    for (IZarvoSimPlateExtension* extension : m_extensions)
        if ((handled = extension->HandleCommand(*this, code, data, reply)))
            break;
    if (!handled && !HandleCoreCommand(code, data, reply))
    {
        Refuse(QStringLiteral("unknown command %1").arg(code));
        return EZarvoUsbResult::Stalled;
    }
    if (ConsumeFault(EZarvoSimFault::StaleReply))
        Refuse(QStringLiteral("reply not updated"));
    else
        BuildReply(sequence, code, reply);
    return EZarvoUsbResult::Ok;
}

void CZarvoSimPlateDevice::BuildReply(quint32 sequence, quint16 code, const QByteArray& data)
{
    const int n = std::min<int>(static_cast<int>(data.size()), kMaxData);
    m_reply.fill(0);
    for (int i = 0; i < 4; ++i)
    {
        m_reply[static_cast<size_t>(i)] = static_cast<unsigned char>(kMagic >> (8 * i));
        m_reply[static_cast<size_t>(4 + i)] = static_cast<unsigned char>(sequence >> (8 * i));
    }
    m_reply[8] = static_cast<unsigned char>(code);
    m_reply[9] = static_cast<unsigned char>(code >> 8);
    m_reply[12] = static_cast<unsigned char>(kHeaderSize + n);
    if (n > 0)
        std::memcpy(m_reply.data() + kHeaderSize, data.constData(), static_cast<size_t>(n));
}

bool CZarvoSimPlateDevice::HandleCoreCommand(quint16 code, const QByteArray& data, QByteArray& reply)
{
    auto detector = [&](int index) { return std::clamp<int>(word(data, index), 0, kNumDetectors - 1); };
    switch (code)
    {
    case 2: // device version words
        for (quint32 v : m_config.versionWords)
            appendDword(reply, v);
        return true;
    case 6: // write register: 1, register, value
        SetRegister(word(data, 1) & 0xFF, static_cast<quint8>(word(data, 2)));
        return true;
    case 7: // read register
        if (m_config.legacyFirmware)
            reply.append(4, '\0');
        reply.append(static_cast<char>(Register(word(data, 1) & 0xFF)));
        return true;
    case 8: // set high voltage: channel, code (bit 15 set; the legacy form's plain code)
        m_hv[static_cast<size_t>(detector(0))] = word(data, 1);
        // The legacy host sends a code only when it changes: each one is a line of the device log.
        if (m_config.legacyFirmware)
            AddLog({ZarvoSimLogEntry::Event, 8, 0,
                    QStringLiteral("code 8 channel %1 value %2").arg(word(data, 0)).arg(word(data, 1)).toLatin1()});
        return true;
    case 9: // measured high voltage: the set code read back one count above, as the converter does
    {
        const quint16 set = m_hv[static_cast<size_t>(detector(0))];
        appendWord(reply, word(data, 0));
        if (m_config.legacyFirmware)
        {
            appendWord(reply, set);
            return true;
        }
        appendWord(reply, (set & 0x8000) ? static_cast<quint16>((set & 0x7FFF) + 1) : 0);
        return true;
    }
    case 10: // prepare the settings read
        return true;
    case 11: // the next bulk-out transfer is the settings image
        m_expectImage = true;
        return true;
    case 12: // monitor input
    {
        const int input = word(data, 0);
        appendWord(reply, static_cast<quint16>(input));
        appendWord(reply, MonitorValue(input));
        return true;
    }
    case 17:
    {
        AdvancePump();
        const bool wasRunning = PumpRunning();
        const quint16 before = m_pumpDivider;
        m_pumpDivider = word(data, 0);
        // A new speed while the pump runs is a new stroke as much as a start is.
        if (PumpRunning() != wasRunning || (wasRunning && m_pumpDivider != before))
            LogPumpStroke();
        return true;
    }
    case 18: // acquisition parameters: byte a, byte mask, 32-bit rate, 32-bit block size
        m_acquisition.a = data.size() > 0 ? static_cast<quint8>(data[0]) : 0;
        m_acquisition.channelMask = data.size() > 1 ? static_cast<quint8>(data[1]) : 0;
        m_acquisition.rate = m_config.fixedRate > 0 ? m_config.fixedRate : dword(data, 2);
        m_acquisition.blockSize = dword(data, 6);
        m_acquiring = true;
        [[fallthrough]];
    case 19:
        reply.append(static_cast<char>(m_acquisition.a));
        reply.append(static_cast<char>(m_acquisition.channelMask));
        appendDword(reply, m_acquisition.rate);
        appendDword(reply, m_acquisition.blockSize);
        return true;
    case 20:
        m_acquiring = false;
        return true;
    case 26:
        ++m_dataRequests;
        return true;
    case 27: // send the settings image on the bulk-in pipe, as a fresh transfer
    {
        QByteArray image = m_image;
        if (ConsumeFault(EZarvoSimFault::BadCrc))
            image[511] = static_cast<char>(image[511] ^ 0x5A);
        m_bulkIn.clear();
        QueueBulkIn(image);
        return true;
    }
    case 28:
    case 30:
    {
        auto& table = code == 28 ? m_gain : m_gainOffset;
        table[static_cast<size_t>(detector(0))] = word(data, 1);
        return true;
    }
    case 29:
    case 31:
    {
        const auto& table = code == 29 ? m_gain : m_gainOffset;
        appendWord(reply, word(data, 0));
        appendWord(reply, table[static_cast<size_t>(detector(0))]);
        return true;
    }
    default:
        return false;
    }
}

// ---- bulk pipes ----------------------------------------------------------------------------------------

bool CZarvoSimPlateDevice::OpenPipe(int pipe)
{
    if (!m_plugged || pipe < 0 || pipe >= static_cast<int>(m_pipeOpen.size()) || m_pipeOpen[static_cast<size_t>(pipe)])
        return false;
    m_pipeOpen[static_cast<size_t>(pipe)] = true;
    return true;
}

void CZarvoSimPlateDevice::ClosePipe(int pipe)
{
    if (pipe < 0 || pipe >= static_cast<int>(m_pipeOpen.size()))
        return;
    CancelBulk(pipe);
    m_pipeOpen[static_cast<size_t>(pipe)] = false;
}

EZarvoUsbResult CZarvoSimPlateDevice::SubmitBulk(int pipe, CZarvoUsbTransfer* transfer)
{
    if (!m_plugged)
        return EZarvoUsbResult::NoDevice;
    if (!transfer || pipe < 0 || pipe >= static_cast<int>(m_pipeOpen.size()) || !m_pipeOpen[static_cast<size_t>(pipe)])
        return EZarvoUsbResult::InvalidArgument;
    if (m_pending[static_cast<size_t>(pipe)])
        return EZarvoUsbResult::Busy;
    if (pipe == kWritePipe && !transfer->IsIn())
    {
        ReceiveBulkOut(transfer);
        return EZarvoUsbResult::Ok;
    }
    if (pipe != kReadPipe || !transfer->IsIn())
    {
        Refuse(QStringLiteral("bulk transfer on pipe %1").arg(pipe));
        return EZarvoUsbResult::Stalled;
    }
    m_pending[static_cast<size_t>(pipe)] = transfer;
    CompleteReads();
    return transfer->IsPending() ? EZarvoUsbResult::Pending : EZarvoUsbResult::Ok;
}

void CZarvoSimPlateDevice::ReceiveBulkOut(CZarvoUsbTransfer* transfer)
{
    const QByteArray bytes(reinterpret_cast<const char*>(transfer->Buffer()), transfer->Size());
    AddLog({ZarvoSimLogEntry::BulkOut, static_cast<quint32>(bytes.size()), 0, bytes.left(kLoggedBytes)});
    if (m_expectImage && bytes.size() == CZarvoSimSettingsImage::kSize)
        m_image = bytes;
    m_expectImage = false;
    transfer->Complete(EZarvoUsbResult::Ok, transfer->Size());
}

void CZarvoSimPlateDevice::CancelBulk(int pipe)
{
    if (pipe < 0 || pipe >= static_cast<int>(m_pending.size()))
        return;
    if (CZarvoUsbTransfer* transfer = m_pending[static_cast<size_t>(pipe)])
        transfer->Complete(EZarvoUsbResult::Cancelled, 0);
    m_pending[static_cast<size_t>(pipe)] = nullptr;
}

void CZarvoSimPlateDevice::QueueBulkIn(const QByteArray& chunk)
{
    if (chunk.isEmpty())
        return;
    m_bulkIn.push_back(chunk);
    CompleteReads();
}

qsizetype CZarvoSimPlateDevice::BulkInQueued() const
{
    qsizetype n = 0;
    for (const auto& chunk : m_bulkIn)
        n += chunk.size();
    return n;
}

// A read takes what the front transfer holds, up to its size; the rest stays for the next read.
void CZarvoSimPlateDevice::CompleteReads()
{
    if (kReadPipe >= static_cast<int>(m_pending.size()))
        return;
    CZarvoUsbTransfer*& transfer = m_pending[static_cast<size_t>(kReadPipe)];
    if (!transfer || m_bulkIn.empty())
        return;
    QByteArray& chunk = m_bulkIn.front();
    int n = std::min<int>(transfer->Size(), static_cast<int>(chunk.size()));
    if (n > 1 && ConsumeFault(EZarvoSimFault::ShortBulkRead))
        n /= 2;
    std::memcpy(transfer->Buffer(), chunk.constData(), static_cast<size_t>(n));
    AddLog({ZarvoSimLogEntry::BulkIn, static_cast<quint32>(n), 0, chunk.left(std::min(n, kLoggedBytes))});
    chunk.remove(0, n);
    if (chunk.isEmpty())
        m_bulkIn.pop_front();
    CZarvoUsbTransfer* done = transfer;
    transfer = nullptr;
    done->Complete(EZarvoUsbResult::Ok, n);
}

void CZarvoSimPlateDevice::Service()
{
    if (!m_plugged)
        return;
    AdvancePump();
    const qint64 now = ZarvoClock::MonotonicMs();
    for (IZarvoSimPlateExtension* extension : m_extensions)
        extension->Service(*this, now);
    CompleteReads();
}

void CZarvoSimPlateDevice::AddExtension(IZarvoSimPlateExtension* extension)
{
    if (extension && !m_extensions.contains(extension))
        m_extensions.append(extension);
}

void CZarvoSimPlateDevice::RemoveExtension(IZarvoSimPlateExtension* extension)
{
    m_extensions.removeAll(extension);
}
