// The simulated plate instrument's tray controller: its text protocol with CRC-8 over the tray commands of
// the USB link (3 write, 4 prepare read, 5 read, 24 flush), acknowledgements, final replies after a motion
// time, location and firmware replies, error replies and wash tubes.
#pragma once

#include "sim/plate/IZarvoSimPlateExtension.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>

class CZarvoSimTrayController : public IZarvoSimPlateExtension
{
public:
    struct Config
    {
        QByteArray firmware = "0204";
        // Position (three characters) and state character, as the location reply gives them.
        QByteArray location = "Z00X";
        // Instrument time between a movement's acknowledgement and its final reply.
        qint64 motionMs = 1500;
        // The legacy firmware form: wash with a digit ("@$WC1") and a bare wash-and-mix ("@$WM").
        bool legacy = false;
        // Instrument time a late acknowledgement or final reply comes after its due time.
        qint64 lateMs = 30000;
    };

    // Faults of the controller's replies, for the host's recovery; each affects the next `times` replies (or
    // movements, for the late ones and the wash-and-mix quirk; -1: until cleared).
    enum class EFault
    {
        LateAcknowledgement, // a movement's acknowledgement comes lateMs after it is due, the final reply after it
        LateFinalReply,      // a movement's final reply comes lateMs after it is due
        WrongCrc,            // the check digits do not match
        LowerCaseCrc,        // the check digits are in lower case
        WmQuirk,             // a wash-and-mix final reply carries the position, its checksum over "@&WM" only
        BytesBeforeAt,       // "~~" comes before the "@"
        SplitLine,           // a reply line reaches the host over two reads
        NoLineEnd,           // a reply line lacks its "\r\n"
    };

    struct WireEntry
    {
        bool fromHost = false;
        QByteArray line; // as on the wire, "\r\n" included
    };

    CZarvoSimTrayController();
    explicit CZarvoSimTrayController(const Config& config);

    bool HandleCommand(CZarvoSimPlateDevice& device, quint16 code, const QByteArray& data,
                       QByteArray& replyData) override;
    void Service(CZarvoSimPlateDevice& device, qint64 nowMs) override;

    // Fault switches of the controller itself; each affects the next `times` commands.
    void SetErrorReply(const QByteArray& code, int times = 1);
    void SetSilent(int times = 1);
    void SetFault(EFault fault, int times = 1);
    void ClearFaults() { m_faults.clear(); }
    // Called with each command received whole (checksum good, without it), before the controller answers,
    // so that a host's trigger can arm a fault for exactly that command.
    void SetCommandHook(std::function<void(const QByteArray& command)> hook) { m_commandHook = std::move(hook); }

    QByteArray Location() const { return m_config.location; }
    void SetLocation(const QByteArray& location) { m_config.location = location; }
    void SetFirmware(const QByteArray& firmware) { m_config.firmware = firmware; }
    void SetMotionMs(qint64 ms) { m_config.motionMs = ms; }
    void SetLegacy(bool on) { m_config.legacy = on; }
    bool IsMoving() const { return !m_pending.empty(); }

    const QList<WireEntry>& WireLog() const { return m_wire; }
    void ClearWireLog() { m_wire.clear(); }
    // The wire log as text: "host> " or "tray> " and the line with its line end written as "\r\n".
    QStringList WireLines() const;
    // Commands received with a good checksum, without checksum and line end.
    QList<QByteArray> Commands() const { return m_commands; }

    // CRC-8, polynomial 0x07, start 0, bit by bit.
    static quint8 Crc8(const QByteArray& text);
    static QByteArray Line(const QByteArray& text);

private:
    struct Pending
    {
        qint64 dueMs = 0;
        QByteArray line;
        QByteArray location; // the location once the movement is done; empty leaves it
    };

    void Receive(CZarvoSimPlateDevice& device, const QByteArray& line);
    void Reply(CZarvoSimPlateDevice& device, const QByteArray& line);
    // Sends a finished line (check digits and line end included), as the armed faults spoil it.
    void Send(CZarvoSimPlateDevice& device, QByteArray line);
    bool Consume(EFault fault);
    void LogWire(bool fromHost, const QByteArray& line);
    void Move(CZarvoSimPlateDevice& device, const QByteArray& code, const QByteArray& finalText,
              const QByteArray& location);
    static bool IsPosition(const QByteArray& text);

    Config m_config;
    QByteArray m_input;
    QByteArray m_output;
    std::deque<Pending> m_pending;
    QByteArray m_errorCode;
    int m_errorTimes = 0;
    int m_silentTimes = 0;
    std::map<EFault, int> m_faults;
    // Bytes of the output the next read may take at most (a split line's first part); -1: no limit.
    qsizetype m_readLimit = -1;
    QList<WireEntry> m_wire;
    QList<QByteArray> m_commands;
    std::function<void(const QByteArray&)> m_commandHook;
};
