// Other cytometers' FCS 3.x files through the main program: every valid one opens; every linear parameter
// and its log variant, reached by their own names, give the count, mean, geometric mean, median and % CV
// that tests/tools/fcs_corpus_check.py computes from the FCS standard; the compensated events are the raw
// events times the inverse of the file's spill-over matrix. Skipped without Python or without the fixtures.
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRunItem.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
const QString kPython = QStringLiteral("/usr/bin/python3");
// The paths of the script and of the fixtures are macros that must be defined when this file is
// compiled.
const QString kCheck = QStringLiteral(ZARVO_FCS_CORPUS_CHECK);
const QString kFixtures = QStringLiteral(ZARVO_FCS_FIXTURES);

// Files whose matrix really moves events (the others' are the identity or name no shown parameter).
const QStringList kCompensated = {QStringLiteral("fortessa_3_0.fcs")};

// Runs the check script and returns the JSON object it prints. On failure it records a test
// failure and returns an empty object, in which every lookup gives false, 0 or an empty array.
QJsonObject python(const QStringList& arguments)
{
    QProcess process;
    process.start(kPython, QStringList{kCheck} + arguments);
    // waitForFinished also returns false when the program could not be started or ran beyond two
    // minutes; the exit code means something only once it has returned true.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
    {
        ADD_FAILURE() << "python failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

bool isFcs3(const QString& path)
{
    QFile file(path);
    // Five characters are compared, so every minor version of 3 passes and 2.0 files are left out.
    return file.open(QIODevice::ReadOnly) && file.read(5) == "FCS3.";
}

void expectClose(double got, double want, const char* what, const QString& name)
{
    // The bound is relative: for 500 the values may differ by 5e-7. The smallest positive double
    // keeps the factor above zero, so an expected 0 in practice demands 0. A NaN fails, as its
    // comparison is false.
    EXPECT_LE(std::fabs(got - want), 1e-9 * std::max(std::fabs(want), std::numeric_limits<double>::min()))
        << what << " of " << name.toStdString() << ": " << got << " against " << want;
}

// The program's compensated linear value of every raw parameter, NaN where it shows none.
QByteArray shownEvents(const TRunItem& run)
{
    const int raw = run.rawParameterCount();
    // One float per event and raw parameter, in the file's order, whatever the order of the shown
    // columns. NaN marks a column without a shown parameter, which 0 could not do, being a valid
    // value.
    std::vector<float> values(size_t(run.eventCount()) * size_t(raw), std::numeric_limits<float>::quiet_NaN());
    for (int r = 0; r < raw; ++r)
    {
        int linear = -1;
        int log = -1;
        run.findChannelParameters(r, linear, log);
        if (linear < 0)
            continue;
        const TParamInfo info = run.parameter(linear);
        for (int e = 0; e < run.eventCount(); ++e)
            std::memcpy(&values[size_t(e) * size_t(raw) + size_t(r)],
                        info.data + qint64(e) * run.eventSize() + info.byteOffset, sizeof(float));
    }
    return QByteArray(reinterpret_cast<const char*>(values.data()), qsizetype(values.size() * sizeof(float)));
}
} // namespace

TEST(FcsCorpus, OtherCytometersFilesGiveTheStandardsStatisticsAndCompensation)
{
    if (!QFileInfo::exists(kPython))
        GTEST_SKIP() << "no Python";
    QStringList files;
    for (const QString& name : QDir(kFixtures).entryList({QStringLiteral("*.fcs")}, QDir::Files, QDir::Name))
    {
        if (isFcs3(QDir(kFixtures).filePath(name)))
            files.append(name);
    }
    if (files.isEmpty())
        GTEST_SKIP() << "no FCS 3.x fixtures in " << kFixtures.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int checkedFiles = 0;
    for (const QString& name : std::as_const(files))
    {
        SCOPED_TRACE(name.toStdString());
        const QString path = QDir(kFixtures).filePath(name);
        // Without an events file the script is asked only for its expectations: validity, data
        // sets and statistics.
        const QJsonObject expected = python({path});
        TSession session;
        const int code = session.openFcsFile(path);
        // Broken files are refused with their fault, as the reader's own tests check.
        if (!expected.value(QLatin1String("valid")).toBool())
        {
            // An invalid file must be refused, not merely opened with odd values. It does not
            // count as checked.
            EXPECT_NE(code, 0);
            continue;
        }
        ASSERT_EQ(code, 0) << session.lastError().toStdString();
        const QJsonArray sets = expected.value(QLatin1String("datasets")).toArray();
        ASSERT_EQ(session.runItems().size(), sets.size());
        ++checkedFiles;

        // Declared after the session and before the group, so the group is destroyed first, while
        // the method and the runs it refers to still exist.
        TAnalysisMethod method;
        TAnalysedGroup group;
        group.setAnalysisMethod(&method);
        for (int s = 0; s < sets.size(); ++s)
        {
            TRunItem* run = session.runItems()[s];
            // The statistics are asked of the group's item, not of the run, so each run has to be
            // added first.
            TAnalysedGroupItem* item = group.addRun(run);
            ASSERT_TRUE(item);
            const QJsonArray parameters = sets[s].toObject().value(QLatin1String("parameters")).toArray();
            ASSERT_EQ(run->rawParameterCount(), parameters.size());
            for (int r = 0; r < parameters.size(); ++r)
            {
                const QJsonObject want = parameters[r].toObject();
                const QString fileName = want.value(QLatin1String("name")).toString();
                SCOPED_TRACE(fileName.toStdString());
                int linear = -1;
                int log = -1;
                run->findChannelParameters(r, linear, log);
                ASSERT_EQ(linear >= 0, want.value(QLatin1String("linear")).toBool());
                if (linear < 0)
                    continue;
                const bool time = want.value(QLatin1String("time")).toBool();
                // Every shown parameter but time must have a log variant.
                ASSERT_EQ(log >= 0, !time);
                const QString linearName = run->parameterName(linear);
                // The name in the file leads to the shown linear name, and that name back to the
                // same index.
                EXPECT_EQ(run->shownParameterName(fileName), linearName);
                EXPECT_EQ(run->parameterIndex(linearName), linear);
                EXPECT_DOUBLE_EQ(item->computeCount(nullptr, 0, nullptr), want.value(QLatin1String("count")).toDouble());
                expectClose(item->computeMean(linearName, nullptr, 0, nullptr, true),
                            want.value(QLatin1String("mean")).toDouble(), "mean", linearName);
                expectClose(item->computeMedian(linearName, nullptr, 0, nullptr, true),
                            want.value(QLatin1String("median")).toDouble(), "median", linearName);
                expectClose(item->computePercentCV(linearName, nullptr, 0, nullptr),
                            want.value(QLatin1String("cv")).toDouble(), "%CV", linearName);
                if (time)
                    continue;
                // The log variant is reached by a name of its own.
                const QString logName = run->parameterName(log);
                // The names must differ by more than case, or a lookup that ignores case could
                // return the wrong one of the two.
                EXPECT_NE(logName.compare(linearName, Qt::CaseInsensitive), 0);
                EXPECT_EQ(run->parameterIndex(logName), log);
                EXPECT_EQ(run->logPartnerName(linearName), logName);
                expectClose(item->computeMean(logName, nullptr, 0, nullptr, true),
                            want.value(QLatin1String("log_mean")).toDouble(), "geometric mean", logName);
                expectClose(item->computeMedian(logName, nullptr, 0, nullptr, true),
                            want.value(QLatin1String("log_median")).toDouble(), "geometric median", logName);
                expectClose(item->computePercentCV(logName, nullptr, 0, nullptr),
                            want.value(QLatin1String("log_cv")).toDouble(), "%CV", logName);
            }
        }

        // The export and the compensation check use the first data set only.
        const TRunItem& first = *session.runItems().first();
        const QString events = dir.filePath(name + QStringLiteral(".f32"));
        {
            QFile out(events);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            const QByteArray bytes = shownEvents(first);
            ASSERT_EQ(out.write(bytes), bytes.size());
        }
        const QJsonObject compensation = python({path, events}).value(QLatin1String("compensation")).toObject();
        // A comparison over no values would also report no deviation, so there must have been
        // some.
        EXPECT_GT(compensation.value(QLatin1String("values")).toInt(), 0);
        // Wider than the 1e-9 of the statistics, because the events are stored as 32-bit floats.
        EXPECT_LE(compensation.value(QLatin1String("max_relative")).toDouble(), 1e-5);
        if (kCompensated.contains(name))
        {
            EXPECT_TRUE(sets[0].toObject().value(QLatin1String("spillover")).toBool());
            // Shows that the matrix really altered events; with an identity matrix the deviation
            // above would be small even if no compensation took place.
            EXPECT_GT(compensation.value(QLatin1String("changed")).toInt(), 1000);
        }

        // An export keeps the file's matrix: read back, the events are compensated alike.
        const QString exported = dir.filePath(name + QStringLiteral(".export.fcs"));
        {
            QFile out(exported);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            QByteArray text;
            ASSERT_GT(session.runItems().first()->writeFcs3(&out, 0, text, {}, {}, false, false), 0);
        }
        TSession back;
        ASSERT_EQ(back.openFcsFile(exported), 0) << back.lastError().toStdString();
        if (!first.spilloverText().isEmpty()) {
            EXPECT_EQ(back.runItems().first()->spilloverText(), first.spilloverText());
        }
        // The byte arrays are compared, so NaN columns with equal bits match, although NaN is
        // never equal to NaN as a number.
        EXPECT_EQ(shownEvents(*back.runItems().first()), shownEvents(first));
        group.setGroup(nullptr);
    }
    // If all fixtures were refused as broken, the loop would pass without having checked any
    // statistics.
    EXPECT_GE(checkedFiles, 1);
}

// FCS 3.1 labels in UTF-8 read as written.
TEST(FcsCorpus, AVersion31FilesUtf8LabelsReadAsWritten)
{
    const QString path = QDir(kFixtures).filePath(QStringLiteral("G11.fcs"));
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "no fixture " << path.toStdString();
    TSession session;
    ASSERT_EQ(session.openFcsFile(path), 0) << session.lastError().toStdString();
    const TRunItem& run = *session.runItems().first();
    // The index counts from 0, so this is the sixth parameter. Its label has a character outside
    // ASCII, which would come out as several wrong characters if read as Latin-1; the parameter
    // name is kept apart from the label.
    EXPECT_EQ(run.rawParameter(5).shortName, QString::fromUtf8("Alexa Fluor\u2122 405-A"));
    EXPECT_EQ(run.fileParameterName(5), QStringLiteral("VL1-A"));
}
