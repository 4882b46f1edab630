// Generated recordings with known pulses through the pool, the acquisition tick and event detection.
#include "detect/CZarvoRecordingDetector.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QTemporaryDir>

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
