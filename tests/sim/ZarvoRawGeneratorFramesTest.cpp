// The generator's frames in memory, as the simulated instruments take them, are the samples of the
// recording it writes.
#include "sim/rawgen/ZarvoRawGenerator.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

// Runs the generator twice with the same options, once into a byte buffer and once into a vector,
// and compares the two results. The samples are matched against the tail of the recorded bytes,
// then the baselines and pulse records against each other. A second test gives it options it must
// refuse.
TEST(GeneratorFrames, InMemoryFramesAreTheRecordingsSamples)
{
    struct Case
    {
        int channels;
        int rate;
        double noise;
    };
    for (const Case& c : {Case{4, 40000, 2.0}, Case{14, 60000, 5.0}, Case{8, 40000, 0.0}})
    {
        ZarvoRawGenerator::Options options;
        options.channels = c.channels;
        options.rate = c.rate;
        options.noise = c.noise;
        options.pulses = 40;
        options.seed = 11;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ZarvoRawGenerator::Recording written;
        ASSERT_TRUE(ZarvoRawGenerator::Generate(options, buffer, written, nullptr));
        std::vector<qint16> frames;
        ZarvoRawGenerator::Recording inMemory;
        ASSERT_TRUE(ZarvoRawGenerator::GenerateFrames(options, frames, inMemory, nullptr));

        // The frames field counts one sample for each channel, so 10 frames of 4 channels make 40
        // values.
        ASSERT_EQ(frames.size(), static_cast<size_t>(written.frames * c.channels)) << c.channels;
        // Samples are 16-bit and end the recording, so their start is counted back from its end:
        // 1000 samples in 2600 bytes start at byte 600.
        const qint64 start = bytes.size() - 2 * static_cast<qint64>(frames.size());
        // A negative start would make the loop read before the buffer.
        ASSERT_GT(start, 0);
        for (size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ(frames[i], qFromLittleEndian<qint16>(bytes.constData() + start + 2 * i))
                << c.channels << " channels, sample " << i;
        EXPECT_EQ(inMemory.baselines, written.baselines);
        // Fatal, because the loop below indexes both lists by the written one's size.
        ASSERT_EQ(inMemory.pulses.size(), written.pulses.size());
        for (size_t p = 0; p < written.pulses.size(); ++p)
        {
            EXPECT_EQ(inMemory.pulses[p].centreFrame, written.pulses[p].centreFrame);
            EXPECT_EQ(inMemory.pulses[p].saturated, written.pulses[p].saturated);
            EXPECT_EQ(inMemory.pulses[p].separable, written.pulses[p].separable);
        }
    }
}

TEST(GeneratorFrames, RefusedOptionsGiveNoFrames)
{
    ZarvoRawGenerator::Options options;
    // The channel count alone must cause the refusal; the other options keep their defaults.
    options.channels = 7;
    std::vector<qint16> frames{1, 2, 3};
    ZarvoRawGenerator::Recording recording;
    QString error;
    EXPECT_FALSE(ZarvoRawGenerator::GenerateFrames(options, frames, recording, &error));
    EXPECT_FALSE(error.isEmpty());
}
