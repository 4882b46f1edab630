/*
 * Checks that one object at a time holds an id and that messages from other objects with that id
 * reach it. A sender blocks its thread until the holder acknowledges, so a holder in the same
 * thread cannot answer; tests that need an answer put it in a thread of its own, or in a helper
 * process whose printed lines tell how far it has come. Raw socket frames, built without the
 * class, show how the holder treats input that no proper sender would produce.
 */
#include "platform/ZarvoSingleApplication.h"
#include "platform/ZarvoTestHelperProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace
{
const QString kHelper = QStringLiteral("zarvo_singleapp_helper");

// A holder that answers from its own thread, so that a sender in the test's thread may block.
class CThreadedHolder
{
public:
    explicit CThreadedHolder(const QString& id)
    {
        // The calls posted to m_context run in m_thread, so the holder is created there and its
        // events are served there. The blocking connection returns only after the lambda has
        // ended, which is why m_bHolds and m_serverName can be read later without the lock.
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [this, id]
            {
                m_holder = new CZarvoSingleApplication(id);
                m_bHolds = !m_holder->isRunning();
                m_serverName = m_holder->serverName();
                QObject::connect(
                    m_holder, &CZarvoSingleApplication::messageReceived, m_holder,
                    [this](const QString& message)
                    {
                        std::lock_guard<std::mutex> guard(m_lock);
                        m_messages << message;
                    },
                    Qt::DirectConnection);
            },
            Qt::BlockingQueuedConnection);
    }
    ~CThreadedHolder()
    {
        // The holder is deleted in the thread it lives in. m_context has to be moved back from
        // there as well, because moveToThread() works only from the object's current thread and
        // the context is destroyed in the caller's.
        QThread* home = QThread::currentThread();
        QMetaObject::invokeMethod(
            &m_context,
            [this, home]
            {
                delete m_holder;
                m_context.moveToThread(home);
            },
            Qt::BlockingQueuedConnection);
        // The thread must have stopped before its QThread member is destroyed, as Qt aborts on a
        // running one.
        m_thread.quit();
        m_thread.wait();
    }

    bool Holds() const { return m_bHolds; }
    QString ServerName() const { return m_serverName; }
    QStringList Messages()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }
    // The acknowledgement goes out before the listeners are told, so the test waits a little.
    QStringList WaitForMessages(int count)
    {
        // The count covers all messages since construction. After 5 seconds the list is returned
        // however short it is, and the caller's comparison fails.
        QElapsedTimer timer;
        timer.start();
        while (Messages().size() < count && timer.elapsed() < 5000)
            QThread::msleep(1);
        return Messages();
    }

private:
    QThread m_thread;
    QObject m_context;
    CZarvoSingleApplication* m_holder = nullptr;
    bool m_bHolds = false;
    QString m_serverName;
    std::mutex m_lock;
    QStringList m_messages;
};

// The declared length is independent of the payload, so a test can make it lie: Frame(10, "abc")
// gives the bytes 00 00 00 0A and then abc, 7 bytes in all.
QByteArray Frame(quint32 declaredLength, const QByteArray& payload)
{
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(declaredLength, frame.data());
    return frame + payload;
}
} // namespace

TEST(ZarvoSingleApplication, FirstObjectHoldsTheIdUntilDestroyedThenALaterOneTakesOver)
{
    auto first = std::make_unique<CZarvoSingleApplication>("holdA");
    CZarvoSingleApplication second("holdA");
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second.isRunning());
    EXPECT_TRUE(second.isRunning());
    first.reset();
    // isRunning() is asked anew and takes the free id itself: from here second is the holder,
    // which is why third finds one running.
    EXPECT_FALSE(second.isRunning());
    CZarvoSingleApplication third("holdA");
    EXPECT_TRUE(third.isRunning());
}

TEST(ZarvoSingleApplication, DifferentIdsNeverShareALockWhateverTheirCharacters)
{
    const QString longId(300, QLatin1Char('L'));
    // The pairs would fall together under shortcuts such as replacing odd characters by
    // underscores, trimming blanks or cutting long ids.
    const std::pair<QString, QString> cases[] = {
        {"a/b", "a_b"},
        {"x", "x "},
        {longId + "1", longId + "2"},
        {"", "_"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {QString::fromUtf8("Zählung"), "Z_hlung"},
    };
    for (const auto& [one, other] : cases)
    {
        SCOPED_TRACE(one.toStdString() + " / " + other.toStdString());
        CZarvoSingleApplication a(one);
        CZarvoSingleApplication b(other);
        EXPECT_FALSE(a.isRunning());
        EXPECT_FALSE(b.isRunning());
        EXPECT_NE(a.serverName(), b.serverName());
        // A Unix socket address holds 108 bytes on Linux, and staying below leaves room for the
        // ending zero. The encoded name counts, not the QString's length.
        EXPECT_LT(QFile::encodeName(a.serverName()).size(), 108) << "beyond the local socket name limit";
        EXPECT_TRUE(QFileInfo::exists(a.serverName())) << "not listening";
        CZarvoSingleApplication again(one);
        EXPECT_TRUE(again.isRunning());
    }
}

TEST(ZarvoSingleApplication, TheHolderHasNobodyToTell)
{
    CZarvoSingleApplication holder("alone");
    int received = 0;
    QObject::connect(&holder, &CZarvoSingleApplication::messageReceived, [&received] { ++received; });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(holder.sendMessage("Do I exist?", 5000));
    EXPECT_LT(timer.elapsed(), 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 0);
}

TEST(ZarvoSingleApplication, MessagesReachTheRunningInstanceUnchanged)
{
    CThreadedHolder holder("deliver");
    ASSERT_TRUE(holder.Holds());
    CZarvoSingleApplication sender("deliver");
    ASSERT_TRUE(sender.isRunning());
    // Empty text, line breaks and characters of several bytes must survive. 'y' takes one byte in
    // UTF-8, so the last message is exactly as long as the limit allows.
    const QString messages[] = {
        "Do I exist?",
        "",
        QString::fromUtf8("Zählung 5 µl €\n-ZarvoLink"),
        QString(CZarvoSingleApplication::kMaxMessageBytes, QLatin1Char('y')),
    };
    for (int i = 0; i < int(std::size(messages)); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(sender.sendMessage(messages[i], 5000));
        const QStringList received = holder.WaitForMessages(i + 1);
        ASSERT_EQ(received.size(), i + 1);
        EXPECT_TRUE(received.last() == messages[i]);
    }
    // One byte over the limit is refused before anything is sent.
    EXPECT_FALSE(
        sender.sendMessage(QString(CZarvoSingleApplication::kMaxMessageBytes + 1, QLatin1Char('z')), 5000));
    EXPECT_TRUE(sender.sendMessage("after", 5000));
    EXPECT_EQ(holder.WaitForMessages(int(std::size(messages)) + 1).last(), QString("after"));
}

TEST(ZarvoSingleApplication, MalformedFramesAreDroppedAndTheInstanceKeepsServing)
{
    CThreadedHolder holder("malformed");
    ASSERT_TRUE(holder.Holds());
    {
        // A length word far beyond the limit: the connection is closed, nothing is allocated or told.
        QLocalSocket socket;
        socket.connectToServer(holder.ServerName());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(Frame(0xFFFFFFFFu, "abc"));
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
        // The holder may have closed the connection already, and waitForDisconnected() returns
        // false then, so the state is looked at first.
        EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(5000));
        EXPECT_EQ(socket.bytesAvailable(), 0);
    }
    {
        // A frame cut short: the sender goes away before its message is complete.
        QLocalSocket socket;
        socket.connectToServer(holder.ServerName());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(Frame(10, "abc"));
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
        socket.disconnectFromServer();
    }
    CZarvoSingleApplication sender("malformed");
    EXPECT_TRUE(sender.sendMessage("still here", 5000));
    const QStringList received = holder.WaitForMessages(1);
    // A single entry means that neither malformed frame was passed on as a message.
    EXPECT_EQ(received, QStringList{"still here"});
}

TEST(ZarvoSingleApplication, ASenderGivesUpAtItsTimeOutWhenTheHolderCannotAnswer)
{
    // The holder shares the sender's thread, so it cannot answer while the sender waits.
    CZarvoSingleApplication holder("silent");
    CZarvoSingleApplication sender("silent");
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(sender.sendMessage("Do I exist?", 30));
    EXPECT_GE(timer.elapsed(), 25);
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(ZarvoSingleApplication, AnotherProcessHoldsTheIdAndItsCrashFreesIt)
{
    ASSERT_TRUE(CZarvoTestHelperProcess::Exists(kHelper)) << "build target zarvo_singleapp_helper";
    CZarvoTestHelperProcess helper(kHelper, {"hold", "crash"});
    ASSERT_EQ(helper.NextLine(), "primary");

    CZarvoSingleApplication mine("crash");
    EXPECT_TRUE(mine.isRunning());
    EXPECT_TRUE(mine.sendMessage("Do I exist?", 5000));
    EXPECT_EQ(helper.NextLine(), "message:Do I exist?");

    helper.Kill();
    ASSERT_TRUE(QFileInfo::exists(mine.serverName())) << "the crashed holder's socket file should be left";
    // Asking after the crash makes this object the holder; it listens under the same name although
    // the old socket file was in the way.
    EXPECT_FALSE(mine.isRunning());

    // A later process reaches this one through the socket that replaced the stale one.
    QStringList received;
    QObject::connect(&mine, &CZarvoSingleApplication::messageReceived,
                     [&received](const QString& message) { received << message; });
    CZarvoTestHelperProcess sender(kHelper, {"send", "crash", "hello", "5000"});
    // This object answers from the test's thread, so a plain blocking wait for the process would
    // keep it from replying. The loop serves it, ends when the sender finishes, and gives up after
    // 10 seconds.
    QEventLoop loop;
    QObject::connect(&sender.Process(), &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (sender.Process().state() != QProcess::NotRunning)
        loop.exec();
    EXPECT_EQ(sender.NextLine(), "delivered");
    EXPECT_EQ(sender.ExitCode(), 0);
    EXPECT_EQ(received, QStringList{"hello"});
}

TEST(ZarvoSingleApplication, AMessageBringsTheActivationWindowForward)
{
    ASSERT_TRUE(CZarvoTestHelperProcess::Exists(kHelper)) << "build target zarvo_singleapp_helper";
    CZarvoTestHelperProcess helper(kHelper, {"activate", "activation"});
    ASSERT_EQ(helper.NextLine(), "primary minimized=1");
    CZarvoSingleApplication mine("activation");
    EXPECT_TRUE(mine.sendMessage("Do I exist?", 5000));
    // The helper reads the window state inside its message listener, so the window must be
    // restored before listeners are told.
    EXPECT_EQ(helper.NextLine(), "activated minimized=0");
    EXPECT_TRUE(helper.WaitFinished());
}
