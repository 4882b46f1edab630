// Wells recovered from the acquisition log stored in a session file, and the TEXT of a data set read by
// its header alone; every offset of the file is checked against its size.
#include "SessionTestFiles.h"

#include "model/TSession.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace SessionTestFiles;

namespace
{
// Builds data sets that can be told apart by sample ID, from "Sample 1" on, and by the first value
// of their first event. Each has two events of two values.
QList<DataSet> dataSets(int count)
{
    QList<DataSet> sets;
    for (int i = 0; i < count; ++i)
    {
        DataSet set;
        set.sampleId = "Sample " + QByteArray::number(i + 1);
        set.events = {{float(i), 2.0f}, {3.0f, 4.0f}};
        sets.append(set);
    }
    return sets;
}

} // namespace

TEST(SessionText, ReadsTheTextOfADataSetByItsHeader)
{
    const QList<DataSet> sets = dataSets(2);
    QByteArray bytes = build(sets);
    const QList<qint64> at = offsets(sets);
    // The buffer reads from this byte array without a copy, so the array has to outlive it and
    // stay unchanged while it is open.
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));

    QByteArray text;
    char delimiter = 0;
    // Reading the second data set shows that the header is looked for at the given offset and not
    // at the start of the file.
    const int length = TSession::readDataSetText(&buffer, at[1], text, delimiter);
    ASSERT_GT(length, 168);
    EXPECT_EQ(delimiter, '/');
    // The delimiter is handed back separately and the text starts right at the first keyword, so
    // its size equals the returned length.
    EXPECT_EQ(text.size(), length);
    EXPECT_TRUE(text.startsWith("$BEGINANALYSIS/000000000000/")) << text.left(40).constData();
    EXPECT_TRUE(text.endsWith("ZRV$SAMPLEID/Sample 2/")) << text.right(40).constData();
}

// Header fields that name no TEXT inside the device give -1 before anything is read or allocated.
TEST(SessionText, RefusesTextFieldsThatDoNotFitTheDevice)
{
    const QByteArray good = build(dataSets(1));
    const struct
    {
        const char* what;
        // The begin of TEXT is at byte 10 and its end at byte 18, each right-aligned in eight
        // characters.
        int field; // byte where the 8-character field starts
        QByteArray value;
        int result; // -1, or 1 for a length
    } cases[] = {
        {"TEXT begin 0", 10, "       0", -1},
        {"TEXT begin not a number", 10, "      ab", -1},
        {"TEXT end before its begin", 18, "      40", -1},
        {"TEXT end beyond the file", 18, "99999999", -1},
        {"full-width fields that touch", 10, "00000058", 1},
    };
    for (const auto& c : cases)
    {
        QByteArray bytes = good;
        // Replaces eight bytes by eight, so nothing behind the field moves. In the last case the
        // digits fill the whole field and touch the next one; the reader therefore has to cut by
        // width and cannot rely on blanks between numbers.
        bytes.replace(c.field, 8, c.value);
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QByteArray text;
        char delimiter = 0;
        const int length = TSession::readDataSetText(&buffer, 0, text, delimiter);
        if (c.result < 0)
            EXPECT_EQ(length, -1) << c.what;
        else
            EXPECT_GT(length, 168) << c.what;
    }
    QByteArray bytes = good;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QByteArray text;
    char delimiter = 0;
    EXPECT_EQ(TSession::readDataSetText(&buffer, good.size() + 10, text, delimiter), -1)
        << "offset past the end";
    // Twenty bytes are left here, but the end field alone runs to byte 26, so the header cannot be
    // complete.
    EXPECT_EQ(TSession::readDataSetText(&buffer, good.size() - 20, text, delimiter), -1)
        << "header cut short";
}

TEST(SessionWells, PairsEachDataSetWithTheWellOfItsCompletedSample)
{
    // Completed samples are matched to data sets in order, and the result is the number of pairs
    // or -1. With one of three samples not completed, two wells remain for three data sets: the
    // call fails, yet A01 and A03 stay in the list, so a caller has to go by the result. Surplus
    // wells are ignored, as with C02.
    const struct
    {
        const char* what;
        int dataSets;
        QByteArray log;
        int result;
        QStringList wells; // the pairs' wells, also those left from a failed pairing
    } cases[] = {
        {"three completed samples",
         3,
         samples({"Well A01", "Well A02", "Well A03"}),
         3,
         {"A01", "A02", "A03"}},
        {"a tube", 1, sample("Tube T03", 1), 1, {"T03"}},
        {"a tube as the sequencer writes it", 1, sample("Tube T03 ", 1), 1, {"T03"}},
        {"the old completion text",
         2,
         sample("Well B07", 1, "STATUS : Samplings Protocol Completed") +
             sample("Well H12", 2, "STATUS : Samplings Protocol Completed"),
         2,
         {"B07", "H12"}},
        {"a completion in another letter case",
         1,
         sample("Well H12", 1, "status : SAMPLING protocol completed"),
         1,
         {"H12"}},
        {"a sample not completed before the next started gets no well",
         3,
         sample("Well A01", 1) + sample("Well A02", 2, QByteArray()) + sample("Well A03", 3),
         -1,
         {"A01", "A03"}},
        {"more completed samples than data sets", 1, samples({"Well C01", "Well C02"}), 1, {"C01"}},
        {"a sample started far after its loading line ends the scan",
         1,
         sample("Well A01", 1) + "12:01:00 STATUS : Loading Well A02\r\n" + QByteArray(200, '.') +
             "STATUS : Sampling Protocol Started for Sample #2\r\nSTATUS : Sampling Protocol Completed\r\n",
         1,
         {"A01"}},
        {"a loading line of neither well nor tube ends the scan",
         1,
         "STATUS : Loading Plate A01\r\nSTATUS : Sampling Protocol Started for Sample #1\r\n"
         "STATUS : Sampling Protocol Completed\r\n",
         -1,
         {}},
        {"a well text that is no plate position", 1, sample("Well X01", 1), -1, {}},
        {"no sample ever completed", 1, sample("Well A01", 1, QByteArray()), -1, {}},
        {"an empty log", 1, QByteArray(), -1, {}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases)
    {
        const QList<DataSet> sets = dataSets(c.dataSets);
        LogBlock log;
        log.text = c.log;
        const QString path = write(folder.path(), QStringLiteral("wells.fcs"), build(sets, log));
        // The offsets are computed with the same log as the file was built with, because the log
        // takes up room in it.
        const QList<qint64> at = offsets(sets, log);
        TSession session;
        QList<QPair<qint64, QString>> pairs;
        EXPECT_EQ(session.assignRunsToWells(path, pairs), c.result) << c.what;
        QStringList wells;
        for (int i = 0; i < pairs.size(); ++i)
        {
            wells.append(pairs[i].second);
            // The default of -1 makes a pair without a data set fail the comparison instead of
            // reading past the list.
            EXPECT_EQ(pairs[i].first, at.value(i, -1)) << c.what;
        }
        EXPECT_EQ(wells, c.wells) << c.what;
    }
}

// The log's place comes from the first 104 bytes of the file, and must lie inside the file.
TEST(SessionWells, FindsNoLogThatIsNotWhereTheFileSaysOrNotInsideIt)
{
    const struct
    {
        const char* what;
        // The numbers distort what the keywords say about the log's place; zeros leave them true.
        // Each case changes just what its name tells, while the log text stays a good one.
        LogBlock log;
    } cases[] = {
        {"no log keywords", {samples({"Well A01"}), false, 0, 0, 0}},
        {"ZRV$BEGINLOG after the first 104 bytes", {samples({"Well A01"}), true, 0, 0, 40}},
        {"log begin beyond the file", {samples({"Well A01"}), true, 1000000, 1000000, 0}},
        {"log end beyond the file", {samples({"Well A01"}), true, 0, 1000000, 0}},
        {"log end before its begin", {samples({"Well A01"}), true, 0, -2000, 0}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases)
    {
        const QString path = write(folder.path(), QStringLiteral("log.fcs"), build(dataSets(1), c.log));
        TSession session;
        QList<QPair<qint64, QString>> pairs;
        EXPECT_EQ(session.assignRunsToWells(path, pairs), -1) << c.what;
        // When no log is found nothing is paired at all, unlike a log whose samples do not
        // suffice, which leaves its pairs behind.
        EXPECT_TRUE(pairs.isEmpty()) << c.what;
    }
    // The same file with its log where the keywords say is read.
    const QString path =
        write(folder.path(), QStringLiteral("log.fcs"), build(dataSets(1), {samples({"Well A01"})}));
    // The counterpart to the cases above: the same log text gives a pair once its place is stated
    // correctly, so the refusals come from the place and not from the text.
    TSession session;
    QList<QPair<qint64, QString>> pairs;
    EXPECT_EQ(session.assignRunsToWells(path, pairs), 1);
    // A file that cannot be opened gives the same -1 as a missing log.
    EXPECT_EQ(session.assignRunsToWells(folder.path() + QStringLiteral("/missing.fcs"), pairs), -1);
}
