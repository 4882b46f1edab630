/*
 * Checks the state that the base instrument driver keeps itself, through a concrete test driver:
 * two maps from channel to parameter, a serial number, and a channel count that it takes from its
 * run driver. The tests build their own drivers, so no state passes from one to the next. The maps
 * are compared whole, so a stray entry fails a check just as a missing one does. The copy test
 * changes the copy and then reads the original again, which shows whether the two still share
 * data.
 */
#include "drivers/CZarvoInstrumentDriver.h"

#include "sim/fixtures/ZarvoTestDrivers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Map = QMap<int, int>;

// A negative parameter is dropped before the map is touched: after (0, 2) and then (0, -1),
// channel 0 still maps to 2. Zero is a valid parameter, so the limit lies below it.
TEST(InstrumentDriverBase, ParameterMapsNeverHoldNegativeParameters)
{
    // Each call is (photodiode?, channel, parameter); the maps are checked after the whole sequence.
    const struct
    {
        const char* name;
        std::vector<std::tuple<bool, int, int>> calls;
        Map pd;
        Map pmt;
    } cases[] = {
        {"empty at start", {}, {}, {}},
        {"stores", {{true, 0, 0}, {false, 2, 5}, {false, 12, 12}}, {{0, 0}}, {{2, 5}, {12, 12}}},
        {"replaces", {{true, 0, 3}, {true, 0, 1}, {false, 1, 4}, {false, 1, 7}}, {{0, 1}}, {{1, 7}}},
        {"ignores negative", {{true, 1, -1}, {false, 0, -5}}, {}, {}},
        {"negative keeps earlier",
         {{true, 0, 2}, {true, 0, -1}, {false, 3, 6}, {false, 3, -2}},
         {{0, 2}},
         {{3, 6}}},
        {"maps are separate", {{true, 1, 9}}, {{1, 9}}, {}},
    };
    for (const auto& c : cases)
    {
        CTestInstrumentDriver driver;
        for (const auto& [pd, channel, parameter] : c.calls)
        {
            if (pd)
                driver.SetPDParamNo(channel, parameter);
            else
                driver.SetPMTParamNo(channel, parameter);
        }
        EXPECT_EQ(driver.PDParamMap(), c.pd) << c.name;
        EXPECT_EQ(driver.PMTParamMap(), c.pmt) << c.name;
    }
}

TEST(InstrumentDriverBase, ClearingEmptiesOnlyItsMap)
{
    CTestInstrumentDriver driver;
    driver.SetPDParamNo(0, 1);
    driver.SetPMTParamNo(2, 3);
    driver.ClearPDParamMapping();
    EXPECT_TRUE(driver.PDParamMap().isEmpty());
    EXPECT_EQ(driver.PMTParamMap(), Map({{2, 3}}));
    // The first clear removed this entry. It is put back so that the second clear has something in
    // the other map to leave alone.
    driver.SetPDParamNo(0, 1);
    driver.ClearPMTParamMapping();
    EXPECT_EQ(driver.PDParamMap(), Map({{0, 1}}));
    EXPECT_TRUE(driver.PMTParamMap().isEmpty());
}

TEST(InstrumentDriverBase, SerialNumberIsStored)
{
    CTestInstrumentDriver driver;
    // The string starts with text so that the check shows the getter overwriting it, even when the
    // stored serial number is empty.
    QString serial = QStringLiteral("stale");
    EXPECT_EQ(driver.GetSerialNumber(serial), 0);
    EXPECT_TRUE(serial.isEmpty());
    driver.SetSerialNumber(QStringLiteral("ZV-0042/B"));
    EXPECT_EQ(driver.GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, QStringLiteral("ZV-0042/B"));
}

class NoRunDriver : public CTestInstrumentDriver
{
public:
    CZarvoRunDriver* GetRunDriver() override { return nullptr; }
};

TEST(InstrumentDriverBase, SupportedChannelsComeFromTheRunDriver)
{
    CTestInstrumentDriver driver(6);
    EXPECT_EQ(driver.GetSupportedNumChannels(), 6);
    // The count changes after construction, so a driver that had stored the 6 would fail the next
    // check. The run driver has to be asked on each call.
    driver.Run().SetSupportedNumChannels(14);
    EXPECT_EQ(driver.GetSupportedNumChannels(), 14);
    NoRunDriver none;
    EXPECT_EQ(none.GetSupportedNumChannels(), 0);
}

// A copy takes both maps and the serial number and is independent of the original afterwards;
// assignment replaces what the target had.
TEST(InstrumentDriverBase, CopiesMapsAndSerialNumber)
{
    CTestInstrumentDriver original;
    original.SetPDParamNo(0, 0);
    original.SetPMTParamNo(1, 2);
    original.SetPMTParamNo(4, 3);
    original.SetSerialNumber(QStringLiteral("A1"));

    CTestInstrumentDriver copy(original);
    EXPECT_EQ(copy.PDParamMap(), original.PDParamMap());
    EXPECT_EQ(copy.PMTParamMap(), original.PMTParamMap());
    QString serial;
    copy.GetSerialNumber(serial);
    EXPECT_EQ(serial, QStringLiteral("A1"));
    // Pointers are compared here: a copy answers with the very same run driver object, while its
    // maps and serial number are its own.
    EXPECT_EQ(copy.GetRunDriver(), original.GetRunDriver());

    copy.SetPMTParamNo(1, 9);
    copy.ClearPDParamMapping();
    copy.SetSerialNumber(QStringLiteral("B2"));
    EXPECT_EQ(original.PDParamMap(), Map({{0, 0}}));
    EXPECT_EQ(original.PMTParamMap(), Map({{1, 2}, {4, 3}}));
    original.GetSerialNumber(serial);
    EXPECT_EQ(serial, QStringLiteral("A1"));

    CTestInstrumentDriver target;
    // Channels 1 and 12 hold entries that the original has not got in this form, so an assignment
    // that merged the maps would leave 12 behind and fail.
    target.SetPDParamNo(1, 7);
    target.SetPMTParamNo(12, 12);
    target.SetSerialNumber(QStringLiteral("old"));
    target = original;
    EXPECT_EQ(target.PDParamMap(), Map({{0, 0}}));
    EXPECT_EQ(target.PMTParamMap(), Map({{1, 2}, {4, 3}}));
    target.GetSerialNumber(serial);
    EXPECT_EQ(serial, QStringLiteral("A1"));
}
} // namespace
