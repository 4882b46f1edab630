// The simulated run driver: recording playback into the pool, its settings image, detectors, motor and
// loader switch.
#include "drivers/playback/CZarvoRunDriverDetached.h"

#include "DetachedTestRig.h"
#include "acq/CAcqBuffMgr.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "protocols/ZarvoWorklistLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace
{
CAcqBuffMgr* Pool()
{
    return CZarvoLibraryContext::Instance().GetBufferPool();
}

// The blocks queued for raw-data collection, oldest first, with their counts as queued.
std::vector<std::vector<qint16>> TakeBlocks()
{
    std::vector<std::vector<qint16>> blocks;
    Pool()->ProducerStopped();
    while (CAcqBuffer* buffer = Pool()->GetNextFilledBuffer(1))
    {
        blocks.emplace_back(buffer->GetData(), buffer->GetData() + buffer->GetCount());
        Pool()->ReleaseBuffer(buffer, 1);
    }
    return blocks;
}

std::vector<bool> g_loaderReports;
void OnLoaderState(intptr_t, bool present)
{
    g_loaderReports.push_back(present);
}

QByteArray g_chosenPath;
QByteArray g_offeredPath;
bool g_fillWholeBuffer = false;
bool ChooseRecording(intptr_t, char* buffer)
{
    g_offeredPath = QByteArray(buffer);
    if (g_fillWholeBuffer)
    {
        std::memset(buffer, 'x', CZarvoRunDriverDetached::kPathBufferSize);
        return true;
    }
    if (g_chosenPath.isEmpty())
        return false;
    std::strcpy(buffer, g_chosenPath.constData());
    return true;
}

class RunDriverDetachedTest : public DetachedTest
{
protected:
    void TearDown() override
    {
        run.reset();
        CZarvoRunDriverDetached::RegisterGetRAWFileNameCallback(nullptr);
        ZarvoDriverCallbacks::Instance().Reset();
        DetachedTest::TearDown();
    }

    void Make()
    {
        run = std::make_unique<CZarvoRunDriverDetached>();
        ASSERT_EQ(run->Initialize(), 0);
    }

    // Playback of path through raw-data collection, ticked by hand.
    void Play(const QString& path)
    {
        Make();
        run->SetPlaybackPath(path);
        ASSERT_EQ(run->EnableRawDataCollection(), 0);
    }

    std::unique_ptr<CZarvoRunDriverDetached> run;
};
} // namespace

TEST_F(RunDriverDetachedTest, BuiltInImageCarriesItsOwnCrcAndGivesTheDefaultInstrument)
{
    const QByteArray image = ZarvoDetachedSettings::DefaultImage();
    EXPECT_EQ(ZarvoDetachedSettings::StoredCrc(image), 0xBE96);
    EXPECT_TRUE(ZarvoDetachedSettings::IsUsable(image));

    Make();
    EXPECT_TRUE(run->IsRedLaserAvailable());
    EXPECT_TRUE(run->IsVioletLaserAvailable());
    EXPECT_EQ(run->GetSupportedNumChannels(), 14);
    EXPECT_FALSE(run->IsLoaderPresent());
    float constant = 0;
    run->GetFlowConstant(constant);
    EXPECT_NEAR(constant, 0.118f, 1e-6);
    long status = 0;
    EXPECT_EQ(run->GetStatus(status), 0);
    EXPECT_EQ(status, 1);
}

TEST_F(RunDriverDetachedTest, StatusIsRefusedBeforeInitialize)
{
    CZarvoRunDriverDetached fresh;
    long status = -1;
    EXPECT_EQ(fresh.GetStatus(status), 1);
}

// A settings file is taken only when it is ours, complete and sealed with a matching CRC.
TEST_F(RunDriverDetachedTest, SettingsFileIsUsedOnlyWhenSoundAndSealed)
{
    QByteArray loader = ZarvoDetachedSettings::DefaultImage();
    loader[ZarvoDetachedSettings::kInstrumentTypeOffset] = 16;
    loader[ZarvoDetachedSettings::kChannelsOffset] = 0;
    loader[ZarvoDetachedSettings::kRedLaserOffset] = 1;
    ZarvoDetachedSettings::SetFlowConstant(loader, 0.25f);
    ZarvoDetachedSettings::Seal(loader);
    const QByteArray good = ZarvoDetachedSettings::FormatText(loader);

    QByteArray badCrc = loader;
    badCrc[3] = char(badCrc[3] + 1);
    QByteArray badMarker = loader;
    badMarker[419] = '1';
    ZarvoDetachedSettings::Seal(badMarker);
    QByteArray crlf = good;
    crlf.replace("\n", "\r\n");
    QByteArray notANumber = good;
    notANumber.replace(notANumber.indexOf("0x"), 4, "0xZZ");
    QByteArray tooLong = good;
    tooLong.replace(tooLong.indexOf("0x"), 4, "0x0010");
    QByteArray octal = good;
    // 0x03 as leading-zero octal, as a C reader takes it.
    octal.replace(octal.indexOf("0x"), 4, "003");

    struct Case
    {
        const char* name;
        QByteArray text;
        bool used;
    } cases[] = {
        {"sealed", good, true},
        {"CR LF line ends", crlf, true},
        {"octal value", octal, true},
        {"CRC does not match", ZarvoDetachedSettings::FormatText(badCrc), false},
        {"wrong marker", ZarvoDetachedSettings::FormatText(badMarker), false},
        {"first line", QByteArray("ZRV$EE01") + good.mid(8), false},
        {"truncated", good.left(good.size() / 2), false},
        {"not a number", notANumber, false},
        {"value too long", tooLong, false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(Samples("EEPROM.txt"), c.text));
        Make();
        char image[512] = {};
        long length = 0;
        ASSERT_EQ(run->GetPersistentSettings(image, sizeof image, length), 0);
        EXPECT_EQ(length, 512);
        const QByteArray expected = c.used ? loader : ZarvoDetachedSettings::DefaultImage();
        EXPECT_EQ(QByteArray(image, 512), expected);
        EXPECT_EQ(run->IsLoaderPresent(), c.used);
        EXPECT_EQ(run->GetSupportedNumChannels(), c.used ? 8 : 14);
        EXPECT_EQ(run->IsRedLaserAvailable(), !c.used);
        float constant = 0;
        run->GetFlowConstant(constant);
        EXPECT_NEAR(constant, c.used ? 0.25f : 0.118f, 1e-6);
    }
}

TEST_F(RunDriverDetachedTest, SettingsAreNotWrittenIntoTooSmallABuffer)
{
    Make();
    char image[600];
    std::memset(image, 0x5A, sizeof image);
    long length = 7;
    EXPECT_EQ(run->GetPersistentSettings(image, 511, length), 1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(image[0], 0x5A);
}

TEST_F(RunDriverDetachedTest, InstrumentTypesSetChannelsAndLoader)
{
    struct Case
    {
        int type;
        int manyChannels;
        int channels;
        bool loader;
    } cases[] = {{15, 1, 14, false}, {15, 0, 8, false}, {16, 0, 8, true},
                 {17, 0, 14, false}, {18, 0, 14, true}, {3, 0, 14, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        QByteArray image = ZarvoDetachedSettings::DefaultImage();
        image[ZarvoDetachedSettings::kInstrumentTypeOffset] = char(c.type);
        image[ZarvoDetachedSettings::kChannelsOffset] = char(c.manyChannels);
        ZarvoDetachedSettings::Seal(image);
        ASSERT_TRUE(WriteFile(Samples("EEPROM.txt"), ZarvoDetachedSettings::FormatText(image)));
        Make();
        EXPECT_EQ(run->GetSupportedNumChannels(), c.channels);
        EXPECT_EQ(run->IsLoaderPresent(), c.loader);
        EXPECT_EQ(run->GetNumBitsPerSample(), 16);
    }
}

TEST_F(RunDriverDetachedTest, SamplesFilesSetRateAndAnalogVersion)
{
    {
        CZarvoRunDriverDetached plain;
        EXPECT_EQ(plain.GetRawDataRate(), 40000);
        EXPECT_EQ(plain.GetAnalogPLDMajorVersion(), 5);
    }
    ASSERT_TRUE(WriteFile(Samples("Rate60k.txt"), ""));
    ASSERT_TRUE(WriteFile(Samples("PLD.txt"), "4\nignored\n"));
    CZarvoRunDriverDetached configured;
    EXPECT_EQ(configured.GetRawDataRate(), 60000);
    EXPECT_EQ(configured.GetAnalogPLDMajorVersion(), 4);
    ASSERT_TRUE(WriteFile(Samples("PLD.txt"), "four\n"));
    CZarvoRunDriverDetached unreadable;
    EXPECT_EQ(unreadable.GetAnalogPLDMajorVersion(), 5);
}

namespace
{
std::vector<std::pair<int, std::string>> g_logged;
void OnLog(int level, const char* text)
{
    g_logged.emplace_back(level, text);
}
} // namespace

// Each block holds whole frames of the recording and, for 14 channels, ends with the four 0x8000 words;
// the loop restarts behind the header length the file gives, not behind 256 bytes. The first restart of a
// sample is a warning in the host's log (the sample's events repeat from there), once a sample however
// often a short recording loops.
TEST_F(RunDriverDetachedTest, ShortRecordingLoopsBehindItsOwnHeaderWithWholeFrames)
{
    const int frames = 100;
    // A header length other than 256, and half a frame at the end that must never be played.
    ASSERT_TRUE(
        WriteFile(Samples("short.RAW"), Header(300, 24) + Frames(frames, 14) + QByteArray(5, '\x7F')));
    g_logged.clear();
    ZarvoTivan96_RegisterLogWorklistMessageCallback(&OnLog);
    Play(Samples("short.RAW"));
    for (int tick = 0; tick < 3; ++tick)
        run->AcquireDataTimerProc();
    const auto blocks = TakeBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    // The first block plays the whole recording; the next two start again from its first frame, told once.
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_EQ(g_logged[0].first, 2);
    EXPECT_EQ(g_logged[0].second, "*** WARNING: The recording short.RAW has been played to its end: playback "
                                  "starts again from its first event, so the events of this sample repeat.");
    // The next sample that loops is told again.
    ASSERT_EQ(run->DisableRawDataCollection(), 0);
    ASSERT_EQ(run->EnableRawDataCollection(), 0);
    run->AcquireDataTimerProc();
    run->AcquireDataTimerProc();
    EXPECT_EQ(g_logged.size(), 2u);
    TakeBlocks();
    for (const auto& block : blocks)
    {
        ASSERT_EQ(block.size(), size_t(frames * 14 + 4));
        for (int f = 0; f < frames; f += 33)
            for (int c = 0; c < 14; ++c)
                ASSERT_EQ(block[size_t(f * 14 + c)], Sample(f, c)) << "frame " << f << " channel " << c;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(quint16(block[block.size() - 4 + k]), 0x8000);
    }
}

// Near the end of a recording only the samples read are queued: no stale samples of the previous block
// are replayed as phantom events.
TEST_F(RunDriverDetachedTest, LastBlockHoldsOnlyTheSamplesRead)
{
    const int perBlock = (CZarvoRunDriverDetached::kBlockBytes - 8) / 28; // 1170 frames
    const int frames = perBlock + 200;
    ASSERT_TRUE(WriteFile(Samples("long.RAW"), Header(256, 24) + Frames(frames, 14)));
    Play(Samples("long.RAW"));
    for (int tick = 0; tick < 3; ++tick)
        run->AcquireDataTimerProc();
    const auto blocks = TakeBlocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].size(), size_t(perBlock * 14 + 4));
    EXPECT_EQ(blocks[0][0], Sample(0, 0));
    ASSERT_EQ(blocks[1].size(), size_t(200 * 14 + 4));
    EXPECT_EQ(blocks[1][0], Sample(perBlock, 0));
    EXPECT_EQ(blocks[1][199 * 14 + 13], Sample(frames - 1, 13));
    EXPECT_EQ(quint16(blocks[1][200 * 14]), 0x8000);
    ASSERT_EQ(blocks[2].size(), size_t(perBlock * 14 + 4));
    EXPECT_EQ(blocks[2][0], Sample(0, 0));
}

// Each sample goes on where the one before it stopped, so that samples draw cells of their own, also when
// the host chooses the same recording again before it; another recording, or one set anew, starts at its
// first sample.
TEST_F(RunDriverDetachedTest, NextSampleGoesOnWhereTheLastStopped)
{
    const int perBlock = (CZarvoRunDriverDetached::kBlockBytes - 8) / 28;
    ASSERT_TRUE(WriteFile(Samples("long.RAW"), Header(256, 24) + Frames(3 * perBlock, 14)));
    ASSERT_TRUE(WriteFile(Samples("other.RAW"), Header(256, 24) + Frames(2 * perBlock, 14, 1000)));
    CZarvoRunDriverDetached::RegisterGetRAWFileNameCallback(&ChooseRecording);
    Play(Samples("long.RAW"));
    auto sample = [&](const QString& chosen)
    {
        g_chosenPath = chosen.toLocal8Bit();
        ASSERT_EQ(run->SelectRAWPlaybackFile(), 0);
        ASSERT_EQ(run->EnableEventDetection(nullptr), 0);
        run->AcquireDataTimerProc();
        ASSERT_EQ(run->DisableEventDetection(), 0);
    };
    run->AcquireDataTimerProc();
    ASSERT_EQ(run->DisableRawDataCollection(), 0);
    sample(Samples("long.RAW"));
    sample(Samples("other.RAW"));
    sample(Samples("long.RAW"));
    run->SetPlaybackPath(Samples("long.RAW"));
    ASSERT_EQ(run->EnableRawDataCollection(), 0);
    run->AcquireDataTimerProc();
    const auto blocks = TakeBlocks();
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0][0], Sample(0, 0));
    EXPECT_EQ(blocks[1][0], Sample(perBlock, 0));
    EXPECT_EQ(blocks[2][0], Sample(1000, 0));
    EXPECT_EQ(blocks[3][0], Sample(0, 0));
    EXPECT_EQ(blocks[4][0], Sample(0, 0));
}

namespace
{
// One block of 14 channels resting at 400 + 10 x channel, with two cells of height 1000 on every channel.
QByteArray PulseFrames(int frames)
{
    QByteArray bytes(qsizetype(frames) * 28, '\0');
    for (int f = 0; f < frames; ++f)
    {
        const bool cell = (f >= 300 && f < 305) || (f >= 800 && f < 805);
        for (int c = 0; c < 14; ++c)
            qToLittleEndian<qint16>(qint16(400 + 10 * c + (cell ? 1000 : 0)), bytes.data() + 2 * (f * 14 + c));
    }
    return bytes;
}
} // namespace

// A channel's excursion above its baseline grows with its detector's gain (2 to the power index / 16 above the
// power-on index 1, or the factor set) and, for a photomultiplier, with its supply's voltage to the power
// 7.141 from the reference voltage; the baseline stays. Channels of other detectors keep their heights.
TEST_F(RunDriverDetachedTest, GainsAndVoltagesScaleTheHeightsOfTheirChannels)
{
    const int perBlock = (CZarvoRunDriverDetached::kBlockBytes - 8) / 28;
    ASSERT_TRUE(WriteFile(Samples("cells.RAW"), Header(256, 24) + PulseFrames(perBlock)));
    const double volts300 = std::pow(300.0 / CZarvoRunDriverDetached::kReferenceVoltage, 7.141);
    const double volts200 = std::pow(200.0 / CZarvoRunDriverDetached::kReferenceVoltage, 7.141);
    struct Case
    {
        const char* name;
        std::function<double(CZarvoRunDriverDetached&)> set; // returns the expected factor
        std::vector<int> channels;                            // raw channels that change
    } cases[] = {
        {"PMT gain index", [](CZarvoRunDriverDetached& d) { d.SetPMGain(3, 17); return 2.0; }, {12}},
        {"PMT gain factor",
         [](CZarvoRunDriverDetached& d)
         {
             float actual = 0;
             d.SetPMGainFloat(1, 5.0f, actual);
             return actual / std::exp2(1.0 / 16.0);
         },
         {10}},
        {"PMT voltage", [&](CZarvoRunDriverDetached& d) { d.SetPMHighVoltage(3, 300); return volts300; }, {12}},
        // PMT 8 has the supply of PMT 0 on fourteen channels: YLW and YELV both follow it.
        {"shared supply", [&](CZarvoRunDriverDetached& d) { d.SetPMHighVoltage(8, 200); return volts200; }, {11, 4}},
        {"reference voltage",
         [](CZarvoRunDriverDetached& d)
         {
             d.SetPMHighVoltage(12, CZarvoRunDriverDetached::kReferenceVoltage);
             return 1.0;
         },
         {0}},
        {"photodiode gain", [](CZarvoRunDriverDetached& d) { d.SetPDGain(0, 33); return 4.0; }, {13}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Play(Samples("cells.RAW"));
        run->SetPMTstoUse(0x1FFF);
        run->SetPDstoUse(1);
        const double factor = c.set(*run);
        run->AcquireDataTimerProc();
        const auto blocks = TakeBlocks();
        ASSERT_EQ(blocks.size(), 1u);
        const auto& block = blocks[0];
        for (int channel = 0; channel < 14; ++channel)
        {
            const bool changes = std::find(c.channels.begin(), c.channels.end(), channel) != c.channels.end();
            const int baseline = 400 + 10 * channel;
            const int height = changes ? int(std::lround(std::min(1000.0 * factor, 32767.0 - baseline))) : 1000;
            EXPECT_EQ(block[size_t(302 * 14 + channel)], baseline + height) << "channel " << channel;
            EXPECT_EQ(block[size_t(800 * 14 + channel)], baseline + height) << "channel " << channel;
            EXPECT_EQ(block[size_t(100 * 14 + channel)], baseline) << "channel " << channel;
        }
        run.reset();
    }
}

// The DC level of each channel is the baseline of the last block played while levels are recorded.
TEST_F(RunDriverDetachedTest, DCLevelsAreTheBaselinesOfThePlayedSignal)
{
    const int perBlock = (CZarvoRunDriverDetached::kBlockBytes - 8) / 28;
    ASSERT_TRUE(WriteFile(Samples("cells.RAW"), Header(256, 24) + PulseFrames(perBlock)));
    Play(Samples("cells.RAW"));
    run->AcquireDataTimerProc();
    EXPECT_EQ(run->ReadDCLevel(13), 0) << "levels are not recorded";
    run->RecordDCLevelValues(true);
    EXPECT_EQ(run->ReadDCLevel(13), 0) << "nothing played since";
    // A higher gain leaves the baseline where it was.
    run->SetPMGain(3, 40);
    run->AcquireDataTimerProc();
    for (int channel = 0; channel < 14; ++channel)
        EXPECT_EQ(run->ReadDCLevel(channel), 400 + 10 * channel) << channel;
    EXPECT_EQ(run->ReadDCLevel(14), 0);
    EXPECT_EQ(run->ReadDCLevel(-1), 0);
}

TEST_F(RunDriverDetachedTest, HeaderlessFilePlaysFromItsFirstByteWithoutTrailingWords)
{
    QByteArray image = ZarvoDetachedSettings::DefaultImage();
    image[ZarvoDetachedSettings::kInstrumentTypeOffset] = 15;
    image[ZarvoDetachedSettings::kChannelsOffset] = 0;
    ZarvoDetachedSettings::Seal(image);
    ASSERT_TRUE(WriteFile(Samples("EEPROM.txt"), ZarvoDetachedSettings::FormatText(image)));
    ASSERT_TRUE(WriteFile(Samples("plain.dat"), Frames(10, 8)));
    Play(Samples("plain.dat"));
    ASSERT_EQ(run->GetSupportedNumChannels(), 8);
    run->AcquireDataTimerProc();
    const auto blocks = TakeBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].size(), size_t(80));
    EXPECT_EQ(blocks[0][0], Sample(0, 0));
    EXPECT_EQ(blocks[0][79], Sample(9, 7));
}

TEST_F(RunDriverDetachedTest, RecordingWithoutOneWholeFrameQueuesNothing)
{
    ASSERT_TRUE(WriteFile(Samples("empty.RAW"), Header(256, 24) + QByteArray(10, '\1')));
    Play(Samples("empty.RAW"));
    const int free = Pool()->GetNumFreeBuffers();
    run->AcquireDataTimerProc();
    EXPECT_TRUE(TakeBlocks().empty());
    EXPECT_EQ(Pool()->GetNumFreeBuffers(), free);
}

TEST_F(RunDriverDetachedTest, FileThatCannotBeOpenedGivesItsBufferBack)
{
    Play(Samples("missing.RAW"));
    const int free = Pool()->GetNumFreeBuffers();
    for (int tick = 0; tick < 5; ++tick)
        run->AcquireDataTimerProc();
    EXPECT_EQ(Pool()->GetNumFreeBuffers(), free);
    EXPECT_NE(run->GetDataTimerId(), 0);
}

TEST_F(RunDriverDetachedTest, EmptyPoolStopsPlayback)
{
    ASSERT_TRUE(WriteFile(Samples("r.RAW"), Header(256, 24) + Frames(2000, 14)));
    Play(Samples("r.RAW"));
    ASSERT_NE(run->GetDataTimerId(), 0);
    for (int tick = 0; tick < CZarvoLibraryContext::kBufferCount + 2 && run->GetDataTimerId() != 0; ++tick)
        run->AcquireDataTimerProc();
    EXPECT_EQ(run->GetDataTimerId(), 0);
    EXPECT_FALSE(run->IsPlaybackFileOpen());
    EXPECT_FALSE(run->GetDataAcquisitionEndTime().isEmpty());
}

TEST_F(RunDriverDetachedTest, GetRawDataCopiesWholeBlocksWithoutTrailingWords)
{
    ASSERT_TRUE(WriteFile(Samples("r.RAW"), Header(256, 24) + Frames(100, 14)));
    Play(Samples("r.RAW"));
    run->AcquireDataTimerProc();
    run->AcquireDataTimerProc();
    run->AcquireDataTimerProc(); // the newest block waits for the next one
    std::vector<short> target(5000, 0);
    long bytes = -1;
    // Room for one block and a half: the second stays queued.
    ASSERT_EQ(run->GetRawData(target.data(), 1400 * 2 + 700 * 2, bytes), 0);
    EXPECT_EQ(bytes, 1400 * 2);
    EXPECT_EQ(target[0], Sample(0, 0));
    EXPECT_EQ(target[1399], Sample(99, 13));
    EXPECT_EQ(target[1400], 0);
    ASSERT_EQ(run->GetRawData(target.data(), 5000 * 2, bytes), 0);
    EXPECT_EQ(bytes, 1400 * 2);

    long none = 0;
    EXPECT_EQ(run->GetRawData(nullptr, 100, none), 1);
    EXPECT_EQ(run->GetRawData(target.data(), 0, none), 1);
    run->DisableRawDataCollection();
    EXPECT_EQ(run->GetRawData(target.data(), 100, none), 1);
}

// Event detection and raw-data collection share the playback: switching one off keeps it for the other.
TEST_F(RunDriverDetachedTest, PlaybackRunsUntilItsLastUserLetsGo)
{
    ASSERT_TRUE(WriteFile(Samples("r.RAW"), Header(256, 24) + Frames(100, 14)));
    Play(Samples("r.RAW"));
    ASSERT_EQ(run->EnableEventDetection(nullptr), 0);
    long status = 0;
    run->GetStatus(status);
    EXPECT_EQ(status & 96, 96);
    ASSERT_EQ(run->DisableEventDetection(), 0);
    EXPECT_NE(run->GetDataTimerId(), 0);
    run->GetStatus(status);
    EXPECT_EQ(status & 96, 64);
    ASSERT_EQ(run->DisableRawDataCollection(), 0);
    EXPECT_EQ(run->GetDataTimerId(), 0);
    EXPECT_FALSE(run->IsPlaybackFileOpen());
}

TEST_F(RunDriverDetachedTest, PlaybackIntervalFollowsTheRateUpTo500ms)
{
    Make();
    EXPECT_EQ(run->GetPlaybackInterval(), 500);
    run->SetRawDataRate(40000);
    EXPECT_EQ(run->GetPlaybackInterval(), 29);
    run->SetRawDataRate(60000);
    EXPECT_EQ(run->GetPlaybackInterval(), 19);
    run->SetRawDataRate(1000);
    EXPECT_EQ(run->GetPlaybackInterval(), 500);
    run->SetRawDataRate(0);
    EXPECT_EQ(run->GetPlaybackInterval(), 500);
}

TEST_F(RunDriverDetachedTest, VoltageEquivalentIsClampedAndSetsTheGainStep)
{
    Make();
    struct Case
    {
        int requested;
        int stored;
        int step;
    } cases[] = {{100, 342, 0}, {2000, 900, 160}, {500, 500, 63}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        ASSERT_EQ(run->SetPMGainVoltageEquivalent(2, c.requested), 0);
        int value = 0;
        run->GetPMGainVoltageEquivalent(2, value);
        EXPECT_EQ(value, c.stored);
        int step = -1;
        run->GetPMGain(2, step);
        EXPECT_EQ(step, c.step);
    }
    // A step maps to a voltage that maps back to it.
    for (int step = 0; step <= 160; step += 16)
        EXPECT_EQ(CZarvoRunDriverDetached::GainStepFromVoltage(
                      CZarvoRunDriverDetached::VoltageFromGainStep(step) + 1),
                  step)
            << step;
    EXPECT_EQ(run->SetPMGain(2, 256), 1);
    EXPECT_EQ(run->SetPMGain(13, 10), 1);
    ASSERT_EQ(run->SetPMGain(3, 100), 0);
    int value = 0;
    run->GetPMGainVoltageEquivalent(3, value);
    EXPECT_EQ(value, CZarvoRunDriverDetached::VoltageFromGainStep(100));
}

TEST_F(RunDriverDetachedTest, DetectorsAnswerOnlyInsideTheirMasks)
{
    Make();
    EXPECT_EQ(run->GetNumPMParameters(), 2);
    EXPECT_EQ(run->GetNumPDParameters(), 1);
    bool on = false;
    EXPECT_EQ(run->GetPMParameterState(1, on), 0);
    EXPECT_EQ(run->GetPMParameterState(2, on), 1);
    EXPECT_EQ(run->GetPMParameterState(-1, on), 1);
    EXPECT_EQ(run->SetPDGain(1, 3), 1);
    run->SetPMTstoUse(0x1FFF);
    run->SetPDstoUse(3);
    EXPECT_EQ(run->GetNumPMParameters(), 13);
    EXPECT_EQ(run->GetNumPDParameters(), 2);
    // With eight or more channels some detectors share another voltage line.
    ASSERT_EQ(run->SetPMHighVoltage(8, 700), 0);
    int voltage = 0;
    run->GetMeasuredPMHighVoltage(0, voltage);
    EXPECT_EQ(voltage, 700);
    run->SetConvertFSCGainFlag(true);
    ASSERT_EQ(run->SetPDGain(1, 3), 0);
    int gain = 0;
    run->GetPDGain(1, gain);
    EXPECT_EQ(gain, 3);
    float actual = 0;
    EXPECT_EQ(run->SetPDGainFloat(0, 0.5f, actual), 6);
    ASSERT_EQ(run->SetPDGainFloat(0, 4.0f, actual), 0);
    EXPECT_NEAR(actual, 65535.0f / 16384.0f, 1e-4);
    float factor = 0;
    run->GetPDGainFloat(1, factor);
    EXPECT_NEAR(factor, actual, 1e-6);
}

TEST_F(RunDriverDetachedTest, WasteAtTheWasteEndStopsAtOnce)
{
    Make();
    ASSERT_TRUE(run->IsMotorAtWasteEOS());
    run->SetFlowRate(250);
    ASSERT_EQ(run->StartWaste(), 0);
    long status = 0;
    run->GetStatus(status);
    EXPECT_EQ(status, 513);
    EXPECT_EQ(run->GetMotorTimerId(), 0);
}

// The pump moves flow x time / 1000 / half-step per tick at the clock's pace, and stops at the home end.
TEST_F(RunDriverDetachedTest, CapillaryRunMovesHomeAndStopsThere)
{
    Make();
    run->SetFlowRate(250);
    ASSERT_EQ(run->StartCapillaryRun(), 0);
    long status = 0;
    run->GetStatus(status);
    EXPECT_EQ(status & 0x1E, 4);
    ASSERT_NE(run->GetMotorTimerId(), 0);
    clock.Advance(200);
    run->MotorTimerProc();
    float position = 0;
    run->GetMotorPosition(position);
    EXPECT_NEAR(position, 25.0f, 1e-3);
    float speed = 0;
    run->GetMotorActualSpeed(speed);
    EXPECT_NEAR(speed, 125.0f, 1e-3);
    EXPECT_EQ(run->GetMotorHalfStepStatus(), 1);
    // A second start while running does not carry into the neighbouring movement bit.
    ASSERT_EQ(run->StartCapillaryRun(), 0);
    run->GetStatus(status);
    EXPECT_EQ(status & 0x1E, 4);
    for (int tick = 0; tick < 100 && run->GetMotorTimerId() != 0; ++tick)
    {
        clock.Advance(200);
        run->MotorTimerProc();
    }
    EXPECT_TRUE(run->IsMotorAtHomeEOS());
    run->GetStatus(status);
    EXPECT_EQ(status, 513);
    int flow = -1;
    run->GetFlowRate(flow);
    EXPECT_EQ(flow, 0);
}

TEST_F(RunDriverDetachedTest, TimeScaleSpeedsThePumpUp)
{
    Make();
    ZarvoClock::SetTimeScale(10.0);
    run->SetFlowRate(100);
    ASSERT_EQ(run->StartCapillaryRun(), 0);
    clock.Advance(20);
    run->MotorTimerProc();
    float position = 0;
    run->GetMotorPosition(position);
    EXPECT_NEAR(position, 10.0f, 1e-3);
}

TEST_F(RunDriverDetachedTest, LoaderDownKeepsPlaybackOffAndSaysSo)
{
    QByteArray image = ZarvoDetachedSettings::DefaultImage();
    image[ZarvoDetachedSettings::kInstrumentTypeOffset] = 18;
    ZarvoDetachedSettings::Seal(image);
    ASSERT_TRUE(WriteFile(Samples("EEPROM.txt"), ZarvoDetachedSettings::FormatText(image)));
    ASSERT_TRUE(WriteFile(Samples("loaderdown.txt"), ""));
    ASSERT_TRUE(WriteFile(Samples("r.RAW"), Header(256, 24) + Frames(100, 14)));
    g_loaderReports.clear();
    ZarvoDriverCallbacks::Instance().autoLoaderStateChanged = OnLoaderState;
    Play(Samples("r.RAW"));
    ASSERT_TRUE(run->IsLoaderPresent());
    EXPECT_FALSE(run->GetLoaderSwitchState());
    EXPECT_EQ(run->EnableEventDetection(nullptr), 0);
    EXPECT_EQ(run->GetDataTimerId(), 0);
    EXPECT_FALSE(run->IsEventDetectionOn());
    EXPECT_EQ(g_loaderReports, (std::vector<bool>{false, false}));

    // The loader timer reports the switch when it changes, once.
    std::vector<bool> signalled;
    QObject::connect(run.get(), &CZarvoRunDriver::AutoLoaderStateChanged,
                     [&](bool present) { signalled.push_back(present); });
    run->StartAutoLoaderTimer(true);
    EXPECT_NE(run->GetLoaderTimerId(), 0);
    ASSERT_TRUE(QFile::remove(Samples("loaderdown.txt")));
    run->AutoLoaderTimerProc();
    run->AutoLoaderTimerProc();
    EXPECT_EQ(signalled, std::vector<bool>{true});
    EXPECT_EQ(run->EnableEventDetection(nullptr), 0);
    EXPECT_TRUE(run->IsEventDetectionOn());
    EXPECT_EQ(run->GetLoaderTimerId(), 0);
}

TEST_F(RunDriverDetachedTest, SwitchIsOffWithoutTheSamplesFolder)
{
    Make();
    EXPECT_EQ(run->GetSwitchStatus(0), 1);
    ASSERT_TRUE(QDir(Samples()).removeRecursively());
    EXPECT_EQ(run->GetSwitchStatus(0), 0);
}

TEST_F(RunDriverDetachedTest, ConnectFindsTheProgramsRecordingOrAsksTheHost)
{
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + ".RAW";
    ASSERT_TRUE(WriteFile(Samples(own), Header(256, 24) + Frames(10, 14)));
    Make();
    EXPECT_EQ(run->Connect(), 0);
    EXPECT_EQ(run->GetPlaybackPath(), Samples(own));

    // Without the default recording the host chooses; it is offered the current path.
    ASSERT_TRUE(QFile::remove(Samples(own)));
    ASSERT_TRUE(WriteFile(Samples("chosen.RAW"), Header(256, 24) + Frames(10, 14)));
    CZarvoRunDriverDetached::RegisterGetRAWFileNameCallback(ChooseRecording);
    g_chosenPath = Samples("chosen.RAW").toLocal8Bit();
    g_fillWholeBuffer = false;
    EXPECT_EQ(run->Connect(), 0);
    EXPECT_EQ(g_offeredPath, Samples(own).toLocal8Bit());
    EXPECT_EQ(run->GetPlaybackPath(), Samples("chosen.RAW"));

    // A file of another version is refused, and the path stays.
    ASSERT_TRUE(WriteFile(Samples("other.RAW"), "RawD2002 256"));
    g_chosenPath = Samples("other.RAW").toLocal8Bit();
    EXPECT_EQ(run->SelectRAWPlaybackFile(), 0);
    EXPECT_EQ(run->GetPlaybackPath(), Samples("chosen.RAW"));

    // A host that fills the whole buffer without a terminator is read up to the buffer's end.
    g_fillWholeBuffer = true;
    EXPECT_EQ(run->SelectRAWPlaybackFile(), 0);
    EXPECT_EQ(run->GetPlaybackPath(), Samples("chosen.RAW"));
    g_fillWholeBuffer = false;

    CZarvoRunDriverDetached fresh;
    ASSERT_EQ(fresh.Initialize(), 0);
    g_chosenPath.clear();
    EXPECT_EQ(fresh.Connect(), 1);
    fresh.EnableRAWDataFileSelection(false);
    EXPECT_EQ(fresh.Connect(), 0);
    EXPECT_EQ(fresh.SelectRAWPlaybackFile(), 5);
}

TEST_F(RunDriverDetachedTest, AbortStopsPumpValveAndPlayback)
{
    ASSERT_TRUE(WriteFile(Samples("r.RAW"), Header(256, 24) + Frames(100, 14)));
    Play(Samples("r.RAW"));
    run->SetIntakeValveStatus(true);
    run->SetFlowRate(100);
    ASSERT_EQ(run->StartCapillaryRun(), 0);
    ASSERT_EQ(run->Abort(), 0);
    bool open = true;
    run->GetIntakeValveStatus(open);
    EXPECT_FALSE(open);
    EXPECT_EQ(run->GetDataTimerId(), 0);
    EXPECT_EQ(run->GetMotorTimerId(), 0);
    EXPECT_FALSE(run->IsRawDataCollectionOn());
    EXPECT_FALSE(Pool()->IsConsumerActive(1));
    long status = 0;
    run->GetStatus(status);
    EXPECT_EQ(status, 513);
}

// The timer plays as many blocks as the scaled time since its last tick calls for, so a timer held to
// one millisecond, or a late one, does not slow the playback down.
TEST_F(RunDriverDetachedTest, TimerTickKeepsThePaceOfTheTimeScale)
{
    ASSERT_TRUE(WriteFile(Samples("r.RAW"), Header(256, 24) + Frames(100, 14)));
    Play(Samples("r.RAW"));
    run->SetRawDataRate(40000); // 29 ms a block
    ZarvoClock::SetTimeScale(10.0);
    ASSERT_NE(run->GetDataTimerId(), 0);
    const int free = Pool()->GetNumFreeBuffers();
    clock.Advance(29); // 290 ms of instrument time
    QTimerEvent tick(run->GetDataTimerId());
    QCoreApplication::sendEvent(run.get(), &tick);
    EXPECT_EQ(free - Pool()->GetNumFreeBuffers(), 10);
    EXPECT_EQ(run->GetTickCounter(), 10);
}
