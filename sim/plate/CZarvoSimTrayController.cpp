/*
 * Turns the host's written bytes into tray commands and queues the controller's answers for the
 * host to read back. Write packets gather in one text buffer until a line end; each whole line
 * then goes through a form check and a checksum check. Queries and refusals are answered at once,
 * while a movement puts its final reply, with the location it leads to, in a queue of timed
 * entries. Servicing moves the entries that are due into the output buffer, which reads empty in
 * pieces. Armed faults are used up where a movement is scheduled or a line is sent.
 */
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
// Bounds the wire log and the command list alike; when full, each drops its oldest entry.
constexpr int kMaxWireLog = 10000;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

CZarvoSimTrayController::CZarvoSimTrayController() = default;

CZarvoSimTrayController::CZarvoSimTrayController(const Config& config) : m_config(config) {}

// Worked example: the single byte 0x01 shifts seven times to 0x80, and the eighth shift carries
// out and leaves 0x07. Empty text gives 0.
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

// The padding keeps the check digits two characters wide, so 0x07 is sent as "07"; Send and
// Receive both count on that width.
QByteArray CZarvoSimTrayController::Line(const QByteArray& text)
{
    return text + QByteArray::number(Crc8(text), 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// The code follows "@&EE" in the reply. A negative count lasts until another call replaces it, as
// it does for SetSilent.
void CZarvoSimTrayController::SetErrorReply(const QByteArray& code, int times)
{
    m_errorCode = code;
    m_errorTimes = times;
}

void CZarvoSimTrayController::SetSilent(int times)
{
    m_silentTimes = times;
}

void CZarvoSimTrayController::SetFault(EFault fault, int times)
{
    m_faults[fault] = times;
}

// Asking uses the fault up, so callers test it last, after the conditions that decide whether it
// applies. A count of 0 is spent; a negative one is never counted down.
bool CZarvoSimTrayController::Consume(EFault fault)
{
    const auto found = m_faults.find(fault);
    if (found == m_faults.end() || found->second == 0)
        return false;
    if (found->second > 0)
        --found->second;
    return true;
}

void CZarvoSimTrayController::LogWire(bool fromHost, const QByteArray& line)
{
    if (m_wire.size() >= kMaxWireLog)
        m_wire.removeFirst();
    m_wire.append({fromHost, line});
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
    // The size and digit tests come first because the arithmetic below needs two real digits.
    // "T16" and "H12" pass; "T17", "A13" and "A1" do not.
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
        m_input += data;
        qsizetype end;
        // One packet may hold several lines or only part of one; the unfinished rest, even a lone
        // "\r", waits for the next write.
        while ((end = m_input.indexOf("\r\n")) >= 0)
        {
            const QByteArray line = m_input.left(end);
            m_input.remove(0, end + 2);
            LogWire(true, line + "\r\n");
            Receive(device, line);
        }
        if (m_input.size() > kMaxInput)
            m_input.clear();
        return true;
    }
    case kTrayPrepareRead:
        return true;
    case kTrayRead:
        // Servicing first lets a reply that has just fallen due go out with this same read.
        Service(device, ZarvoClock::MonotonicMs());
        replyData = m_output.left(m_readLimit >= 0 ? std::min<qsizetype>(kReplyData, m_readLimit) : kReplyData);
        m_output.remove(0, replyData.size());
        // The limit runs down over several reads: with 60 bytes allowed, one read takes 48 and the
        // next 12, and then the limit is lifted.
        if (m_readLimit >= 0 && (m_readLimit -= replyData.size()) <= 0)
            m_readLimit = -1;
        return true;
    case kTrayFlush:
        // Only the text buffers are emptied. A movement under way stays queued and still sends its
        // final reply later.
        m_output.clear();
        m_input.clear();
        m_readLimit = -1;
        return true;
    default:
        return false;
    }
}

void CZarvoSimTrayController::Reply(CZarvoSimPlateDevice& device, const QByteArray& text)
{
    Send(device, Line(text));
}

// A line that the controller sends: a "bad CRC" fault of the device, or the controller's own faults, spoil it.
void CZarvoSimTrayController::Send(CZarvoSimPlateDevice& device, QByteArray line)
{
    // The two check digits stand before the two line-end characters. The index holds for the next
    // two faults because bytes are cut off or put in front only after them.
    const qsizetype digits = line.size() - 4;
    if (device.ConsumeFault(EZarvoSimFault::BadCrc) || Consume(EFault::WrongCrc))
        line[digits + 1] = line[digits + 1] == '0' ? '1' : '0';
    if (Consume(EFault::LowerCaseCrc))
        line = line.left(digits) + line.mid(digits, 2).toLower() + line.mid(digits + 2);
    if (Consume(EFault::NoLineEnd))
        line.chop(2);
    if (Consume(EFault::BytesBeforeAt))
        line.prepend("~~");
    if (Consume(EFault::SplitLine) && line.size() > 1)
    {
        const qsizetype half = line.size() / 2;
        // Output still unread goes ahead of this line, so it counts towards the limit; the read
        // that reaches the limit stops at the middle of the line.
        m_readLimit = m_output.size() + half;
        LogWire(false, line.left(half));
        LogWire(false, line.mid(half));
    }
    else
    {
        LogWire(false, line);
    }
    m_output += line;
}

void CZarvoSimTrayController::Move(CZarvoSimPlateDevice& device, const QByteArray& code,
                                   const QByteArray& finalText, const QByteArray& location)
{
    const qint64 now = ZarvoClock::MonotonicMs();
    const qint64 late = ZarvoClock::ScaledMs(m_config.lateMs);
    qint64 finalDue = now + ZarvoClock::ScaledMs(m_config.motionMs);
    if (Consume(EFault::LateAcknowledgement))
    {
        // The final reply moves back by the same delay, so it stays behind its acknowledgement in
        // the queue. With 1500 and 30000 ms unscaled, it is due after 31500 ms, or 61500 if it is
        // late as well.
        m_pending.push_back({now + late, "@*" + code, QByteArray()});
        finalDue += late;
    }
    else
    {
        Reply(device, "@*" + code);
    }
    if (Consume(EFault::LateFinalReply))
        finalDue += late;
    QByteArray final = finalText;
    // The fault is asked for last, so other movements, and a wash-and-mix with a position, leave
    // it armed.
    if (code == "WM" && final == "@&WM" && Consume(EFault::WmQuirk))
        final += m_config.location.left(3);
    m_pending.push_back({finalDue, final, location});
}

void CZarvoSimTrayController::Receive(CZarvoSimPlateDevice& device, const QByteArray& line)
{
    // Six characters are the least a command can have: "@$", a two-letter code and two check
    // digits. Testing the size first also keeps the indexing within the line.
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
    // Runs before the silence, error and movement checks, so whatever the hook arms already acts
    // on this command.
    if (m_commandHook)
        m_commandHook(text);
    // Silence comes before the error reply, so a swallowed command does not use up an error count.
    // Neither case starts a movement.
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
    // "@$LWA01" splits into the code "LW" and the argument "A01".
    const QByteArray code = text.mid(2, 2);
    const QByteArray args = text.mid(4);
    // A movement counts as running until Service has taken its last entry from the queue. Location
    // and firmware queries are answered meanwhile; a second movement is refused.
    const bool busy = !m_pending.empty();
    auto movement = [&](const QByteArray& finalText, const QByteArray& location)
    {
        if (busy)
            Reply(device, "@&EECNE");
        else
            Move(device, code, finalText, location);
    };

    // A known code with arguments of the wrong form falls through to the last branch and gets the
    // same refusal as an unknown one.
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
    else if (m_config.legacy && code == "WC" && args.size() == 1 && isDigit(args[0]))
        movement("@&WC" + args, QByteArray());
    else if (m_config.legacy && code == "WM" && args.isEmpty())
        movement("@&WM", QByteArray());
    else if (!m_config.legacy && (code == "WC" || code == "WM") && (args.isEmpty() || IsPosition(args)))
        movement("@&" + code + args, QByteArray());
    else
        Reply(device, "@&EECNU");
}

// The wash-and-mix reply is the firmware's odd one: its checksum covers only its first four characters.
void CZarvoSimTrayController::Service(CZarvoSimPlateDevice& device, qint64 nowMs)
{
    // Only the front entry is looked at, so replies leave in the order they were queued, and one
    // call may send several.
    while (!m_pending.empty() && m_pending.front().dueMs <= nowMs)
    {
        const Pending done = m_pending.front();
        m_pending.pop_front();
        // The location changes only here, so a query during the movement still gets the old one.
        if (!done.location.isEmpty())
            m_config.location = done.location;
        // The line already has its check digits and line end, taken from Line("@&WM") after its
        // four characters, so it goes to Send; Reply would add a second checksum.
        if (done.line.startsWith("@&WM") && done.line.size() > 4)
            Send(device, done.line + Line(done.line.left(4)).mid(4));
        else
            Reply(device, done.line);
    }
}
