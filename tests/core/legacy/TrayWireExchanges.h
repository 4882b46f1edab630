// One table of tray wire exchanges that both loaders' tray controllers must run alike: the core's plate
// loader and the early plate's. Each row queues a command, checks the line that goes on the wire, feeds the
// replies one read per tick and checks where the controller ends.
#pragma once

#include "drivers/plate/CZarvoTrayComm.h"
#include "drivers/plate/CZarvoTrayController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace TrayWireExchanges
{
// Plays the far end of the line in memory: what the controller sends collects in written, and each
// read takes one chunk from reads, so a row decides how the reply bytes are split.
class CScriptedLink : public CZarvoTrayComm
{
public:
    int WriteString(const char* text) override
    {
        written.emplace_back(text);
        return static_cast<int>(written.back().size());
    }
    int ReadString(char* buffer, int size) override
    {
        if (reads.empty())
            return 0;
        const std::string chunk = reads.front();
        // The whole chunk leaves the queue even when size cuts it, so a scripted reply has to fit
        // the caller's buffer. No terminating zero is added; only the returned count tells the
        // length.
        reads.pop_front();
        const int count = std::min<int>(size, static_cast<int>(chunk.size()));
        std::memcpy(buffer, chunk.data(), static_cast<size_t>(count));
        return count;
    }
    std::deque<std::string> reads;
    std::vector<std::string> written;
};

inline std::string Line(std::string text)
{
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // Replies get their check digits from the controller's own AppendCRC, but the expected wire
    // lines in the table are literals, so a changed checksum still shows on the sent line.
    CZarvoTrayController::AppendCRC(bytes);
    return bytes.toStdString() + "\r\n";
}

inline std::string LowerDigits(std::string line)
{
    // The line ends with two check digits and CR LF: "@*ZZ" makes 8 characters, of which indexes 4
    // and 5 change. Under 4 characters the unsigned index would wrap.
    for (size_t i = line.size() - 4; i < line.size() - 2; ++i)
        line[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
    return line;
}

struct Exchange
{
    const char* what;
    int type;
    const char* command;
    int mode;
    std::vector<std::string> reads; // one per tick after the send
    const char* wire;
    int state;            // where the controller ends
    const char* location; // the position afterwards ("" leaves it unchecked)
    // "" leaves it unchecked, as for location
    const char* firmware;
    std::vector<QString> queued; // the queue afterwards
};

inline std::vector<Exchange> Exchanges()
{
    using C = CZarvoTrayController;
    // In the rows that go well, mode 1 is answered by a "*" line and then a "&" line, mode 0 by
    // the "&" line alone; the closing "" is a tick without data. After a bad answer the command
    // stays queued in kHoldOff, while the opened door ends idle with "@$HI" queued instead of the
    // load.
    return {
        {"home", C::kHome, "@$HI", 1, {Line("@*HI"), Line("@&HI"), ""}, "@$HI78\r\n", C::kIdle, "Z00X", "", {}},
        {"eject", C::kEject, "@$EJ", 1, {Line("@*EJ"), Line("@&EJ"), ""}, "@$EJ98\r\n", C::kIdle, "X-1X", "", {}},
        {"location", C::kLocation, "@$RL", 0, {Line("@&RLT05U"), ""}, "@$RLB6\r\n", C::kIdle, "T05U", "", {}},
        {"firmware", C::kFirmware, "@$FW", 0, {Line("@&FW0204"), ""}, "@$FWF4\r\n", C::kIdle, "", "0204", {}},
        {"load", C::kLoad, "@$LWA01", 1, {Line("@*LW"), Line("@&LW"), ""}, "@$LWA0199\r\n", C::kIdle, "A01U", "",
         {}},
        {"both replies in one read, noise first", C::kMixInPlace, "@$MS19", 1,
         {"~~" + Line("@*MS") + Line("@&MS"), "", ""}, "@$MS1922\r\n", C::kIdle, "", "", {}},
        {"a reply split over two reads", C::kEject, "@$EJ", 1,
         {"@*E", Line("@*EJ").substr(3), Line("@&EJ"), ""}, "@$EJ98\r\n", C::kIdle, "X-1X", "", {}},
        {"lower-case check digits", C::kZZ, "@$ZZ", 1, {LowerDigits(Line("@*ZZ")), Line("@&ZZ"), ""}, "@$ZZ7C\r\n",
         C::kIdle, "", "", {}},
        {"a wrong check digit", C::kHome, "@$HI", 1, {"@*HI00\r\n"}, "@$HI78\r\n", C::kHoldOff, "", "",
         {QStringLiteral("@$HI")}},
        {"a final reply where the acknowledgement is due", C::kEject, "@$EJ", 1, {Line("@&EJ")}, "@$EJ98\r\n",
         C::kHoldOff, "", "", {QStringLiteral("@$EJ")}},
        {"an error report of the failed home", C::kHome, "@$HI", 1, {Line("@&EECNU")}, "@$HI78\r\n", C::kHoldOff,
         "", "", {QStringLiteral("@$HI")}},
        {"the door opened", C::kLoad, "@$LWA01", 1, {Line("@&EEINT")}, "@$LWA0199\r\n", C::kIdle, "", "",
         {QStringLiteral("@$HI")}},
    };
}

// Runs every row on the controller, each from an empty queue on a fresh scripted link.
inline void RunAll(CZarvoTrayController& controller)
{
    for (const Exchange& row : Exchanges())
    {
        SCOPED_TRACE(row.what);
        auto owned = std::make_unique<CScriptedLink>();
        // Moving the unique_ptr leaves the object where it is, so this reference holds as long as
        // the controller keeps the link.
        CScriptedLink& link = *owned;
        controller.SetTransport(std::move(owned));
        // Some rows end with a command still queued, which would otherwise be sent in the next
        // row.
        controller.ClearQueue();
        controller.SetState(CZarvoTrayController::kIdle);
        controller.ReceiveBuffer().clear();
        controller.Location().clear();
        controller.Firmware().clear();
        ASSERT_TRUE(controller.Queue(row.type, QString::fromLatin1(row.command), row.mode));
        controller.Tick();
        EXPECT_EQ(link.written, std::vector<std::string>{row.wire});
        for (const std::string& read : row.reads)
        {
            link.reads.push_back(read);
            controller.Tick();
        }
        EXPECT_EQ(controller.State(), row.state);
        if (*row.location)
        {
            EXPECT_EQ(controller.Location(), QString::fromLatin1(row.location));
        }
        if (*row.firmware)
        {
            EXPECT_EQ(controller.Firmware(), QString::fromLatin1(row.firmware));
        }
        QList<QString> queued;
        for (const CZarvoTrayCommand* command : controller.Commands())
            queued << command->strCommand;
        EXPECT_EQ(std::vector<QString>(queued.begin(), queued.end()), row.queued);
        // A pool entry is either free or queued; a command dropped without returning to the pool
        // makes the sum too small.
        EXPECT_EQ(controller.FreeCount() + controller.Commands().size(), CZarvoTrayController::kPoolSize);
    }
    controller.ClearQueue();
    controller.SetTransport(nullptr);
}
} // namespace TrayWireExchanges
