#include "sim/plate/CZarvoSimTrayController.h"

#include "platform/ZarvoClock.h"
#include "sim/plate/CZarvoSimPlateDevice.h"

#include <algorithm>

namespace
{
constexpr quint16 kTrayWrite = 3;
constexpr quint16 kTrayPrepareRead = 4;
constexpr quint16 kTrayRead = 5;
constexpr quint16 kTrayFlush = 24;
constexpr int kReplyData = 48;
// A host that never sends a line end cannot make the controller keep its text for ever.
constexpr int kMaxInput = 256;
constexpr int kMaxWireLog = 10000;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

CZarvoSimTrayController::CZarvoSimTrayController() = default;

CZarvoSimTrayController::CZarvoSimTrayController(const Config& config) : m_config(config) {}

quint8 CZarvoSimTrayController::Crc8(const QByteArray& text)
{
    quint8 crc = 0;
    for (const char c : text)
    {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<quint8>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

QByteArray CZarvoSimTrayController::Line(const QByteArray& text)
{
    return text + QByteArray::number(Crc8(text), 16).toUpper().rightJustified(2, '0') + "\r\n";
}

void CZarvoSimTrayController::SetErrorReply(const QByteArray& code, int times)
{
    m_errorCode = code;
    m_errorTimes = times;
}

void CZarvoSimTrayController::SetSilent(int times)
{
    m_silentTimes = times;
}

QStringList CZarvoSimTrayController::WireLines() const
{
    QStringList lines;
    for (const WireEntry& entry : m_wire)
    {
        QString text = QString::fromLatin1(entry.line);
        text.replace(QLatin1String("\r"), QLatin1String("\\r"))
            .replace(QLatin1String("\n"), QLatin1String("\\n"));
        lines << (entry.fromHost ? QStringLiteral("host> ") : QStringLiteral("tray> ")) + text;
    }
    return lines;
}

// Tube positions "T01" to "T16" and wells "A01" to "H12".
bool CZarvoSimTrayController::IsPosition(const QByteArray& text)
{
    if (text.size() != 3 || !isDigit(text[1]) || !isDigit(text[2]))
        return false;
    const int number = (text[1] - '0') * 10 + (text[2] - '0');
    if (text[0] == 'T')
        return number >= 1 && number <= 16;
    return text[0] >= 'A' && text[0] <= 'H' && number >= 1 && number <= 12;
}

bool CZarvoSimTrayController::HandleCommand(CZarvoSimPlateDevice& device, quint16 code,
                                            const QByteArray& data, QByteArray& replyData)
{
    switch (code)
    {
    case kTrayWrite:
    {
        if (m_wire.size() >= kMaxWireLog)
            m_wire.removeFirst();
        m_input += data;
        qsizetype end;
        while ((end = m_input.indexOf("\r\n")) >= 0)
        {
            const QByteArray line = m_input.left(end);
            m_input.remove(0, end + 2);
            m_wire.append({true, line + "\r\n"});
            Receive(device, line);
        }
        if (m_input.size() > kMaxInput)
            m_input.clear();
        return true;
    }
    case kTrayPrepareRead:
        return true;
    case kTrayRead:
        Service(device, ZarvoClock::MonotonicMs());
        replyData = m_output.left(kReplyData);
        m_output.remove(0, replyData.size());
        return true;
    case kTrayFlush:
        m_output.clear();
        m_input.clear();
        return true;
    default:
        return false;
    }
}

// A line that the controller sends: a "bad CRC" fault of the device spoils its checksum.
void CZarvoSimTrayController::Reply(CZarvoSimPlateDevice& device, const QByteArray& text)
{
    QByteArray line = Line(text);
    if (device.ConsumeFault(EZarvoSimFault::BadCrc))
    {
        const qsizetype at = line.size() - 3;
        line[at] = line[at] == '0' ? '1' : '0';
    }
    if (m_wire.size() >= kMaxWireLog)
        m_wire.removeFirst();
    m_wire.append({false, line});
    m_output += line;
}

void CZarvoSimTrayController::Move(CZarvoSimPlateDevice& device, const QByteArray& code,
                                   const QByteArray& finalText, const QByteArray& location)
{
    Reply(device, "@*" + code);
    m_pending.push_back({ZarvoClock::MonotonicMs() + ZarvoClock::ScaledMs(m_config.motionMs), finalText, location});
}

void CZarvoSimTrayController::Receive(CZarvoSimPlateDevice& device, const QByteArray& line)
{
    if (line.size() < 6 || line[0] != '@' || line[1] != '$')
    {
        Reply(device, "@&EECNU");
        return;
    }
    const QByteArray text = line.left(line.size() - 2);
    if (line.right(2) != QByteArray::number(Crc8(text), 16).toUpper().rightJustified(2, '0'))
    {
        Reply(device, "@&EECNU");
        return;
    }
    if (m_commands.size() >= kMaxWireLog)
        m_commands.removeFirst();
    m_commands.append(text);
    if (m_silentTimes != 0)
    {
        if (m_silentTimes > 0)
            --m_silentTimes;
        return;
    }
    if (m_errorTimes != 0)
    {
        if (m_errorTimes > 0)
            --m_errorTimes;
        Reply(device, "@&EE" + m_errorCode);
        return;
    }
    const QByteArray code = text.mid(2, 2);
    const QByteArray args = text.mid(4);
    const bool busy = !m_pending.empty();
    auto movement = [&](const QByteArray& finalText, const QByteArray& location)
    {
        if (busy)
            Reply(device, "@&EECNE");
        else
            Move(device, code, finalText, location);
    };

    if (code == "RL" && args.isEmpty())
        Reply(device, "@&RL" + m_config.location);
    else if (code == "FW" && args.isEmpty())
        Reply(device, "@&FW" + m_config.firmware);
    else if (code == "HI" && args.isEmpty())
        movement("@&HI", "Z00X");
    else if (code == "EJ" && args.isEmpty())
        movement("@&EJ", "X-1X");
    else if (code == "ZZ" && args.isEmpty())
        movement("@&ZZ", QByteArray());
    else if (code == "UW" && args.isEmpty())
        movement("@&UW", m_config.location.left(3) + "D");
    else if ((code == "LW" || code == "ZP") && IsPosition(args))
        movement("@&" + code, args + "U");
    else if (code == "MS" && args.size() == 2 && isDigit(args[0]) && isDigit(args[1]))
        movement("@&MS", QByteArray());
    else if (code == "MW" && args.size() == 5 && IsPosition(args.left(3)) && isDigit(args[3]) &&
             isDigit(args[4]))
        movement("@&MW", QByteArray());
    else if ((code == "WC" || code == "WM") && (args.isEmpty() || IsPosition(args)))
        movement("@&" + code + args, QByteArray());
    else
        Reply(device, "@&EECNU");
}

// The wash-and-mix reply is the firmware's odd one: its checksum covers only its first four characters.
void CZarvoSimTrayController::Service(CZarvoSimPlateDevice& device, qint64 nowMs)
{
    while (!m_pending.empty() && m_pending.front().dueMs <= nowMs)
    {
        const Pending done = m_pending.front();
        m_pending.pop_front();
        if (!done.location.isEmpty())
            m_config.location = done.location;
        if (done.line.startsWith("@&WM") && done.line.size() > 4)
        {
            QByteArray line = done.line + Line(done.line.left(4)).mid(4);
            if (device.ConsumeFault(EZarvoSimFault::BadCrc))
                line[line.size() - 3] = line[line.size() - 3] == '0' ? '1' : '0';
            if (m_wire.size() >= kMaxWireLog)
                m_wire.removeFirst();
            m_wire.append({false, line});
            m_output += line;
        }
        else
        {
            Reply(device, done.line);
        }
    }
}
