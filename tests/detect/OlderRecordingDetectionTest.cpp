// Headerless 16-bit recordings with known pulses through the older generation's detection, the way the
// tool runs them: pulses that straddle the instrument's reads are found once, a pulse longer than the
// maximum pulse length is none (its readings still counted), and heights are those of the pulses.
#include "detect/CZarvoRecordingDetector.h"
#include "generations/older/ZarvoOlderForm.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kChannels = 6;
constexpr int kRate = 40000;
constexpr int kBaseline = 1600;
// The tool hands the detection reads of (16384 - 4) / 6 frames, as the plate instrument delivers them.
constexpr long kRead = (16384 - 4) / kChannels;

struct Written
{
    QString raw;
    QString truth;
    long frames;
    int pulses;
};

// Gaussian pulses on every channel (the master, channel 5, highest) at frames straddling the reads and in
// between, a plateau of 6000 frames above the threshold, and a little deterministic noise.
Written WriteRecording(const QString& folder)
{
    const long frames = 40 * kRead;
    std::vector<double> v(static_cast<size_t>(frames) * kChannels, kBaseline);
    std::vector<double> centres;
    for (long read = 1; read < 40; ++read)
    {
        if (read >= 20 && read <= 23)
            continue; // the plateau's place
        centres.push_back(read * kRead + (read % 3) - 1.0); // straddling the read's end
        centres.push_back(read * kRead + kRead / 2.0 + 0.3);
    }
    QByteArray truth("index,centre_frame,separable,h0,h1,h2,h3,h4,h5\n");
    for (size_t p = 0; p < centres.size(); ++p)
    {
        const double height = 2000.0 + 700.0 * static_cast<double>(p % 20);
        double heights[kChannels];
        for (int c = 0; c < kChannels; ++c)
            heights[c] = height * (0.3 + 0.1 * c);
        heights[kChannels - 1] = height;
        for (long i = static_cast<long>(centres[p]) - 30; i <= static_cast<long>(centres[p]) + 30; ++i)
        {
            const double d = (i - centres[p]) / 2.5;
            for (int c = 0; c < kChannels; ++c)
                v[static_cast<size_t>(i) * kChannels + c] += heights[c] * std::exp(-0.5 * d * d);
        }
        truth += QByteArray::number(static_cast<qulonglong>(p)) + ',' + QByteArray::number(centres[p], 'f', 3) + ",1";
        for (double h : heights)
            truth += ',' + QByteArray::number(h, 'f', 1);
        truth += '\n';
    }
    for (long i = 20 * kRead + 100; i < 20 * kRead + 6100; ++i)
        v[static_cast<size_t>(i) * kChannels + kChannels - 1] += 3000.0;
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(v.size() * 2));
    unsigned noise = 12345;
    for (double x : v)
    {
        noise = noise * 1103515245u + 12345u;
        const auto sample = static_cast<qint16>(std::lround(x + static_cast<int>((noise >> 16) % 7) - 3));
        bytes.append(static_cast<char>(sample & 0xFF));
        bytes.append(static_cast<char>((sample >> 8) & 0xFF));
    }
    Written w{folder + "/older.RAW", folder + "/older.csv", frames, static_cast<int>(centres.size())};
    QFile raw(w.raw);
    EXPECT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(bytes);
    QFile csv(w.truth);
    EXPECT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write(truth);
    return w;
}

struct Case
{
    EZarvoOlderForm form;
    int preset;
    const char* name;
};

class OlderRecording : public ::testing::TestWithParam<Case>
{
};

TEST_P(OlderRecording, FindsExactlyTheGeneratedPulses)
{
    const Case c = GetParam();
    QTemporaryDir dir;
    const Written w = WriteRecording(dir.path());
    SetZarvoOlderForm(c.form);
    ZarvoDetectionOptions options;
    options.threshold = 100;
    options.preset = c.preset;
    options.bitsPerSample = 16;
    options.headerlessChannels = kChannels;
    options.headerlessRate = kRate;
    ZarvoDetectedEvents events;
    ASSERT_TRUE(ZarvoRecordingDetector::Run(w.raw, options, events)) << qPrintable(events.error);
    SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
    EXPECT_EQ(events.frames, w.frames);
    const ZarvoTruthComparison cmp = ZarvoRecordingDetector::CompareWithTruth(events, w.truth);
    ASSERT_TRUE(cmp.error.isEmpty()) << qPrintable(cmp.error);
    EXPECT_EQ(cmp.pulses, w.pulses);
    EXPECT_EQ(cmp.found, w.pulses);
    EXPECT_EQ(cmp.missed, 0);
    EXPECT_EQ(cmp.duplicated, 0);
    EXPECT_EQ(cmp.phantoms, 0); // the plateau gave no event
    EXPECT_EQ(events.EventCount(), w.pulses);
    EXPECT_LE(cmp.worstMasterError, 0.02);
    // Every reading but the last few the next block would have scanned, the plateau's included.
    EXPECT_GE(events.readingsProcessed, w.frames - 16);
    EXPECT_LT(events.readingsProcessed, w.frames);
}

INSTANTIATE_TEST_SUITE_P(Forms, OlderRecording,
                         ::testing::Values(Case{EZarvoOlderForm::FiveParameter, 1, "fiveparam"},
                                           Case{EZarvoOlderForm::Quantitation, 1, "quant4x"},
                                           Case{EZarvoOlderForm::Quantitation, 0, "quant8x"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
} // namespace

namespace
{
// A headerless recording of the generator's cell populations: every separable cell found once, none
// invented, heights within 2 % of the truth, in each form and up-sampling factor.
TEST_P(OlderRecording, FindsTheCellsOfAGeneratedHeaderlessRecording)
{
    const Case c = GetParam();
    QTemporaryDir dir;
    ZarvoRawGenerator::Options generated;
    generated.channels = kChannels;
    generated.rate = kRate;
    generated.pulses = 400;
    generated.header = ZarvoRawGenerator::Options::HeaderForm::None;
    const QString raw = dir.filePath("cells.RAW");
    const QString truth = dir.filePath("cells.csv");
    QString error;
    ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(generated, raw, truth, nullptr, &error)) << qPrintable(error);

    SetZarvoOlderForm(c.form);
    ZarvoDetectionOptions options;
    options.threshold = 100;
    options.preset = c.preset;
    options.bitsPerSample = 16;
    options.headerlessChannels = kChannels;
    options.headerlessRate = kRate;
    ZarvoDetectedEvents events;
    ASSERT_TRUE(ZarvoRecordingDetector::Run(raw, options, events)) << qPrintable(events.error);
    SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
    const ZarvoTruthComparison cmp = ZarvoRecordingDetector::CompareWithTruth(events, truth);
    ASSERT_TRUE(cmp.error.isEmpty()) << qPrintable(cmp.error);
    EXPECT_EQ(cmp.pulses, 400);
    EXPECT_GT(cmp.separable, 200);
    EXPECT_EQ(cmp.found, cmp.separable);
    EXPECT_EQ(cmp.duplicated, 0);
    EXPECT_EQ(cmp.phantoms, 0);
    EXPECT_LE(cmp.worstMasterError, 0.02);
}
} // namespace
