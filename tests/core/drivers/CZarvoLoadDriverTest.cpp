/*
 * Checks what the base load driver answers by itself and what it reports through signals, then the
 * behaviour of the test load driver that other tests rely on. Signals are caught with QSignalSpy,
 * which has to be attached before the call that emits. The test driver keeps a list of its calls
 * and codes for refusals: 5 for loading a position that was not prepared, 6 for a position out of
 * range.
 */
#include "drivers/CZarvoLoadDriver.h"

#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{
TEST(LoadDriverBase, ParkingIsNotOfferedAndTheTrayStandsStill)
{
    CTestLoadDriver load;
    EXPECT_FALSE(load.CanPerformParking());
    EXPECT_FALSE(load.IsTrayMoving());
}

// Tray texts are 8-bit Latin-1: a byte above 127 must arrive as its character, not as a broken
// UTF-8 sequence; a missing text shows as an empty status.
TEST(LoadDriverBase, ShowTrayStatusMsgEmitsShowStatus)
{
    // The letter l is no hex digit, so the escape in the second text ends after B5 and gives a
    // single byte. A letter from a to f there would be taken into the escape.
    const struct
    {
        const char* text;
        QString shown;
    } cases[] = {
        {"Home Tray.", QStringLiteral("Home Tray.")},
        {"Mixing 50 \xB5l", QString::fromUtf8("Mixing 50 \u00B5l")},
        {"", QString()},
        {nullptr, QString()},
    };
    for (const auto& c : cases)
    {
        CTestLoadDriver load;
        QSignalSpy spy(&load, &CZarvoLoadDriver::ShowStatus);
        load.ShowTrayStatusMsg(c.text);
        // This has to stop the test on failure, since the next line reads the first entry of the
        // list.
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toString(), c.shown);
    }
}

TEST(LoadDriverBase, TrayMovingFlagFollowsTheDriver)
{
    CTestLoadDriver load;
    QSignalSpy spy(&load, &CZarvoLoadDriver::NotifyTrayMoving);
    load.SetTrayMoving(true);
    EXPECT_TRUE(load.IsTrayMoving());
    load.SetTrayMoving(false);
    EXPECT_FALSE(load.IsTrayMoving());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

// The stand-in's text answers respect the caller's buffer: a name that does not fit gives an empty text.
TEST(TestLoadDriver, NamesFitTheCallersBuffer)
{
    CTestLoadDriver load;
    char big[64];
    ASSERT_EQ(load.GetTubePositionName(0, big, sizeof big), 0);
    EXPECT_STREQ(big, "Test Tube Position #1");
    // Seven characters and the terminator fill the buffer, so an empty text afterwards shows that
    // the call wrote to it.
    char small[8] = "xxxxxxx";
    char guard = 'G';
    ASSERT_EQ(load.GetTubePositionName(15, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(guard, 'G');
    // Valid tube positions run from 0 to 15.
    EXPECT_EQ(load.GetTubePositionName(16, big, sizeof big), 6);

    CZarvoPlateFormatInfo info;
    // The odd value shows that a known format overwrites the record. The unknown format 1 further
    // down resets it, so nothing of the 96 well plate stays behind.
    info.nRows = 99;
    load.GetPlateFormatInfo(0, &info);
    EXPECT_STREQ(info.szName, "96 Well Plate");
    EXPECT_EQ(info.nRows, 8);
    EXPECT_EQ(info.nColumns, 12);
    load.GetPlateFormatInfo(1, &info);
    EXPECT_STREQ(info.szName, "");
    EXPECT_EQ(info.nRows, 0);
}

TEST(TestLoadDriver, LoadsOnlyThePreparedPosition)
{
    CTestLoadDriver load;
    int plate = 0, well = 0, tube = 0;
    EXPECT_EQ(load.LoadWell(0, 95), 5);
    // Loading works only after the same position was set. Well 95 is the last of 8 x 12 = 96,
    // counted from zero, which is why 96 is refused below.
    ASSERT_EQ(load.SetLoadWellPosition(0, 95), 0);
    ASSERT_EQ(load.LoadWell(0, 95), 0);
    load.GetLoadedWellPosition(plate, well);
    EXPECT_EQ(plate, 0);
    EXPECT_EQ(well, 95);
    load.GetLoadedTubePosition(tube);
    // A loaded well leaves no tube loaded, which reads as -1.
    EXPECT_EQ(tube, -1);
    EXPECT_EQ(load.SetLoadWellPosition(0, 96), 6);
    EXPECT_EQ(load.SetLoadWellPosition(1, 0), 6);
    ASSERT_EQ(load.SetLoadTubePosition(3), 0);
    ASSERT_EQ(load.LoadTube(3), 0);
    load.GetLoadedTubePosition(tube);
    EXPECT_EQ(tube, 3);
    // Refused calls are in the list too, such as the first LoadWell.
    EXPECT_EQ(load.calls, QStringList({"LoadWell(0,95)", "SetLoadWellPosition(0,95)", "LoadWell(0,95)",
                                       "SetLoadWellPosition(0,96)", "SetLoadWellPosition(1,0)",
                                       "SetLoadTubePosition(3)", "LoadTube(3)"}));
}
} // namespace
