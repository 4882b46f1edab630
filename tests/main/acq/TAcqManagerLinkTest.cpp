// The companion channel of a link-mode manager on the simulated plate instrument, driven through its local
// socket: the owner-only server that replaces a stale socket, the newest companion winning, faults of the
// stream written to the trace and the engine's log instead of a box, the commands that load a worklist, move
// the tray and refuse a run, and random streams of which only the valid commands act.
#include "TAcqLinkPackets.h"
#include "TAcqManagerFixture.h"

#include "model/TEventLog.h"
#include "kit/TWellLocation.h"
#include "worklist/TTrovlaneDialog.h"

#include "builds/Quorla/CPlenwickAssayEngine.h"
#include "drivers/CZarvoLoadDriver.h"
#include "runner/CZarvoProtocol.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace TAcqLinkPackets;

QByteArray reply(int code)
{
    return int16(code);
}

class TTraceLines : public TEventLogSink
{
public:
    void appendLine(const QString& line) override { lines << line; }
    QStringList lines;
};

class AcqLink : public TAcqManagerFixture
{
protected:
    void SetUp() override
    {
        TAcqManagerFixture::SetUp();
        // The server's socket lives in the test's own folder, apart from any other program's.
        mOldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", mFolder.path().toLocal8Bit());
        mTrace.setLogger(&mTraceLines);
    }

    void TearDown() override
    {
        for (QLocalSocket* client : mClients)
            delete client;
        mClients.clear();
        TAcqManagerFixture::TearDown();
        qputenv("TMPDIR", mOldTmp);
    }

    void buildLinked(const char* model = "plate")
    {
        build(model, {QStringLiteral("-ZarvoLink")});
        ASSERT_TRUE(mManager->isLinkMode());
        mEditor = new TTrovlaneDialog(mWindow.get(), mManager);
        mManager->setWorklistEditor(mEditor);
    }

    QLocalSocket* connectClient()
    {
        auto* client = new QLocalSocket;
        mClients.push_back(client);
        client->connectToServer(mManager->linkServerFullName());
        EXPECT_TRUE(client->waitForConnected(2000)) << client->errorString().toStdString();
        // The server takes the connection in its event loop.
        runUntil([] { return false; }, 20);
        return client;
    }

    // Writes the bytes and collects what comes back until count bytes are there or the time is up.
    QByteArray exchange(QLocalSocket* client, const QByteArray& bytes, int count, int limitMs = 5000)
    {
        if (!bytes.isEmpty())
        {
            client->write(bytes);
            client->flush();
        }
        QByteArray got;
        runUntil(
            [&] {
                got += client->readAll();
                return got.size() >= count;
            },
            limitMs);
        return got;
    }

    // What else arrives within a short while.
    QByteArray more(QLocalSocket* client, int ms = 60)
    {
        QByteArray got;
        runUntil(
            [&] {
                got += client->readAll();
                return false;
            },
            ms);
        return got;
    }

    QString writeWorklist(const QByteArray& positions)
    {
        const QString file = path(QStringLiteral("list.xml"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<TrovlaneInfo docVersion=\"11\"><WorkList>"
                  "<Tray maxRow=\"8\" maxCol=\"12\" maxTube=\"16\">" +
                  positions + "</Tray></WorkList><ZarvoLink adjustSettingWell=\"B3\"/></TrovlaneInfo>\n");
        return file;
    }

    int engineErrors() const { return mManager->engine()->GetNumLogEntriesBySeverity(8); }

    QByteArray mOldTmp;
    TEventLog mTrace;
    TTraceLines mTraceLines;
    TTrovlaneDialog* mEditor = nullptr;
    std::vector<QLocalSocket*> mClients;
};

TEST_F(AcqLink, TheServerReplacesAStaleSocketAndOnlyItsOwnerMayConnect)
{
    // A program that crashed left its socket file behind.
    const QString stale = mFolder.filePath(QStringLiteral("QuorlaApplication"));
    {
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    buildLinked();
    EXPECT_EQ(mManager->linkServerFullName(), stale);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(stale).permissions() & others, QFile::Permissions());
    QLocalSocket* client = connectClient();
    EXPECT_EQ(exchange(client, packet(2), 2), reply(0));
    EXPECT_TRUE(mManager->isExitAllowed());
}

TEST_F(AcqLink, ASecondCompanionReplacesTheFirstWhoseSocketIsClosed)
{
    buildLinked();
    QLocalSocket* first = connectClient();
    ASSERT_EQ(exchange(first, packet(7), 2), reply(1));
    QLocalSocket* second = connectClient();
    ASSERT_TRUE(runUntil([first] { return first->state() == QLocalSocket::UnconnectedState; }, 3000));
    EXPECT_EQ(exchange(second, packet(7), 2), reply(1));
}

TEST_F(AcqLink, ABadStartIsTracedAndLoggedWithoutABoxAndReadingGoesOn)
{
    buildLinked();
    QLocalSocket* client = connectClient();
    const int errorsBefore = engineErrors();
    const QByteArray bad = QByteArray("QVRZ") + int16(0) + QByteArray(4, '\0') + int16(2);

    // The bad header, then a status request in the same write and one split over two writes.
    EXPECT_EQ(exchange(client, bad + packet(7) + packet(9).left(5), 2), reply(1));
    EXPECT_EQ(exchange(client, packet(9).mid(5), 2), reply(101));
    EXPECT_EQ(more(client), QByteArray());

    EXPECT_TRUE(mAsked.empty()) << "a box was asked: " << mAsked.front().text.toStdString();
    EXPECT_TRUE(mTraceLines.lines.contains(QStringLiteral("Error in packet - Initial validation failed.")));
    EXPECT_EQ(engineErrors(), errorsBefore + 1);
    EXPECT_FALSE(mManager->isExitAllowed());
}

TEST_F(AcqLink, ACompanionThatGoesAwayIsTracedAndLoggedWithoutABox)
{
    buildLinked();
    QLocalSocket* client = connectClient();
    const int errorsBefore = engineErrors();
    client->abort();
    ASSERT_TRUE(runUntil([this] { return !mTraceLines.lines.filter(QStringLiteral("ZarvoLink socket error")).isEmpty(); },
                         3000));
    EXPECT_EQ(engineErrors(), errorsBefore + 1);
    EXPECT_TRUE(mAsked.empty());
    // The next companion is served.
    EXPECT_EQ(exchange(connectClient(), packet(7), 2), reply(1));
}

TEST_F(AcqLink, ALengthOutOfRangeAnswers101AndClosesTheConnection)
{
    buildLinked();
    for (int length : {-1, 1025, 32767})
    {
        QLocalSocket* client = connectClient();
        // What follows the header is not run.
        EXPECT_EQ(exchange(client, packet(7, {}, length) + packet(2), 2), reply(101)) << length;
        ASSERT_TRUE(runUntil([client] { return client->state() == QLocalSocket::UnconnectedState; }, 3000));
        EXPECT_EQ(client->readAll(), QByteArray());
        EXPECT_FALSE(mManager->isExitAllowed());
    }
    EXPECT_TRUE(mAsked.empty());
    // The largest packet the channel has room for is read, and the server takes the next companion.
    QLocalSocket* client = connectClient();
    EXPECT_EQ(exchange(client, packet(12, QByteArray(1024, 'x')), 2), reply(0));
}

TEST_F(AcqLink, AWorklistFileLoadsIntoTheEditorOnceAndABadFileAnswers2)
{
    buildLinked();
    QLocalSocket* client = connectClient();
    const QByteArray missing = QFile::encodeName(path(QStringLiteral("none.xml")));
    EXPECT_EQ(exchange(client, packet(1, missing + '\0'), 2), reply(2));
    EXPECT_EQ(mEditor->markedCount(), 0);

    const QString file = writeWorklist("<Well row=\"1\" col=\"2\"/><Well col=\"3\"/>");
    // Sent as the companion does, with backslashes; the path ends at the data's end without its zero.
    QByteArray sent = QFile::encodeName(file);
    sent.replace('/', '\\');
    EXPECT_EQ(exchange(client, packet(1, sent), 2), reply(0));
    EXPECT_EQ(mEditor->markedCount(), 2);
    EXPECT_EQ(mEditor->currentFileName(), file);
    EXPECT_EQ(mEditor->plateAcquisitionIndexes().size(), 1);
    EXPECT_EQ(mEditor->tubeAcquisitionNumbers(), QList<int>{4});

    // Samples are marked now: a second file is refused.
    EXPECT_EQ(exchange(client, packet(1, QFile::encodeName(file) + '\0'), 2), reply(4));
    EXPECT_TRUE(mAsked.empty());
}

TEST_F(AcqLink, OnTheSingleTubeInstrumentAWorklistCannotBeLoaded)
{
    buildLinked("tube");
    ASSERT_FALSE(mManager->isAcquisitionEnabled());
    QLocalSocket* client = connectClient();
    const QString file = writeWorklist("<Well row=\"1\" col=\"2\"/>");
    EXPECT_EQ(exchange(client, packet(1, QFile::encodeName(file) + '\0'), 2), reply(99));
    EXPECT_EQ(mEditor->markedCount(), 0);
}

TEST_F(AcqLink, TheTrayAnswersWhenItIsInPlaceAndAtOnceWhenItIsThereAlready)
{
    buildLinked();
    // The tray controller has told its state once.
    ASSERT_TRUE(runUntil([this] { return mManager->loadDriver()->CanPerformParking(); }));
    QLocalSocket* client = connectClient();
    ASSERT_FALSE(mManager->isTrayEjected());
    EXPECT_EQ(exchange(client, packet(4), 2), reply(0));

    // The reply to eject waits for the tray; a status request written with it is answered first.
    EXPECT_EQ(exchange(client, packet(3) + packet(7), 4, 20000), reply(1) + reply(0));
    EXPECT_TRUE(mManager->isTrayEjected());
    EXPECT_FALSE(mManager->runControls()->mEjectTrayAction->isVisible());
    EXPECT_TRUE(mManager->runControls()->mLoadTrayAction->isVisible());

    EXPECT_EQ(exchange(client, packet(3), 2), reply(0));
    EXPECT_EQ(exchange(client, packet(4), 2, 20000), reply(0));
    EXPECT_FALSE(mManager->isTrayEjected());
    EXPECT_EQ(more(client), QByteArray());
    EXPECT_TRUE(mAsked.empty());
}

TEST_F(AcqLink, ARunWithoutDataAnswers5AndOneThatCannotStartAnswers99)
{
    buildLinked();
    QLocalSocket* client = connectClient();
    EXPECT_EQ(exchange(client, packet(5, "x"), 2), reply(1));
    ASSERT_TRUE(mEditor->markForAcquisition(TWellLocation(1, 2)));

    EXPECT_EQ(exchange(client, packet(5), 2), reply(5));
    // A barcode without a path names no session file.
    EXPECT_EQ(exchange(client, packet(5, QByteArray("PLATE-1\0", 8)), 2), reply(5));
    EXPECT_FALSE(mManager->isWorklistRunning());
    EXPECT_FALSE(mManager->isSessionOpen());

    // An engine without its sequencer: the start fails for no reason of the session file.
    CZarvoProtocol* sequencer = nullptr;
    mManager->engine()->FindProtocol(CPlenwickAssayEngine::kSequencer, sequencer);
    ASSERT_NE(sequencer, nullptr);
    sequencer->SetProtocolName(QStringLiteral("renamed"));
    const QByteArray session = QFile::encodeName(path(QStringLiteral("run")));
    EXPECT_EQ(exchange(client, packet(5, QByteArray("PLATE-1\0", 8) + session + '\0'), 2), reply(99));
    EXPECT_EQ(more(client), QByteArray());
    EXPECT_FALSE(mManager->isWorklistRunning());
    sequencer->SetProtocolName(CPlenwickAssayEngine::kSequencer);
    mManager->closeSessionFile();
    EXPECT_TRUE(mAsked.empty());
}

// Random streams of harmless commands, unknown numbers, bad starts and bad lengths, cut into writes at random
// points: the replies are exactly those of the valid packets, in order, and exit is allowed only by a valid
// command 2 or 12.
TEST_F(AcqLink, RandomStreamsAnswerOnlyTheirValidPacketsAndOnlyValidCommandsAct)
{
    buildLinked("");
    std::mt19937 random(1219);
    const auto below = [&random](int n) { return int(random() % unsigned(n)); };
    // No samples, no instrument: 4 answers 0, 7 answers 1, the others have no such command.
    const int harmless[] = {4, 7, 0, 9, 13, -1, 300, 32767};
    const auto replyOf = [](int command) { return command == 4 ? 0 : command == 7 ? 1 : 101; };

    for (int round = 0; round < 40; ++round)
    {
        const bool allowExit = round == 39;
        QByteArray stream;
        QByteArray expected;
        for (int items = 1 + below(10); items > 0; --items)
        {
            const int kind = below(10);
            if (kind < 6)
            {
                const int command = harmless[below(8)];
                QByteArray data;
                for (int i = below(3) == 0 ? below(1025) : below(20); i > 0; --i)
                    data.append(char(below(256)));
                stream += packet(command, data);
                expected += reply(replyOf(command));
            }
            else
            {
                // A block that cannot start a header, whose command field says "allow exit".
                QByteArray noise = packet(2).mid(0, 12);
                noise[0] = char('A' + below(25));
                for (int i = 1; i < 10; ++i)
                    noise[i] = char(below(256));
                stream += noise;
            }
        }
        if (allowExit)
        {
            stream += packet(12);
            expected += reply(0);
        }
        const bool badLength = below(4) == 0;
        if (badLength)
        {
            stream += packet(12, {}, below(2) ? -1 - below(1000) : 1025 + below(1000)) + packet(2);
            expected += reply(101);
        }

        QLocalSocket* client = connectClient();
        qsizetype at = 0;
        QByteArray got;
        while (at < stream.size())
        {
            const qsizetype size = std::min<qsizetype>(stream.size() - at, 1 + below(300));
            client->write(stream.mid(at, size));
            client->flush();
            at += size;
            got += more(client, 2);
        }
        got += exchange(client, {}, int(expected.size() - got.size()));
        got += more(client);
        ASSERT_EQ(got.toHex(' '), expected.toHex(' ')) << "round " << round;
        EXPECT_EQ(mManager->isExitAllowed(), allowExit) << "round " << round;
        if (badLength) {
            ASSERT_TRUE(runUntil([client] { return client->state() == QLocalSocket::UnconnectedState; }, 3000));
        }
    }
    EXPECT_TRUE(mAsked.empty());
}
} // namespace
