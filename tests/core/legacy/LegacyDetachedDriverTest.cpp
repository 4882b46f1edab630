// The playback run driver on the manual clock: stored settings, move bits, and a recording played into the
// pool in 38,480-sample blocks every 500 ms, looping at its end.
#include "legacy/base/CZarvoLegacyInstance.h"
#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"

#include "acq/CAcqBuffMgr.h"
#include "drivers/ZarvoDriverCallbacks.h"
#include "platform/ZarvoClock.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
class LegacyDetachedDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        CZarvoTimerService::InstrumentMs();
        ASSERT_TRUE(m_dir.isValid());
        ::setenv("ZARVO_ROOT", m_dir.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        m_driver.reset();
        CZarvoLibraryContext::Instance().Reset();
        ::unsetenv("ZARVO_ROOT");
        CZarvoTimerService::InstrumentMs();
        ZarvoClock::SetSource(nullptr);
    }
    // A recording of bytes bytes whose sample i is i modulo 4096.
    std::string Recording(size_t bytes)
    {
        const std::string name = m_dir.filePath("r.raw").toStdString();
        std::vector<short> samples(bytes / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<short>(i % 4096);
        std::FILE* file = std::fopen(name.c_str(), "wb");
        std::fwrite(samples.data(), 1, bytes, file);
        std::fclose(file);
        return name;
    }
    void Tick()
    {
        m_clock.Advance(CZarvoDetachedPlayback::kPlaybackPeriodMs);
        CZarvoTimerService::ForThisThread().Service();
    }
    // The sample counts of the filled buffers consumer 0 has not read, oldest first; released.
    std::vector<long> Drain()
    {
        std::vector<long> counts;
        CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
        while (CAcqBuffer* buffer = pool->GetNextFilledBuffer(0))
        {
            counts.push_back(buffer->GetCount());
            m_first.push_back(buffer->GetData()[0]);
            pool->ReleaseBuffer(buffer, 0);
        }
        return counts;
    }

    CZarvoManualClock m_clock;
    QTemporaryDir m_dir;
    std::unique_ptr<CZarvoRunDriverDetached> m_driver = std::make_unique<CZarvoRunDriverDetached>();
    std::vector<short> m_first;
};

TEST_F(LegacyDetachedDriverTest, ARecordingPlaysInBlocksAndStartsOverAtItsEnd)
{
    ASSERT_EQ(InitProcessBuffer(), 0);
    CZarvoRunDriverDetached::SetPlaybackFileName(Recording(100000));
    int ticks = 0;
    m_driver->SetEngineHooks({{}, [&ticks] { ++ticks; }, {}});
    ASSERT_EQ(m_driver->Initialize(), 0);
    EXPECT_EQ(m_driver->EnableEventDetection(nullptr), 0);
    int status = 0;
    EXPECT_EQ(m_driver->GetStatus(status), 0);
    EXPECT_EQ(status, 0x21);
    std::vector<long> counts;
    for (int i = 0; i < 3; ++i)
    {
        Tick();
        for (long count : Drain())
            counts.push_back(count);
    }
    EXPECT_EQ(counts, (std::vector<long>{38480, 11520, 38480}));
    // The third block is the file's start again; the second went on from byte 76,960.
    EXPECT_EQ(m_first, (std::vector<short>{0, static_cast<short>(38480 % 4096), 0}));
    EXPECT_EQ(ticks, 15); // the engine's 100 ms tick

    EXPECT_EQ(m_driver->DisableEventDetection(), 0);
    EXPECT_EQ(m_driver->GetStatus(status), 0);
    EXPECT_EQ(status, 0x01);
    Tick();
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(ticks, 15);
}

TEST_F(LegacyDetachedDriverTest, APoolWithoutFreeBuffersStopsPlaybackWithAnError)
{
    ASSERT_EQ(InitProcessBuffer(), 0);
    CZarvoRunDriverDetached::SetPlaybackFileName(Recording(1000));
    std::vector<std::string> errors;
    m_driver->SetEngineHooks({{}, {}, [&errors](const std::string& text) { errors.push_back(text); }});
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    std::vector<CAcqBuffer*> held;
    while (CAcqBuffer* buffer = pool->GetFreeBuffer())
        held.push_back(buffer);
    m_driver->EnableEventDetection(nullptr);
    Tick();
    Tick();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "No Free buffers available in the ACQ Manager after 1 Calls. DAQ for Detached Run Driver "
              "Stopped!!!");
    for (CAcqBuffer* buffer : held)
        pool->ReleaseBuffer(buffer, 0);
}

TEST_F(LegacyDetachedDriverTest, MovesSetTheirBitsForGoodAndAbortClearsOnlyTheDataBits)
{
    int status = 0;
    EXPECT_EQ(m_driver->GetStatus(status), 1); // before Initialize
    m_driver->Initialize();
    struct Case
    {
        int (CZarvoRunDriverDetached::*start)();
        int bit;
    };
    int expected = 0;
    for (const Case& c : {Case{&CZarvoRunDriverDetached::StartCapillaryRun, 0x04},
                          Case{&CZarvoRunDriverDetached::StartCapillaryRun, 0x04},
                          Case{&CZarvoRunDriverDetached::StartWaste, 0x08},
                          Case{&CZarvoRunDriverDetached::StartBackFlush, 0x02},
                          Case{&CZarvoRunDriverDetached::StartReset, 0x10}})
    {
        EXPECT_EQ((m_driver.get()->*c.start)(), 0);
        expected |= c.bit;
        m_driver->GetStatus(status);
        EXPECT_EQ(status, expected);
    }
    EXPECT_EQ(m_driver->Abort(), 0);
    m_driver->GetStatus(status);
    EXPECT_EQ(status, expected);
    EXPECT_EQ(status & 0x61, 0);
}

TEST_F(LegacyDetachedDriverTest, SettingsAreStoredWithinTheirChannels)
{
    float value = -1.0f;
    EXPECT_EQ(m_driver->GetFlowConstant(value), 0);
    EXPECT_FLOAT_EQ(value, 0.1180003f);
    m_driver->Initialize();
    m_driver->GetFlowConstant(value);
    EXPECT_FLOAT_EQ(value, 0.0995f);
    m_driver->GetMotorPosition(value);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(m_driver->GetLaserLinePower(0, value), 4);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(m_driver->GetNumBitsPerSample(), 12);
    EXPECT_EQ(m_driver->GetRawDataRate(), 19240);

    EXPECT_EQ(m_driver->GetPMTstoUse(), 3);
    EXPECT_EQ(m_driver->GetNumPMParameters(), 2);
    m_driver->SetPMTstoUse(0x25);
    EXPECT_EQ(m_driver->GetNumPMParameters(), 3);
    struct Case
    {
        int channel;
        int result;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 0}, Case{5, 0}, Case{6, 1}, Case{-1, 1}})
    {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(m_driver->SetPMHighVoltage(c.channel, 650), c.result);
        int volts = 0;
        EXPECT_EQ(m_driver->GetMeasuredPMHighVoltage(c.channel, volts), c.result);
        EXPECT_EQ(volts, c.result == 0 ? 650 : 0);
    }
    int gain = 0;
    EXPECT_EQ(m_driver->SetPDGain(1, 7), 1);
    EXPECT_EQ(m_driver->GetPDGain(0, gain), 0);
    EXPECT_EQ(gain, 1);
}

bool g_answer = false;
int g_asked = 0;
bool AnswerRawFile(intptr_t, char* buffer)
{
    ++g_asked;
    if (g_answer)
        std::snprintf(buffer, 1024, "%s", std::getenv("ZARVO_TEST_RAW"));
    return g_answer;
}

TEST_F(LegacyDetachedDriverTest, ConnectTakesTheDefaultFileOrAsksTheHost)
{
    const std::string chosen = Recording(200);
    ::setenv("ZARVO_TEST_RAW", chosen.c_str(), 1);
    ZarvoDriverCallbacks::Instance().getRAWFileName.store(AnswerRawFile);
    g_asked = 0;
    g_answer = false;
    EXPECT_EQ(m_driver->Connect(), 1); // no default file, the host cancelled
    g_answer = true;
    EXPECT_EQ(m_driver->Connect(), 0);
    EXPECT_EQ(CZarvoRunDriverDetached::GetPlaybackFileName(), chosen);
    EXPECT_EQ(g_asked, 2);
    m_driver->EnableRAWDataFileSelection(false);
    EXPECT_EQ(m_driver->Connect(), 0);
    EXPECT_EQ(g_asked, 2);

    m_driver->EnableRAWDataFileSelection(true);
    const std::string fallback = CZarvoRunDriverDetached::DefaultRawFileName();
    EXPECT_EQ(fallback.rfind(m_dir.path().toStdString() + "/Samples/", 0), 0u);
    QDir(m_dir.path()).mkpath("Samples");
    std::FILE* file = std::fopen(fallback.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(m_driver->Connect(), 0);
    EXPECT_EQ(g_asked, 2);
    EXPECT_EQ(CZarvoRunDriverDetached::GetPlaybackFileName(), fallback);
    ZarvoDriverCallbacks::Instance().getRAWFileName.store(nullptr);
    ::unsetenv("ZARVO_TEST_RAW");
}

// Switched off, Connect neither takes the default sample file that is there nor asks the host.
TEST_F(LegacyDetachedDriverTest, WithSelectionOffConnectIgnoresAPresentDefaultFile)
{
    QDir(m_dir.path()).mkpath("Samples");
    const std::string fallback = CZarvoRunDriverDetached::DefaultRawFileName();
    std::FILE* file = std::fopen(fallback.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    ZarvoDriverCallbacks::Instance().getRAWFileName.store(AnswerRawFile);
    g_asked = 0;
    g_answer = false;
    m_driver->EnableRAWDataFileSelection(false);
    EXPECT_EQ(m_driver->Connect(), 0);
    EXPECT_EQ(g_asked, 0);
    EXPECT_EQ(CZarvoRunDriverDetached::GetPlaybackFileName(), "");
    ZarvoDriverCallbacks::Instance().getRAWFileName.store(nullptr);
}

// What a fresh playback driver holds before anything sets it, field by field.
TEST_F(LegacyDetachedDriverTest, AFreshDriverStartsFromItsDefaults)
{
    CZarvoRunDriverDetached fresh;
    EXPECT_EQ(fresh.GetPMTstoUse(), 3);
    EXPECT_FALSE(fresh.IsDetectionOn());
    EXPECT_EQ(fresh.GetDetectionArgument(), nullptr);
    EXPECT_FALSE(fresh.IsEngineTickRunning());
    bool on = false;
    EXPECT_EQ(fresh.GetLaserLineState(0, on), 0);
    EXPECT_TRUE(on);
    int value = 0;
    EXPECT_EQ(fresh.GetPDGain(0, value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(fresh.GetFlowRate(value), 0);
    EXPECT_EQ(value, 1);
    float constant = 0.0f;
    EXPECT_EQ(fresh.GetFlowConstant(constant), 0);
    EXPECT_FLOAT_EQ(constant, 0.1180003f); // none stored yet
    EXPECT_TRUE(fresh.IsRAWDataFileSelectionEnabled());
    EXPECT_EQ(fresh.GetDataAcquisitionStartTime(), "");
    bool open = true;
    EXPECT_EQ(fresh.GetValveStatus(open), 0);
    EXPECT_FALSE(open);
    EXPECT_EQ(fresh.GetCompensationPM1(), 0.0f);
    EXPECT_EQ(fresh.GetCompensationPM3(), 0.0f);
    // All six photomultipliers, once the mask lets them be read: 0 V and on.
    fresh.SetPMTstoUse(0x3f);
    for (int channel = 0; channel < 6; ++channel)
    {
        SCOPED_TRACE(channel);
        int volts = -1;
        EXPECT_EQ(fresh.GetPMHighVoltage(channel, volts), 0);
        EXPECT_EQ(volts, 0);
        on = false;
        EXPECT_EQ(fresh.GetPMParameterState(channel, on), 0);
        EXPECT_TRUE(on);
    }
    EXPECT_EQ(fresh.SetLaserLineState(0, false), 0);
    fresh.GetLaserLineState(0, on);
    EXPECT_FALSE(on);
}

// The playback state is one for all playback drivers, and each new driver starts it afresh: the rate and the
// file name go back for a driver made earlier too, and a playback that was running stops.
TEST_F(LegacyDetachedDriverTest, ASecondDriverResetsTheSharedPlaybackForTheFirst)
{
    ASSERT_EQ(InitProcessBuffer(), 0);
    CZarvoRunDriverDetached::SetPlaybackFileName(Recording(100000));
    m_driver->SetRawDataRate(5000);
    ASSERT_EQ(m_driver->Initialize(), 0);
    ASSERT_EQ(m_driver->EnableEventDetection(nullptr), 0);
    Tick();
    ASSERT_EQ(Drain().size(), 1u);
    CZarvoDetachedPlayback& playback = CZarvoDetachedPlayback::Instance();
    ASSERT_NE(playback.playbackTimer, 0u);
    ASSERT_EQ(playback.ticks, 1);
    playback.blockSamples = 1000;

    CZarvoRunDriverDetached second;
    EXPECT_EQ(m_driver->GetRawDataRate(), 19240);
    EXPECT_EQ(second.GetRawDataRate(), 19240);
    EXPECT_EQ(playback.blockSamples, 38480);
    EXPECT_EQ(playback.playbackTimer, 0u);
    EXPECT_EQ(playback.ticks, 0);
    EXPECT_EQ(CZarvoRunDriverDetached::GetPlaybackFileName(), "");
    // The stopped playback's timer is gone, not left ticking on its own.
    Tick();
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(playback.ticks, 0);
    m_driver->DisableEventDetection();
}
} // namespace

namespace
{
TEST(LegacyDetachedInstrumentTest, NamesItselfAndRemakesItsRunDriver)
{
    CZarvoLibraryContext::Instance().Reset();
    CZarvoInstrumentDriverDetached instrument;
    struct Case
    {
        int (CZarvoInstrumentDriverDetached::*get)(char*, int);
        int size;
        int result;
        const char* text;
    };
    for (const Case& c : {Case{&CZarvoInstrumentDriverDetached::GetInstrumentName, 9, 0, "Detached"},
                          Case{&CZarvoInstrumentDriverDetached::GetInstrumentName, 8, 1, ""},
                          Case{&CZarvoInstrumentDriverDetached::GetFirmwareVersion, 4, 0, "N/A"},
                          Case{&CZarvoInstrumentDriverDetached::GetFirmwareVersion, 3, 1, ""}})
    {
        char text[16] = "old";
        EXPECT_EQ((instrument.*c.get)(text, c.size), c.result);
        EXPECT_STREQ(text, c.text);
    }
    std::string serial;
    EXPECT_EQ(instrument.GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, "N/A");
    int count = 0;
    for (int r :
         {instrument.BeginFirmwareDownload(), instrument.SendNextFirmwarePacket(nullptr, 0),
          instrument.BeginPersistentSettingsDownload(),
          instrument.RetrieveNextPersistentSettingsPacket(nullptr, 0, count),
          instrument.SendNextPersistentSettingsPacket(nullptr, 0), instrument.EndPersistentSettingsUpload()})
        EXPECT_EQ(r, 4);
    EXPECT_FALSE(instrument.HasPersistentSettings());
    EXPECT_NE(instrument.GetLoadDriver(), nullptr);

    instrument.EnableRAWDataFileSelection(false);
    instrument.ReleaseDrivers();
    EXPECT_EQ(instrument.GetRunDriver(), nullptr);
    EXPECT_EQ(instrument.Connect(), 1);
    EXPECT_EQ(instrument.Initialize(), 0);
    ASSERT_NE(instrument.GetDetachedRunDriver(), nullptr);
    EXPECT_FALSE(instrument.GetDetachedRunDriver()->IsRAWDataFileSelectionEnabled());
    EXPECT_EQ(instrument.Connect(), 0); // no file asked for
    int status = 0;
    EXPECT_EQ(instrument.GetRunDriver()->GetStatus(status), 0);
    EXPECT_EQ(status, 1);
    CZarvoLibraryContext::Instance().Reset();
}
} // namespace
