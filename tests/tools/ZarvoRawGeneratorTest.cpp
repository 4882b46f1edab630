/*
 * Checks the raw recording generator against its own account of what it drew. Most tests go
 * through GenerateAndRead, which writes a recording and its truth file, reads the samples back
 * through CRawReader and returns them with the Recording. Signal tests compare those samples with
 * the listed pulses and baselines, while tests of cell populations look at the pulse heights in
 * the Recording. Refused options and failing devices are tried on Generate and WriteFiles
 * directly. The program zarvo_rawgen is run as a child process, and its files must equal, byte for
 * byte, those of the library with the same options.
 */
#include "rawgen/ZarvoRawGenerator.h"

#include "files/ZarvoRawFormat.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

using namespace ZarvoRawGenerator;

namespace
{
// One recording seen three ways: the generator's own account, the samples as a reader delivers
// them, and the bytes of both files.
struct Generated
{
    Recording recording;
    std::vector<qint16> samples; // frames x channels, read back through the recording reader
    QByteArray raw;
    QByteArray truth;
};

// Generates into a file and reads it back the way a consumer of recordings would.
Generated GenerateAndRead(const Options& options)
{
    // Everything a test needs is copied into g, because the folder and its files are deleted when
    // this function returns.
    Generated g;
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("demo.RAW"));
    const QString truth = dir.filePath(QStringLiteral("demo.csv"));
    QString error;
    // Expectations and not assertions: a fatal assertion returns without a value, which a function
    // returning Generated cannot do. A test therefore runs on after a failure here.
    EXPECT_TRUE(WriteFiles(options, raw, truth, &g.recording, &error)) << error.toStdString();
    ZarvoRawFormat::CRawReader reader;
    EXPECT_TRUE(reader.Open(raw)) << reader.ErrorString().toStdString();
    EXPECT_TRUE(reader.HasHeader());
    // Holds where a frame has as many samples as channels were asked for. Three channels come in
    // frames of four, so that layout is tested without this helper.
    EXPECT_EQ(reader.ChannelCount(), options.channels);
    EXPECT_EQ(reader.Rate(), options.rate);
    EXPECT_EQ(reader.FrameCount(), g.recording.frames);
    std::vector<qint16> block;
    // Reads up to 10,000 frames at a time until none are left; the total is checked against the
    // frame count below.
    while (reader.ReadFrames(block, 10000) > 0)
        g.samples.insert(g.samples.end(), block.begin(), block.end());
    EXPECT_EQ(g.samples.size(), size_t(g.recording.frames * options.channels));
    QFile rawFile(raw), truthFile(truth);
    EXPECT_TRUE(rawFile.open(QIODevice::ReadOnly) && truthFile.open(QIODevice::ReadOnly));
    g.raw = rawFile.readAll();
    g.truth = truthFile.readAll();
    return g;
}

// Frames are interleaved: with 4 channels, channel 2 of frame 5 is sample 5 * 4 + 2 = 22.
qint16 Sample(const Generated& g, qint64 frame, int channel)
{
    return g.samples[size_t(frame * g.recording.channels + channel)];
}

// Takes a copy because nth_element reorders its input. Of an even count it returns the upper
// middle value, the third smallest of four; the values must not be empty.
double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

struct Shape
{
    int channels;
    int rate;
};

class GeneratorShapes : public ::testing::TestWithParam<Shape>
{
};
} // namespace

TEST_P(GeneratorShapes, RecordingMatchesItsTruth)
{
    Options options;
    options.channels = GetParam().channels;
    options.rate = GetParam().rate;
    options.pulses = 400;
    const Generated g = GenerateAndRead(options);
    const Recording& r = g.recording;
    // At 60 kHz the baselines lie near the bottom of the signed 16-bit range, at 40 kHz a little
    // above zero, so limits and pulse heights differ.
    const bool fast = options.rate == 60000;
    // The last channel is FSC in each layout tested here, and its height has limits of its own
    // below.
    const int master = options.channels - 1;

    ASSERT_EQ(r.pulses.size(), 400u);
    // One line end for the header and one for each of the 400 pulses.
    EXPECT_EQ(g.truth.count('\n'), 401);
    EXPECT_EQ(r.channelNames.last(), QStringLiteral("FSC"));
    EXPECT_EQ(g.raw.left(4), QByteArray("RawD"));

    // Baselines as the detection will see them: the median of the quiet start, below its caps.
    for (int c = 0; c < options.channels; ++c)
    {
        // No pulse reaches into these first frames, as the loop over the pulses confirms, so their
        // median is the bare baseline.
        std::vector<double> quiet;
        for (qint64 f = 0; f < kQuietFrames; ++f)
            quiet.push_back(Sample(g, f, c));
        const double baseline = Median(quiet);
        EXPECT_NEAR(baseline, r.baselines[c], 1.0) << c;
        if (fast)
        {
            EXPECT_LT(baseline, -30593) << c;
            EXPECT_GT(baseline, -32200) << c;
        }
        else
        {
            EXPECT_LT(baseline, 2175) << c;
            EXPECT_GT(baseline, 200) << c;
        }
    }

    // A sigma of 30 microseconds is 1.2 frames at 40 kHz and 1.8 at 60 kHz. Each pulse may differ
    // by 10 %, so 1.08 to 1.32 frames in the first case.
    const double nominalSigma = 30e-6 * options.rate;
    for (const Pulse& p : r.pulses)
    {
        // Six sigmas on either side must stay clear of the quiet stretches at both ends, or the
        // baseline there would be disturbed.
        EXPECT_GE(p.centreFrame - 6 * p.sigmaFrames, kQuietFrames);
        EXPECT_LE(p.centreFrame + 6 * p.sigmaFrames, r.frames - kQuietFrames);
        EXPECT_GE(p.sigmaFrames, 0.9 * nominalSigma - 1e-9);
        EXPECT_LE(p.sigmaFrames, 1.1 * nominalSigma + 1e-9);
        EXPECT_GE(p.heights[master], fast ? 3000 : 1500);
        EXPECT_LE(p.heights[master], fast ? 55000 : 25000);
        for (int c = 0; c < options.channels; ++c)
        {
            if (r.channelNames[c] == QLatin1String("UNUSED"))
            {
                EXPECT_EQ(p.heights[c], 0.0);
            }
        }
        // An overlapped or clipped pulse does not follow one Gaussian, so its samples cannot be
        // predicted from its own entry.
        if (!p.separable)
            continue;
        // The samples around an isolated pulse are its Gaussian over the baseline, within the noise.
        const qint64 first = qint64(std::ceil(p.centreFrame - 2 * p.sigmaFrames));
        // Two sigmas either way: at 1.2 frames that is a span of 4.8 frames, four or five samples.
        for (qint64 f = first; f <= qint64(std::floor(p.centreFrame + 2 * p.sigmaFrames)); ++f)
        {
            // The factor is 1 at the centre and exp(-2), about 0.14, at the ends of the window.
            const double shape =
                std::exp(-std::pow(f - p.centreFrame, 2) / (2 * p.sigmaFrames * p.sigmaFrames));
            // Six times the noise makes a chance failure unlikely over many samples, and the extra
            // count leaves room for rounding to whole numbers.
            for (int c = 0; c < options.channels; ++c)
                ASSERT_NEAR(Sample(g, f, c), r.baselines[c] + p.heights[c] * shape, 6 * options.noise + 1)
                    << "frame " << f << " channel " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Instruments, GeneratorShapes,
                         ::testing::Values(Shape{14, 40000}, Shape{14, 60000}, Shape{8, 40000},
                                           Shape{6, 60000}, Shape{5, 40000}, Shape{4, 60000}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // giving for example Channels14At40000.
                             return "Channels" + std::to_string(info.param.channels) + "At" +
                                    std::to_string(info.param.rate);
                         });

TEST(Generator, SameSeedSameBytesAndTheSeedMatters)
{
    Options options;
    options.pulses = 300;
    const Generated a = GenerateAndRead(options);
    const Generated b = GenerateAndRead(options);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole recordings.
    EXPECT_TRUE(a.raw == b.raw);
    EXPECT_TRUE(a.truth == b.truth);

    options.seed = 2;
    const Generated c = GenerateAndRead(options);
    EXPECT_FALSE(a.raw == c.raw);
    EXPECT_FALSE(a.truth == c.truth);

    // Noise has its own stream: changing it leaves the cells as they were.
    options.seed = 1;
    // With the first seed restored, noise is the one difference from a: the samples change, but
    // centres, widths and heights in the truth file must not.
    options.noise = 5.0;
    const Generated d = GenerateAndRead(options);
    EXPECT_FALSE(a.raw == d.raw);
    EXPECT_TRUE(a.truth == d.truth);
}

TEST(Generator, TruthFileLayout)
{
    Options options;
    options.channels = 4;
    options.pulses = 2;
    const Generated g = GenerateAndRead(options);
    const QList<QByteArray> lines = g.truth.split('\n');
    ASSERT_EQ(lines.size(), 4); // two rows, then the empty remainder after the last "\n"
    EXPECT_EQ(lines[0],
              QByteArray("index,population,centre_frame,sigma_frames,separable,saturated,h0,h1,h2,h3"));
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_FALSE(g.truth.contains('\r'));
    for (int i = 0; i < 2; ++i)
    {
        const QList<QByteArray> fields = lines[i + 1].split(',');
        // Six fixed columns and one height for each of the four channels.
        ASSERT_EQ(fields.size(), 10);
        const Pulse& p = g.recording.pulses[i];
        EXPECT_EQ(fields[0].toInt(), i);
        EXPECT_EQ(QString::fromLatin1(fields[1]), g.recording.populationNames[p.population]);
        // The text carries fewer digits than the doubles, so the numbers are compared within a
        // tolerance.
        EXPECT_NEAR(fields[2].toDouble(), p.centreFrame, 1e-4);
        EXPECT_NEAR(fields[3].toDouble(), p.sigmaFrames, 1e-4);
        EXPECT_EQ(fields[4], p.separable ? "1" : "0");
        EXPECT_EQ(fields[5], p.saturated ? "1" : "0");
        EXPECT_NEAR(fields[9].toDouble(), p.heights[3], 0.01);
    }
}

// The protein-expression cells on eight detectors: their green medians a decade apart, so that an assay can
// tell them apart; the kinds are found by name, an unknown one is none.
TEST(Generator, ProteinExpressionCellsLieADecadeApartInGreen)
{
    Options options;
    options.channels = 8;
    options.pulses = 2000;
    options.populations = PopulationsNamed(QStringLiteral("expression"));
    const Generated g = GenerateAndRead(options);
    const Recording& r = g.recording;
    ASSERT_EQ(r.populationNames, QStringList({QStringLiteral("NonExpressing"), QStringLiteral("LowExpressing"),
                                              QStringLiteral("HighExpressing")}));
    const int green = static_cast<int>(r.channelNames.indexOf(QStringLiteral("GRN")));
    // indexOf gives -1 for a missing name, which the cast to an unsigned index below would turn
    // into a huge one.
    ASSERT_GE(green, 0);
    std::vector<double> heights[3];
    for (const Pulse& p : r.pulses)
        heights[p.population].push_back(p.heights[static_cast<size_t>(green)]);
    double medians[3] = {};
    for (int p = 0; p < 3; ++p)
    {
        // The median below reads an element, so each population must have at least one cell.
        ASSERT_FALSE(heights[p].empty()) << p;
        std::nth_element(heights[p].begin(), heights[p].begin() + heights[p].size() / 2, heights[p].end());
        medians[p] = heights[p][heights[p].size() / 2];
    }
    // Neighbouring medians must differ by a factor between 9 and 11.
    EXPECT_NEAR(medians[1] / medians[0], 10.0, 1.0);
    EXPECT_NEAR(medians[2] / medians[1], 10.0, 1.0);
    // The set called blood is compared with the default one by its number of populations; an
    // unknown name gives an empty list.
    EXPECT_EQ(PopulationsNamed(QStringLiteral("blood")).size(), DefaultPopulations().size());
    EXPECT_TRUE(PopulationsNamed(QStringLiteral("plasma")).empty());
    // The early plate's own sets come first for it, the named sets serve both instruments.
    EXPECT_EQ(PopulationsNamed(QStringLiteral("brastel"), true).size(),
              EarlyPopulationsNamed(QStringLiteral("brastel")).size());
    // The same name must be unknown without the early flag, whereas blood is found either way.
    EXPECT_TRUE(PopulationsNamed(QStringLiteral("brastel"), false).empty());
    EXPECT_EQ(PopulationsNamed(QStringLiteral("blood"), true).size(), DefaultPopulations().size());
}

namespace
{
// 3,000 cells of the named set on the blue-laser four-channel layout at 20 kHz.
Options BlueLayout(const char* populations)
{
    Options options;
    options.channels = 4;
    options.rate = 20000;
    options.pulses = 3000;
    options.populations = PopulationsNamed(QString::fromLatin1(populations));
    return options;
}
} // namespace

// The blue-layout assay cells: DNA content on RED with G2/M at twice G0/G1 and a spread of its own (not
// the cells' size), S phase between; annexin on YEL and 7-AAD on RED 1.5 decades apart, debris at low FSC.
TEST(Generator, DnaContentAndAnnexinCellsOnTheBlueLayout)
{
    auto median = [](std::vector<double> v)
    {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    Options options = BlueLayout("dna");
    const Generated dna = GenerateAndRead(options);
    const int red = static_cast<int>(dna.recording.channelNames.indexOf(QStringLiteral("RED")));
    const int fsc = static_cast<int>(dna.recording.channelNames.indexOf(QStringLiteral("FSC")));
    ASSERT_GE(red, 0);
    ASSERT_EQ(dna.recording.populationNames,
              QStringList({QStringLiteral("G0/G1"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"),
                           QStringLiteral("G2/M"), QStringLiteral("Debris")}));
    // Indexed by population in the order just asserted: 0 is G0/G1, 1 to 3 are S, 4 is G2/M and 5
    // is debris.
    std::vector<double> heights[6], scatter[6];
    for (const Pulse& p : dna.recording.pulses)
    {
        heights[p.population].push_back(p.heights[static_cast<size_t>(red)]);
        scatter[p.population].push_back(p.heights[static_cast<size_t>(fsc)]);
    }
    EXPECT_NEAR(median(heights[4]) / median(heights[0]), 2.0, 0.05);
    for (int s = 1; s <= 3; ++s)
    {
        // Each S step keeps a tenth clear of both peaks: with G0/G1 at 100 and G2/M at 200 its
        // median must lie between 110 and about 182.
        EXPECT_GT(median(heights[s]), median(heights[0]) * 1.1) << s;
        EXPECT_LT(median(heights[s]), median(heights[4]) / 1.1) << s;
    }
    // A G0/G1 spread of 2.5 % leaves nearly every cell within 10 % of its median.
    const double g1 = median(heights[0]);
    // Ten per cent is four times the spread, so requiring more than 99 % of the cells inside
    // leaves ample room for chance.
    const auto within = std::count_if(heights[0].begin(), heights[0].end(),
                                      [g1](double h) { return std::abs(h / g1 - 1.0) < 0.1; });
    EXPECT_GT(within, static_cast<long>(heights[0].size() * 99 / 100));
    // Debris must scatter less than a third as much as the G0/G1 cells.
    EXPECT_LT(median(scatter[5]) * 3.0, median(scatter[0]));

    // The channel layout is unchanged, so the index found for RED still applies to this second
    // recording.
    options.populations = PopulationsNamed(QStringLiteral("annexin"));
    const Generated annexin = GenerateAndRead(options);
    const int yellow = static_cast<int>(annexin.recording.channelNames.indexOf(QStringLiteral("YEL")));
    ASSERT_GE(yellow, 0);
    std::vector<double> pe[5], aad[5];
    for (const Pulse& p : annexin.recording.pulses)
    {
        pe[p.population].push_back(p.heights[static_cast<size_t>(yellow)]);
        aad[p.population].push_back(p.heights[static_cast<size_t>(red)]);
    }
    // Live, early and late apoptotic, nuclear debris, excess debris.
    EXPECT_NEAR(median(pe[1]) / median(pe[0]), 25.0, 5.0);
    // Early cells are dark on RED and late ones bright; the ratio must lie between 20 and 30.
    EXPECT_NEAR(median(aad[2]) / median(aad[1]), 25.0, 5.0);
    // Compares two channels of one population: nuclear debris is bright on RED and dark on YEL.
    EXPECT_NEAR(median(aad[3]) / median(pe[3]), 25.0, 5.0);
    // On YEL the excess debris is as dark as the live cells.
    EXPECT_NEAR(median(pe[4]) / median(pe[0]), 1.0, 0.3);
}

// The viability cells: PM1 (YEL) a decade apart from live to apoptotic to dead, PM2 (RED) alike for all,
// each fluorescence varying on its own (not with the cell's size) by about 0.12 decades, and debris far below
// the forward-scatter floor of the other sets.
TEST(Generator, ViabilityCellsOnTheBlueLayout)
{
    const Generated g = GenerateAndRead(BlueLayout("viability"));
    ASSERT_EQ(g.recording.populationNames, QStringList({QStringLiteral("Debris"), QStringLiteral("Live"),
                                                        QStringLiteral("Apoptotic"), QStringLiteral("Dead")}));
    const QStringList& names = g.recording.channelNames;
    const size_t fsc = static_cast<size_t>(names.indexOf(QStringLiteral("FSC")));
    const size_t pm1 = static_cast<size_t>(names.indexOf(QStringLiteral("YEL")));
    const size_t pm2 = static_cast<size_t>(names.indexOf(QStringLiteral("RED")));
    // Logarithms of the heights by population, then by channel in the order FSC, PM1, PM2. In
    // logarithms a factor of ten is a difference of 1, so decades can be compared by subtraction.
    std::vector<double> logs[4][3];
    double covariance = 0.0;
    int cells = 0;
    for (const Pulse& p : g.recording.pulses)
    {
        const double values[3] = {std::log10(p.heights[fsc]), std::log10(p.heights[pm1]), std::log10(p.heights[pm2])};
        for (int c = 0; c < 3; ++c)
            logs[p.population][c].push_back(values[c]);
    }
    auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); };
    // Divides by the count and not by one less; with more than 200 cells in each population the
    // difference is far below the tolerance.
    auto sd = [&](const std::vector<double>& v)
    {
        const double m = mean(v);
        double sum = 0.0;
        for (double x : v)
            sum += (x - m) * (x - m);
        return std::sqrt(sum / v.size());
    };
    // Means and spreads of fewer cells would vary too much for the tolerances below.
    for (int p = 0; p < 4; ++p)
        ASSERT_GT(logs[p][0].size(), 200u) << p;
    EXPECT_NEAR(mean(logs[2][1]) - mean(logs[1][1]), 1.0, 0.05);
    EXPECT_NEAR(mean(logs[3][1]) - mean(logs[2][1]), 1.0, 0.05);
    for (int p = 1; p < 4; ++p)
    {
        EXPECT_NEAR(mean(logs[p][2]), mean(logs[1][2]), 0.05) << p;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sd(logs[p][c]), 0.12, 0.02) << p << " " << c;
        // Forward scatter and PM1 of one population do not move together.
        const double f = mean(logs[p][0]), v = mean(logs[p][1]);
        for (size_t i = 0; i < logs[p][0].size(); ++i)
            covariance += (logs[p][0][i] - f) * (logs[p][1][i] - v);
        cells += static_cast<int>(logs[p][0].size());
    }
    // Divided by the product of the two spreads, 0.12 squared, the average is close to a
    // correlation coefficient: 0 for independent channels and near 1 if both followed the cell's
    // size.
    EXPECT_LT(std::abs(covariance / cells) / (0.12 * 0.12), 0.1);
    // Debris 1.7 decades below the cells, under the 1,500 counts the other sets' cells keep to.
    EXPECT_NEAR(mean(logs[1][0]) - mean(logs[0][0]), 1.7, 0.05);
    // The brightest debris cell, and not just the typical one, must stay below 1,500 counts.
    EXPECT_LT(*std::max_element(logs[0][0].begin(), logs[0][0].end()), std::log10(1500.0));
}

// The early plate instrument: PM3, PM2, PM1, FSC at 20 kHz in 12 bits, with long plateaus on either side of
// the detection's 5,000-sample limit; the program's --early writes the same recording, at its own sparse cell
// rate unless --event-rate names one.
TEST(Generator, EarlyRecordingsHaveTwelveBitsAndLongPulses)
{
    Options options;
    options.early = true;
    options.channels = 4;
    options.rate = kEarlyRate;
    options.pulses = 400;
    options.eventRate = kEarlyEventRate;
    options.populations = EarlyPlatePopulations();
    const Generated g = GenerateAndRead(options);
    EXPECT_EQ(g.recording.channelNames, QStringList({"PM3", "PM2", "PM1", "FSC"}));
    const auto [low, high] = std::minmax_element(g.samples.begin(), g.samples.end());
    // Twelve bits without a sign: the lowest and highest of all samples must lie within 0 to 4095.
    EXPECT_GE(*low, 0);
    EXPECT_LE(*high, 4095);
    int shorter = 0, longer = 0;
    for (const Pulse& p : g.recording.pulses)
    {
        // Each comparison adds 0 or 1. Ordinary pulses have no plateau and count on neither side;
        // of the long ones, two must fall on each side of the limit.
        shorter += p.plateauFrames > 0 && p.plateauFrames < kEarlyMaxPulseWidth;
        longer += p.plateauFrames > kEarlyMaxPulseWidth;
        if (p.plateauFrames > 0)
        {
            // Full height over the whole plateau on the master.
            const qint64 from = qint64(std::ceil(p.centreFrame - p.plateauFrames / 2));
            const qint64 to = qint64(std::floor(p.centreFrame + p.plateauFrames / 2));
            const int baseline = g.recording.baselines[3];
            // Every 97th sample is enough along thousands of them. FSC is the last of four
            // channels, hence f * 4 + 3, and 80 % of the height leaves room for the noise.
            for (qint64 f = from; f <= to; f += 97)
                EXPECT_GT(g.samples[size_t(f * 4 + 3)], baseline + 0.8 * p.heights[3]);
        }
    }
    EXPECT_EQ(shorter, 2);
    EXPECT_EQ(longer, 2);

    // Without noise a separable pulse's highest sample is its height, wherever its peak falls between two
    // samples (a Gaussian of the same sigma reads up to 3.8 % low).
    Options quiet = options;
    quiet.noise = 0.0;
    const Generated q = GenerateAndRead(quiet);
    int measured = 0;
    double halfway = 1.0; // the closest a peak lies to midway between two samples
    for (const Pulse& p : q.recording.pulses)
    {
        // Neighbours would raise the top of a crowded pulse, and on a low one the rounding to
        // whole counts would weigh too much.
        if (!p.separable || p.heights[3] < 1000.0)
            continue;
        const qint64 centre = qint64(std::lround(p.centreFrame));
        qint16 top = 0;
        // The peak lies within half a frame of the rounded centre, so two samples either side are
        // sure to include the highest.
        for (qint64 f = centre - 2; f <= centre + 2; ++f)
            top = std::max(top, q.samples[size_t(f * 4 + 3)]);
        // A height of 1,000 may be off by 2 + 0.5 counts, which a loss of 3.8 % would exceed many
        // times over.
        EXPECT_NEAR(top - q.recording.baselines[3], p.heights[3], 0.002 * p.heights[3] + 0.5) << p.centreFrame;
        // Distance of the centre from the midpoint between two samples: a centre at 812.47 gives
        // 0.03.
        halfway = std::min(halfway, std::abs(p.centreFrame - std::floor(p.centreFrame) - 0.5));
        ++measured;
    }
    // These two checks show that the loop proved something: enough pulses were measured, and at
    // least one peak fell almost midway between samples, the hardest case.
    EXPECT_GT(measured, 20);
    EXPECT_LT(halfway, 0.05);
    EXPECT_TRUE(g.truth.startsWith("index,population,centre_frame,sigma_frames,separable,saturated,h0,h1,h2,h3,"
                                   "plateau_frames\n"));

    QTemporaryDir dir;
    QProcess run;
    // Apart from the pulse count, the values come from the program's own defaults for --early, so
    // equal bytes below show that they match the options set above.
    run.start(QStringLiteral(ZARVO_BINARY_DIR "/tools/zarvo_rawgen"),
              {"--early", "--out", dir.filePath("e.RAW"), "--pulses", "400"});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QFile raw(dir.filePath("e.RAW"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll() == g.raw);
    // The second run writes to the same path, and an open QFile cannot be opened again to read the
    // result.
    raw.close();
    // At that rate few pulses have a neighbour within their separation (at 500 a second two in three have).
    const auto crowded = [](const Recording& r) {
        return std::count_if(r.pulses.begin(), r.pulses.end(),
                             [](const Pulse& p) { return !p.separable && p.plateauFrames == 0.0 && !p.saturated; });
    };
    // Fewer than 32 of the 400 at the sparse rate, more than 200 at 500 a second.
    EXPECT_LT(crowded(g.recording), 0.08 * 400);
    Options dense = options;
    dense.eventRate = 500;
    const Generated d = GenerateAndRead(dense);
    EXPECT_GT(crowded(d.recording), 0.5 * 400);
    run.start(QStringLiteral(ZARVO_BINARY_DIR "/tools/zarvo_rawgen"),
              {"--early", "--event-rate", "500", "--out", dir.filePath("e.RAW"), "--pulses", "400"});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll() == d.raw);
    // The early instrument has four channels, so asking for eight must fail.
    run.start(QStringLiteral(ZARVO_BINARY_DIR "/tools/zarvo_rawgen"),
              {"--early", "--channels", "8", "--out", dir.filePath("x.RAW")});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_NE(run.exitCode(), 0);
}

// The single-pair expression cells on the early channels: positive on PM1, PM2 or both by name, 16 times
// their negatives' height (100 counts lies between them), the shares as designed; without --early
// "expression" stays the eight-detector set.
TEST(Generator, SinglePairExpressionCellsOnTheEarlyChannels)
{
    Options options;
    options.early = true;
    options.channels = 4;
    options.rate = kEarlyRate;
    options.pulses = 4000;
    options.populations = PopulationsNamed(QStringLiteral("expression"), true);
    const Generated g = GenerateAndRead(options);
    const Recording& r = g.recording;
    ASSERT_EQ(r.populationNames, QStringList({"PM1-PM2-", "PM1+PM2-", "PM1-PM2+", "PM1+PM2+"}));
    ASSERT_EQ(r.channelNames, QStringList({"PM3", "PM2", "PM1", "FSC"}));
    int positive[2] = {};
    for (const Pulse& p : r.pulses)
    {
        const QString& name = r.populationNames[p.population];
        for (int k = 0; k < 2; ++k)
        {
            // The name says what to expect: "PM1+PM2-" contains "PM1+" but not "PM2+".
            const bool on = name.contains(QStringLiteral("PM%1+").arg(k + 1));
            positive[k] += on;
            // PM1 is the third channel, PM2 the second; nothing on PM3.
            const double height = p.heights[size_t(2 - k)];
            if (!p.saturated) {
                // Comparing two truth values checks both directions: positive cells must exceed
                // 100 counts and negative ones must not.
                EXPECT_EQ(height > 100.0, on) << name.toStdString() << " " << height;
            }
        }
        EXPECT_EQ(p.heights[0], 0.0);
    }
    // Cells positive on both count for each channel. The tolerance is 120 of 4,000 cells, so PM1
    // may have 1,480 to 1,720.
    EXPECT_NEAR(positive[0] / 4000.0, 0.40, 0.03);
    EXPECT_NEAR(positive[1] / 4000.0, 0.30, 0.03);
    EXPECT_EQ(PopulationsNamed(QStringLiteral("expression"), false).size(), ProteinExpressionPopulations().size());
}

// The apoptosis-enzyme cells: the four quadrants by name a decade apart on PM1 and PM2, debris a decade down on
// forward scatter, in their shares.
TEST(Generator, EnzymeQuadrantsAndDebrisOnTheEarlyChannels)
{
    Options options;
    options.early = true;
    options.channels = 4;
    options.rate = kEarlyRate;
    options.pulses = 4000;
    options.populations = PopulationsNamed(QStringLiteral("zod"), true);
    const Generated g = GenerateAndRead(options);
    const Recording& r = g.recording;
    ASSERT_EQ(r.populationNames,
              QStringList({"Live", "Mid Apoptotic", "Late Apoptotic", "Dead", "Debris"}));
    // Expected brightness by population, in the order of the names just asserted; these tables
    // must change with that order.
    const bool pm1[] = {false, true, true, false, false}, pm2[] = {false, false, true, true, false};
    int count[5] = {};
    for (const Pulse& p : r.pulses)
    {
        // Counted before clipped pulses are skipped, so that the shares cover all 4,000 cells.
        ++count[p.population];
        if (p.saturated)
            continue;
        EXPECT_EQ(p.heights[2] > 80.0, pm1[p.population]) << p.population << " PM1 " << p.heights[2];
        EXPECT_EQ(p.heights[1] > 80.0, pm2[p.population]) << p.population << " PM2 " << p.heights[1];
        // Low forward scatter must mark the debris, population 4, and no other cell.
        EXPECT_EQ(p.heights[3] < 2500.0, p.population == 4) << p.population << " FSC " << p.heights[3];
    }
    const double shares[] = {0.40, 0.20, 0.15, 0.15, 0.10};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(count[k] / 4000.0, shares[k], 0.03) << k;
}

TEST(Generator, PopulationsAndArrivalsAsDesigned)
{
    Options options; // 3000 cells at 500 per second
    const Generated g = GenerateAndRead(options);
    const Recording& r = g.recording;
    ASSERT_EQ(r.populationNames, QStringList({QStringLiteral("Lymphocytes"), QStringLiteral("Monocytes"),
                                              QStringLiteral("Granulocytes")}));
    double sum[3] = {}, sideSum[3] = {};
    int count[3] = {};
    for (const Pulse& p : r.pulses)
    {
        // The default layout has 14 channels: index 13 is FSC, and index 12, just before it, is
        // summed as side scatter.
        sum[p.population] += p.heights[13];
        sideSum[p.population] += p.heights[12];
        ++count[p.population];
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_GT(count[i], 200) << i;
    // Forward scatter must rise from lymphocytes through monocytes to granulocytes, and side
    // scatter must more than double in the last step.
    EXPECT_LT(sum[0] / count[0], sum[1] / count[1]);
    EXPECT_LT(sum[1] / count[1], sum[2] / count[2]);
    EXPECT_GT(sideSum[2] / count[2], 2 * sideSum[1] / count[1]);

    // Poisson arrivals: the mean spacing is rate / event rate frames.
    const double span = r.pulses.back().centreFrame - r.pulses.front().centreFrame;
    // 3,000 pulses have 2,999 gaps of 80 frames on average. For Poisson arrivals that mean varies
    // by about 80 / sqrt(2999), 1.5 frames, so a tolerance of 8 is wide.
    EXPECT_NEAR(span / (r.pulses.size() - 1), 40000.0 / 500.0, 8.0);
    const auto separable =
        std::count_if(r.pulses.begin(), r.pulses.end(), [](const Pulse& p) { return p.separable; });
    // Twelve sigmas are about 14.4 frames. No neighbour within that on either side has a chance of
    // exp(-28.8 / 80), about 0.70, so some 2,100 of 3,000 are expected.
    EXPECT_GT(separable, 1500);
    EXPECT_LT(separable, 2700);
}

TEST(Generator, SeparableMeansNoCentreWithinTwelveSigmas)
{
    Options options;
    options.pulses = 2000;
    // The mean spacing is then 40000 / 2000 = 20 frames, not much more than the 14.4 that a
    // typical pulse needs.
    options.eventRate = 2000; // crowded, so that both cases occur often
    const Generated g = GenerateAndRead(options);
    const std::vector<Pulse>& pulses = g.recording.pulses;
    int separable = 0;
    for (size_t i = 0; i < pulses.size(); ++i)
    {
        double nearest = std::numeric_limits<double>::infinity();
        // Searches all the other pulses and not just the adjacent ones, so the result does not
        // depend on their order.
        for (size_t j = 0; j < pulses.size(); ++j)
        {
            if (j != i)
                nearest = std::min(nearest, std::abs(pulses[j].centreFrame - pulses[i].centreFrame));
        }
        // Each pulse is judged by its own sigma, so a pair can differ: 13 frames apart, one of
        // sigma 1.08 needs 12.96 and is separable, one of 1.32 needs 15.84 and is not.
        EXPECT_EQ(pulses[i].separable, !pulses[i].saturated && nearest > 12 * pulses[i].sigmaFrames) << i;
        separable += pulses[i].separable;
    }
    EXPECT_GT(separable, 100);
    EXPECT_LT(separable, 1900);
}

TEST(Generator, ClippedPulsesAreFlaggedSaturated)
{
    Options options;
    options.channels = 5;
    options.pulses = 200;
    options.populations = DefaultPopulations();
    // The highest value a sample can hold is 32767, so a typical cell of this population must be
    // clipped on SSC.
    options.populations[2].medianHeights[QStringLiteral("SSC")] = 40000; // beyond the 16-bit range
    const Generated g = GenerateAndRead(options);
    int saturated = 0;
    for (const Pulse& p : g.recording.pulses)
    {
        qint16 top = std::numeric_limits<qint16>::min();
        // Looks at all five channels over the whole reach of the pulse, since clipping on any one
        // of them sets the flag.
        for (qint64 f = qint64(std::ceil(p.centreFrame - 6 * p.sigmaFrames));
             f <= qint64(std::floor(p.centreFrame + 6 * p.sigmaFrames)); ++f)
        {
            for (int c = 0; c < 5; ++c)
                top = std::max(top, Sample(g, f, c));
        }
        // Checked both ways: a flagged pulse must touch the limit, and an unflagged one must stay
        // below it.
        EXPECT_EQ(p.saturated, top == 32767);
        EXPECT_FALSE(p.saturated && p.separable);
        saturated += p.saturated;
    }
    // Without enough clipped pulses the comparison above would hardly test the flag.
    EXPECT_GT(saturated, 20);
}

// The blue-laser instruments' rates give pulses that stand above the noise over at least five samples; three
// channels come in the four-sample frames of their layout, the first unused.
TEST(Generator, BlueRatesAndTheThreeChannelLayout)
{
    for (const int channels : {3, 5})
        for (const int rate : {20000, 3000})
        {
            // Names the case in a failure message: 320000 is three channels at 20 kHz, 503000 five
            // channels at 3 kHz.
            SCOPED_TRACE(channels * 100000 + rate);
            Options options;
            options.channels = channels;
            options.rate = rate;
            options.pulses = 200;
            // Scaled with the rate, so that pulses are 200 frames apart on average at both rates.
            options.eventRate = rate / 200.0;
            options.noise = 0.0;
            std::vector<qint16> frames;
            Recording r;
            QString error;
            ASSERT_TRUE(GenerateFrames(options, frames, r, &error)) << error.toStdString();
            // Three channels are stored four to a frame, so samples must be addressed by this
            // width and not by the option.
            const int width = channels == 3 ? 4 : channels;
            ASSERT_EQ(r.channels, width);
            EXPECT_EQ(r.rate, rate);
            if (channels == 3) {
                EXPECT_EQ(r.channelNames, QStringList({"UNUSED", "RED", "YEL", "FSC"}));
            }
            const int master = width - 1;
            for (const Pulse& p : r.pulses)
            {
                // Counts samples more than 20 counts above the baseline of the last channel, in
                // the 17 frames around the centre.
                int above = 0;
                for (qint64 f = qint64(p.centreFrame) - 8; f <= qint64(p.centreFrame) + 8; ++f)
                    above += frames[size_t(f * width + master)] > r.baselines[master] + 20 ? 1 : 0;
                EXPECT_GE(above, 5) << p.centreFrame;
                // Requires a zero height in the unused first channel of the three-channel layout;
                // five channels use theirs, so any height will do.
                EXPECT_EQ(p.heights[0], channels == 3 ? 0.0 : p.heights[0]);
            }
            if (channels == 3) {
                // The noise is switched off here, so the unused channel must equal its baseline
                // exactly in each frame.
                for (qint64 f = 0; f < r.frames; ++f) {
                    ASSERT_EQ(frames[size_t(f * width)], r.baselines[0]) << f;
                }
            }
        }
    // The recording's header names the frames' four channels.
    QTemporaryDir dir;
    Options options;
    options.channels = 3;
    options.rate = 20000;
    options.pulses = 10;
    QString error;
    ASSERT_TRUE(WriteFiles(options, dir.filePath(QStringLiteral("three.RAW")), QString(), nullptr, &error));
    ZarvoRawFormat::CRawReader reader;
    ASSERT_TRUE(reader.Open(dir.filePath(QStringLiteral("three.RAW"))));
    EXPECT_EQ(reader.ChannelCount(), 4);
    EXPECT_EQ(reader.Rate(), 20000);
}

TEST(Generator, RefusesUnusableOptions)
{
    // Starts from the defaults and changes them for one reason at a time, so that a refusal can be
    // put down to that change.
    auto with = [](auto change)
    {
        Options options;
        change(options);
        return options;
    };
    const Options cases[] = {
        with([](Options& o) { o.channels = 7; }),
        with([](Options& o) { o.channels = 2; }),
        with([](Options& o) { o.rate = 10000; }),
        with([](Options& o) { o.rate = 50000; }),
        with([](Options& o) { o.pulses = -1; }),
        with([](Options& o) { o.pulses = kMaxPulses + 1; }),
        with([](Options& o) { o.eventRate = 0; }),
        with([](Options& o) { o.eventRate = std::nan(""); }),
        with([](Options& o) { o.noise = -1; }),
        with([](Options& o) { o.noise = std::numeric_limits<double>::infinity(); }),
        with([](Options& o) { o.populations.clear(); }),
        with([](Options& o) { o.populations[0].name = QStringLiteral("T,cells"); }),
        with([](Options& o) { o.populations[0].weight = -1; }),
        with(
            [](Options& o)
            {
                // A single zero weight would leave other populations to draw from; with all at
                // zero there is nothing to choose.
                for (auto& p : o.populations)
                    p.weight = 0;
            }),
        // An absurdly long recording: about 10^13 frames.
        with(
            [](Options& o)
            {
                o.eventRate = 1e-5;
                o.pulses = 3;
            }),
    };
    for (const Options& options : cases)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Recording recording;
        QString error;
        // A refusal must give a reason and come before the first byte is written, so the buffer
        // stays empty.
        EXPECT_FALSE(Generate(options, buffer, recording, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(buffer.size(), 0);
    }
}

TEST(Generator, FailedRunLeavesExistingFilesAlone)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("keep.RAW"));
    const QString truth = dir.filePath(QStringLiteral("keep.csv"));
    for (const QString& path : {raw, truth})
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    Options options;
    // An unsupported rate, so the call fails on its options; neither existing file may have been
    // truncated by then.
    options.rate = 12345;
    QString error;
    EXPECT_FALSE(WriteFiles(options, raw, truth, nullptr, &error));
    for (const QString& path : {raw, truth})
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("old"));
    }
}

namespace
{
// A file on a disk that fills after so many bytes.
class CFillingFile : public QFile
{
public:
    CFillingFile(const QString& name, qint64 room) : QFile(name), m_room(room) {}

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        // A write that just fits is accepted and one that does not is refused whole, without
        // storing a part. The error text set here is what the generator finds as the device's
        // cause.
        if (size > m_room)
        {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_room -= size;
        return QFile::writeData(data, size);
    }

private:
    qint64 m_room;
};
} // namespace

TEST(Generator, AWriteThatFailsNamesTheFileAndTheCause)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.RAW"));
    // The small room fails almost at once, the larger one after some data can have been written.
    // The default recording needs far more: about 240,000 frames of 14 two-byte samples, some 6.7
    // MB.
    for (const qint64 room : {qint64(100), qint64(64) << 10})
    {
        CFillingFile file(path, room);
        // Unbuffered, so that each write reaches writeData at once and its failure is returned to
        // the generator, not held back until a flush.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        Recording recording;
        QString error;
        EXPECT_FALSE(Generate(Options(), file, recording, &error)) << room;
        EXPECT_EQ(error, path + " cannot be written: No space left on device") << room;
    }
}

TEST(GeneratorProgram, OptionsReachTheGenerator)
{
    QTemporaryDir dir;
    const QString program = QStringLiteral(ZARVO_BINARY_DIR "/tools/zarvo_rawgen");
    QProcess run;
    run.start(program,
              {"--out", dir.filePath("p.RAW"), "--truth", dir.filePath("p.csv"), "--channels", "6", "--rate",
               "60000", "--pulses", "50", "--event-rate", "800", "--seed", "7", "--noise", "3.5"});
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    // Repeats the arguments given to the program. An option dropped or misread on the way would
    // change the bytes compared below.
    Options options;
    options.channels = 6;
    options.rate = 60000;
    options.pulses = 50;
    options.eventRate = 800;
    options.seed = 7;
    options.noise = 3.5;
    const Generated expected = GenerateAndRead(options);
    QFile raw(dir.filePath("p.RAW")), truth(dir.filePath("p.csv"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly) && truth.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll() == expected.raw);
    EXPECT_TRUE(truth.readAll() == expected.truth);

    // A value that is not a number, a channel count the generator refuses, and a missing --out.
    const QStringList bad[] = {{"--out", dir.filePath("x.RAW"), "--pulses", "many"},
                               {"--out", dir.filePath("x.RAW"), "--channels", "7"},
                               {"--truth", dir.filePath("x.csv")}};
    for (const QStringList& arguments : bad)
    {
        run.start(program, arguments);
        ASSERT_TRUE(run.waitForFinished(10000));
        EXPECT_NE(run.exitCode(), 0) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.readAllStandardError().isEmpty());
    }
    // The refused runs must not leave even an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.RAW")));
    EXPECT_FALSE(QFile::exists(dir.filePath("x.csv")));
}

// The program on a volume that takes only 64 KiB more of any file: it names the file and the reason.
TEST(GeneratorProgram, ACannotWriteNamesTheFileAndTheCause)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("big.RAW");
    QProcess run;
    // The function runs in the child between fork and exec, so the limit applies to the generator
    // program and not to this test process.
    run.setChildProcessModifier(
        []
        {
            // Both limits are 65,536 bytes. Exceeding one normally kills the process with SIGXFSZ;
            // that signal is ignored below, which lasts through exec, so the write returns an
            // error and the program can report it.
            const rlimit limit{64 << 10, 64 << 10};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);
        });
    run.start(QStringLiteral(ZARVO_BINARY_DIR "/tools/zarvo_rawgen"), {"--out", out, "--pulses", "3000"});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_NE(run.exitCode(), 0);
    const QString error = QString::fromLocal8Bit(run.readAllStandardError());
    EXPECT_TRUE(error.contains(out + " cannot be written: ")) << error.toStdString();
    EXPECT_TRUE(error.contains("File too large")) << error.toStdString();
    // The part written before the limit must be gone as well.
    EXPECT_FALSE(QFile::exists(out));
}
