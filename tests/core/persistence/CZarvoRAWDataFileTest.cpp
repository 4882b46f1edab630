// Raw-data recordings: their names, headers, when they start and what they never overwrite.
#include "PersistenceTestRig.h"

#include "acq/CAcqBuffMgr.h"
#include "engine/CZarvoRAWDataFile.h"
#include "files/ZarvoRawFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace persistence_test;

namespace
{
QString LogText(CZarvoAssayEngine& engine, int mask = 0xF)
{
    QString text;
    engine.GetAllLogEntries(mask, text);
    return text;
}

// Values run from -15000 to 14999, so the cast to short loses nothing. The seed shifts the
// sequence (seed 1 starts at -13999, seed 2 at -12998), which lets a test tell one buffer from
// another.
std::vector<short> Samples(int count, int seed)
{
    std::vector<short> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[static_cast<size_t>(i)] = static_cast<short>((i * 37 + seed * 1001) % 30000 - 15000);
    return samples;
}

QByteArray Bytes(const std::vector<short>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * sizeof(short)));
}

TEST(RawRecordingNames, FollowTheSessionFile)
{
    // The number is padded to four digits but not cut, so 12345 keeps all five. A middle part such
    // as ".abc" moves behind the number, and ".fcs" is dropped in either case, while any other
    // ending stays in the name.
    const struct
    {
        std::vector<QString> sessions;
        int sample;
        QString expected;
    } cases[] = {
        {{"/d/Run.fcs"}, 1, "/d/Run_0001.RAW"},
        {{"/d/Run.FCS"}, 12345, "/d/Run_12345.RAW"},
        {{"/d/Run.abc.FCS"}, 2, "/d/Run_0002.abc.RAW"},
        {{"/d/Run.dat"}, 3, "/d/Run.dat_0003.RAW"},
        // A name without ".fcs" keeps the extension of the name before.
        {{"/d/Run.abc.fcs", "/d/x.dat"}, 4, "/d/x.dat_0004.abc.RAW"},
        {{"/d/a.fcs"}, 0, "/d/a_0000.RAW"},
        {{}, 1, ""},
    };
    for (const auto& c : cases)
    {
        // Each row needs a new recorder because SetBaseName carries the extension over. With a
        // shared one, "Run.dat" would follow "Run.abc.FCS" and become "Run.dat_0003.abc.RAW".
        CZarvoRAWDataFile recorder(nullptr);
        for (const QString& session : c.sessions)
            recorder.SetBaseName(session);
        EXPECT_EQ(recorder.RecordingName(c.sample), c.expected) << c.expected.toStdString();
    }
}

TEST(RawRecordingHeader, NamesChannelsAndPaddingOfTheInstrument)
{
    // A frame holds one 2-byte sample per channel, and the padding fills up the last frame that
    // the 256-byte header touches. 14 channels: 256 + 24 = 280 = 10 * 28. 6 channels: 256 + 8 =
    // 264 = 22 * 12. An instrument with 3 channels is recorded as 4, so 256 = 32 * 8 needs none.
    const struct
    {
        int channels;
        QByteArray count;
        const char* firstName;
        int padding;
    } cases[] = {
        {14, "  14", "BLUV", 24},
        {3, "   4", "UNUSED", 0},
        {6, "   6", "NIR", 8},
    };
    for (const auto& c : cases)
    {
        PersistenceRig rig(c.channels);
        rig.driver.Run().SetRawDataRate(40000);
        char header[256];
        // No row expects -2, so a builder that leaves the padding unset fails the check below.
        int padding = -2;
        CZarvoPersistenceEngine::BuildRAWDataHeader(header, padding);
        ASSERT_EQ(padding, c.padding) << c.channels;
        // The length is given explicitly because the header contains zero bytes, the first checked
        // one at 47, where a C string would end.
        const QByteArray bytes(header, 256);
        EXPECT_EQ(bytes.left(12), "RawD1001 256");
        EXPECT_EQ(bytes.mid(12, 4), c.count);
        EXPECT_EQ(bytes.mid(16, 8), "      25");
        EXPECT_EQ(bytes.mid(24, 8), "       5");
        EXPECT_EQ(bytes.mid(32, 15).trimmed(), c.firstName);
        EXPECT_EQ(bytes[47], '\0');
        if (c.channels == 14)
        {
            // The first name fills bytes 32 to 47 with its closing zero. At 16 bytes a name, 14
            // names end exactly at the header's last byte: 32 + 14 * 16 = 256.
            EXPECT_EQ(bytes[255], '\0');
        }
        // Header and padding make whole frames.
        const int frame = 2 * c.count.trimmed().toInt();
        EXPECT_EQ((256 + padding) % frame, 0);
    }
}

// The switch is a free function and not part of the rig, so SetUp turns it on for each test,
// whatever the test before left behind.
struct RawTest : ::testing::Test
{
    PersistenceRig rig;
    void SetUp() override { EnableRAWDataFileGeneration(true); }
};

TEST_F(RawTest, ARecordingStartsWithItsSamplesAndStaysAfterTheClose)
{
    CZarvoFCSSession* session = rig.Open("Run.fcs", ZarvoCreate);
    // The counter must be set before PrepareRAWDataFile, because the file name takes its number
    // from it. Prepare creates nothing; the first WriteRAWData does.
    rig.engine.SetSampleCounter(1);
    CZarvoPersistenceEngine::PrepareRAWDataFile();
    EXPECT_FALSE(QFile::exists(rig.Path("Run_0001.RAW"))) << "nothing before the first samples";
    const std::vector<short> first = Samples(600, 1);
    const std::vector<short> second = Samples(300, 2);
    // WriteRAWData counts in bytes, not samples: 600 samples are 1200 bytes. It returns the bytes
    // it took, or 0 when nothing is recorded.
    EXPECT_EQ(CZarvoPersistenceEngine::WriteRAWData(first.data(), 1200), 1200);
    EXPECT_EQ(CZarvoPersistenceEngine::WriteRAWData(second.data(), 600), 600);

    // The next sample's file is named but not created; with nothing recorded it never exists.
    rig.engine.SetSampleCounter(2);
    CZarvoPersistenceEngine::PrepareRAWDataFile();
    ASSERT_EQ(rig.persistence->CloseFCSSession(session, nullptr), 0);
    EXPECT_FALSE(QFile::exists(rig.Path("Run_0002.RAW")));

    const QByteArray bytes = ReadAll(rig.Path("Run_0001.RAW"));
    // Header, padding for 6 channels, then 1200 + 600 bytes of samples.
    ASSERT_EQ(bytes.size(), 256 + 8 + 1800);
    EXPECT_TRUE(bytes.startsWith("RawD1001 256   6      25       5NIR"));
    EXPECT_EQ(bytes.mid(256, 8), QByteArray(8, ' '));
    EXPECT_EQ(bytes.mid(264), Bytes(first) + Bytes(second)) << "the second buffer gets no header";

    ZarvoRawFormat::CRawReader reader;
    ASSERT_TRUE(reader.Open(rig.Path("Run_0001.RAW")));
    EXPECT_EQ(reader.ChannelCount(), 6);
    // 1800 bytes of samples at 12 bytes a frame give 150. The reader must leave out header and
    // padding, which would add 22 frames.
    EXPECT_EQ(reader.FrameCount(), 150);
}

// A host that does not advance its sample counter asks for the previous sample's file again: what it
// recorded stays.
TEST_F(RawTest, AnEarlierRecordingIsNeverEmptied)
{
    CZarvoFCSSession* session = rig.Open("Keep.fcs", ZarvoCreate);
    // FillSample also sets the sample counter to 1, so the recording prepared next is
    // Keep_0001.RAW.
    rig.FillSample(1, 20);
    CZarvoPersistenceEngine::PrepareRAWDataFile();
    const std::vector<short> samples = Samples(60, 3);
    CZarvoPersistenceEngine::WriteRAWData(samples.data(), 120);
    ASSERT_EQ(rig.persistence->AppendFCSDataset(session, true), 0);
    const QByteArray recorded = ReadAll(rig.Path("Keep_0001.RAW"));
    ASSERT_EQ(recorded.size(), 256 + 8 + 120);

    CZarvoPersistenceEngine::PrepareRAWDataFile(); // still sample 1
    // Another seed gives other bytes, so both overwriting and appending would show in the
    // comparison with the first recording.
    const std::vector<short> other = Samples(60, 4);
    EXPECT_EQ(CZarvoPersistenceEngine::WriteRAWData(other.data(), 120), 0);
    // The refusal lasts for later buffers too, and it is logged once, not once per buffer. An
    // acquisition delivering many buffers would otherwise flood the log.
    EXPECT_EQ(CZarvoPersistenceEngine::WriteRAWData(other.data(), 120), 0);
    EXPECT_EQ(ReadAll(rig.Path("Keep_0001.RAW")), recorded);
    const QString log = LogText(rig.engine, ZarvoLogWarning);
    EXPECT_EQ(log.count("already exists"), 1) << log.toStdString();
    rig.persistence->CloseFCSSession(session, nullptr);
}

TEST_F(RawTest, WithoutASessionNothingIsRecorded)
{
    rig.engine.ResetLogFile();
    CZarvoPersistenceEngine::PrepareRAWDataFile();
    const std::vector<short> samples = Samples(40, 5);
    EXPECT_EQ(CZarvoPersistenceEngine::WriteRAWData(samples.data(), 80), 0);
    // This is the name that an absent base name and sample 0 would produce, in the current folder.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("_0000.RAW")));
    EXPECT_TRUE(LogText(rig.engine, ZarvoLogWarning).contains("no session file names the recording"));
}

TEST_F(RawTest, ARecordingNeedsRoomAndStopsBeforeTheDiskIsFull)
{
    // One byte below the reserve is already too little to start. The message counts whole
    // megabytes, so it says 99.
    qint64 free = CZarvoRAWDataFile::kReserveBytes - 1;
    ZarvoSystem::Services services;
    // The lambda captures the variable by reference, so each later assignment to it changes the
    // free space the recorder sees, even in the middle of a recording.
    services.freeBytes = [&free](const QString&) { return free; };
    ZarvoSystem::SetServices(services);
    CZarvoFCSSession* session = rig.Open("Room.fcs", ZarvoCreate);
    rig.engine.SetSampleCounter(1);
    CZarvoPersistenceEngine::PrepareRAWDataFile();
    // 1 << 20 samples of 2 bytes make a block of 2 MB, the byte count passed to each write below.
    const std::vector<short> block = Samples(1 << 20, 6);
    EXPECT_EQ(CZarvoPersistenceEngine::WriteRAWData(block.data(), 2 << 20), 0);
    EXPECT_FALSE(QFile::exists(rig.Path("Room_0001.RAW")));
    EXPECT_TRUE(LogText(rig.engine, ZarvoLogWarning).contains("not started: only 99 MB of free disk space left"));

    free = qint64(1) << 40;
    // A new sample number and a new Prepare start a fresh recording after the refused one.
    rig.engine.SetSampleCounter(2);
    CZarvoPersistenceEngine::PrepareRAWDataFile();
    qint64 written = 0;
    for (int i = 0; i < 2; ++i)
        written += CZarvoPersistenceEngine::WriteRAWData(block.data(), 2 << 20);
    // Free space is not checked at every write. Two blocks are taken with plenty of room and five
    // more after the drop, which makes 14 MB. The eighth would reach 16 MB, where the check stops
    // the recording, so it and the last two add nothing.
    free = CZarvoRAWDataFile::kReserveBytes / 2;
    for (int i = 0; i < 8; ++i)
        written += CZarvoPersistenceEngine::WriteRAWData(block.data(), 2 << 20);
    EXPECT_EQ(written, qint64(14) << 20) << "the check after 16 MB stops the recording";
    EXPECT_EQ(QFileInfo(rig.Path("Room_0002.RAW")).size(), 256 + 8 + (qint64(14) << 20));
    EXPECT_TRUE(LogText(rig.engine, ZarvoLogWarning).contains("stopped: only 50 MB of free disk space left"));
    rig.persistence->CloseFCSSession(session, nullptr);
}

TEST_F(RawTest, ARecordingThatCannotBeOpenedIsReported)
{
    rig.engine.ResetLogFile();
    // The base name is set directly, so no session is needed. The folder does not exist and is not
    // created; the failure appears at the first write, which returns 0, and in the log.
    CZarvoPersistenceEngine::SetRAWDataBaseName(rig.Path("missing/folder/Run.fcs"));
    CZarvoPersistenceEngine::PrepareRAWDataFile();
    const std::vector<short> samples = Samples(10, 7);
    EXPECT_EQ(CZarvoPersistenceEngine::WriteRAWData(samples.data(), 20), 0);
    EXPECT_TRUE(LogText(rig.engine, ZarvoLogWarning).contains("could not be opened"));
}

// The acquisition tick hands every processed buffer to the recording, without the trailing words of a
// 6-channel instrument.
TEST_F(RawTest, TheAcquisitionTickRecordsWhatDetectionReceives)
{
    CZarvoLibraryContext::Instance().GetBufferPool()->SetConsumerActive(0, true);
    CZarvoFCSSession* session = rig.Open("Tick.fcs", ZarvoCreate);
    rig.engine.SetSampleCounter(3);
    CZarvoPersistenceEngine::PrepareRAWDataFile();
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    // 604 samples are 100 frames of 6 plus 4 trailing words. Only the 600 samples of whole frames
    // are recorded, which gives the 1200 bytes expected below.
    const std::vector<short> samples = Samples(604, 8);
    CAcqBuffer* buffer = pool->GetFreeBuffer();
    std::memcpy(buffer->GetData(), samples.data(), samples.size() * sizeof(short));
    // The buffer counts samples, whereas memcpy above takes bytes.
    buffer->SetCount(604);
    pool->QueueFilledBuffer(buffer);
    pool->ProducerStopped();
    // Calling the timer procedure directly makes the tick run at once on this thread, so the file
    // can be checked without waiting for a timer.
    CZarvoAssayEngine::DataAcqTimerProc();
    rig.persistence->CloseFCSSession(session, nullptr);
    const QByteArray bytes = ReadAll(rig.Path("Tick_0003.RAW"));
    ASSERT_EQ(bytes.size(), 256 + 8 + 1200);
    EXPECT_EQ(bytes.mid(264), Bytes(samples).left(1200));

    // Switched off, the tick records nothing.
    EnableRAWDataFileGeneration(false);
    session = rig.Open("Off.fcs", ZarvoCreate);
    // Naming the recording explicitly leaves the switch as the only reason for the missing file.
    // The sample counter is still 3, hence Off_0003.RAW.
    CZarvoPersistenceEngine::SetRAWDataBaseName(rig.Path("Off.fcs"));
    CZarvoPersistenceEngine::PrepareRAWDataFile();
    buffer = pool->GetFreeBuffer();
    buffer->SetCount(604);
    pool->QueueFilledBuffer(buffer);
    pool->ProducerStopped();
    CZarvoAssayEngine::DataAcqTimerProc();
    EXPECT_FALSE(QFile::exists(rig.Path("Off_0003.RAW")));
    rig.persistence->CloseFCSSession(session, nullptr);
}
} // namespace
