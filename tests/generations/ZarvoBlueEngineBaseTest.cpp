// The blue engine base: channel table, stored-settings image and application settings, and the result
// writers it leaves to the engines.
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "files/CZarvoCSVFile.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// The using declarations make the two base members public here, so the tests can compare them
// directly.
struct Engine : CTestAssayEngine
{
    using CZarvoAssayEngine::m_AppParams;
    using CZarvoAssayEngine::m_shInstrumentType;
};

TEST(BlueEngineBase, ChannelCountsGiveTypesMasksAndDetectionChannels)
{
    struct Case
    {
        int channels;
        bool sideScatter;
        short type;
        int mask;
        int detectionChannels;
        int trigger;
    };
    // Side scatter matters as well as the count: five channels without it give the type and mask
    // of four with it. Six channels match no known type and fall back to type 0 and mask 0x03.
    const Case cases[] = {
        {3, true, 1, 0x03, 4, 3},  {4, true, 2, 0x07, 4, 3}, {5, false, 2, 0x07, 5, 4},
        {5, true, 4, 0x0F, 5, 4},  {6, true, 0, 0x03, 6, 3},
    };
    for (const Case& c : cases)
    {
        // Gives each case its own number: 50 is five channels without side scatter, 51 with it.
        SCOPED_TRACE(c.channels * 10 + c.sideScatter);
        CTestInstrumentDriver driver(c.channels, 20000, 12);
        // Code 13 would set five channels; a code of no count keeps a test driver at three.
        driver.SettingsImage()[476] = 0;
        // Set before Initialize, which derives type and mask from it.
        driver.Run().SetSideScatter(c.sideScatter);
        Engine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        EXPECT_EQ(engine.GetInstrumentType(), c.type);
        EXPECT_EQ(engine.GetConnectedInstrumentType(), c.type);
        EXPECT_EQ(engine.GetPMTMask(), c.mask);
        EXPECT_EQ(engine.GetEventDetectionEngine()->GetNumChannels(), c.detectionChannels);
        // The trigger channel follows the channel count the image gave the run driver (3 here).
        EXPECT_EQ(engine.m_AppParams[13], 3);
        EXPECT_EQ(engine.m_AppParams[14], 50);
        engine.Shutdown();
    }
}

TEST(BlueEngineBase, TheChannelCodeSetsTheRunDriversCountAndTheTrigger)
{
    struct Case
    {
        int code;
        int channels;
        int trigger;
    };
    // Codes 11, 12 and 13 stand for three, four and five channels. The unknown 99 gives three,
    // although the driver was made with four.
    for (const Case& c : {Case{11, 3, 3}, Case{12, 4, 3}, Case{13, 5, 4}, Case{99, 3, 3}})
    {
        SCOPED_TRACE(c.code);
        CTestInstrumentDriver driver(4, 20000, 12);
        driver.SettingsImage()[476] = static_cast<char>(c.code);
        Engine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        EXPECT_EQ(driver.GetSupportedNumChannels(), c.channels);
        // The trigger is 3 for three and for four channels and moves to 4 with five.
        EXPECT_EQ(engine.m_AppParams[13], c.trigger);
        engine.Shutdown();
    }
}

TEST(BlueEngineBase, StoredSettingsGiveGainAndVoltages)
{
    CTestInstrumentDriver driver(5, 20000, 12);
    driver.SettingsImage()[476] = 13;
    driver.SetSettingsWord(0, 2);
    driver.SetSettingsWord(79, 77);  // the block's last word
    driver.SetSettingsWord(80, 55);  // beyond the 160 bytes the block takes
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    EXPECT_EQ(engine.GetEEPROMParams()[0], 2);
    EXPECT_EQ(engine.GetEEPROMParams()[79], 77);
    // Word 80 was set to 55 in the image but reads 0 here, because the copy ends at byte 160,
    // behind word 79.
    EXPECT_EQ(engine.GetEEPROMParams()[80], 0);
    // The gain is the stored word plus the run driver's correction, not the word alone.
    EXPECT_EQ(engine.m_AppParams[0], 2 + driver.Run().GetPDGainCorrectionFactor());
    EXPECT_EQ(engine.m_AppParams[1], 0);
    EXPECT_EQ(engine.m_AppParams[2], 400);
    EXPECT_EQ(engine.m_AppParams[3], 400);
    EXPECT_EQ(engine.m_AppParams[4], 0);
    EXPECT_EQ(engine.m_AppParams[13], 4);
    engine.Shutdown();
}

TEST(BlueEngineBase, AnUnusableImageFailsWithEightAfterEveryPartWasMade)
{
    struct Case
    {
        const char* what;
        int offset;
        char value;
        bool readable;
    };
    // The tag's characters stand at bytes 417 to 420, so byte 420 holds the version digit and 419
    // the zero before it. The unreadable case keeps a valid tag, so its failure comes from the
    // read alone.
    const Case cases[] = {
        {"version 4", 420, '4', true}, {"version 3", 420, '3', true}, {"tag EE1", 419, '1', true},
        {"unreadable", 420, '3', false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTestInstrumentDriver driver(4, 20000, 12);
        driver.SettingsImage()[c.offset] = c.value;
        driver.SetSettingsReadable(c.readable);
        Engine engine;
        const int expected = std::string(c.what) == "version 3" ? 0 : 8;
        EXPECT_EQ(engine.Initialize(&driver), expected);
        if (expected == 8)
        {
            // After a failed Initialize the getters return null, so a caller has to look at the
            // result before using the parts. Shutdown is still accepted.
            EXPECT_EQ(engine.GetEventDetectionEngine(), nullptr);
            EXPECT_EQ(engine.GetProtocolEngine(), nullptr);
        }
        engine.Shutdown();
    }
}

TEST(BlueEngineBase, CapillarySpeedAndTheResultWritersTheEnginesOwn)
{
    CTestInstrumentDriver driver(4, 20000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    int speed = 0;
    // Zero and negative speeds are not refused: the call returns 0 and the speed becomes 5.
    for (int given : {0, -3})
    {
        EXPECT_EQ(engine.SetCapillaryRunSpeed(given), 0);
        engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, 5);
    }
    QTemporaryDir dir;
    CZarvoCSVFile csv;
    ASSERT_EQ(csv.Open(dir.filePath("r.csv"), ZarvoCreate), 0);
    // The base writers report success without writing, so an engine without writers of its own
    // yields an empty file and no error.
    EXPECT_EQ(engine.WriteCSV(&csv), 0);
    EXPECT_EQ(engine.EndWriteFCS(nullptr), 0);
    // Closed before its size is read, so that bytes still in the buffer would be counted.
    csv.close();
    EXPECT_EQ(QFileInfo(dir.filePath("r.csv")).size(), 0);
    engine.Shutdown();
}
} // namespace
