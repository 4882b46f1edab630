// Methods stored with runs: the runs that carry one, their bytes, and documents that do not parse.
#include "SessionTestFiles.h"

#include "support/TTraceRecorder.h"
#include "model/TModelNotices.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "model/TSessionMethodReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The element is returned only when both the root and the child have the expected names. The last
// case does contain an analysisMethod, but under another root, and therefore gives nothing.
TEST(SessionMethodDocument, GivesTheAnalysisMethodElementOfACurrentDocument)
{
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString tag; // empty: a null element
    } cases[] = {
        {"current method", "<ZarvoQuorlaMethod><analysisMethod name='m'/></ZarvoQuorlaMethod>",
         "analysisMethod"},
        {"no method element", "<ZarvoQuorlaMethod><other/></ZarvoQuorlaMethod>", ""},
        {"another document", "<SomethingElse><analysisMethod/></SomethingElse>", ""},
    };
    for (const auto& c : cases)
    {
        QDomDocument document;
        const QDomElement element = parseMethodDocument(document, c.bytes, {QStringLiteral("FSC-HLin")});
        // A null element has an empty tag name, so one expected tag serves for both checks.
        EXPECT_EQ(element.isNull(), c.tag.isEmpty()) << c.what;
        EXPECT_EQ(element.tagName(), c.tag) << c.what;
    }
}

TEST(SessionMethodDocument, ADocumentThatDoesNotParseIsReportedAndGivesNothing)
{
    // The recorder and the notice handler must be in place before the parse, as they collect what
    // it reports: one trace line and one notice.
    TTraceRecorder sink;
    QList<TModelNotices::Notice> asked;
    TModelNotices::Scoped notices([&asked](const TModelNotices::Notice& notice) { asked.append(notice); });
    QDomDocument document;
    EXPECT_TRUE(parseMethodDocument(document, "<ZarvoQuorlaMethod>\n<analysisMethod>", {}).isNull());
    EXPECT_EQ(sink.lines, QStringList{QStringLiteral(
                              "The Analysis Method appears to have format errors and cannot be read.")});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Zarvo Quorla Document"));
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("Parse error at line 2, column ")))
        << qPrintable(asked[0].text);
}

TEST(SessionMethodReader, ReadsNothingFromASessionThatFailedAndGivesEmptyAnswersOutOfRange)
{
    TSession session;
    // A non-zero error code tells the reader that opening failed, so it lists no methods from this
    // session.
    TSessionMethodReader failed(&session, 3);
    EXPECT_EQ(failed.methodCount(), 0);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SessionTestFiles::DataSet set;
    set.events = {{1.0f, 2.0f}};
    set.well = "A01";
    const QString path = SessionTestFiles::write(folder.path(), QStringLiteral("plain.fcs"),
                                                 SessionTestFiles::build({set, set}));
    TSessionMethodReader reader(path);
    EXPECT_EQ(reader.errorCode(), 0);
    ASSERT_NE(reader.session(), nullptr);
    EXPECT_EQ(reader.items().size(), 2);
    EXPECT_EQ(reader.runs().size(), 2);
    EXPECT_EQ(reader.methodCount(), 0); // no ANALYSIS segment
    QDomDocument document;
    // The index counts method runs, not runs. The file has two runs but no methods, so 0 and 1 are
    // as much out of range as -1.
    for (int index : {-1, 0, 1})
    {
        EXPECT_TRUE(reader.methodBytes(index).isEmpty()) << index;
        EXPECT_TRUE(reader.methodElement(document, index).isNull()) << index;
    }
    TSessionMethodReader missing(folder.path() + QStringLiteral("/missing.fcs"));
    // A missing file leaves an error code and an empty run list that can still be asked for.
    EXPECT_EQ(missing.errorCode(), 3);
    EXPECT_TRUE(missing.runs().isEmpty());
}

// Runs with an ANALYSIS segment are the method runs, in data set order; their bytes are the segment's.
TEST(SessionMethodReader, ListsTheRunsThatCarryAMethodAndParsesThem)
{
    TTraceRecorder sink;
    QList<TModelNotices::Notice> asked;
    TModelNotices::Scoped notices([&asked](const TModelNotices::Notice& notice) { asked.append(notice); });
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray method = "<ZarvoQuorlaMethod><analysisMethod name='Viability'/></ZarvoQuorlaMethod>";
    QList<SessionTestFiles::DataSet> sets(3);
    for (int i = 0; i < sets.size(); ++i)
    {
        sets[i].sampleId = "Sample " + QByteArray::number(i + 1);
        sets[i].well = "A0" + QByteArray::number(i + 1);
        sets[i].events = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    }
    // The first data set stays without a segment, so method and run indices differ: method 0 is
    // Sample 2 and method 1 is Sample 3.
    sets[1].analysis = method;
    // Unclosed elements: this run still counts as carrying a method, because listing goes by the
    // segment and not by whether its content parses.
    sets[2].analysis = "<ZarvoQuorlaMethod><analysisMethod>";
    const QString path =
        SessionTestFiles::write(folder.path(), QStringLiteral("methods.fcs"), SessionTestFiles::build(sets));

    TSessionMethodReader reader(path);
    ASSERT_EQ(reader.errorCode(), 0) << qPrintable(reader.session()->lastError());
    EXPECT_EQ(reader.runs().size(), 3);
    ASSERT_EQ(reader.methodCount(), 2);
    EXPECT_EQ(reader.methodRun(0)->sampleId(), QStringLiteral("Sample 2"));
    EXPECT_EQ(reader.methodRun(1)->sampleId(), QStringLiteral("Sample 3"));
    EXPECT_EQ(reader.methodBytes(0), method);
    // 2 is a valid run index but lies past the two methods, so the answer is empty.
    EXPECT_TRUE(reader.methodBytes(2).isEmpty());

    QDomDocument document;
    const QDomElement element = reader.methodElement(document, 0);
    EXPECT_EQ(element.tagName(), QStringLiteral("analysisMethod"));
    EXPECT_EQ(element.attribute(QStringLiteral("name")), QStringLiteral("Viability"));
    // Neither opening the file nor listing the methods has parsed the broken document; its notice
    // comes when that element is asked for below.
    EXPECT_TRUE(asked.isEmpty());
    QDomDocument broken;
    EXPECT_TRUE(reader.methodElement(broken, 1).isNull());
    EXPECT_EQ(asked.size(), 1);

    // A reader over a session it did not make leaves the session alive.
    TSession session;
    ASSERT_EQ(session.openFcsFile(path), 0);
    {
        // The inner scope destroys the reader before the session is asked for its runs again.
        TSessionMethodReader over(&session, 0);
        EXPECT_EQ(over.methodCount(), 2);
    }
    EXPECT_EQ(session.runItems().size(), 3);
}
