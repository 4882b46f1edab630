// A run read from a file holds its events once where it can: the raw values its shown events keep unchanged
// are gathered from them (for the raw events, for writing and for a later compensation), the file's own
// logarithms kept beside; a raw value the transform changes keeps the whole raw copy.
#include "FcsTestFiles.h"

#include "model/CZarvoEventTransform2.h"
#include "model/TRunItem.h"
#include "model/TSession.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace fcstest;

namespace
{
const QList<QByteArray> kNames = {"FSC-HLin", "SSC-HLin", "GRN-B-HLin", "YEL-B-HLin", "GRN-B-HLog", "Time"};
constexpr int kSpecialEvent = 777;
constexpr int kSpecialParameter = 2;

struct TInspectedRun : TRunItem
{
    bool keepsRawCopy() const { return !mRawEvents.isEmpty(); }
    const QByteArray& shownEvents() const { return mEvents; }
};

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
        bool keepsCopy;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"a few events, read front to back", 1000, 5.0f, {}, false, false},
        {"many events, read by several threads", 60000, 5.0f, {}, true, false},
        {"a negative zero and a not-a-number are shown unchanged", 60000, nan, {}, true, false},
        {"a value below the floor is shown clamped", 60000, -3.0f, {}, true, true},
        {"the same, read front to back", 1000, -3.0f, {}, false, true},
        {"compensated by the file's own spill-over", 60000, 5.0f, "2,GRN-B-HLin,YEL-B-HLin,1,0.2,0.05,1", true,
         true},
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
        EXPECT_EQ(run->keepsRawCopy(), c.keepsCopy);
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

TEST_F(RawEventsTest, ACompensationSetAfterReadingWorksFromTheGatheredRawValues)
{
    const std::vector<float> values = eventValues(60000, 5.0f);
    ASSERT_EQ(read(buildFile({dataSet(values)}), true), 0) << session->lastError().toStdString();
    ASSERT_FALSE(run->keepsRawCopy());
    const QByteArray uncompensated = run->shownEvents();

    ASSERT_TRUE(run->setSpilloverMatrix(QStringLiteral("2,GRN-B-HLin,YEL-B-HLin,1,0.2,0.05,1")));
    run->applyCompensation(true);
    EXPECT_TRUE(run->keepsRawCopy());
    EXPECT_EQ(run->rawEvents(), hostFloats(values));
    EXPECT_NE(run->shownEvents(), uncompensated);
    EXPECT_EQ(run->shownEvents(), transformed(*run, hostFloats(values)));
}
