// The simulated instrument driver and its tray: names, settings packets, connection, and an acquisition
// played through an engine's detection.
#include "drivers/playback/CZarvoInstrumentDriverDetached.h"

#include "DetachedTestRig.h"
#include "detect/CZarvoChannelEngine.h"
#include "drivers/playback/CZarvoLoadDriverDetached.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"
#include "drivers/plate/CZarvoTrayComm.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/ZarvoRawFormat.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"
#include "rawgen/ZarvoRawGenerator.h"

#include <cstring>

namespace
{
// The fixture adds nothing to DetachedTest and only gives these tests a suite name of their own.
// They use the driver as a host would, from Connect and Initialize on, but call the tray and
// playback timer procedures by hand, so that progress depends on the number of calls and not on
// real time.
class InstrumentDriverDetachedTest : public DetachedTest
{
};

} // namespace

TEST_F(InstrumentDriverDetachedTest, NamesAndFirmwareFitTheirBuffers)
{
    CZarvoInstrumentDriverDetached driver;
    char name[16];
    // Filled with a visible character, so that the empty string below proves a terminator was
    // written.
    std::memset(name, 'z', sizeof name);
    // "Detached" needs nine bytes with its terminator. Given eight, the driver returns an empty
    // name, not a shortened one.
    driver.GetInstrumentName(name, 8);
    EXPECT_STREQ(name, "");
    driver.GetInstrumentName(name, 9);
    EXPECT_STREQ(name, "Detached");
    char firmware[8];
    // The same rule for "N/A", which needs four bytes; here the return value reports the short
    // buffer too.
    EXPECT_EQ(driver.GetFirmwareVersion(firmware, 3), 1);
    EXPECT_STREQ(firmware, "");
    EXPECT_EQ(driver.GetFirmwareVersion(firmware, 4), 0);
    EXPECT_STREQ(firmware, "N/A");
    EXPECT_FALSE(driver.CanDownloadFirmware());
    EXPECT_EQ(driver.BeginFirmwareDownload(), 4);
    EXPECT_FALSE(driver.HasPersistentSettings());
    EXPECT_EQ(driver.BeginPersistentSettingsUpload(), 4);
}

TEST_F(InstrumentDriverDetachedTest, SettingsPacketIsTheImage)
{
    CZarvoInstrumentDriverDetached driver;
    char image[512] = {};
    long length = 0;
    ASSERT_EQ(driver.RetrieveNextPersistentSettingsPacket(image, sizeof image, length), 0);
    EXPECT_EQ(length, 512);
    // The length is passed explicitly because the image is binary and may contain zero bytes.
    EXPECT_EQ(QByteArray(image, 512), ZarvoDetachedSettings::DefaultImage());
}

// The tray without hardware completes every command with the dummy reply.
TEST_F(InstrumentDriverDetachedTest, TrayCompletesCommandsWithTheDummyReply)
{
    CZarvoInstrumentDriverDetached driver;
    // The recording must exist before Connect; ten frames are enough, as this test plays none of
    // them.
    ASSERT_TRUE(WriteFile(Samples("r.RAW"), Header(256, 24) + Frames(10, 14)));
    CZarvoRunDriverDetached::RegisterGetRAWFileNameCallback(nullptr);
    driver.GetDetachedRunDriver()->SetPlaybackPath(Samples("r.RAW"));
    ASSERT_EQ(driver.Connect(), 0);
    ASSERT_EQ(driver.Initialize(), 0);
    CZarvoLoadDriverDetached* load = driver.GetDetachedLoadDriver();
    ASSERT_TRUE(load->GetTransport());
    EXPECT_TRUE(load->CanPerformParking());
    for (int tick = 0; tick < 20; ++tick)
        load->TrayControllerProc();
    ASSERT_EQ(load->EjectTray(), 0);
    long state = 0;
    // Stops at the first status with the ejected bit; the limit of twenty passes keeps a stuck
    // tray from hanging the test.
    for (int tick = 0; tick < 20 && !(state & CZarvoLoadDriverTivan96::kTrayEjected); ++tick)
    {
        load->TrayControllerProc();
        load->GetStatus(state);
    }
    EXPECT_TRUE(state & CZarvoLoadDriverTivan96::kTrayEjected);
    ASSERT_EQ(load->HomeTray(), 0);
    for (int tick = 0; tick < 20; ++tick)
        load->TrayControllerProc();
    // Until this call, state still holds the ejected bit from the loop above.
    load->GetStatus(state);
    EXPECT_FALSE(state & CZarvoLoadDriverTivan96::kTrayEjected);
    EXPECT_TRUE(state & CZarvoLoadDriverTivan96::kTrayReady);
    EXPECT_EQ(driver.Shutdown(), 0);
}

// A generated recording played through the pool reaches an engine's event detection.
TEST_F(InstrumentDriverDetachedTest, PlaybackFeedsEventDetection)
{
    ZarvoRawGenerator::Options options;
    options.pulses = 300;
    options.eventRate = 400.0;
    QString error;
    ZarvoRawGenerator::Recording recording;
    ASSERT_TRUE(ZarvoRawGenerator::WriteFiles(options, Samples("cells.RAW"), QString(), &recording, &error))
        << error.toStdString();

    CZarvoInstrumentDriverDetached driver;
    CZarvoRunDriverDetached* run = driver.GetDetachedRunDriver();
    run->SetPlaybackPath(Samples("cells.RAW"));
    ASSERT_EQ(driver.Connect(), 0);
    ASSERT_EQ(driver.Initialize(), 0);
    run->SetRawDataRate(40000);
    CZarvoChannelEngine engine(ZarvoRawFormat::ChannelNames(9));
    ASSERT_EQ(engine.Initialize(&driver), 0);
    emit run->SignalSetLinearScale(10000);
    engine.GetEventDetectionEngine()->SetMasterChannel(13);
    engine.GetEventDetectionEngine()->SetUpsamplingCutoffFrequency(1);
    engine.GetEventDetectionEngine()->SetMasterThreshold(100);
    CZarvoProtocol sampling(QStringLiteral("Sampling Protocol"));
    ASSERT_EQ(engine.GetProtocolEngine()->StartProtocol(&sampling, 0), 0);

    ASSERT_EQ(run->EnableEventDetection(engine.GetEventDetectionEngine()), 0);
    // One pass of the recording, then the last block reaches detection when playback stops.
    const qint64 frames = recording.frames;
    // A block ends with four 16-bit words, 8 bytes, that are not samples; a frame of 14 channels
    // takes 28 bytes.
    const qint64 perTick = (CZarvoRunDriverDetached::kBlockBytes - 8) / 28;
    // Rounds up to whole blocks: with 1170 frames a block, 2500 frames take three calls, the last
    // one partly filled. A further call would start the recording again and count its events
    // twice.
    for (qint64 played = 0; played < frames; played += perTick)
        run->AcquireDataTimerProc();
    ASSERT_EQ(run->DisableEventDetection(), 0);
    const int events = engine.GetActiveEventRepository()->GetNumEvents();
    int separable = 0;
    for (const auto& pulse : recording.pulses)
        separable += pulse.separable ? 1 : 0;
    // Pulses that are not separable may merge, so the lower bound counts only the separable ones
    // and allows a tenth to be missed: 250 of them require 225 events. The upper bound catches
    // repeated or invented events.
    EXPECT_GE(events, separable * 9 / 10);
    EXPECT_LE(events, int(recording.pulses.size()));
    // The protocol is a local that the engine is still running, so it is taken out before the
    // shutdown and before it goes out of scope.
    engine.GetProtocolEngine()->AbortProtocol(&sampling);
    engine.Shutdown();
}
