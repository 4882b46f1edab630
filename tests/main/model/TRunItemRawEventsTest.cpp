// A run holds its events once where it can. Read from a file, it keeps the file and reads its raw values
// from it again (for the raw events, for writing and for a later compensation); read from another device,
// it gathers the raw values its shown events keep unchanged from them, the file's own logarithms kept
// beside, and keeps a whole raw copy only when the transform changes a value. A file changed in place after
// reading gives no raw values and says so; one removed or replaced under its path still gives its own.
#include "FcsTestFiles.h"

#include "support/TTraceRecorder.h"
#include "acq/TAcqCompControls.h"
#include "plots/TAssayManager.h"
#include "kit/TDialogRunner.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TGroupItem.h"
#include "model/TRunItem.h"
#include "model/TReadOnlyFile.h"
#include "model/TSession.h"

#include <QDateTime>
#include <QRadioButton>
#include <QSlider>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <sys/resource.h>

using namespace fcstest;

namespace
{
const QList<QByteArray> kNames = {"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "YEL-B-HLin", "GRN-B-HLog", "Time"};
constexpr int kSpecialEvent = 777;
const QByteArray kSpillover = "2,GRN-B-HLin,YEL-B-HLin,1,0.2,0.05,1";
constexpr int kSpecialParameter = 2;

enum class RawSource
{
    Copy,
    Shown,
    File
};

struct TInspectedRun : TRunItem
{
    RawSource rawSource() const
    {
        if (!mRawEvents.isEmpty())
            return RawSource::Copy;
        return mRawFromShown.isEmpty() ? RawSource::File : RawSource::Shown;
    }
    bool keepsRawCopy() const { return !mRawEvents.isEmpty(); }
    const QByteArray& shownEvents() const { return mEvents; }
};

const char* sourceName(RawSource source)
{
    return source == RawSource::Copy ? "a raw copy" : source == RawSource::Shown ? "the shown events" : "the file";
}

std::vector<float> eventValues(int events, float special)
{
    const int n = int(kNames.size());
    std::vector<float> values(size_t(events) * size_t(n));
    for (int e = 0; e < events; ++e)
    {
        for (int p = 0; p < n; ++p)
            values[size_t(e) * size_t(n) + size_t(p)] = float((e * 7 + p * 13) % 1021) + 0.5f;
    }
    values[size_t(kSpecialEvent) * size_t(n) + size_t(kSpecialParameter)] = special;
    return values;
}

// The shown events the run's transform makes from these raw events in one pass over all of them.
QByteArray transformed(TRunItem& run, const QByteArray& raw)
{
    QByteArray shown(qsizetype(run.eventCount()) * run.eventSize(), '\0');
    run.eventTransform()->transform(run.eventCount(), 0, reinterpret_cast<const float*>(raw.constData()),
                                    reinterpret_cast<float*>(shown.data()), true, true);
    return shown;
}

QByteArray hostFloats(const std::vector<float>& values)
{
    return floats(values, QSysInfo::ByteOrder == QSysInfo::BigEndian);
}

class RawEventsTest : public ::testing::Test
{
protected:
    // Reads bytes as the first data set of a file on disk (read by several threads when large) or of a
    // buffer (read front to back).
    int read(const QByteArray& bytes, bool throughFile)
    {
        run = std::make_unique<TInspectedRun>();
        if (throughFile)
        {
            const QString path = dir.filePath(QStringLiteral("run.fcs"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
                return -1;
            file.close();
            session = std::make_unique<FileSession>(path);
        }
        else
            session = std::make_unique<BufferSession>(bytes);
        return run->readDataSet(0, session.get());
    }

    QTemporaryDir dir;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TInspectedRun> run;
};

DataSet dataSet(const std::vector<float>& values, const Pairs& extra = {})
{
    DataSet set = floatDataSet(kNames, values, extra);
    setKeyword(set, "$P5E", "4,1");
    return set;
}
} // namespace

TEST_F(RawEventsTest, RawValuesComeBackExactlyWhetherKeptOrGathered)
{
    struct Case
    {
        const char* what;
        int events;
        float special;
        QByteArray spillover;
        bool throughFile;
        RawSource source;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"a few events, read front to back", 1000, 5.0f, {}, false, RawSource::Shown},
        {"a negative zero and a not-a-number are shown unchanged", 1000, nan, {}, false, RawSource::Shown},
        {"the same, read by several threads", 60000, nan, {}, true, RawSource::File},
        {"many events, read by several threads", 60000, 5.0f, {}, true, RawSource::File},
        {"a value below the floor is shown clamped", 60000, -3.0f, {}, true, RawSource::File},
        {"the same, read front to back", 1000, -3.0f, {}, false, RawSource::Copy},
        {"compensated by the file's own spill-over", 60000, 5.0f, kSpillover, true, RawSource::File},
        {"the same, read front to back", 1000, 5.0f, kSpillover, false, RawSource::Copy},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<float> values = eventValues(c.events, c.special);
        values[kNames.size() + 1] = -0.0f;
        Pairs extra;
        if (!c.spillover.isEmpty())
            extra.append(qMakePair(QByteArray("$SPILLOVER"), c.spillover));
        ASSERT_EQ(read(buildFile({dataSet(values, extra)}), c.throughFile), 0) << session->lastError().toStdString();
        EXPECT_STREQ(sourceName(run->rawSource()), sourceName(c.source));
        const QByteArray raw = run->rawEvents();
        EXPECT_EQ(raw, hostFloats(values));
        EXPECT_EQ(run->shownEvents(), transformed(*run, raw));

        // Written out and read back, the events are those of the file.
        QBuffer out;
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        QByteArray text;
        ASSERT_GT(run->writeFcs3(&out, 0, text, {}, {}, false, false), 0);
        TInspectedRun back;
        BufferSession backSession(out.data());
        ASSERT_EQ(back.readDataSet(0, &backSession), 0) << backSession.lastError().toStdString();
        EXPECT_EQ(back.rawEvents(), raw);
        EXPECT_EQ(back.shownEvents(), run->shownEvents());
    }
}

TEST_F(RawEventsTest, ACompensationSetAfterReadingWorksFromTheRawValuesWhereverKept)
{
    const std::vector<float> values = eventValues(60000, 5.0f);
    for (const bool throughFile : {false, true})
    {
        SCOPED_TRACE(throughFile ? "read from a file" : "read from a buffer");
        ASSERT_EQ(read(buildFile({dataSet(values)}), throughFile), 0) << session->lastError().toStdString();
        const QByteArray uncompensated = run->shownEvents();

        ASSERT_TRUE(run->setSpilloverMatrix(QString::fromLatin1(kSpillover)));
        run->applyCompensation(true);
        // Without the file, the raw values held in the shown events need a copy of their own.
        EXPECT_STREQ(sourceName(run->rawSource()), sourceName(throughFile ? RawSource::File : RawSource::Copy));
        EXPECT_EQ(run->rawEvents(), hostFloats(values));
        EXPECT_NE(run->shownEvents(), uncompensated);
        EXPECT_EQ(run->shownEvents(), transformed(*run, hostFloats(values)));
    }
}

// The raw values come from the file as it was read: a file removed or replaced under its path keeps its bytes
// for the run; one rewritten in place (as a copy over it does) is no longer believed, and every use of the
// raw values says so instead of giving another file's events.
TEST_F(RawEventsTest, TheFileKeptForTheRawValuesIsBelievedOnlyAsItWasRead)
{
    const std::vector<float> values = eventValues(60000, 5.0f);
    const QByteArray bytes = buildFile({dataSet(values, {qMakePair(QByteArray("$SPILLOVER"), kSpillover)})});
    const QString path = dir.filePath(QStringLiteral("run.fcs"));

    ASSERT_EQ(read(bytes, true), 0) << session->lastError().toStdString();
    session.reset();
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(run->rawEvents(), hostFloats(values)) << "removed";
    ASSERT_EQ(read(bytes, true), 0);
    session.reset();
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".old")));
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write(QByteArray(bytes.size(), 'x')) == bytes.size());
    other.close();
    EXPECT_EQ(run->rawEvents(), hostFloats(values)) << "replaced";

    ASSERT_EQ(read(bytes, true), 0); // the session stays: it holds the run's transform
    const QByteArray shown = run->shownEvents();
    QFile inPlace(path);
    ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite));
    inPlace.seek(bytes.size() - 4);
    inPlace.write(QByteArray(4, '\x7f'));
    // A rewrite within the same clock tick is told by the time set on the file.
    inPlace.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime);
    inPlace.close();

    TTraceRecorder trace;
    EXPECT_TRUE(run->rawEvents().isEmpty());
    QBuffer out;
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QByteArray text;
    EXPECT_LT(run->writeFcs3(&out, 0, text, {}, {}, false, false), 0);
    ASSERT_TRUE(run->setSpilloverMatrix(QStringLiteral("2,GRN-B-HLin,YEL-B-HLin,1,0.3,0.1,1")));
    run->applyCompensation(true);
    EXPECT_EQ(run->shownEvents(), shown) << "the events stay as they were shown";
    ASSERT_EQ(trace.lines.size(), 3);
    for (const QString& line : trace.lines)
        EXPECT_EQ(line, "ERROR: the events of " + run->sampleId() + " cannot be read again: " + path +
                            " changed since it was opened. Open it again.");
    const QString told = "The events of " + run->sampleId() + " cannot be read again: " + path +
                         " changed since it was opened. Open it again.";
    EXPECT_EQ(run->takeRecomputeFailure(), told);
    EXPECT_TRUE(run->takeRecomputeFailure().isEmpty()) << "told once";

    // Moving a slider of the compensation panel on this run: the user hears why nothing changed.
    QStringList messages;
    TScopedDialogHandler seam([&](TDialogRunner::Request& request) {
        messages.append(request.text);
        return 1;
    });
    TAcqCompControls panel(nullptr, nullptr);
    TGroupItem item(run.get());
    panel.slotCurrentGroupItemChanged(&item);
    ASSERT_EQ(panel.transform(), run->eventTransform());
    panel.radioButton(0)->click();
    panel.slider(1)->setValue(50);
    EXPECT_EQ(messages, QStringList({told}));
    EXPECT_EQ(run->shownEvents(), shown) << "the events stay as they were shown";
}

// The program opens any number of files: three 384-well plates of one file a well once used up the
// descriptors (1,017 files under the usual limit of 1,024), after which every open failed with "Too many
// open files" and compensated files fell back to holding a raw copy. Here the limit is set low and more
// files than it allows are opened, each compensated from its file: only a bounded set holds a descriptor,
// and every file's events are read again, exactly, from its path.
TEST_F(RawEventsTest, MoreFilesThanTheDescriptorLimitAreOpenedAndReadAgain)
{
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
    rlimit low = previous;
    low.rlim_cur = 96;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    struct Restore
    {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{previous};

    constexpr int kFiles = 240;
    std::vector<std::unique_ptr<TSession>> sessions;
    std::vector<std::vector<float>> values;
    for (int f = 0; f < kFiles; ++f)
    {
        values.push_back(eventValues(1000, float(f) + 0.25f));
        const QString path = dir.filePath(QStringLiteral("well%1.fcs").arg(f));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = buildFile({dataSet(values.back(), {qMakePair(QByteArray("$SPILLOVER"), kSpillover)})});
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        sessions.push_back(std::make_unique<TSession>());
        ASSERT_EQ(sessions.back()->openFcsFile(path), 0) << f << ": " << sessions.back()->lastError().toStdString();
    }
    for (const auto& session : sessions)
        ASSERT_EQ(session->runItems().size(), 1);
    // Every file, in reverse order (each opened again after the others took the descriptors), compensated anew
    // from its file, and its raw values read back.
    for (int f = kFiles - 1; f >= 0; --f)
    {
        SCOPED_TRACE(f);
        TRunItem* run = sessions[size_t(f)]->runItems().front();
        ASSERT_TRUE(run->setSpilloverMatrix(QStringLiteral("2,GRN-B-HLin,YEL-B-HLin,1,0.3,0.1,1")));
        run->applyCompensation(true);
        EXPECT_TRUE(run->takeRecomputeFailure().isEmpty());
        EXPECT_EQ(run->rawEvents(), hostFloats(values[size_t(f)]));
        EXPECT_EQ(static_cast<TInspectedRun*>(run)->shownEvents(), transformed(*run, hostFloats(values[size_t(f)])));
    }
    // The process can still open a file.
    QFile another(dir.filePath(QStringLiteral("well0.fcs")));
    EXPECT_TRUE(another.open(QIODevice::ReadOnly)) << another.errorString().toStdString();
    EXPECT_LE(TReadOnlyFile::descriptorsAtMost(), 24);
}
