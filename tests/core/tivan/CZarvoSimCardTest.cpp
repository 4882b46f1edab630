/*
 * Checks the samples the simulated card supplies, either replayed from a recording or generated.
 * WriteRecording makes a raw file in a temporary folder, and Acquire runs the hardware layer's
 * double-buffered acquisition directly, without a run driver, collecting what reaches the shared
 * buffer pool. The tests compare that stream with the recording or with the converter's limits.
 */
#include "acq/CAcqBuffMgr.h"
#include "files/ZarvoRawFormat.h"
#include "rawgen/ZarvoRawGenerator.h"
#include "tivan/TivanTestRig.h"

#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace
{
class TivanSimCardTest : public TivanTest
{
protected:
    QString WriteRecording(int channels, int pulses)
    {
        ZarvoRawGenerator::Options options;
        options.channels = channels;
        options.pulses = pulses;
        // The channel count is part of the file name, so recordings of different widths can share
        // the folder.
        const QString path = m_dir.filePath(QStringLiteral("rec%1.RAW").arg(channels));
        QString error;
        EXPECT_TRUE(ZarvoRawGenerator::WriteFiles(options, path, QString(), nullptr, &error))
            << error.toStdString();
        return path;
    }

    // Delivers halves and collects the samples of every pool buffer, in order.
    std::vector<short> Acquire(long rate, int halves)
    {
        CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
        // Consumer 0 is the one the loop below reads and releases as, so it is made active before
        // the acquisition starts.
        pool->SetConsumerActive(0, true);
        bool acquiring = false;
        EXPECT_TRUE(StartDoubleBufferedAcquisition(4, rate, acquiring, TivanAcquisitionBuffer(),
                                                   kTivanAcquisitionBufferSize));
        EXPECT_EQ(sim.Deliver(halves), halves);
        StopDoubleBufferedAcquisition(acquiring);
        std::vector<short> samples;
        while (CAcqBuffer* buffer = pool->GetNextFilledBuffer(0))
        {
            samples.insert(samples.end(), buffer->GetData(), buffer->GetData() + buffer->GetCount());
            pool->ReleaseBuffer(buffer, 0);
        }
        return samples;
    }

    QTemporaryDir m_dir;
};
} // namespace

TEST_F(TivanSimCardTest, RecordingIsReplayedAsRecordedAndLooped)
{
    const QString path = WriteRecording(4, 20);
    ZarvoRawFormat::CRawReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<qint16> frames;
    const qint64 frameCount = reader.ReadFrames(frames, reader.FrameCount());
    ASSERT_GT(frameCount, 0);

    ASSERT_EQ(sim.SetSampleSource(path.toLocal8Bit().constData()), 0);
    ASSERT_TRUE(ConnectCard());
    // Enough half buffers of 1000 scans to run past the end of the recording.
    const int halves = static_cast<int>(frameCount / 1000) + 2;
    // At rate 8000 a half buffer holds 4000 samples, 1000 scans of four channels. A recording of
    // 4500 scans would give 4 + 2 = 6 halves, reaching 1500 scans into the second pass.
    const std::vector<short> samples = Acquire(8000, halves);
    ASSERT_EQ(samples.size(), static_cast<size_t>(halves) * 4000);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        // The index wraps at the recording's length in values, so the second pass must begin with
        // its first sample and leave no gap.
        ASSERT_EQ(samples[i], frames[i % frames.size()]) << i;
    }
}

TEST_F(TivanSimCardTest, RecordingsOfOtherInstrumentsAreRefused)
{
    // Fourteen channels do not match the card's four, so the file is refused with 1, as is a
    // missing one. A null path is accepted with 0.
    EXPECT_EQ(sim.SetSampleSource(WriteRecording(14, 5).toLocal8Bit().constData()), 1);
    EXPECT_EQ(sim.SetSampleSource("/nonexistent/recording.RAW"), 1);
    EXPECT_EQ(sim.SetSampleSource(nullptr), 0);
    EXPECT_EQ(sim.SetFault("no-such-fault", 1), -1);
}

TEST_F(TivanSimCardTest, GeneratedSamplesHaveCellsWithinTheConvertersRange)
{
    ASSERT_TRUE(ConnectCard());
    const std::vector<short> samples = Acquire(30000, 16);
    ASSERT_EQ(samples.size(), 16u * 15000);
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_GE(*low, 0);
    // 4095 is the largest value of a 12-bit converter.
    EXPECT_LE(*high, 4095);
    // Forward scatter (the fourth channel) rises well above its baseline where cells pass.
    short fscHigh = 0;
    for (size_t i = 3; i < samples.size(); i += 4)
        fscHigh = std::max(fscHigh, samples[i]);
    EXPECT_GT(fscHigh, 1000);
    EXPECT_EQ(sim.GetCallbackCount(), 16);
}
