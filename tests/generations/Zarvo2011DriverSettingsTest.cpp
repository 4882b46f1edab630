// The 2011 instrument driver's parameter pairs and its reading of settings from a data set.
#include "generations/2011/CZarvoDriverSettings2011.h"

#include "files/CZarvoFCSFile.h"
#include "generations/2011/Zarvo2011EngineTables.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "GenerationTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using Keywords = std::map<QString, QString>;
using Pairs = CZarvoDriverSettings2011::ParamMap;

// A 2011 driver with its settings form, fed from a keyword map instead of a file. The form pointer
// is taken from the driver, so driver has to be declared first.
struct Rig
{
    CTestInstrumentDriver driver{8, 40000, 16};
    CZarvoDriverSettings2011* form = CZarvoDriverSettings2011::Of(&driver);

    Rig()
    {
        // The masks put PMTs 0 to 6 and photodiodes 0 and 1 in use, which covers the detectors of
        // each configuration tested below.
        driver.Run().SetPMTstoUse(0x7F);
        driver.Run().SetPDstoUse(3);
    }

    int Read(const Keywords& keywords)
    {
        // The lookup answers false for a missing keyword and leaves value alone, so a test states
        // exactly which keywords its data set has.
        return form->ReadSettings(driver, [&keywords](const QString& keyword, QString& value) {
            const auto it = keywords.find(keyword);
            if (it == keywords.end())
                return false;
            value = it->second;
            return true;
        });
    }
    int Gain(int pmt)
    {
        // Starts at -1, so a getter that delivers nothing cannot pass for a real gain; Volts and
        // PdGain do the same.
        int gain = -1;
        driver.Run().GetPMGain(pmt, gain);
        return gain;
    }
    int Volts(int pmt)
    {
        int volts = -1;
        driver.Run().GetPMHighVoltage(pmt, volts);
        return volts;
    }
    int PdGain(int pd)
    {
        int gain = -1;
        driver.Run().GetPDGain(pd, gain);
        return gain;
    }
};

// Every channel keyword holds "10+n,20+n", so a pair tells which channel it came from.
Keywords AllChannels(int configuration)
{
    // Channel 3, for example, holds "13,23", and FromChannels builds the same pair {13, 23} as the
    // expectation.
    Keywords k{{"ZRV$INSTRUMENTTYPE", QString::number(configuration)}};
    for (int n = 0; n < 8; ++n)
        k[QString("ZRV$CHAN%1TOPARAM").arg(n)] = QString("%1,%2").arg(10 + n).arg(20 + n);
    return k;
}

// Each entry is {detector, channel}, the detector being the key of the resulting map.
Pairs FromChannels(std::initializer_list<std::pair<int, int>> detectorChannel)
{
    Pairs pairs;
    for (auto [detector, channel] : detectorChannel)
        pairs[detector] = {10 + channel, 20 + channel};
    return pairs;
}
} // namespace

TEST(DriverSettings2011, TheDriverOfThe2011GenerationHasThe2011Form)
{
    Rig rig;
    ASSERT_NE(rig.form, nullptr);
    // A copied driver must carry a form of its own; with a shared one, reading settings into the
    // copy would change the original's pairs.
    CTestInstrumentDriver copy(rig.driver);
    ASSERT_NE(CZarvoDriverSettings2011::Of(&copy), nullptr);
    EXPECT_NE(CZarvoDriverSettings2011::Of(&copy), rig.form);
}

TEST(DriverSettings2011, EachConfigurationMapsItsChannelsToItsDetectors)
{
    struct Row
    {
        int configuration;
        Pairs pd;
        Pairs pmt;
    };
    // Columns are the configuration, then the photodiodes, then the PMTs. In configuration 4 the
    // entry {3, 3} expects PMT 3 to hold channel 3's pair {13, 23}. Only configuration 3 feeds a
    // second photodiode, from channel 0. The unknown configuration 9 is expected to act like 0:
    // one photodiode on channel 3 and no PMTs.
    const Row rows[] = {
        {7, FromChannels({{0, 7}}), FromChannels({{6, 0}, {5, 1}, {4, 2}, {2, 3}, {1, 4}, {0, 5}, {3, 6}})},
        {6, FromChannels({{0, 5}}), FromChannels({{4, 0}, {2, 1}, {1, 2}, {0, 3}})},
        {5, FromChannels({{0, 5}}), FromChannels({{4, 0}, {2, 1}, {1, 2}, {0, 3}, {3, 4}})},
        {4, FromChannels({{0, 4}}), FromChannels({{2, 0}, {1, 1}, {0, 2}, {3, 3}})},
        {3, FromChannels({{0, 3}, {1, 0}}), FromChannels({{1, 1}, {0, 2}})},
        {2, FromChannels({{0, 3}}), FromChannels({{2, 0}, {1, 1}, {0, 2}})},
        {1, FromChannels({{0, 3}}), FromChannels({{1, 1}, {0, 2}})},
        {0, FromChannels({{0, 3}}), {}},
        {9, FromChannels({{0, 3}}), {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.configuration);
        Rig rig;
        rig.form->SetPMTParamNo(12, 1, 2); // cleared by a data set with a configuration
        EXPECT_EQ(rig.Read(AllChannels(row.configuration)), 0);
        EXPECT_EQ(rig.form->PDParamMap(), row.pd);
        EXPECT_EQ(rig.form->PMTParamMap(), row.pmt);
    }
}

TEST(DriverSettings2011, WithoutConfigurationOrRunDriverNothingChanges)
{
    Rig rig;
    // Linear number 3 leads to $P4G, so a gain of 77 on PMT 1 would show that the keywords were
    // read despite the missing configuration.
    rig.form->SetPMTParamNo(1, 3, 4);
    Keywords k = AllChannels(4);
    k.erase("ZRV$INSTRUMENTTYPE");
    k["$P4G"] = "77";
    EXPECT_EQ(rig.Read(k), 0);
    EXPECT_EQ(rig.form->PMTParamMap(), (Pairs{{1, {3, 4}}}));
    EXPECT_NE(rig.Gain(1), 77);
    // A null file is an error and answers 1, whereas a data set without a configuration is
    // accepted with 0.
    EXPECT_EQ(rig.form->ReadSettingsFCS(rig.driver, nullptr), 1);
}

TEST(DriverSettings2011, GainsAndVoltagesComeFromTheMappedParameters)
{
    Rig rig;
    // Pair numbers count from 0 and keywords from 1: linear number 0 leads to $P1G, and in
    // configuration 7 channel 7 belongs to photodiode 0. Channels without a keyword leave no pair
    // behind.
    Keywords k{{"ZRV$INSTRUMENTTYPE", "7"}, {"ZRV$CHAN7TOPARAM", "0,8"}, {"$P1G", "5"}};
    EXPECT_EQ(rig.Read(k), 0);
    EXPECT_EQ(rig.form->PDParamMap(), (Pairs{{0, {0, 8}}}));
    EXPECT_EQ(rig.PdGain(0), 5);

    // A linear number of 13 or more takes the logarithmic parameter's keywords.
    Rig log;
    // Channel 1 is PMT 1 in configuration 4. As 14 is not below 13, number 6 is taken, giving $P7G
    // and $P7V; a gain of 1 would mean that $P15G had been read.
    EXPECT_EQ(log.Read({{"ZRV$INSTRUMENTTYPE", "4"}, {"ZRV$CHAN1TOPARAM", "14,6"}, {"$P7G", "9"}, {"$P7V", "600"},
                        {"$P15G", "1"}}),
              0);
    EXPECT_EQ(log.Gain(1), 9);
    EXPECT_EQ(log.Volts(1), 600);
}

TEST(DriverSettings2011, HighVoltagesOutsideTheirRangeAndOfConfiguration7AreNotApplied)
{
    // Both ends of 250 to 999 are applied, their neighbours and text that is no number are not.
    // The 600 of configuration 7 is in range and still has to be ignored.
    for (auto [configuration, text, applied] :
         {std::tuple{4, "249", false}, {4, "250", true}, {4, "999", true}, {4, "1000", false}, {4, "x", false},
          {7, "600", false}})
    {
        SCOPED_TRACE(std::to_string(configuration) + " " + text);
        Rig rig;
        // The value that must survive whenever the keyword is not applied.
        rig.driver.Run().SetPMHighVoltage(0, 500);
        const int channel = configuration == 7 ? 5 : 2; // PMT 0
        EXPECT_EQ(rig.Read({{"ZRV$INSTRUMENTTYPE", QString::number(configuration)},
                            {QString("ZRV$CHAN%1TOPARAM").arg(channel), "2,3"},
                            {"$P3V", text}}),
                  0);
        EXPECT_EQ(rig.Volts(0), applied ? QString(text).toInt() : 500);
    }
}

TEST(DriverSettings2011, PmGainKeywordsReplaceTheParameterGains)
{
    Rig rig;
    // Pair "2,3" alone would give PMT 0 the 40 of $P3G, but ZRV$PM1Gain wins with 11. These
    // keywords count PMTs from 1, so ZRV$PM3Gain sets PMT 2, even though no channel keyword maps
    // it.
    EXPECT_EQ(rig.Read({{"ZRV$INSTRUMENTTYPE", "4"}, {"ZRV$CHAN2TOPARAM", "2,3"}, {"$P3G", "40"},
                        {"ZRV$PM1Gain", "11"}, {"ZRV$PM3Gain", "33"}}),
              0);
    EXPECT_EQ(rig.Gain(0), 11);
    EXPECT_EQ(rig.Gain(2), 33);

    // The control case: without the PM keywords the gain of $P3G stands.
    Rig without;
    EXPECT_EQ(without.Read({{"ZRV$INSTRUMENTTYPE", "4"}, {"ZRV$CHAN2TOPARAM", "2,3"}, {"$P3G", "40"}}), 0);
    EXPECT_EQ(without.Gain(0), 40);
}

TEST(DriverSettings2011, TimeStepSerialNumberAndTimes)
{
    // The rate is the reciprocal, rounded rather than cut off: 1 / 0.0000166667 is 59999.88 and
    // gives 60000. Zero, negative and unreadable steps give 0, and so does 1e-320, whose
    // reciprocal is beyond the range of a double.
    const std::pair<const char*, long> steps[] = {
        {"0.000025", 40000}, {"0", 0}, {"0.4", 2} /* 2.5 rounds down */, {"0.0000166667", 60000},
        {"-1", 0}, {"1e-320", 0}, {"abc", 0}};
    for (auto [text, rate] : steps)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(CZarvoDriverSettings2011::RateOfTimeStep(text), rate);
    }
    Rig rig;
    // A configuration has to be present for the settings to be read at all. The time step of
    // 0.00005 becomes a rate of 20000, and $BTIM becomes the acquisition start time.
    EXPECT_EQ(rig.Read({{"ZRV$INSTRUMENTTYPE", "2"}, {"$TIMESTEP", "0.00005"}, {"$CYTSN", "SN-7"},
                        {"$BTIM", "10:00:00"}, {"$ETIM", "10:05:00"}}),
              0);
    EXPECT_EQ(rig.driver.Run().GetRawDataRate(), 20000);
    QString serial;
    rig.driver.GetSerialNumber(serial);
    EXPECT_EQ(serial, "SN-7");
    EXPECT_EQ(rig.driver.Run().GetDataAcquisitionStartTime(), "10:00:00");
}

TEST(DriverSettings2011, CalibrationSettingsAreSavedOnceAndRestored)
{
    Rig rig;
    for (int pmt = 0; pmt < 6; ++pmt)
        rig.driver.Run().SetPMGain(pmt, 10 + pmt);
    rig.driver.Run().SetPMHighVoltage(4, 700);
    rig.form->SetReadCalibrationSettings(rig.driver, true);
    // Stands for changes made during calibration. If the second save below replaced the first, the
    // restored values would be 99 and 300.
    for (int pmt = 0; pmt < 6; ++pmt)
        rig.driver.Run().SetPMGain(pmt, 99);
    rig.driver.Run().SetPMHighVoltage(4, 300);
    rig.form->SetReadCalibrationSettings(rig.driver, true); // already saved: keeps the first values
    EXPECT_TRUE(rig.form->IsReadingCalibrationSettings());
    // Switching off restores the saved values, so the checks below expect the gains from before
    // the first call.
    rig.form->SetReadCalibrationSettings(rig.driver, false);
    EXPECT_FALSE(rig.form->IsReadingCalibrationSettings());
    EXPECT_EQ(rig.Gain(0), 10);
    EXPECT_EQ(rig.Gain(3), 13);
    EXPECT_EQ(rig.Gain(5), 15);
    EXPECT_EQ(rig.Gain(4), 99); // PMT 4 by its high voltage
    EXPECT_EQ(rig.Volts(4), 700);
}

// The side-scatter instrument's second photodiode is written and read back by its own parameters; a PMT the
// instrument does not use writes 0, and only the data set's first parameters carry keywords.
TEST(DriverSettings2011, WrittenSettingsReadBackOnTheSideScatterInstrument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.fcs");
    // The channel map the 2011 repository writes for configuration 3.
    const QByteArray text = "/$NEXTDATA/         0/$PAR/10/ZRV$INSTRUMENTTYPE/3/ZRV$CHAN0TOPARAM/1,5/"
                            "ZRV$CHAN1TOPARAM/7,3/ZRV$CHAN2TOPARAM/6,2/ZRV$CHAN3TOPARAM/0,4/";
    QByteArray bytes = Target(10);
    // Replaces everything from the start of TEXT to the end of the file; the length is larger than
    // what is left, and Qt stops at the end.
    bytes.replace(bytes.indexOf("/$NEXTDATA"), bytes.size(), text);
    // The end offset of TEXT is the eight bytes from 18, after the 10 of the version and the 8 of
    // the start offset. It must follow the longer text and keep its width, or the header and TEXT
    // behind it would shift.
    bytes.replace(18, 8, QByteArray::number(57 + text.size()).rightJustified(8, ' '));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    Rig writer;
    Zarvo2011EngineTables::UpdateInstrumentDriver(&writer.driver, 3, true);
    writer.form->SetPMTParamNo(5, 8, 9); // not among the PMTs in use
    writer.driver.Run().SetPDGain(0, 4);
    writer.driver.Run().SetPDGain(1, 6);
    writer.driver.Run().SetPMGain(0, 40);
    writer.driver.Run().SetPMGain(1, 52);
    // PMT 5 gets real values here and below, so the zeros expected in $P9 and $P10 can come only
    // from its not being in use.
    writer.driver.Run().SetPMGain(5, 70);
    writer.driver.Run().SetPMHighVoltage(0, 610);
    writer.driver.Run().SetPMHighVoltage(1, 720);
    writer.driver.Run().SetPMHighVoltage(5, 830);
    {
        // The block ends the file object's life before the bytes are read back.
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoUpdate), 0);
        ASSERT_EQ(writer.driver.WriteSettingsFCS(&file, 10), 0);
    }
    {
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        bytes = in.readAll();
    }
    // photodiode 0: 0,4; photodiode 1: 1,5; PMT 0: 6,2; PMT 1: 7,3; PMT 5 (not in use): 8,9.
    const char* gains[] = {"4", "6", "40", "52", "4", "6", "40", "52", "0", "0"};
    // Photodiodes have no high voltage and write 0. Both numbers of a pair get the same values:
    // PMT 0 with 6,2 puts 40 and 610 into $P7 and $P3.
    const char* volts[] = {"0", "0", "610", "720", "0", "0", "610", "720", "0", "0"};
    for (int p = 0; p < 10; ++p)
    {
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(KeywordIn(bytes, "$P" + QByteArray::number(p + 1) + "G"), std::string("[") + gains[p] + "]");
        EXPECT_EQ(KeywordIn(bytes, "$P" + QByteArray::number(p + 1) + "V"), std::string("[") + volts[p] + "]");
    }
    // Ten was passed as the number of parameters, so writing must stop at $P10.
    EXPECT_EQ(KeywordIn(bytes, "$P11G"), "none");

    // A fresh driver, so the values checked below can come only from the file and not from the
    // writer's memory.
    Rig reader;
    Zarvo2011EngineTables::UpdateInstrumentDriver(&reader.driver, 3, true);
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    // The data set has to be parsed before the driver can look up its keywords.
    ASSERT_EQ(file.ParseDataset(0), 0);
    ASSERT_EQ(reader.driver.ReadSettingsFCS(&file), 0);
    EXPECT_EQ(reader.PdGain(0), 4);
    EXPECT_EQ(reader.PdGain(1), 6);
    EXPECT_EQ(reader.Gain(0), 40);
    EXPECT_EQ(reader.Gain(1), 52);
    EXPECT_EQ(reader.Volts(0), 610);
    EXPECT_EQ(reader.Volts(1), 720);
}
