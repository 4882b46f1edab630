// The instrument settings keywords a driver writes into a data set's TEXT and applies when reading one.
#include "drivers/CZarvoInstrumentDriver.h"

#include "base/CZarvoUtility.h"
#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace
{
using Keywords = std::map<QByteArray, QByteArray>;

// A data set of its HEADER and a TEXT holding only $NEXTDATA, as the persistence engine begins one.
struct SettingsRig
{
    // The order of these members matters. The path is built from the directory, so the directory
    // comes first. Destruction runs backwards, so the file object goes before the directory is
    // removed.
    QTemporaryDir dir;
    QString path = dir.filePath("settings.fcs");
    CTestInstrumentDriver driver{14, 40000, 16};
    CZarvoFCSFile file;

    SettingsRig(const QByteArray& extraText = QByteArray())
    {
        // The HEADER is 10 bytes of version and six fields of 8, together 58, so the TEXT begins
        // at offset 58. Its end field names the last byte and not the one after it: 58 + size - 1,
        // hence 57 + size. The four zeros are the begin and end of DATA and ANALYSIS, which this
        // data set has not got.
        const QByteArray text = "/$NEXTDATA/         0/" + extraText;
        QByteArray header = "FCS3.0    " + ZarvoFcsFormat::FormatHeaderField(58) +
                            ZarvoFcsFormat::FormatHeaderField(57 + text.size());
        for (int i = 0; i < 4; ++i)
            header += ZarvoFcsFormat::FormatHeaderField(0);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(header + text);
        out.close();
        EXPECT_EQ(file.Open(path, ZarvoUpdate), 0);
    }

    int Write(int parameters = 13)
    {
        // The driver takes the current position as the start of the data set's HEADER, and refuses
        // to write if none is there.
        file.Seek(0, 0);
        return driver.WriteSettingsFCS(&file, parameters);
    }

    QByteArray Bytes()
    {
        // A second handle reads the file while the first is still open, so the tests see what has
        // reached the file and not what is still buffered.
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }

    // The TEXT as the HEADER delimits it, split by the FCS rules.
    Keywords Read()
    {
        const QByteArray bytes = Bytes();
        ZarvoFcsFormat::Header header;
        QString reason;
        EXPECT_EQ(ZarvoFcsFormat::ParseHeader(bytes, ZarvoFcsFormat::ReadOptions(), header, reason), 0) << reason.toStdString();
        // Both offsets are inclusive, so the length needs the added 1. Without it the closing
        // delimiter would be lost.
        const QByteArray text = bytes.mid(header.textBegin, header.textEnd - header.textBegin + 1);
        std::vector<ZarvoFcsFormat::TextPair> pairs;
        // The first byte of the TEXT is the delimiter. It is passed by itself, and the text to
        // split starts after it.
        EXPECT_TRUE(ZarvoFcsFormat::SplitText(text.mid(1), text[0], false, pairs));
        // A keyword that occurs twice keeps its later value, since each pair overwrites the one
        // before.
        Keywords keywords;
        for (const auto& pair : pairs)
            keywords[pair.keyword.text] = pair.value.text;
        return keywords;
    }

    // The data set parsed by the production reader, ready for ReadSettingsFCS.
    int ApplyToDriver(CTestInstrumentDriver& target)
    {
        CZarvoFCSFile reader;
        EXPECT_EQ(reader.Open(path, ZarvoRead), 0);
        // Parsing comes first because the driver takes its keywords from the parsed data set.
        EXPECT_EQ(reader.ParseDataset(0), 0);
        return target.ReadSettingsFCS(&reader);
    }
};

TEST(SettingsKeywords, NoDetectorMappedWritesZerosForEveryParameter)
{
    SettingsRig rig;
    ASSERT_EQ(rig.Write(), 0);
    const Keywords k = rig.Read();
    for (int p = 1; p <= 13; ++p)
    {
        EXPECT_EQ(k.at("$P" + QByteArray::number(p) + "G"), "0.000000") << p;
        EXPECT_EQ(k.at("$P" + QByteArray::number(p) + "V"), "0") << p;
    }
    EXPECT_EQ(k.count("$P14G"), 0u);
    EXPECT_EQ(k.at("$BTIM"), "00:00:00");
    EXPECT_EQ(k.at("$ETIM"), "00:00:00");
    // The time step is one divided by the raw data rate: 1 / 40000 = 0.000025.
    EXPECT_EQ(k.at("$TIMESTEP"), "0.000025");
}

TEST(SettingsKeywords, GainsAndVoltagesGoToTheMappedParameters)
{
    SettingsRig rig;
    CTestRunDriver& run = rig.driver.Run();
    // The mask has bits 0 to 2 set, so photomultiplier 3 is not in use and adds nothing, although
    // it has a gain and a mapping below.
    run.SetPMTstoUse(0x7);
    run.SetPDGain(0, 16);
    run.SetPDGain(1, 32);
    run.SetPMGain(0, 16);
    run.SetPMGain(1, 16);
    run.SetPMGain(2, 0);
    run.SetPMGain(3, 16); // not in the in-use mask
    run.SetHighCalibrationVoltage(0, false);
    run.SetHighCalibrationVoltage(1, true);
    run.SetPMHighVoltage(0, 500);
    run.SetPMHighVoltage(1, 650);
    run.SetPMHighVoltage(2, 700);
    // The maps hold parameters counted from zero while the keywords count from one, so parameter 0
    // is written as $P1G. Parameter 13 would be $P14G, which is past the last one written.
    rig.driver.SetPDParamNo(0, 0);
    rig.driver.SetPDParamNo(1, 5); // photodiode 1 never contributes
    rig.driver.SetPMTParamNo(0, 1);
    rig.driver.SetPMTParamNo(1, 2);
    rig.driver.SetPMTParamNo(2, 13); // beyond the thirteen parameters
    rig.driver.SetPMTParamNo(3, 3);
    ASSERT_EQ(rig.Write(), 0);
    const Keywords k = rig.Read();
    // Gains are set as indices but written as factors. Index 16 is written as 2, and on high
    // calibration voltage as 2 x 10 = 20.
    EXPECT_EQ(k.at("$P1G"), "2.000000");
    EXPECT_EQ(k.at("$P2G"), "2.000000");
    EXPECT_EQ(k.at("$P3G"), "20.000000") << "high calibration voltage multiplies by ten";
    EXPECT_EQ(k.at("$P4G"), "0.000000");
    EXPECT_EQ(k.at("$P6G"), "0.000000");
    EXPECT_EQ(k.at("$P2V"), "500");
    EXPECT_EQ(k.at("$P3V"), "650");
    EXPECT_EQ(k.at("$P4V"), "0");
    EXPECT_EQ(k.count("$P14G"), 0u);
}

TEST(SettingsKeywords, OnlyTheDatasetsParametersGetGainsAndVoltages)
{
    for (const int parameters : {0, 1, 4, 13, 20})
    {
        SettingsRig rig;
        ASSERT_EQ(rig.Write(parameters), 0);
        const Keywords k = rig.Read();
        // Thirteen is the upper limit: a data set with 20 parameters still gets 13 gains. With 0
        // parameters there are none, yet the serial number is written.
        const int expected = std::min(parameters, 13);
        for (int p = 1; p <= 14; ++p)
        {
            EXPECT_EQ(k.count("$P" + QByteArray::number(p) + "G"), p <= expected ? 1u : 0u) << parameters << " " << p;
            EXPECT_EQ(k.count("$P" + QByteArray::number(p) + "V"), p <= expected ? 1u : 0u) << parameters << " " << p;
        }
        EXPECT_EQ(k.count("$CYTSN"), 1u);
    }
}

TEST(SettingsKeywords, SerialNumberIsEscapedAndAskedAgainForTheNextDataset)
{
    // A delimiter inside a value is doubled, so A/B//C is stored as A//B////C and splits back to
    // the same text. An empty serial number is written as N/A, whose own slash has to be doubled
    // too.
    const struct
    {
        QString serial;
        QByteArray raw;
        QByteArray value;
    } cases[] = {
        {"TV-0042", "/$CYTSN/TV-0042/", "TV-0042"},
        {"A/B//C", "/$CYTSN/A//B////C/", "A/B//C"},
        {"", "/$CYTSN/N//A/", "N/A"},
    };
    for (const auto& c : cases)
    {
        SettingsRig rig;
        rig.driver.SetSerialNumber(c.serial);
        ASSERT_EQ(rig.Write(), 0);
        EXPECT_TRUE(rig.Bytes().contains(c.raw)) << c.raw.constData();
        EXPECT_EQ(rig.Read().at("$CYTSN"), c.value);
        // Writing uses the serial number up. The string starts as "x" to show that the driver now
        // answers with an empty one.
        QString after = "x";
        rig.driver.GetSerialNumber(after);
        EXPECT_TRUE(after.isEmpty());
    }
}

TEST(SettingsKeywords, TextEndGrowsByExactlyTheTextAppended)
{
    SettingsRig rig;
    rig.driver.Run().SetDataAcquisitionStartTime("10:11:12");
    const QByteArray before = rig.Bytes();
    ASSERT_EQ(rig.Write(4), 0);
    const QByteArray after = rig.Bytes();
    const qint64 appended = after.size() - before.size();
    EXPECT_GT(appended, 0);
    // Offset 18 is the second HEADER field, the TEXT end, after 10 bytes of version and the 8 of
    // the TEXT begin. It has to grow with the text, or a reader would stop before the new
    // keywords.
    EXPECT_EQ(after.mid(18, 8), ZarvoFcsFormat::FormatHeaderField(before.mid(18, 8).trimmed().toLongLong() + appended));
    EXPECT_EQ(after.left(before.size()).mid(26), before.mid(26)) << "nothing but the TEXT end field changes";
    EXPECT_TRUE(after.endsWith("/$BTIM/10:11:12/$ETIM/00:00:00/"));
}

TEST(SettingsKeywords, RefusesWithoutFileRunDriverOrDataset)
{
    class NoRunDriver : public CTestInstrumentDriver
    {
    public:
        CZarvoRunDriver* GetRunDriver() override { return nullptr; }
    };
    SettingsRig rig;
    const QByteArray before = rig.Bytes();
    NoRunDriver bare;
    // The position is a valid one, so the refusal below can come only from the absent run driver.
    rig.file.Seek(0, 0);
    EXPECT_EQ(bare.WriteSettingsFCS(&rig.file, 13), 1);
    EXPECT_EQ(rig.driver.WriteSettingsFCS(nullptr, 13), 1);
    EXPECT_EQ(rig.driver.ReadSettingsFCS(nullptr), 1);
    EXPECT_EQ(bare.ReadSettingsFCS(&rig.file), 1);
    // A position that is not a data set's HEADER.
    rig.file.Seek(10, 0);
    EXPECT_EQ(rig.driver.WriteSettingsFCS(&rig.file, 13), 1);
    // Refusal has to come before the first write: the file is unchanged byte for byte.
    EXPECT_EQ(rig.Bytes(), before);
}

TEST(SettingsKeywords, TimeStepReadsBackAsTheRateItCameFrom)
{
    EXPECT_EQ(CZarvoInstrumentDriver::FormatTimeStep(40000), "0.000025");
    // A rate of 0 has no time step, so the text is a plain 0 and no division takes place.
    EXPECT_EQ(CZarvoInstrumentDriver::FormatTimeStep(0), "0");
    // Rates such as 7 or 70001 have no finite decimal step, so the text needs enough digits. With
    // six decimals 70001 would become 0.000014, which reads back as 71429.
    for (const int rate : {1, 3, 7, 1000, 40000, 48000, 60000, 62500, 70001, 100000, 250000, 999999})
        EXPECT_EQ(CZarvoInstrumentDriver::RateFromTimeStep(QString::fromLatin1(CZarvoInstrumentDriver::FormatTimeStep(rate))), rate)
            << rate << " " << CZarvoInstrumentDriver::FormatTimeStep(rate).constData();
    // Half steps go down, anything above up; what is no time step gives no rate.
    EXPECT_EQ(CZarvoInstrumentDriver::RateFromTimeStep("0.4"), 2);     // 2.5
    EXPECT_EQ(CZarvoInstrumentDriver::RateFromTimeStep("0.399"), 3);   // 2.506
    // The last text is a positive number, but its inverse is far beyond an int, so it gives no
    // rate either.
    for (const char* bad : {"0", "-0.000025", "abc", "", "inf", "nan", "1e-300"})
        EXPECT_EQ(CZarvoInstrumentDriver::RateFromTimeStep(bad), 0) << bad;
}

TEST(SettingsKeywords, ReadingAppliesTimesSerialAndRateButKeepsTheMaps)
{
    SettingsRig rig;
    CTestRunDriver& run = rig.driver.Run();
    // The target below starts at 40000, so 60000 there can only have come from the file. 1 / 60000
    // is an endless decimal, which makes the rounding on reading matter.
    run.SetRawDataRate(60000);
    run.SetDataAcquisitionStartTime("09:00:01");
    run.SetDataAcquisitionEndTime("09:05:30");
    rig.driver.SetSerialNumber("SN/7");
    ASSERT_EQ(rig.Write(), 0);

    CTestInstrumentDriver other(14, 40000, 16);
    other.SetPDParamNo(0, 0);
    other.SetPMTParamNo(1, 3);
    ASSERT_EQ(rig.ApplyToDriver(other), 0);
    EXPECT_EQ(other.Run().GetRawDataRate(), 60000);
    EXPECT_EQ(other.Run().GetDataAcquisitionStartTime(), "09:00:01");
    EXPECT_EQ(other.Run().GetDataAcquisitionEndTime(), "09:05:30");
    QString serial;
    other.GetSerialNumber(serial);
    EXPECT_EQ(serial, "SN/7");
    // The maps belong to the driver and not to the file, so reading leaves them as they were set.
    EXPECT_EQ(other.PDParamMap(), (QMap<int, int>{{0, 0}}));
    EXPECT_EQ(other.PMTParamMap(), (QMap<int, int>{{1, 3}}));
}

TEST(SettingsKeywords, MissingOrZeroKeywordsLeaveSettingsAlone)
{
    SettingsRig rig("$TIMESTEP/0/");
    CTestInstrumentDriver other(14, 48000, 16);
    other.Run().SetDataAcquisitionStartTime("07:07:07");
    other.SetSerialNumber("kept");
    // Missing keywords and a time step of 0 are no error: the call still returns 0.
    ASSERT_EQ(rig.ApplyToDriver(other), 0);
    EXPECT_EQ(other.Run().GetRawDataRate(), 48000);
    EXPECT_EQ(other.Run().GetDataAcquisitionStartTime(), "07:07:07");
    QString serial;
    other.GetSerialNumber(serial);
    EXPECT_EQ(serial, "kept");
}

// Gains come back to the mapped detectors of data sets that name their cytometer; older single-tube
// files hold gain indices, the others gain factors (a PMT on high calibration voltage wrote ten times its
// factor).
TEST(SettingsKeywords, GainsAreRestoredForMappedDetectors)
{
    // Reading turns factors back into indices: 2 gives 16 and 4 gives 32. The 20 belongs to the
    // photomultiplier on high calibration voltage, so it is divided by ten first and gives 16.
    // Indices are taken as they stand, so 40 stays 40 with no division.
    const struct
    {
        const char* name;
        QByteArray text;
        int pdGain;
        int pmGain0;
        int pmGain1;
    } cases[] = {
        {"factors", "$CYT/Zarvo Tivan96/$P1G/2.000000/$P2G/4.000000/$P3G/20.000000/", 16, 32, 16},
        {"indices of older files", "$CYT/Zarvo Tivan(tm) 4/$P1G/8/$P2G/24/$P3G/40/", 8, 24, 40},
        {"no $CYT applies no gain", "$P1G/2.000000/$P2G/4.000000/$P3G/20.000000/", -1, -1, -1},
        {"zero and garbage are no gains", "$CYT/Zarvo Tivan96/$P1G/0.000000/$P2G/abc/", -1, -1, -1},
    };
    for (const auto& c : cases)
    {
        SettingsRig rig(c.text);
        CTestInstrumentDriver target(14, 40000, 16);
        CTestRunDriver& run = target.Run();
        run.SetPMTstoUse(0x3);
        run.SetPDstoUse(0x1);
        // The detectors start at -1, so a case that applies no gain can be told from one that
        // applies index 0.
        run.SetPDGain(0, -1);
        run.SetPMGain(0, -1);
        run.SetPMGain(1, -1);
        // The flags have to be set before reading, because they decide whether a factor is divided
        // by ten.
        run.SetHighCalibrationVoltage(0, false);
        run.SetHighCalibrationVoltage(1, true);
        target.SetPDParamNo(0, 0);
        target.SetPMTParamNo(0, 1);
        target.SetPMTParamNo(1, 2);
        ASSERT_EQ(rig.ApplyToDriver(target), 0) << c.name;
        int index = 0;
        run.GetPDGain(0, index);
        EXPECT_EQ(index, c.pdGain) << c.name;
        run.GetPMGain(0, index);
        EXPECT_EQ(index, c.pmGain0) << c.name;
        run.GetPMGain(1, index);
        EXPECT_EQ(index, c.pmGain1) << c.name;
    }
}

TEST(SettingsKeywords, WriteAfterReadKeepsTheGains)
{
    SettingsRig first;
    CTestRunDriver& run = first.driver.Run();
    run.SetPMTstoUse(0x1);
    run.SetHighCalibrationVoltage(0, false);
    run.SetPMGain(0, 16);
    run.SetPMHighVoltage(0, 600);
    first.driver.SetPMTParamNo(0, 1);
    ASSERT_EQ(first.Write(), 0);
    // The data set is read back into the driver that wrote it, so a gain converted wrongly on
    // reading would show in the second write.
    ASSERT_EQ(first.ApplyToDriver(first.driver), 0);

    SettingsRig second;
    second.file.Seek(0, 0);
    // Called on the first driver directly, since the second rig's Write would use that rig's own
    // driver, which has none of these settings.
    ASSERT_EQ(first.driver.WriteSettingsFCS(&second.file, 13), 0);
    const Keywords k = second.Read();
    EXPECT_EQ(k.at("$P2G"), "2.000000");
    EXPECT_EQ(k.at("$P2V"), "600");
}
} // namespace
