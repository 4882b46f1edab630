// The companion's command table: every command's checks in their order against the manager's state, the
// numbers no command has, the status reply's bytes, and the texts and session path read from the data.
#include "acq/TAcqLinkCommands.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// The state a check reads: idle, samples marked, tray in, acquisition possible, data given.
struct TState
{
    bool samples = true;
    bool impossible = false;
    bool worklist = false;
    bool paused = false;
    const char* protocol = nullptr;
    bool trayOut = false;
    bool finished = false;
    int data = 10;

    TAcqLinkState linkState() const
    {
        TAcqLinkState s;
        s.editorHasSamples = samples;
        s.acquisitionEnabled = !impossible;
        s.worklistRuns = worklist;
        s.worklistPaused = paused;
        s.protocolRuns = protocol != nullptr;
        s.protocolName = protocol ? QString::fromLatin1(protocol) : QString();
        s.trayOut = trayOut;
        s.worklistFinished = finished;
        s.dataLength = data;
        return s;
    }
};

constexpr int kAccepted = -1;
const char* const kQC = "Quick Clean Protocol";
const char* const kBF = "Back Flush Protocol";
const char* const kSampling = "Sampling Protocol";

TEST(AcqLinkCommands, EachCommandsChecksAnswerInTheirOrder)
{
    const struct
    {
        int command;
        TState state;
        int reply;
    } cases[] = {
        // 1 load worklist file
        {1, {}, 4},
        {1, {.impossible = true}, 4},
        {1, {.samples = false, .impossible = true}, 99},
        {1, {.samples = false, .worklist = true, .protocol = kSampling}, kAccepted},
        // 2 and 12 allow exit
        {2, {.worklist = true, .protocol = kSampling}, 2},
        {2, {.protocol = kQC}, 3},
        {2, {.samples = false, .trayOut = true}, kAccepted},
        {12, {.worklist = true, .paused = true}, 2},
        {12, {.protocol = kQC}, 4},
        {12, {}, kAccepted},
        // 3 eject tray
        {3, {.worklist = true, .protocol = kSampling, .trayOut = true}, 3},
        {3, {.worklist = true, .paused = true, .protocol = kSampling}, 4},
        {3, {.protocol = kBF, .trayOut = true}, 4},
        {3, {.worklist = true, .paused = true, .trayOut = true}, 0},
        {3, {.samples = false}, kAccepted},
        // 4 load tray
        {4, {.worklist = true}, 3},
        {4, {.protocol = kBF}, 4},
        {4, {}, 0},
        {4, {.trayOut = true}, kAccepted},
        // 5 run loaded worklist
        {5, {.samples = false, .worklist = true, .data = 0}, 1},
        {5, {.worklist = true, .paused = true, .protocol = kSampling}, 7},
        {5, {.protocol = kQC, .trayOut = true}, 8},
        {5, {.trayOut = true, .data = 0}, 99},
        {5, {.data = 0}, 5},
        {5, {.data = -1}, 5},
        {5, {.finished = true, .data = 1}, kAccepted},
        // 6 abort worklist
        {6, {.samples = false, .worklist = true}, 1},
        {6, {.finished = true}, 3},
        {6, {}, 2},
        {6, {.protocol = kSampling}, 2},
        {6, {.worklist = true, .paused = true, .protocol = kSampling}, 4},
        {6, {.worklist = true, .paused = true}, kAccepted},
        {6, {.worklist = true, .protocol = kSampling, .finished = true}, kAccepted},
        // 7 status
        {7, {.samples = false, .finished = true}, 1},
        {7, {}, 2},
        {7, {.finished = true}, kAccepted},
        {7, {.worklist = true, .paused = true}, kAccepted},
        // 8 pause worklist
        {8, {.samples = false, .worklist = true}, 1},
        {8, {.finished = true}, 4},
        {8, {}, 2},
        {8, {.worklist = true, .paused = true}, 3},
        {8, {.worklist = true, .protocol = kSampling}, kAccepted},
        // 10 backflush and 11 quick clean
        {10, {.worklist = true, .protocol = kQC}, 2},
        {10, {.protocol = kQC}, 3},
        {10, {.protocol = kBF}, 4},
        {10, {.protocol = kSampling, .trayOut = true}, 99},
        {10, {.worklist = true, .paused = true, .protocol = kBF}, 4},
        {10, {.trayOut = true}, 5},
        {10, {.samples = false, .worklist = true, .paused = true}, kAccepted},
        {11, {.worklist = true, .protocol = kBF}, 2},
        {11, {.protocol = kQC}, 4},
        {11, {.protocol = kBF}, 3},
        {11, {.protocol = "MaybeClean Protocol"}, 99},
        {11, {.trayOut = true}, 5},
        {11, {}, kAccepted},
    };
    for (const auto& c : cases)
    {
        const TAcqLinkCommand* command = TAcqLink::find(qint16(c.command));
        ASSERT_NE(command, nullptr) << c.command;
        const std::optional<qint16> refused = TAcqLink::refusal(*command, c.state.linkState());
        EXPECT_EQ(refused.value_or(kAccepted), c.reply)
            << "command " << c.command << " (" << command->name << "), case at index " << (&c - cases);
    }
}

TEST(AcqLinkCommands, TheTableHoldsCommandsOneToTwelveOnceAndNineDoesNothing)
{
    for (int number = -2; number <= 14; ++number)
    {
        const TAcqLinkCommand* command = TAcqLink::find(qint16(number));
        EXPECT_EQ(command != nullptr, number >= 1 && number <= 12) << number;
        if (command) {
            EXPECT_EQ(command->number, number);
        }
    }
    EXPECT_EQ(TAcqLink::find(9)->action, TAcqLinkAction::None);
    EXPECT_EQ(TAcqLink::find(2)->action, TAcqLink::find(12)->action);
    EXPECT_EQ(TAcqLink::commands().size(), 12u);
    EXPECT_EQ(TAcqLink::replyBytes(TAcqLink::kReplyNoSuchCommand), QByteArray("\x65\x00", 2));
    EXPECT_EQ(TAcqLink::replyBytes(-2), QByteArray("\xfe\xff", 2));
}

TEST(AcqLinkCommands, TheStatusReplyTellsStateAndPosition)
{
    const struct
    {
        TAcqLinkState state;
        long row;
        long column;
        QByteArray bytes;
    } cases[] = {
        // Running on well B03, on tube 4, on well H12.
        {{.worklistRuns = true}, 2, 3, QByteArray("\0\0\0\0\x0f\0", 6)},
        {{.worklistRuns = true}, 0, 4, QByteArray("\0\0\0\x01\x04\0", 6)},
        {{.worklistRuns = true}, 8, 12, QByteArray("\0\0\0\0\x60\0", 6)},
        // Paused: no position.
        {{.worklistRuns = true, .worklistPaused = true}, 2, 3, QByteArray("\0\0\x03\0\0\0", 6)},
        // Ended normally, aborted (the end also set finished), and the abort wins over a pause left set.
        {{.worklistFinished = true}, 2, 3, QByteArray("\0\0\x01\0\0\0", 6)},
        {{.worklistFinished = true, .worklistAborted = true}, 2, 3, QByteArray("\0\0\x02\0\0\0", 6)},
        {{.worklistPaused = true, .worklistAborted = true}, 0, 4, QByteArray("\0\0\x02\0\0\0", 6)},
        // A worklist running again after an abort reports its position.
        {{.worklistRuns = true, .worklistAborted = true}, 1, 1, QByteArray("\0\0\0\0\x01\0", 6)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAcqLink::statusReply(c.state, c.row, c.column).toHex(' '), c.bytes.toHex(' '))
            << "case at index " << (&c - cases);
}

TEST(AcqLinkCommands, TextsEndAtTheirZeroOrAtTheEndOfTheData)
{
    const QByteArray both("PLATE-7\0C:\\runs\\a\0junk", 22);
    EXPECT_EQ(TAcqLink::text(both, 0), QByteArray("PLATE-7"));
    EXPECT_EQ(TAcqLink::text(both, 1), QByteArray("C:\\runs\\a"));
    EXPECT_EQ(TAcqLink::text(both, 2), QByteArray("junk"));
    EXPECT_EQ(TAcqLink::text(both, 3), QByteArray());
    // A barcode without its zero leaves no path; a text may be empty.
    EXPECT_EQ(TAcqLink::text(QByteArray("PLATE"), 0), QByteArray("PLATE"));
    EXPECT_EQ(TAcqLink::text(QByteArray("PLATE"), 1), QByteArray());
    EXPECT_EQ(TAcqLink::text(QByteArray("\0/x", 3), 0), QByteArray());
    EXPECT_EQ(TAcqLink::text(QByteArray("\0/x", 3), 1), QByteArray("/x"));
    EXPECT_EQ(TAcqLink::text(QByteArray(), 0), QByteArray());
}

TEST(AcqLinkCommands, TheSessionPathLosesTrailingSeparatorsAndGetsItsSuffix)
{
    const struct
    {
        const char* sent;
        const char* session;
    } cases[] = {
        {"C:\\runs\\plate1\\", "C:/runs/plate1.FCS"},
        {"/data/runs/plate1\\\\", "/data/runs/plate1.FCS"},
        {"/data/runs/plate1.fcs", "/data/runs/plate1.fcs"},
        {"/data/runs/plate1.fCs\\", "/data/runs/plate1.fCs"},
        {"/data/runs/plate1.fcs.old", "/data/runs/plate1.fcs.old.FCS"},
        {"/data/runs/plate1", "/data/runs/plate1.FCS"},
        {"", ""},
        {"\\\\", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAcqLink::sessionPath(QByteArray(c.sent)), QString::fromLatin1(c.session)) << c.sent;
    EXPECT_EQ(TAcqLink::path(QByteArray("C:\\lists\\plate.xml")), QStringLiteral("C:/lists/plate.xml"));
}
} // namespace
