// The main window's trace set-up: its windows, the geometry kept under "EventLog", and the shutdown order.
#include "acq/TEventLogger.h"
#include "acq/TEventLogHost.h"
#include "kit/TGeometrySettingsPersister.h"
#include "kit/TGeometrySettingsPersisterList.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Builds the main window's trace host around a local persister list and checks the windows it
// makes, the geometry it saves and restores, and what is left after shutdown or destruction. The
// tests write through the global gEventLog and traceLine and read the text back from the logger's
// document. A host replaces gEventLog while it lives, so each test relies on the host's destructor
// to put the former trace back. Closed windows are deleted by posted events, and as no event loop
// runs here, this helper delivers those deletions by hand.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Accepts null so that a QPointer to a deleted logger can be passed; the marker text then appears
// in the failed comparison instead of a crash.
QString shownText(const TEventLogger* logger)
{
    return logger ? logger->textEdit()->document()->toPlainText() : QStringLiteral("<gone>");
}

// Notes whether the trace still had a logger when the watched window was asked to close.
class TCloseWatcher : public QObject
{
public:
    bool closed = false;
    bool loggerSetAtClose = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An event filter runs before the watched widget handles the event, so the logger's state
        // is taken before the close can delete anything. The base class returns false, which lets
        // the close go on.
        if (event->type() == QEvent::Close)
        {
            closed = true;
            loggerSetAtClose = gEventLog->logger() != nullptr;
        }
        return QObject::eventFilter(watched, event);
    }
};

TEST(TEventLogHostTest, BuildsTheHiddenOwnerAndTheEventLogWindowAroundTheLogger)
{
    TGeometrySettingsPersisterList persisters;
    TEventLogHost host(persisters);

    QWidget* hidden = host.hiddenWindow();
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->isWindow());
    EXPECT_EQ(hidden->parentWidget(), nullptr);
    EXPECT_FALSE(hidden->isVisible());
    // With this attribute a close also schedules the deletion, and the child window and its logger
    // go with their parent.
    EXPECT_TRUE(hidden->testAttribute(Qt::WA_DeleteOnClose));

    QMainWindow* window = host.eventLogWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), hidden);
    EXPECT_TRUE(window->isWindow()); // a window of its own, shown without its hidden owner
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Event Log"));

    TEventLogger* logger = host.logger();
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(window->centralWidget(), logger);
    EXPECT_EQ(gEventLog, host.eventLog());
    // The logger registers as a sink, so the cast gives both sides the same pointer type for the
    // comparison.
    EXPECT_EQ(gEventLog->logger(), static_cast<TEventLogSink*>(logger));

    gEventLog->log("drop at ", QPoint(120, 88));
    traceLine(QStringLiteral("second"));
    // The point form adds "xy 120 88" to its text, and the plain text joins the two paragraphs
    // with a line feed.
    EXPECT_EQ(shownText(logger), QStringLiteral("drop at xy 120 88\nsecond"));

    ASSERT_EQ(persisters.persisters().size(), 1);
    // The name is the prefix of the stored keys: "EventLog" gives EventLogPos, EventLogSize and
    // EventLogVisible.
    EXPECT_EQ(persisters.persisters().first()->name(), QStringLiteral("EventLog"));
    EXPECT_EQ(persisters.persisters().first()->widget(), window);
}

TEST(TEventLogHostTest, GeometryAndVisibilityAreKeptUnderEventLogWithTheirDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);

    {
        TGeometrySettingsPersisterList persisters;
        TEventLogHost host(persisters);
        persisters.restoreAll(settings); // nothing stored yet
        QMainWindow* window = host.eventLogWindow();
        EXPECT_EQ(window->pos(), QPoint(100, 75));
        EXPECT_EQ(window->size(), QSize(400, 600));
        EXPECT_FALSE(window->isVisible());

        window->move(140, 90);
        window->resize(320, 480);
        window->show();
        // Saving has to come before the shutdown, while the window still has a position, a size
        // and a visible state to read.
        persisters.saveAll(settings);
        host.shutdown();
        runDeferredDeletes();
    }
    EXPECT_EQ(settings.value(QStringLiteral("EventLogPos")).toPoint(), QPoint(140, 90));
    EXPECT_EQ(settings.value(QStringLiteral("EventLogSize")).toSize(), QSize(320, 480));
    EXPECT_TRUE(settings.value(QStringLiteral("EventLogVisible")).toBool());

    TGeometrySettingsPersisterList persisters;
    TEventLogHost host(persisters);
    persisters.restoreAll(settings);
    EXPECT_EQ(host.eventLogWindow()->pos(), QPoint(140, 90));
    EXPECT_EQ(host.eventLogWindow()->size(), QSize(320, 480));
    EXPECT_TRUE(host.eventLogWindow()->isVisible());
    EXPECT_FALSE(host.hiddenWindow()->isVisible());
}

TEST(TEventLogHostTest, ShutdownClearsTheLoggerBeforeClosingAndDeletesBothWindows)
{
    TGeometrySettingsPersisterList persisters;
    TEventLogHost host(persisters);
    TCloseWatcher watcher;
    host.hiddenWindow()->installEventFilter(&watcher);
    // These pointers turn null when their objects are deleted, so they can still be tested after
    // the windows are gone.
    QPointer<QWidget> hidden = host.hiddenWindow();
    QPointer<QMainWindow> window = host.eventLogWindow();
    QPointer<TEventLogger> logger = host.logger();
    gEventLog->log("before");

    host.shutdown();
    EXPECT_TRUE(watcher.closed);
    EXPECT_FALSE(watcher.loggerSetAtClose);
    EXPECT_EQ(gEventLog, host.eventLog()); // still the trace, without a window
    EXPECT_EQ(gEventLog->logger(), nullptr);

    gEventLog->log("during shutdown ", QRect(0, 0, 1, 1));
    traceLine(QStringLiteral("during shutdown"));
    // The close has only posted the deletion, so the logger still exists and its text shows that
    // neither later line reached it.
    EXPECT_EQ(shownText(logger), QStringLiteral("before"));

    runDeferredDeletes();
    EXPECT_TRUE(hidden.isNull());
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(logger.isNull());
    EXPECT_EQ(host.hiddenWindow(), nullptr);
    EXPECT_EQ(host.logger(), nullptr);
    gEventLog->log("after the windows are gone");

    host.shutdown(); // a second call finds nothing left to do
}

TEST(TEventLogHostTest, DestroyingTheHostShutsDownAndHandsTheTraceBack)
{
    TEventLog* before = gEventLog;
    QPointer<QWidget> hidden;
    {
        // The list is declared before the host and therefore outlives it.
        TGeometrySettingsPersisterList persisters;
        TEventLogHost host(persisters);
        hidden = host.hiddenWindow();
        EXPECT_EQ(gEventLog, host.eventLog());
    }
    EXPECT_TRUE(hidden.isNull()); // deleted at once, without waiting for an event loop
    EXPECT_EQ(gEventLog, before);
    gEventLog->log("after the host is gone");
}

TEST(TEventLogHostTest, ALoggerWindowDeletedBehindTheHostsBackLeavesTheTraceHarmless)
{
    TGeometrySettingsPersisterList persisters;
    auto host = std::make_unique<TEventLogHost>(persisters);
    // Deleting the owner takes the event log window and the logger along without any call to the
    // host, whose own pointers must then read as null.
    delete host->hiddenWindow();
    EXPECT_EQ(host->eventLogWindow(), nullptr);
    EXPECT_EQ(gEventLog->logger(), nullptr);
    gEventLog->log("nowhere");
    host->shutdown();
    host.reset();
}
} // namespace
