// Generated recordings with known pulses through the pool, the acquisition tick and event detection.
#include "detect/CZarvoRecordingDetector.h"
#include "platform/ZarvoIpc.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace
{
struct Case
{
    int channels;
    int rate;
};

class GeneratedRecording : public ::testing::TestWithParam<Case>
{
};
} // namespace

// Every separable pulse is found exactly once, nothing else is found, and the master (forward
// scatter) heights are within 3 % of the pulses' true amplitudes.
TEST_P(GeneratedRecording, EverySeparablePulseIsFoundOnceWithItsHeight)
{
    const Case c = GetParam();
    QTemporaryDir dir;
    ZarvoRawGenerator::Options options;
    options.channels = c.channels;
    options.rate = c.rate;
    options.pulses = 3000;
    options.eventRate = 300;
    options.seed = 7;
    const QString raw = dir.filePath(QStringLiteral("sample.RAW"));
    const QString truth = dir.filePath(QStringLiteral("sample.csv"));
    QString error;
    ZarvoRawGenerator::Recording recording;
    ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, raw, truth, &recording, &error)) << qPrintable(error);
    ASSERT_GE(recording.populationNames.size(), 3);

    ZarvoDetectedEvents events;
    ASSERT_TRUE(ZarvoRecordingDetector::Run(raw, ZarvoDetectionOptions(), events)) << qPrintable(events.error);
    EXPECT_EQ(events.frames, recording.frames);
    EXPECT_EQ(events.droppedEvents, 0);

    const ZarvoTruthComparison cmp = ZarvoRecordingDetector::CompareWithTruth(events, truth);
    ASSERT_TRUE(cmp.error.isEmpty()) << qPrintable(cmp.error);
    EXPECT_EQ(cmp.pulses, 3000);
    EXPECT_GE(cmp.separable, 2000);
    EXPECT_EQ(cmp.missed, 0);
    EXPECT_EQ(cmp.duplicated, 0);
    EXPECT_EQ(cmp.phantoms, 0);
    EXPECT_EQ(cmp.found, cmp.separable);
    EXPECT_LE(cmp.worstMasterError, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Instruments, GeneratedRecording,
                         ::testing::Values(Case{14, 40000}, Case{14, 60000}, Case{6, 40000}, Case{4, 40000}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::to_string(info.param.channels) + "ch_" + std::to_string(info.param.rate);
                         });

namespace
{
struct Moments
{
    int count = 0;
    double mean = 0;
    double median = 0;
    double stdev = 0;
};

// Count, mean, median and sample standard deviation, computed plainly in double.
Moments moments(std::vector<double> v)
{
    Moments m;
    m.count = static_cast<int>(v.size());
    if (v.empty())
        return m;
    for (double x : v)
        m.mean += x;
    m.mean /= v.size();
    std::sort(v.begin(), v.end());
    m.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    double squares = 0;
    for (double x : v)
        squares += (x - m.mean) * (x - m.mean);
    m.stdev = v.size() > 1 ? std::sqrt(squares / (v.size() - 1)) : 0;
    return m;
}
} // namespace

// A sample ended by its termination count: exactly one end of sample with exactly that many events, and
// the engine's gate statistics agree with a plain computation over the same events.
TEST(RecordingDemo, TerminationCountAndGateStatistics)
{
    QTemporaryDir dir;
    ZarvoRawGenerator::Options options;
    options.pulses = 1500;
    const QString raw = dir.filePath(QStringLiteral("demo.RAW"));
    QString error;
    ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, raw, QString(), nullptr, &error)) << qPrintable(error);

    ZarvoDetectionOptions detect;
    detect.terminationCount = 1000;
    detect.gateRect = {300, 300, 3000, 3000};
    ZarvoDetectedEvents events;
    ASSERT_TRUE(ZarvoRecordingDetector::Run(raw, detect, events)) << qPrintable(events.error);
    EXPECT_EQ(events.instrumentType, 9);
    EXPECT_EQ(events.pmtMask, 0x1FFF);
    EXPECT_EQ(events.endOfSample, 1);
    ASSERT_EQ(events.EventCount(), 1000);
    ASSERT_EQ(events.statistics.size(), 2u);

    const int master = static_cast<int>(events.channels.size()) - 1;
    std::vector<double> all;
    std::vector<double> gated;
    for (int i = 0; i < events.EventCount(); ++i)
    {
        const float* e = events.Event(i);
        all.push_back(e[master]);
        // The rectangle's bounds are inclusive: x on the master channel, y on the one before it.
        if (e[master] >= 300 && e[master] <= 3000 && e[master - 1] >= 300 && e[master - 1] <= 3000)
            gated.push_back(e[master]);
    }
    const Moments expected[2] = {moments(all), moments(gated)};
    for (int g = 0; g < 2; ++g)
    {
        const ZarvoGateStatistics& s = events.statistics[static_cast<size_t>(g)];
        SCOPED_TRACE(s.gate.toStdString());
        EXPECT_EQ(s.count, expected[g].count);
        EXPECT_NEAR(s.mean, expected[g].mean, 1e-5 * expected[g].mean);
        EXPECT_NEAR(s.median, expected[g].median, 1e-5 * expected[g].median);
        EXPECT_NEAR(s.stdev, expected[g].stdev, 1e-4 * expected[g].stdev);
    }
    EXPECT_GT(expected[1].count, 100);
    EXPECT_LT(expected[1].count, 1000);
}

// While another program holds the library, a second copy is refused start-up.
TEST(RecordingDemo, SecondCopyIsRefused)
{
    QTemporaryDir dir;
    ZarvoRawGenerator::Options options;
    options.pulses = 50;
    const QString raw = dir.filePath(QStringLiteral("demo.RAW"));
    QString error;
    ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, raw, QString(), nullptr, &error));
    CZarvoInstanceMarker running(QStringLiteral("mumlpyeq01"));
    ASSERT_TRUE(running.Acquire());
    ZarvoDetectedEvents events;
    EXPECT_FALSE(ZarvoRecordingDetector::Run(raw, ZarvoDetectionOptions(), events));
    EXPECT_EQ(events.error, QStringLiteral("An assay is already running. You cannot run more than one assay at a time."));
    running.Release();
    EXPECT_TRUE(ZarvoRecordingDetector::Run(raw, ZarvoDetectionOptions(), events)) << qPrintable(events.error);
}

// The events table is written as the program always wrote it through QTextStream's fixed notation (2
// places, TIME 6; ties away from zero), byte for byte: ties, carries over nines into a new digit, negative
// values and a value that rounds to zero, a table of a few thousand random rows.
TEST(EventsTable, IsWrittenAsQTextStreamsFixedNotationWrites)
{
    ZarvoDetectedEvents events;
    events.channels = {QStringLiteral("FL1"), QStringLiteral("FSC")};
    events.columns = 5;
    const std::vector<float> awkward = {3138.625f, 0.995f, 99.995f, 9.995f, -99.995f, -0.004f, -0.005f, 0.0f,
                                        -0.0f,     1.0f,   0.125f,  2.5f,   65535.99f, 1e-20f, 1e7f,  123.455f};
    for (size_t i = 0; i + 5 <= awkward.size() + 4; ++i)
        for (int c = 0; c < 5; ++c)
            events.rows.push_back(awkward[(i + size_t(c)) % awkward.size()]);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-5000.0f, 70000.0f);
    for (int i = 0; i < 5000 * 5; ++i)
        events.rows.push_back(i % 5 == 2 ? spread(random) / 70000.0f : spread(random));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("events.csv"));
    QString error;
    ASSERT_TRUE(ZarvoRecordingDetector::WriteEventsCsv(events, path, error)) << error.toStdString();

    QString expected;
    QTextStream out(&expected);
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out << "event,FL1-HLin,FSC-HLin,TIME,WIDTH,AREA\n";
    for (int i = 0; i < events.EventCount(); ++i)
    {
        out << i;
        for (int c = 0; c < events.columns; ++c)
        {
            out.setRealNumberPrecision(c == events.columns - 3 ? 6 : 2);
            out << ',' << events.Event(i)[c];
        }
        out << '\n';
    }
    out.flush();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    ASSERT_EQ(bytes.size(), expected.toLatin1().size());
    EXPECT_TRUE(bytes == expected.toLatin1());
}
