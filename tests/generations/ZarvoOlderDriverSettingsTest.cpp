// The quantitation form's reading of instrument settings from a data set: the channel table by
// configuration, maps kept across reads, photodiode gains and PMT voltages by the linear parameter, the
// truncated raw-data rate and the serial number.
#include "generations/older/CZarvoDriverSettingsOlder.h"

#include "generations/older/ZarvoOlderForm.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{
using Keywords = std::map<QString, QString>;
using Pairs = CZarvoDriverSettings2011::ParamMap;

struct Rig
{
    std::unique_ptr<CTestInstrumentDriver> driver;
    CZarvoDriverSettingsOlder* form = nullptr;

    explicit Rig(EZarvoOlderForm f = EZarvoOlderForm::Quantitation)
    {
        SetZarvoOlderForm(f);
        driver = std::make_unique<CTestInstrumentDriver>(6, 40000, 16);
        SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
        form = dynamic_cast<CZarvoDriverSettingsOlder*>(driver->GetSettingsForm());
        driver->Run().SetPMTstoUse(0x1F);
        driver->Run().SetPDstoUse(3);
    }
    int Read(const Keywords& keywords)
    {
        return form->ReadSettings(*driver, [&keywords](const QString& keyword, QString& value) {
            const auto it = keywords.find(keyword);
            if (it == keywords.end())
                return false;
            value = it->second;
            return true;
        });
    }
    int Volts(int pmt)
    {
        int volts = -1;
        driver->Run().GetPMHighVoltage(pmt, volts);
        return volts;
    }
};

// Every channel keyword holds "10+n,20+n", so a pair tells which channel it came from.
Keywords AllChannels(int configuration)
{
    Keywords k{{"ZRV$INSTRUMENTTYPE", QString::number(configuration)}};
    for (int n = 0; n < 8; ++n)
        k[QString("ZRV$CHAN%1TOPARAM").arg(n)] = QString("%1,%2").arg(10 + n).arg(20 + n);
    return k;
}

Pairs FromChannels(std::initializer_list<std::pair<int, int>> detectorChannel)
{
    Pairs pairs;
    for (auto [detector, channel] : detectorChannel)
        pairs[detector] = {10 + channel, 20 + channel};
    return pairs;
}
} // namespace

TEST(OlderDriverSettings, OnlyTheQuantitationFormHasItsOwnForm)
{
    EXPECT_NE(Rig(EZarvoOlderForm::Quantitation).form, nullptr);
    EXPECT_EQ(Rig(EZarvoOlderForm::FiveParameter).form, nullptr);
}

TEST(OlderDriverSettings, ChannelKeywordsFeedTheDetectorsOfEachConfiguration)
{
    struct Case
    {
        int configuration;
        Pairs pd;
        Pairs pmt;
    };
    const Case cases[] = {
        {5, FromChannels({{0, 5}}), FromChannels({{4, 0}, {2, 1}, {1, 2}, {0, 3}, {3, 4}})},
        {6, FromChannels({{0, 5}}), FromChannels({{4, 0}, {2, 1}, {1, 2}, {0, 3}})},
        {4, FromChannels({{0, 4}}), FromChannels({{2, 0}, {1, 1}, {0, 2}, {3, 3}})},
        {3, FromChannels({{0, 3}, {1, 0}}), FromChannels({{1, 1}, {0, 2}})},
        {2, FromChannels({{0, 3}}), FromChannels({{2, 0}, {1, 1}, {0, 2}})},
        {1, FromChannels({{0, 3}}), FromChannels({{1, 1}, {0, 2}})},
        {7, FromChannels({{0, 3}}), {}}, // no configuration 7 in these builds
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.configuration);
        Rig rig;
        EXPECT_EQ(rig.Read(AllChannels(c.configuration)), 0);
        EXPECT_EQ(rig.form->PDParamMap(), c.pd);
        EXPECT_EQ(rig.form->PMTParamMap(), c.pmt);
    }
}

TEST(OlderDriverSettings, MapsAreKeptAcrossReadsAndAPairIsItsFirstAndLastNumber)
{
    Rig rig;
    rig.form->SetPMTParamNo(6, 1, 2);
    EXPECT_EQ(rig.Read({{"ZRV$INSTRUMENTTYPE", "2"}, {"ZRV$CHAN1TOPARAM", "3,7"}}), 0);
    EXPECT_EQ(rig.form->PMTParamMap().at(1), std::make_pair(3, 7));
    EXPECT_EQ(rig.form->PMTParamMap().at(6), std::make_pair(1, 2));
    EXPECT_EQ(rig.Read({{"ZRV$INSTRUMENTTYPE", "2"}, {"ZRV$CHAN1TOPARAM", "4,x,9"}}), 0);
    EXPECT_EQ(rig.form->PMTParamMap().at(1), std::make_pair(4, 9));
    // Without the instrument type nothing is read.
    EXPECT_EQ(rig.Read({{"ZRV$CHAN1TOPARAM", "5,6"}}), 0);
    EXPECT_EQ(rig.form->PMTParamMap().at(1), std::make_pair(4, 9));
}

// "$P%dV" of the linear parameter sets a PMT's high voltage only within 250..999: a damaged or foreign
// file must not drive the detector beyond its range (these builds applied any value).
TEST(OlderDriverSettings, HighVoltagesAreAppliedOnlyWithinTheirRange)
{
    struct Case
    {
        const char* value;
        int expected;
    };
    for (const Case& c : {Case{"250", 250}, Case{"999", 999}, Case{"600", 600}, Case{"249", 500}, Case{"1000", 500},
                          Case{"-5", 500}, Case{"x", 500}})
    {
        SCOPED_TRACE(c.value);
        Rig rig;
        rig.driver->Run().SetPMHighVoltage(0, 500);
        // Configuration 2: channel 2 feeds PMT 0, whose linear parameter 4 is "$P5V".
        EXPECT_EQ(rig.Read({{"ZRV$INSTRUMENTTYPE", "2"}, {"ZRV$CHAN2TOPARAM", "4,9"}, {"$P5V", c.value}}), 0);
        EXPECT_EQ(rig.Volts(0), c.expected);
    }
}

TEST(OlderDriverSettings, TheTimeStepSetsATruncatedRateAndTheSerialNumberIsTaken)
{
    struct Case
    {
        const char* step;
        long rate;
    };
    for (const Case& c : {Case{"0.00005", 20000}, Case{"0.000025", 40000}, Case{"0.00003", 33333}, Case{"0", 12345},
                          Case{"abc", 12345}, Case{"-0.00005", 12345}})
    {
        SCOPED_TRACE(c.step);
        Rig rig;
        rig.driver->Run().SetRawDataRate(12345);
        EXPECT_EQ(rig.Read({{"ZRV$INSTRUMENTTYPE", "5"}, {"$TIMESTEP", c.step}, {"$CYTSN", "SN-7"}}), 0);
        EXPECT_EQ(rig.driver->Run().GetRawDataRate(), c.rate);
        QString serial;
        rig.driver->GetSerialNumber(serial);
        EXPECT_EQ(serial, "SN-7");
    }
}
