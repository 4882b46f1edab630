// The fault switches every simulated instrument shares: one set of names, each instrument its own faults.
#include "sim/common/CZarvoSimFaultSwitches.h"

#include <gtest/gtest.h>

namespace
{
// The round-trip test walks this hand-kept list and nothing else, so a fault that is not entered
// here goes unchecked without any failure.
const EZarvoSimFault kAllFaults[] = {
    EZarvoSimFault::NoReply,         EZarvoSimFault::StaleReply,       EZarvoSimFault::ShortBulkRead,
    EZarvoSimFault::BadCrc,          EZarvoSimFault::DeviceRemoval,    EZarvoSimFault::PowerOff,
    EZarvoSimFault::StalledCallback, EZarvoSimFault::OversizeTransfer, EZarvoSimFault::EepromBusy,
    EZarvoSimFault::EepromWriteProtect, EZarvoSimFault::HighVoltageInterface,
};
} // namespace

TEST(SimFaultTest, NamesRoundTrip)
{
    for (EZarvoSimFault fault : kAllFaults)
    {
        // Starting from NoReply means that the comparison shows nothing for NoReply itself; there
        // the returned true has to carry the check. For the other entries it also proves that
        // FromName wrote its output.
        EZarvoSimFault back = EZarvoSimFault::NoReply;
        ASSERT_TRUE(ZarvoSimFault::FromName(ZarvoSimFault::Name(fault), back)) << ZarvoSimFault::Name(fault).toStdString();
        EXPECT_EQ(back, fault);
    }
}

TEST(SimFaultTest, NamesIgnoreCaseAndTakeBlanksForHyphens)
{
    struct Case
    {
        const char* name;
        bool known;
        EZarvoSimFault fault;
    };
    const Case cases[] = {
        {"Bad crc", true, EZarvoSimFault::BadCrc},
        {"no-reply", true, EZarvoSimFault::NoReply},
        {"power off", true, EZarvoSimFault::PowerOff},
        {"STALLED-CALLBACK", true, EZarvoSimFault::StalledCallback},
        {"gremlins", false, EZarvoSimFault::NoReply},
        {"", false, EZarvoSimFault::NoReply},
    };
    for (const Case& c : cases)
    {
        EZarvoSimFault fault = EZarvoSimFault::NoReply;
        EXPECT_EQ(ZarvoSimFault::FromName(QString::fromLatin1(c.name), fault), c.known) << c.name;
        // The fault in the rows with known false is only a filler. For a refused name the test
        // fixes the return value and leaves open what the output then holds.
        if (c.known)
        {
            EXPECT_EQ(fault, c.fault) << c.name;
        }
    }
}

TEST(SimFaultTest, ASwitchCountsItsOccurrencesOrHoldsUntilCleared)
{
    CZarvoSimFaultSwitches switches({EZarvoSimFault::NoReply, EZarvoSimFault::PowerOff});
    // A positive count is used up by Consume alone: from 2, two calls answer true and the third
    // false, whatever IsOn was asked in between.
    ASSERT_TRUE(switches.Set(EZarvoSimFault::NoReply, 2));
    EXPECT_TRUE(switches.IsOn(EZarvoSimFault::NoReply));
    EXPECT_TRUE(switches.IsOn(EZarvoSimFault::NoReply)); // looking does not count
    EXPECT_TRUE(switches.Consume(EZarvoSimFault::NoReply));
    EXPECT_TRUE(switches.Consume(EZarvoSimFault::NoReply));
    EXPECT_FALSE(switches.Consume(EZarvoSimFault::NoReply));

    // A count of -1 never runs out, so five Consume calls in a row still find the switch on and
    // only clearing ends it.
    ASSERT_TRUE(switches.Set(EZarvoSimFault::PowerOff, -1));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(switches.Consume(EZarvoSimFault::PowerOff));
    switches.Clear(EZarvoSimFault::PowerOff);
    EXPECT_FALSE(switches.IsOn(EZarvoSimFault::PowerOff));

    // One switch held and one with three occurrences left, so that ClearAll is seen to end both
    // kinds.
    switches.Set(EZarvoSimFault::NoReply, -1);
    switches.Set(EZarvoSimFault::PowerOff, 3);
    switches.ClearAll();
    EXPECT_FALSE(switches.IsOn(EZarvoSimFault::NoReply));
    EXPECT_FALSE(switches.IsOn(EZarvoSimFault::PowerOff));
}

TEST(SimFaultTest, AnInstrumentRefusesFaultsItDoesNotHave)
{
    CZarvoSimFaultSwitches card({EZarvoSimFault::PowerOff});
    EXPECT_FALSE(card.Has(EZarvoSimFault::BadCrc));
    // A refused Set returns false and changes nothing. IsOn and Consume answer false for such a
    // fault as well, so they can be asked about it without checking Has first.
    EXPECT_FALSE(card.Set(EZarvoSimFault::BadCrc, -1));
    EXPECT_FALSE(card.IsOn(EZarvoSimFault::BadCrc));
    EXPECT_FALSE(card.Consume(EZarvoSimFault::BadCrc));
}
