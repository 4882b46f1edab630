/*
 * Runs the tray's command protocol as a state machine that moves one step per Tick and does not
 * wait inside it. Queued commands are sent from the front by Idle, their replies are collected and
 * checked by WaitReply, and Complete turns a good reply into status bits, location and load button
 * state. Bad, late or error replies lead to a hold-off, after which the front command is sent
 * again until its tries run out. Command records come from a fixed pool: m_records owns them,
 * while m_free, m_queue and m_pCurrent hold plain pointers to them. Progress, errors and questions
 * go to the host, and bytes go through the replaceable transport.
 */
#include "drivers/plate/CZarvoTrayController.h"

#include "drivers/plate/CZarvoTrayComm.h"
#include "platform/ZarvoClock.h"

#include <array>
#include <typeinfo>

namespace
{
const char* const kDoorOpenedText =
    "The tray door was opened.When you click OK, worklist will be halted but your acquired data will be "
    "saved.To continue, either restart the worklist, or create a new worklist beginning from the well that "
    "was aborted when the door was opened.\n";

// Builds the CRC-8 table for polynomial 0x07, high bit first, on the first call and reuses it
// afterwards. For n = 1, seven shifts give 0x80 and the eighth shifts that bit out and applies the
// XOR, so entry 1 is 0x07.
const std::array<quint8, 256>& CrcTable()
{
    static const auto table = []
    {
        std::array<quint8, 256> t{};
        for (int n = 0; n < 256; ++n)
        {
            quint8 crc = static_cast<quint8>(n);
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<quint8>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
            t[static_cast<size_t>(n)] = crc;
        }
        return t;
    }();
    return table;
}

// Expects 0 to 15 and gives upper-case digits: 9 becomes '9' and 10 becomes 'A'.
char HexDigit(int value)
{
    return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10);
}

// What the tray's error codes mean, as the operator is told.
QString TrayErrorMessage(const QString& code)
{
    if (code == QLatin1String("CNU"))
        return QStringLiteral("Tray cannot understand the command.\nResending the last command.");
    if (code == QLatin1String("CNE"))
        return QStringLiteral("Tray cannot execute the command.\nResending the last command.");
    if (code == QLatin1String("MIX"))
        return QStringLiteral(
            "Mixer up/down error, mixer is not homing properly.\nTray would be HOMED and execute the last command again.");
    if (code == QLatin1String("HOM"))
        return QStringLiteral("Tray controller unit is lost, needs to be homed.");
    if (code == QLatin1String("SEN"))
        return QStringLiteral("Tray sensors are not triggering, needs service.\nTray controller is being stopped.");
    if (code == QLatin1String("TRN"))
        return QStringLiteral(
            "Something wrong with TERN board itself, needs service.\nTray controller is being stopped.");
    return QStringLiteral("Tray returned the error code - \"%1\".\nContact Administrator.").arg(code);
}
} // namespace

CZarvoTrayController::CZarvoTrayController(IHost& host, const Options& options) : m_host(host), m_options(options)
{
    // The pool is filled once here. Later code moves the pointers between m_free and m_queue
    // without allocating records, so at most kPoolSize commands can be in use at a time.
    for (int i = 0; i < kPoolSize; ++i)
    {
        m_records.push_back(std::make_unique<CZarvoTrayCommand>());
        m_free.append(m_records.back().get());
    }
    m_queue.reserve(kPoolSize);
    m_free.reserve(kPoolSize);
    m_strReceive.reserve(m_options.maxReceive + kReadSize);
}

CZarvoTrayController::~CZarvoTrayController() = default;

// Brings the controller back to idle with an empty queue, also out of kStopped, which Tick itself
// has no way to leave. The transport is kept as it is.
void CZarvoTrayController::Reset(long statusWord, long loadButton)
{
    m_queue.clear();
    m_free.clear();
    // The free list is rebuilt from the owning list, so records that were queued or current come
    // back too, and none appears twice.
    for (const auto& record : m_records)
        m_free.append(record.get());
    m_pCurrent = nullptr;
    m_nState = kIdle;
    m_lnStatus = statusWord;
    m_lnLoadButton = loadButton;
    m_strLocation.clear();
    m_strFirmware.clear();
    m_bFirstLocationRead = true;
    m_bLocationDeferred = false;
    m_bDeferredEjected = false;
    m_strReceive.clear();
    m_nHoldOffSeconds = 0;
    m_llHoldOffStartMs = 0;
}

// ---- CRC ------------------------------------------------------------------------------------------------

quint8 CZarvoTrayController::CRC8(const char* text, qsizetype length)
{
    // Starts from 0 and applies no final XOR, so an empty text has checksum 0.
    const auto& table = CrcTable();
    quint8 crc = 0;
    for (qsizetype i = 0; i < length; ++i)
        crc = table[static_cast<quint8>(crc ^ static_cast<quint8>(text[i]))];
    return crc;
}

void CZarvoTrayController::AppendCRC(QByteArray& text)
{
    // Two digits are added even for small values, high half first: 0x0A is appended as "0A".
    const quint8 crc = CRC8(text);
    text.append(HexDigit(crc >> 4));
    text.append(HexDigit(crc & 15));
}

void CZarvoTrayController::AppendCRC(QString& text)
{
    // The checksum is taken over the Latin-1 bytes, the same encoding Idle uses for sending; only
    // the two digits are copied back, so the original text is unchanged.
    QByteArray latin = text.toLatin1();
    AppendCRC(latin);
    text.append(QLatin1Char(latin[latin.size() - 2]));
    text.append(QLatin1Char(latin[latin.size() - 1]));
}

// ---- clock ----------------------------------------------------------------------------------------------

qint64 CZarvoTrayController::Now() const
{
    // Timestamps compared by Elapsed must come from this one function, since the two clocks need
    // not share a starting point.
    return m_options.instrumentMs ? m_options.instrumentMs() : ZarvoClock::MonotonicMs();
}

// Waits are instrument seconds: on the instrument clock as they are, on the plain clock shortened by the time
// scale like every wait.
bool CZarvoTrayController::Elapsed(qint64 sinceMs, int seconds) const
{
    const qint64 ms = static_cast<qint64>(seconds) * 1000;
    return Now() - sinceMs >= (m_options.instrumentMs ? ms : ZarvoClock::ScaledMs(ms));
}

// ---- records and queue ----------------------------------------------------------------------------------

CZarvoTrayCommand* CZarvoTrayController::Take()
{
    // A stopped controller hands out no records, so Queue fails in that state just as it does with
    // an exhausted pool.
    if (m_nState == kStopped || m_free.isEmpty())
        return nullptr;
    CZarvoTrayCommand* command = m_free.takeLast();
    // Records are reused, so replies, tries and error kind left from the previous command must be
    // cleared.
    command->Reset();
    return command;
}

void CZarvoTrayController::Return(CZarvoTrayCommand* command)
{
    // The lookup makes a second return harmless. A pointer listed twice in m_free would later be
    // handed out for two commands at once.
    if (command && !m_free.contains(command))
        m_free.append(command);
}

// Fills a pooled record and places it at either end of the queue; false means no record was
// available. Putting one in front does not disturb m_pCurrent, which Idle picks anew from the
// front on its next visit.
bool CZarvoTrayController::Queue(int type, const QString& text, int expectsFinal, bool front, short tries)
{
    CZarvoTrayCommand* command = Take();
    if (!command)
        return false;
    command->nType = type;
    command->strCommand = text;
    command->nExpectsFinalReply = expectsFinal;
    command->shTriesLeft = tries;
    if (front)
        m_queue.prepend(command);
    else
        m_queue.append(command);
    return true;
}

void CZarvoTrayController::RemoveCurrent()
{
    if (m_pCurrent)
    {
        // Searched by pointer rather than taken from the front, because another command may have
        // been put ahead of the current one.
        m_queue.removeOne(m_pCurrent);
        Return(m_pCurrent);
    }
    m_pCurrent = nullptr;
}

void CZarvoTrayController::ClearQueue()
{
    // m_nState is not changed here. If a reply is being awaited, the next WaitReply finds no
    // current command and stops the controller.
    for (CZarvoTrayCommand* command : m_queue)
        Return(command);
    m_queue.clear();
    m_pCurrent = nullptr;
}

void CZarvoTrayController::SetTransport(std::unique_ptr<CZarvoTrayComm> transport)
{
    m_pTransport = std::move(transport);
}

std::unique_ptr<CZarvoTrayComm> CZarvoTrayController::TakeTransport()
{
    // Leaves the controller without a transport. A command sent after that counts as 0 bytes
    // written, which stops the controller in Idle.
    return std::move(m_pTransport);
}

// ---- the procedure --------------------------------------------------------------------------------------

void CZarvoTrayController::Tick()
{
    // Served in every state, even while a reply is awaited, so a late listener does not have to
    // wait for the queue to drain.
    if (m_bLocationDeferred)
        ServeDeferredLocation();
    switch (m_nState)
    {
    case kStopped:
        m_host.Trace(QStringLiteral("TrayControllerProc Stopped!!!"));
        m_host.ShowTrayStatus(QStringLiteral("TrayControllerProc Stopped!!!"));
        break;
    case kIdle:
        Idle();
        break;
    case kWaitFirstReply:
        WaitReply(false);
        break;
    case kWaitFinalReply:
        WaitReply(true);
        break;
    case kComplete:
        Complete();
        break;
    case kHoldOff:
        // Input that came in during the hold-off is discarded before going idle; otherwise a late
        // answer to the failed attempt could be taken for the answer to the next command.
        if (Elapsed(m_llHoldOffStartMs, m_nHoldOffSeconds))
        {
            if (m_pTransport)
                m_pTransport->FlushReadBuffer();
            m_host.Trace(QStringLiteral("Flush Read Buffer - eHoldoff state"));
            m_nState = kIdle;
        }
        break;
    default:
        m_nState = kStopped;
        break;
    }
}

// Sends the front command without removing it from the queue. It stays there until Complete or an
// error path removes it, which is what makes sending it again possible.
void CZarvoTrayController::Idle()
{
    if (m_queue.isEmpty())
    {
        m_host.IdleTick(true);
        return;
    }
    m_pCurrent = m_queue.front();
    if (!m_pCurrent)
    {
        m_host.Trace(QStringLiteral("Invalid command object in Tray Command Queue."));
        m_queue.removeFirst();
        return;
    }
    // Tries are counted down at each send, so a command queued with 1 try goes out once and is
    // reported as expired if Idle meets it again.
    if (m_pCurrent->shTriesLeft <= 0)
    {
        const QString text = QStringLiteral("Retries expired for the command - '%1'.\n").arg(m_pCurrent->strCommand);
        m_host.Trace(text);
        m_host.ShowError(text);
        // The host gets the record itself, so RemoveCurrent, which gives it back to the pool, has
        // to wait until the host calls are done.
        m_host.RetriesExpired(*m_pCurrent);
        m_host.AbortWorklist();
        RemoveCurrent();
        return;
    }
    m_host.IdleTick(false);
    QByteArray wire = m_pCurrent->strCommand.toLatin1();
    // The checksum covers the command text but not the line end. "@$HI" therefore goes out as 8
    // bytes: four of text, two digits, CR and LF.
    AppendCRC(wire);
    wire.append("\r\n");
    --m_pCurrent->shTriesLeft;
    m_host.Trace(QStringLiteral("Sending Tray Command: - %1").arg(QString::fromLatin1(wire)));
    const int written = m_pTransport ? m_pTransport->WriteString(wire.constData()) : 0;
    // A partial write stops the controller instead of causing another attempt. The command keeps
    // its place in the queue with one try already spent.
    if (written != wire.size())
    {
        m_host.Trace(QStringLiteral("CZarvoTrayComm::WriteString could not write the required number of bytes. "
                                    "Command - %1, Bytes written - %2")
                         .arg(m_pCurrent->strCommand)
                         .arg(written));
        m_nState = kStopped;
        return;
    }
    // Both replies are timed from this moment: the clock does not restart after the first, so
    // nReplyTimeOut has to cover the whole exchange.
    m_pCurrent->llSentAtMs = Now();
    m_nState = kWaitFirstReply;
}

// Replies come in fragments: what is read is kept until a whole line ("\r\n") is there. Bytes before a line's
// "@" are noise; a buffer that grows without a line end is dropped rather than kept for ever. A line
// without "@" (the placeholder of a transport without a controller) is passed on as it is.
bool CZarvoTrayController::ReadLine(QString& line)
{
    line.clear();
    if (m_pTransport)
    {
        char bytes[kReadSize] = {};
        const int count = m_pTransport->ReadString(bytes, kReadSize);
        // Zero bytes are dropped as well as bytes above the limit. A count of -1 from a failed
        // read adds nothing, and lines already buffered are still examined.
        const int limit = m_options.sevenBitText ? 127 : 255;
        for (int i = 0; i < count && i < kReadSize; ++i)
        {
            const int value = static_cast<unsigned char>(bytes[i]);
            if (value > 0 && value <= limit)
                m_strReceive.append(QChar(value));
        }
    }
    // Cutting at the "@" before looking for a line end also removes a stale line in front of it:
    // in "xx\r\n@..." the first line end goes with the noise.
    const qsizetype at = m_strReceive.indexOf(QLatin1Char('@'));
    if (at > 0)
        m_strReceive.remove(0, at);
    const qsizetype end = m_strReceive.indexOf(QLatin1String("\r\n"));
    // An empty line is consumed and reported as no line, so the next call can look at what follows
    // it.
    if (end == 0)
    {
        m_strReceive.remove(0, 2);
        return false;
    }
    if (end < 0)
    {
        if (m_strReceive.size() >= m_options.maxReceive)
        {
            // With overflowIsPacketError the command is sent again after the hold-off; without it
            // the text is just dropped and the wait goes on until a line arrives or the timeout
            // strikes.
            m_strReceive.clear();
            if (m_options.overflowIsPacketError)
                PacketError("Flush Read Buffer - HandlePacketError()");
        }
        return false;
    }
    line = m_strReceive.left(end);
    // Text after the line end stays buffered, so a final reply read together with the first one is
    // found on the next tick.
    m_strReceive.remove(0, end + 2);
    return true;
}

// Compares the last two characters with the checksum of what stands before them, accepting hex
// digits in either case. For a reply of 8 characters the first attempt covers 6.
bool CZarvoTrayController::CheckCRC(const QString& reply) const
{
    if (reply.size() < 2)
        return false;
    const QByteArray text = reply.toLatin1();
    const QByteArray digits = text.right(2);
    auto matches = [&](qsizetype length)
    {
        const quint8 crc = CRC8(text.constData(), length);
        const char expected[2] = {HexDigit(crc >> 4), HexDigit(crc & 15)};
        return QByteArray(expected, 2).compare(digits, Qt::CaseInsensitive) == 0;
    };
    if (matches(text.size() - 2))
        return true;
    // The wash command's replies carry the checksum of their first four characters only.
    const bool wash = m_options.shortCrcByCode ? text.mid(2, 2) == "WM" : text.contains("WM");
    // The full checksum is tried first, so a wash reply may carry either form. Six characters are
    // the minimum here: the four that are covered and the two digits.
    return wash && text.size() >= 6 && matches(4);
}

// Decides whether a stored reply is acceptable and leaves the reason in nErrorKind: 0 for good, 1
// for a malformed or unexpected packet, 2 for an error reported by the tray. WaitReply picks its
// recovery from that value.
bool CZarvoTrayController::Validate(CZarvoTrayCommand& command, bool final)
{
    QString& reply = final ? command.strFinalReply : command.strFirstReply;
    // The placeholder has no checksum and is accepted for either reply. With
    // placeholderFromBaseOnly the transport must be exactly the base class; a derived transport
    // giving the same text goes through the normal checks.
    if (reply == QLatin1String(kPlaceholder) &&
        (!m_options.placeholderFromBaseOnly || (m_pTransport && typeid(*m_pTransport) == typeid(CZarvoTrayComm))))
    {
        command.nErrorKind = 0;
        return true;
    }
    // Set before the checks so that each plain return below counts as a packet error.
    command.nErrorKind = 1;
    // Six characters are the least a reply can have: "@", the mark, two letters and two checksum
    // digits. The size test comes first because the indexing below relies on it.
    if (reply.size() < 6 || reply[0] != QLatin1Char('@') || !CheckCRC(reply))
        return false;
    // Tested before the mark, so an error report is recognised whichever mark it carries. Its code
    // follows at positions 4 to 6, as in "@&EEHOM".
    if (reply[2] == QLatin1Char('E') && reply[3] == QLatin1Char('E'))
    {
        command.nErrorKind = 2;
        return false;
    }
    // "&" closes an exchange and "*" announces that a final reply will follow. A command expecting
    // only one reply must therefore get "&" at once.
    QChar expected = QLatin1Char('&');
    if (!final)
    {
        if (command.nExpectsFinalReply == 1)
            expected = QLatin1Char('*');
        else if (command.nExpectsFinalReply != 0)
            return false;
    }
    if (reply[1] != expected)
        return false;
    // The digits are removed only from an accepted reply. Complete relies on this when it compares
    // a whole reply with "@&RLX-1D".
    reply.chop(2);
    command.nErrorKind = 0;
    return true;
}

// Starts the pause from now and leaves queue and current command alone; Tick ends it once the
// seconds have passed.
void CZarvoTrayController::SetHoldOff(int seconds)
{
    m_host.ShowHoldOff(seconds);
    m_nHoldOffSeconds = seconds;
    m_llHoldOffStartMs = Now();
    m_nState = kHoldOff;
    if (m_pTransport)
        m_pTransport->FlushBuffers();
    m_host.Trace(QStringLiteral("Flush Write Buffer - SetHoldOffState()"));
}

// The command stays first in the queue and is sent again after the hold-off while it has tries left.
void CZarvoTrayController::PacketError(const char* trace)
{
    SetHoldOff(kHoldOffSeconds);
    m_strReceive.clear();
    if (m_pTransport)
        m_pTransport->FlushReadBuffer();
    m_host.Trace(QString::fromLatin1(trace));
}

// Recovers from an error the tray itself reported. "INT" drops the command and homes the tray, the
// service codes can stop everything, and other codes pause, queue a home and let the command be
// sent again.
void CZarvoTrayController::TrayError(const QString& commandText, const QString& code)
{
    const short homeTries = 1;
    if (code == QLatin1String("INT"))
    {
        const QString text = QString::fromLatin1(kDoorOpenedText);
        m_host.Trace(text);
        m_host.ShowError(text);
        m_host.AbortWorklist();
        // The interrupted command must not be repeated after the door was opened. Removing it
        // first also returns its record to the pool, where the home queued below can use it.
        RemoveCurrent();
        m_nState = kIdle;
        m_strReceive.clear();
        if (m_pTransport)
            m_pTransport->FlushReadBuffer();
        if (!Queue(kHome, QStringLiteral("@$HI"), 1, true, homeTries) && m_options.reportTrayErrors)
            m_host.ShowError(QStringLiteral("No free tray command: the tray is not homed.\n"));
        return;
    }
    const QString message = TrayErrorMessage(code);
    const QString line = QStringLiteral("Tray Cmd: '%1'.\tError Code: '%2'.\t%3").arg(commandText, code, message);
    // The command stays in the queue, but Tick sends nothing more in the stopped state. Without
    // stopOnServiceErrors these two codes are treated like other errors.
    if (m_options.stopOnServiceErrors && (code == QLatin1String("SEN") || code == QLatin1String("TRN")))
    {
        m_strReceive.clear();
        if (m_pTransport)
            m_pTransport->FlushReadBuffer();
        m_host.Trace(line);
        m_nState = kStopped;
        m_host.ShowError(message);
        m_host.AbortWorklist();
        return;
    }
    // A failed home must not queue another home, or each failure would add one more. It is
    // repeated only while it has tries left, and the homes queued here have a single one.
    const bool wasHome = m_options.recoveryHomeFirst ? commandText.mid(2, 2) == QLatin1String("HI")
                                                     : (m_pCurrent && m_pCurrent->nType == kHome);
    SetHoldOff(kHoldOffSeconds);
    m_strReceive.clear();
    if (m_pTransport)
        m_pTransport->FlushReadBuffer();
    m_host.Trace(QStringLiteral("Flush Read Buffer - HandleTernError()"));
    m_host.Trace(line);
    if (m_options.reportTrayErrors)
        m_host.ShowError(message);
    if (wasHome)
        return;
    // The hold-off state still hands out records.
    if (!Queue(kHome, QStringLiteral("@$HI"), 1, m_options.recoveryHomeFirst, homeTries) &&
        m_options.reportTrayErrors)
        m_host.ShowError(QStringLiteral("No free tray command: the tray is not homed before the last command "
                                        "is sent again.\n"));
}

// Handles one tick of waiting for either reply. Without a complete line it only checks the
// timeout; with one it validates and moves to the next state or to recovery.
void CZarvoTrayController::WaitReply(bool final)
{
    CZarvoTrayCommand* command = m_pCurrent;
    if (!command)
    {
        m_nState = kStopped;
        return;
    }
    QString& stored = final ? command->strFinalReply : command->strFirstReply;
    // ReadLine returns false both for an incomplete line and for an overflow it has already
    // handled. Comparing states tells them apart and keeps the timeout from starting a second
    // recovery.
    const int before = m_nState;
    if (!ReadLine(stored))
    {
        if (m_nState != before)
            return; // the receive buffer overflowed: a packet error
        if (Elapsed(command->llSentAtMs, command->nReplyTimeOut))
        {
            m_host.Trace(final ? QStringLiteral("TIMEOUT:: Ack receipt for Tray command '%1' timed out.")
                                     .arg(command->strCommand)
                               : QStringLiteral("TIMEOUT:: First response for Tray command '%1' timed out.")
                                     .arg(command->strCommand));
            PacketError("Flush Read Buffer - HandleTimeoutError()");
        }
        return;
    }
    m_host.Trace((final ? QStringLiteral("Tray (Final)Response :: %1") : QStringLiteral("Tray Response :: %1"))
                     .arg(stored));
    // Copied before Validate, which shortens the stored text on success. The error trace and the
    // tray's error code are taken from this untouched copy.
    const QString received = stored;
    if (Validate(*command, final))
    {
        if (final)
        {
            m_nState = kComplete;
            return;
        }
        // With 0 the first reply ends the exchange, with 1 a final one must follow. Another value
        // can get this far only through the placeholder, which Validate accepts without looking at
        // it, and it stops the controller.
        if (command->nExpectsFinalReply == 0)
            m_nState = kComplete;
        else if (command->nExpectsFinalReply == 1)
            m_nState = kWaitFinalReply;
        else
            m_nState = kStopped;
        // Home and eject set the load button to 3 as soon as the first reply is accepted; Complete
        // replaces it with 0 or 1.
        if (command->nType == kHome || command->nType == kEject)
        {
            m_lnLoadButton = 3;
            if (m_options.reportMovingTray)
                m_host.LoadButtonChanged(m_lnLoadButton);
        }
        return;
    }
    if (command->nErrorKind == 1)
    {
        m_host.Trace((final ? QStringLiteral("PACKET ERROR:: Tray command - '%1', second response - '%2'.")
                            : QStringLiteral("PACKET ERROR:: Tray command - '%1', response - '%2'."))
                         .arg(command->strCommand, received));
        PacketError("Flush Read Buffer - HandlePacketError()");
    }
    else if (command->nErrorKind == 2)
        TrayError(QString(command->strCommand), received.mid(4, 3));
    else
        m_nState = kStopped;
}

// Applies the effect of a finished command, then frees its record and goes idle. One path returns
// early and stays in this state, so the same command can pass through here twice.
void CZarvoTrayController::Complete()
{
    CZarvoTrayCommand* command = m_pCurrent;
    if (!command)
    {
        m_nState = m_options.idleWithoutCommand ? kIdle : kStopped;
        return;
    }
    if (m_pTransport)
        m_pTransport->FlushReadBuffer();
    // Called before the status bits and location change, so the host still sees the old ones.
    m_host.Completing(*command);
    switch (command->nType)
    {
    case kHome:
        m_lnStatus = (m_lnStatus & ~kEjected) | kReady;
        m_strLocation = QStringLiteral("Z00X");
        m_lnLoadButton = 0;
        m_host.LoadButtonChanged(m_lnLoadButton);
        break;
    case kEject:
        m_lnStatus = (m_lnStatus | kEjected) & ~kReady;
        m_strLocation = QStringLiteral("X-1X");
        m_lnLoadButton = 1;
        m_host.LoadButtonChanged(m_lnLoadButton);
        break;
    case kLocation:
        m_lnStatus &= ~kReadingLocation;
        // Four characters from position 4: "@&RLX-1D" gives "X-1D".
        m_strLocation = command->strFirstReply.mid(4, 4);
        if (m_bFirstLocationRead && m_host.HasLocationListener())
        {
            // Cleared before the host is asked, so that a second pass over this same command skips
            // the whole block and finishes normally.
            m_bFirstLocationRead = false;
            m_bLocationDeferred = false;
            if (command->strFirstReply == QLatin1String("@&RLX-1D"))
            {
                // Out with its mixer down: the operator is warned and the tray brought home; the read
                // completes on the next tick, behind which the home waits.
                if (m_host.TrayFoundEjected())
                    return;
            }
            else
                m_host.LoadButtonChanged(m_lnLoadButton);
        }
        else if (m_bFirstLocationRead && m_options.deferFirstLocation)
        {
            // No listener yet, so only the fact that the tray was out is kept;
            // ServeDeferredLocation passes the news on later.
            m_bLocationDeferred = true;
            m_bDeferredEjected = command->strFirstReply == QLatin1String("@&RLX-1D");
        }
        break;
    case kLoad:
        m_lnStatus &= ~kLoading;
        // The position comes from the command, not the reply. If characters 4 to 6 are "A01" the
        // location becomes "A01U", and a later unload turns it into "A01D".
        m_strLocation = command->strCommand.mid(4, 3) + QLatin1Char('U');
        break;
    case kUnload:
        m_lnStatus &= ~kUnloading;
        // The location is empty after Reset, and indexing its fourth character would then be out
        // of range.
        if (m_strLocation.size() >= 4)
            m_strLocation[3] = QLatin1Char('D');
        break;
    case kMixInPlace:
    case kMix:
        m_lnStatus &= ~kMixing;
        break;
    case kWash:
    case kWashBoth:
        m_lnStatus &= ~kWashing;
        break;
    case kFirmware:
        m_strFirmware = command->strFirstReply.mid(4, 4);
        break;
    case kZZ:
    case 11:
        break;
    default:
        m_host.CompleteOther(*command);
        break;
    }
    m_lnStatus |= kReady;
    // Comes after the last use of the command, because the record may be reused as soon as it is
    // back in the pool.
    RemoveCurrent();
    m_nState = kIdle;
}

// The first location read's news for a listener that came after it.
void CZarvoTrayController::ServeDeferredLocation()
{
    if (!m_bFirstLocationRead || !m_host.HasLocationListener())
        return;
    // Both flags change before the host is called, so the news is given once even if the host's
    // handler leads back into Tick.
    m_bLocationDeferred = false;
    m_bFirstLocationRead = false;
    // The result is not needed here: the location read has already completed, so there is no
    // command to hold back as in Complete.
    if (m_bDeferredEjected)
        m_host.TrayFoundEjected();
    else
        m_host.LoadButtonChanged(m_lnLoadButton);
}
