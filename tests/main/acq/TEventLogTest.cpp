// The diagnostic trace: line building, the trace reached before and after the main window's, and the
// text window with its paragraph limit.
#include "acq/TEventLogger.h"
#include "model/TEventLog.h"

#include "support/TTraceRecorder.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
// Checks how trace lines are built and routed: geometric values become text suffixes, gEventLog
// and traceLine reach the newest living trace, and a logger window stores the lines as paragraphs.
// Line building is read from a recorder that collects lines while it lives, window content through
// this helper, which walks the document's blocks. The tests share gEventLog, so a trace made in
// one test must be gone at its end. Windows and traces are destroyed in either order to show that
// neither reaches for the other afterwards.
QStringList paragraphs(const TEventLogger& logger)
{
    QStringList result;
    // Walking the blocks keeps empty paragraphs as entries of their own, which the line feed cases
    // count on.
    for (QTextBlock block = logger.textEdit()->document()->begin(); block.isValid(); block = block.next())
        result.append(block.text());
    return result;
}

// One call of a log form and the exact line it must produce; the expected bytes are read as UTF-8.
struct TFormCase
{
    const char* name;
    std::function<void(TEventLog&)> write;
    const char* expected;
};

TEST(TEventLogTest, GeometricFormsAppendTheirSuffixWithoutSeparator)
{
    // The rect suffix ends with right and bottom. QRect counts inclusively, so x 10 and width 30
    // give 10 + 30 - 1 = 39, and an empty rect at 5 ends at 4. QRectF has no minus one: 0.5 + 2 =
    // 2.5. Real numbers keep six significant digits, so -1234567 becomes -1.23457e+06.
    const TFormCase cases[] = {
        {"rect after blank", [](TEventLog& trace) { trace.log("box ", QRect(10, 20, 30, 40)); }, "box xywhrb 10 20 30 40 39 59"},
        {"empty rect", [](TEventLog& trace) { trace.log(QStringLiteral("r"), QRect(5, 7, 0, 0)); }, "rxywhrb 5 7 0 0 4 6"},
        {"negative rect", [](TEventLog& trace) { trace.log("r", QRect(-3, -4, 2, 1)); }, "rxywhrb -3 -4 2 1 -2 -4"},
        {"rectf", [](TEventLog& trace) { trace.log("r ", QRectF(0.5, 1.25, 2, 3)); }, "r xywhrb 0.5 1.25 2 3 2.5 4.25"},
        {"point", [](TEventLog& trace) { trace.log("pos", QPoint(3, 4)); }, "posxy 3 4"},
        {"pointf six digits", [](TEventLog& trace) { trace.log(QStringLiteral("p "), QPointF(1.0 / 3.0, -1234567.0)); },
         "p xy 0.333333 -1.23457e+06"},
        {"size", [](TEventLog& trace) { trace.log("s", QSize(400, 600)); }, "swh 400 600"},
        {"invalid size", [](TEventLog& trace) { trace.log(QStringLiteral("s"), QSize()); }, "swh -1 -1"},
        {"sizef", [](TEventLog& trace) { trace.log("s", QSizeF(0.0001, 1e20)); }, "swh 0.0001 1e+20"},
        {"nan", [](TEventLog& trace) { trace.log("n", QPointF(std::numeric_limits<double>::quiet_NaN(), 0)); }, "nxy nan 0"},
        {"text only", [](TEventLog& trace) { trace.log("plain"); }, "plain"},
        {"utf-8 text", [](TEventLog& trace) { trace.log("\xc2\xb5m"); }, "\xc2\xb5m"},
    };
    for (const TFormCase& form : cases)
    {
        SCOPED_TRACE(form.name);
        // The recorder must exist before the write, because it becomes the trace that gEventLog
        // points to. A new one per case means that exactly one line is expected.
        TTraceRecorder recorder;
        form.write(*gEventLog);
        EXPECT_EQ(recorder.lines, QStringList{QString::fromUtf8(form.expected)});
    }
}

TEST(TEventLogTest, ATraceWithoutLoggerExistsFromStartAndDropsLines)
{
    ASSERT_NE(gEventLog, nullptr);
    // Holds only while no earlier test leaves a trace with a logger behind.
    EXPECT_EQ(gEventLog->logger(), nullptr);
    gEventLog->log("dropped", QRect(1, 2, 3, 4));
    traceLine(QStringLiteral("dropped too"));
}

TEST(TEventLogTest, TheNewestTraceTakesOverAndHandsBackWhenDestroyed)
{
    TEventLog* const startLog = gEventLog;
    {
        TTraceRecorder outer;
        {
            TTraceRecorder inner;
            traceLine(QStringLiteral("inner"));
            EXPECT_EQ(inner.lines, QStringList{QStringLiteral("inner")});
        }
        // Reaches the outer recorder only after the inner one is destroyed; the outer list must
        // not contain the inner line.
        traceLine(QStringLiteral("outer"));
        EXPECT_EQ(outer.lines, QStringList{QStringLiteral("outer")});
    }
    EXPECT_EQ(gEventLog, startLog);

    // Destroyed out of order: the survivor's predecessor is still reached, never a dead trace.
    auto* first = new TEventLog;
    auto* second = new TEventLog;
    // The older trace goes first while the newer one is current. The newer one must forget it, so
    // that its own end leads back to startLog and not to the deleted object.
    delete first;
    EXPECT_EQ(gEventLog, second);
    delete second;
    EXPECT_EQ(gEventLog, startLog);
    traceLine(QStringLiteral("dropped"));
}

TEST(TEventLogTest, MainWindowTraceWritesParagraphsIntoItsWindow)
{
    QWidget host;
    TEventLog log;
    // The constructor registers the window as the trace's logger, and the parent widget owns it,
    // so the test never deletes it.
    auto* logger = new TEventLogger(&host, &log);
    EXPECT_EQ(logger->parentWidget(), &host);
    EXPECT_EQ(log.logger(), static_cast<TEventLogSink*>(logger));
    EXPECT_EQ(gEventLog, &log);

    gEventLog->log("first");
    traceLine(QStringLiteral("ends in a line feed\n"));
    gEventLog->log("<b>not bold</b> & a < b");
    logger->appendLine("direct");
    // Four lines give five paragraphs, since the closing line feed opens an empty one. Markup
    // characters stay as typed, so the text is not taken as HTML.
    EXPECT_EQ(paragraphs(*logger), (QStringList{QStringLiteral("first"), QStringLiteral("ends in a line feed"),
                                                QString(), QStringLiteral("<b>not bold</b> & a < b"),
                                                QStringLiteral("direct")}));

    // The main window clears the logger before it closes: later lines go nowhere.
    log.setLogger(nullptr);
    gEventLog->log("after close");
    EXPECT_EQ(paragraphs(*logger).size(), 5);
}

TEST(TEventLogTest, LoggerWindowDeletedByItsHostIsNoLongerWritten)
{
    auto* host = new QWidget;
    TEventLog log;
    // The pointer is not kept because the host widget owns the window and deletes it below.
    new TEventLogger(host, &log);
    ASSERT_NE(log.logger(), nullptr);
    delete host;
    EXPECT_EQ(log.logger(), nullptr);
    gEventLog->log("dropped", QPoint(1, 2));
}

TEST(TEventLogTest, AWindowOutlivingItsTraceLeavesTheNextTraceAlone)
{
    // Belongs to no trace at first and is declared outside the others, so it is still alive when
    // the last trace lets go of it.
    TEventLogger logger;
    {
        TEventLog first;
        auto* window = new TEventLogger(nullptr, &first);
        delete window;
        EXPECT_EQ(first.logger(), nullptr);
    }
    auto* gone = new TEventLog;
    auto* window = new TEventLogger(nullptr, gone);
    // The reverse order: the trace dies first and the window must drop its link to it.
    delete gone;
    TEventLog next;
    next.setLogger(&logger);
    // The window's destructor may clear only a registration of its own. Clearing whatever logger
    // the current trace has would cut off the one just set.
    delete window;
    EXPECT_EQ(next.logger(), static_cast<TEventLogSink*>(&logger));
}

TEST(TEventLogTest, LoggerFormAsDesigned)
{
    TEventLogger logger;
    EXPECT_EQ(logger.objectName(), QStringLiteral("TEventLogClass"));
    // Read before the window is ever shown, so these are the form's own values, untouched by a
    // window system.
    EXPECT_EQ(logger.size(), QSize(431, 414));
    EXPECT_EQ(logger.windowTitle(), QStringLiteral("TLog"));
    auto* layout = qobject_cast<QVBoxLayout*>(logger.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->objectName(), QStringLiteral("vboxLayout"));
    // Without spacing and margins the text edit fills the whole window; a default QMargins is zero
    // on each side.
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    QTextEdit* edit = logger.textEdit();
    EXPECT_EQ(edit->objectName(), QStringLiteral("textEdit"));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(edit->font().pointSize(), 8);
    EXPECT_FALSE(edit->font().bold() || edit->font().italic() || edit->font().underline() ||
                 edit->font().strikeOut());

    QWidget named;
    auto* renamed = new TEventLogger(&named);
    renamed->setObjectName(QStringLiteral("kept"));
    EXPECT_EQ(renamed->objectName(), QStringLiteral("kept"));
}

// A session logs for days: the window keeps only the newest paragraphs.
TEST(TEventLogTest, WindowKeepsTheNewestTenThousandParagraphs)
{
    TEventLogger logger;
    const int total = TEventLogger::kMaxParagraphs + 50;
    for (int i = 0; i < total - 1; ++i)
        logger.appendLine(QStringLiteral("line %1").arg(i));
    // A line with a line feed counts as two paragraphs.
    logger.appendLine(QStringLiteral("last\n"));
    const QStringList kept = paragraphs(logger);
    // The plain number also pins the value of the limit, which the constant alone would not do.
    ASSERT_EQ(kept.size(), 10000);
    EXPECT_EQ(kept.first(), QStringLiteral("line 51"));
    EXPECT_EQ(kept.at(kept.size() - 3), QStringLiteral("line 10048"));
    EXPECT_EQ(kept.at(kept.size() - 2), QStringLiteral("last"));
    EXPECT_EQ(kept.last(), QString());
}
} // namespace
