// Whole FCS files against the independent Python reader: every shared fixture opens as that reader finds it
// or is refused with a reason naming the fault, and runs written as chained FCS 3.0, one FCS 3.0 per run and
// FCS 2.0 read back the same in both readers. Skipped without Python or without the fixtures.
#include "FcsTestFiles.h"
#include "support/ZarvoDemoSession.h"

#include "model/CZarvoEventTransform2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace fcstest;

namespace
{
// A fixed path, checked in SetUp, so a machine without this interpreter skips these tests instead
// of failing them.
const QString kPython = QStringLiteral("/usr/bin/python3");
// The script that the interpreter runs. It is passed as the first argument, ahead of those of the
// single call.
const QString kExpected = QStringLiteral(ZARVO_FCS_EXPECTED);
const QString kFixtures = QStringLiteral(ZARVO_FCS_FIXTURES);

// Valid files that the run reader refuses by its own rules, with the reason it gives.
const QMap<QString, QString> kRefusedByRule = {
    {QStringLiteral("3FITC_4PE_004.fcs"), QStringLiteral("FCS 2.0")},
    {QStringLiteral("data1.fcs"), QStringLiteral("FCS 2.0")},
};
// Invalid files and the fault their reason names.
const QMap<QString, QString> kInvalid = {
    {QStringLiteral("corrupted.fcs"), QStringLiteral("58 HEADER bytes")},
    {QStringLiteral("data_start_offset_discrepancy_example.fcs"), QStringLiteral("disagree")},
    {QStringLiteral("data_stop_offset_discrepancy_example.fcs"), QStringLiteral("disagree")},
};

// Runs the script and parses its standard output as one JSON object. Any failure is recorded and
// gives an empty object, in which "valid" reads as false and every number as 0, so callers need no
// check of their own before they look at it.
QJsonObject python(const QStringList& arguments)
{
    QProcess process;
    process.start(kPython, QStringList{kExpected} + arguments);
    // The wait also returns false when the process never started or ran for more than two minutes,
    // so the exit code is looked at only after a real end.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
    {
        ADD_FAILURE() << "python failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// Raw events are packed floats, event by event: event 2, parameter 1 of 6 starts at byte (2 * 6 +
// 1) * 4 = 52. The copy avoids reading a float through a char pointer. Indexes are not checked
// here.
float rawValue(const TRunItem& run, qint64 event, int parameter)
{
    float value;
    std::memcpy(&value, run.rawEvents().constData() + (event * run.rawParameterCount() + parameter) * 4, 4);
    return value;
}

// The runs agree with the Python reader's data sets: count, $PAR, $TOT and the sampled values as float.
void expectSameAsPython(const QList<TRunItem*>& runs, const QJsonObject& expected)
{
    const QJsonArray sets = expected.value(QLatin1String("datasets")).toArray();
    // An ASSERT leaves only this helper, not the test that called it. The counts must agree first,
    // since the loop indexes both lists with i.
    ASSERT_EQ(runs.size(), sets.size());
    for (int i = 0; i < runs.size(); ++i)
    {
        SCOPED_TRACE(i);
        const QJsonObject set = sets[i].toObject();
        const TRunItem& run = *runs[i];
        ASSERT_EQ(run.rawParameterCount(), set.value(QLatin1String("par")).toInt());
        ASSERT_EQ(run.eventCount(), set.value(QLatin1String("tot")).toInt());
        // rawValue relies on four bytes per parameter with no gaps, so this has to hold before any
        // value is read.
        ASSERT_EQ(run.rawEventSize(), 4 * run.rawParameterCount());
        const QJsonArray events = set.value(QLatin1String("events")).toArray();
        // The script samples at most 1000 events of a data set. Each entry is a pair of the
        // event's index and its list of values.
        EXPECT_EQ(events.size(), std::min(run.eventCount(), 1000));
        // Differences are counted and reported once per run; a check on each value could print
        // thousands of failures for a single wrong offset.
        int mismatches = 0;
        for (const QJsonValue& entry : events)
        {
            const qint64 index = entry.toArray()[0].toInteger();
            const QJsonArray values = entry.toArray()[1].toArray();
            for (int p = 0; p < values.size(); ++p)
            {
                // JSON numbers are doubles, so the expected value is narrowed to float first. The
                // comparison is then exact, with no tolerance.
                if (rawValue(run, index, p) != float(values[p].toDouble()))
                    ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

class FcsFilesTest : public ::testing::Test
{
protected:
    // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies can rely
    // on Python and on a usable folder.
    void SetUp() override
    {
        if (!QFileInfo::exists(kPython))
            GTEST_SKIP() << "no Python";
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Each test gets its own fixture object and with it its own folder, so file names may repeat
    // between tests. The folder is removed with the object.
    QTemporaryDir dir;
};

// True only when every byte was taken. The file is closed on return, so a session or the script
// can open it right away.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A plate of three runs as the suite writes them: its own keywords, a spill-over and a log-scale parameter.
QByteArray suitePlate()
{
    QList<DataSet> sets;
    const QList<QByteArray> names = {"FSC-HLin", "SSC-HLin", "GRN-HLin", "YEL-HLin", "RED-HLin", "Time"};
    for (int i = 0; i < 3; ++i)
    {
        std::vector<float> values;
        // The runs hold 400, 500 and 600 events, so a mix-up of data sets shows in the counts
        // already.
        for (int e = 0; e < 400 + 100 * i; ++e)
        {
            for (int p = 0; p < names.size(); ++p)
                values.push_back(float((e * 131 + p * 977 + i * 17) % 9000) * (p == 0 ? 11.0f : 1.0f) + 0.5f);
        }
        // Counted from 1, which gives the wells C01 to C03 and the quantities 0.1 to 0.3, so each
        // run carries values of its own to compare after the round trip.
        const QByteArray n = QByteArray::number(i + 1);
        DataSet set = floatDataSet(names, values,
                                   {{"ZRV$SAMPLEID", "Sample " + n},
                                    {"$WELLID", "C0" + n},
                                    {"ZRV$DILUTIONFACTOR", "2.5"},
                                    {"ZRV$ORIGINALVOLUME", "40"},
                                    {"ZRV$QUANTITY", "0." + n},
                                    {"$SPILLOVER", "3,GRN-HLin,YEL-HLin,RED-HLin,1,0.2,0.05,0.1,1,0.02,0,0.3,1"},
                                    {"$CYT", "Tivan96 Quorla 3.1"}});
        // The first parameter reaches at most 8999 * 11 + 0.5 = 98989.5, so this range covers it.
        // The others stay below 9000.
        setKeyword(set, "$P1R", "100000");
        setKeyword(set, "$P5R", "10000");
        sets.append(set);
    }
    return buildFile(sets);
}

// A session file of the demo acquisition in folder.
QString demoSession(const QString& folder)
{
    QString error;
    const QString path = runDemoSession(folder, error);
    // A failed demo is recorded without ending the test: the caller gets an empty path, leaves
    // this input out and goes on with the rest.
    if (path.isEmpty())
        ADD_FAILURE() << "the demo failed: " << error.toStdString();
    return path;
}
} // namespace

TEST_F(FcsFilesTest, ARunWithABlankSampleIdIsNamedAfterItsFile)
{
    const QString file = path(QStringLiteral("named.fcs"));
    // The sample id is a single space, not an empty text, so this covers an id that is present but
    // holds nothing to show.
    ASSERT_TRUE(writeBytes(file, buildFile({floatDataSet({"FSC-HLin"}, {1.0f, 2.0f}, {{"ZRV$SAMPLEID", " "}})})));
    TSession session;
    ASSERT_EQ(session.openFcsFile(file), 0) << session.lastError().toStdString();
    ASSERT_EQ(session.runItems().size(), 1);
    const TRunItem* run = session.runItems()[0];
    EXPECT_EQ(run->sampleId(), QStringLiteral("named.fcs"));
    EXPECT_EQ(run->name(0), QStringLiteral("named.fcs"));
    EXPECT_EQ(run->toolTip(0), QStringLiteral("named.fcs"));
    EXPECT_FALSE(run->itemFont(0).bold());
    // The run keeps the full path here, while the id, name and tool tip above carry only the file
    // name.
    EXPECT_EQ(run->filePath(), file);
}

TEST_F(FcsFilesTest, EveryFixtureOpensAsTheIndependentReaderFindsItOrIsRefusedWithItsFault)
{
    const QStringList files = QDir(kFixtures).entryList({QStringLiteral("*.fcs")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "no fixtures in " << kFixtures.toStdString();
    for (const QString& name : files)
    {
        SCOPED_TRACE(name.toStdString());
        const QString file = QDir(kFixtures).filePath(name);
        const QJsonObject expected = python({file});
        TSession session;
        const int code = session.openFcsFile(file);
        const QString reason = session.lastError();
        // The script's verdict comes first. A file it finds invalid must be refused with some
        // reason, and for the files listed above that reason must also name the fault.
        if (!expected.value(QLatin1String("valid")).toBool())
        {
            EXPECT_NE(code, 0);
            EXPECT_FALSE(reason.isEmpty());
            if (kInvalid.contains(name)) {
                EXPECT_TRUE(reason.contains(kInvalid.value(name))) << reason.toStdString();
            }
            continue;
        }
        // Reached only by files the script accepts, so a refusal here comes from the run reader's
        // own rules and not from damage.
        if (kRefusedByRule.contains(name))
        {
            EXPECT_NE(code, 0);
            EXPECT_TRUE(reason.contains(kRefusedByRule.value(name))) << reason.toStdString();
            continue;
        }
        ASSERT_EQ(code, 0) << reason.toStdString();
        // Only files that both readers accept get this far, so their events can be compared.
        expectSameAsPython(session.runItems(), expected);
    }
}

TEST_F(FcsFilesTest, RunsWrittenInEveryFormReadBackInBothReaders)
{
    QStringList inputs;
    ASSERT_TRUE(writeBytes(path(QStringLiteral("plate.fcs")), suitePlate()));
    inputs << path(QStringLiteral("plate.fcs"));
    const QString demo = demoSession(dir.path());
    // An empty path means the demo failed, which is already recorded.
    if (!demo.isEmpty())
        inputs << demo;
    for (const QString& name : QDir(kFixtures).entryList({QStringLiteral("*.fcs")}, QDir::Files, QDir::Name))
    {
        // Files known to be refused are left out, since opening them is asserted below. If the
        // folder is missing the list is empty, and the plate and the demo are still tested.
        if (!kRefusedByRule.contains(name) && !kInvalid.contains(name))
            inputs << QDir(kFixtures).filePath(name);
    }
    for (const QString& input : std::as_const(inputs))
    {
        SCOPED_TRACE(input.toStdString());
        TSession session;
        ASSERT_EQ(session.openFcsFile(input), 0) << session.lastError().toStdString();
        const QList<TRunItem*> runs = session.runItems();
        ASSERT_FALSE(runs.isEmpty());

        // Chained FCS 3.0.
        const QString chained = path(QStringLiteral("chained.fcs"));
        {
            QFile out(chained);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Each call returns the position at which the next data set starts, which is handed to
            // the following call. Zero or less counts as a failed write.
            qint64 position = 0;
            for (int i = 0; i < runs.size(); ++i)
            {
                QByteArray text;
                // The first flag says whether another data set follows: for three runs it is true,
                // true, false. The inner scope closes the file before the script and the second
                // session read it.
                position = runs[i]->writeFcs3(&out, position, text, {}, {}, i + 1 < runs.size(), false);
                ASSERT_GT(position, 0);
            }
        }
        const QJsonObject chainedExpected = python({chained});
        EXPECT_TRUE(chainedExpected.value(QLatin1String("valid")).toBool());
        // The runs in memory are compared with what the script finds in the written file, so an
        // error shared by this program's writer and reader would still show.
        expectSameAsPython(runs, chainedExpected);
        TSession back;
        ASSERT_EQ(back.openFcsFile(chained), 0) << back.lastError().toStdString();
        const QList<TRunItem*> backRuns = back.runItems();
        ASSERT_EQ(backRuns.size(), runs.size());
        for (int i = 0; i < runs.size(); ++i)
        {
            const TRunItem& a = *runs[i];
            const TRunItem& b = *backRuns[i];
            // Compared byte for byte, not value by value, so the sign of a zero counts too.
            EXPECT_EQ(b.rawEvents(), a.rawEvents());
            EXPECT_EQ(b.sampleId(), a.sampleId());
            EXPECT_EQ(b.dilutionFactor(), a.dilutionFactor());
            EXPECT_EQ(b.originalVolume(), a.originalVolume());
            EXPECT_EQ(b.quantity(), a.quantity());
            EXPECT_EQ(b.wellId(), a.wellId());
            EXPECT_EQ(b.row(), a.row());
            EXPECT_EQ(b.column(), a.column());
            // Both runs must have a transform or both must lack one; without this the next lines
            // could call through a null pointer.
            ASSERT_EQ(!b.eventTransform(), !a.eventTransform());
            if (a.eventTransform()) {
                // The matrices are compared as text. The call takes a pointer to a run that is not
                // const, hence the casts.
                EXPECT_EQ(b.eventTransform()->matrixText(const_cast<TRunItem*>(&b)),
                          a.eventTransform()->matrixText(const_cast<TRunItem*>(&a)));
            }
        }

        for (int i = 0; i < runs.size(); ++i)
        {
            SCOPED_TRACE(i);
            TRunItem& run = *runs[i];
            // One FCS 3.0 data set of this run alone.
            const QString single = path(QStringLiteral("single.fcs"));
            {
                QFile out(single);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QByteArray text;
                // Written at position 0 with nothing to follow, so a run from the middle of a
                // chain must also stand as a file of its own.
                ASSERT_GT(run.writeFcs3(&out, 0, text, {}, {}, false, false), 0);
            }
            expectSameAsPython({&run}, python({single}));
            TSession alone;
            ASSERT_EQ(alone.openFcsFile(single), 0) << alone.lastError().toStdString();
            ASSERT_EQ(alone.runItems().size(), 1);
            EXPECT_EQ(alone.runItems()[0]->rawEvents(), run.rawEvents());

            // FCS 2.0 against the channel table computed in Python from the compensated events.
            const QString fcs2 = path(QStringLiteral("run.fcs2"));
            {
                QFile out(fcs2);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QByteArray text;
                ASSERT_GT(run.writeFcs2(&out, text, false), 0);
            }
            // Names, ranges and events are filled from the same list of kept parameters, so the
            // script can match them by position alone.
            QByteArray events;
            QJsonArray names;
            QJsonArray ranges;
            QList<int> kept;
            for (int p = 0; p < run.parameterCount(); ++p)
            {
                const QString name = run.parameterName(p);
                // Both time parameters are left out of the comparison, whatever their letter case,
                // and so of all three inputs.
                if (name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QLatin1String("TimeMax"), Qt::CaseInsensitive) == 0)
                    continue;
                kept << p;
                names.append(name);
                ranges.append(run.parameter(p).range);
            }
            // The data pointer of parameter 0 serves as the base of the shown events, and each
            // value is found by its event and its own byte offset.
            const TParamInfo first = run.parameter(0);
            for (int e = 0; e < run.eventCount(); ++e)
            {
                for (const int p : std::as_const(kept))
                {
                    const TParamInfo info = run.parameter(p);
                    float value;
                    std::memcpy(&value, first.data + qint64(e) * run.eventSize() + info.byteOffset, 4);
                    char bytes[4];
                    // The script gets plain little-endian floats whatever the host's byte order.
                    // Five kept parameters make 20 bytes an event, so 400 events fill 8000 bytes.
                    qToLittleEndian(value, bytes);
                    events.append(bytes, 4);
                }
            }
            ASSERT_TRUE(writeBytes(path(QStringLiteral("events.f32")), events));
            ASSERT_TRUE(writeBytes(path(QStringLiteral("spec.json")),
                                   QJsonDocument(QJsonObject{{QStringLiteral("names"), names},
                                                             {QStringLiteral("ranges"), ranges}})
                                       .toJson()));
            const QJsonObject check = python({QStringLiteral("--fcs2"), fcs2, path(QStringLiteral("events.f32")),
                                              path(QStringLiteral("spec.json"))});
            EXPECT_TRUE(check.value(QLatin1String("valid")).toBool());
            // Zero mismatches would mean nothing if no event had been compared, so both counts are
            // checked against the run first.
            EXPECT_EQ(check.value(QLatin1String("tot")).toInt(), run.eventCount());
            EXPECT_EQ(check.value(QLatin1String("events")).toInt(), run.eventCount());
            EXPECT_EQ(check.value(QLatin1String("mismatches")).toInt(), 0);
        }
    }
}
