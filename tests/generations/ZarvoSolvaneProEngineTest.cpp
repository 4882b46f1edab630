// The protein-expression engine and the 2011 engine tables: layouts of every configuration, driver maps,
// implied maps, acquisition times, the application record, event filling and its data-set keywords.
#include "CZarvoSallowmarAssayEngine.h"
#include "ZarvoSolvanePro.h"
#include "ZarvoSolvaneProSteps.h"
#include "CZarvoSallowmarPlateProtocols.h"
#include "CZarvoSolvaneProTubeProtocols.h"

#include "base/CZarvoHandleRegistry.h"
#include "base/ZarvoLibrary.h"
#include "exports/ZarvoExports.h"
#include "events/CZarvoEventDetection.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "protocols/CZarvoQuickCleanProtocolTivan96.h"
#include "platform/ZarvoIpc.h"
#include "generations/2011/CZarvoDriverSettings2011.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/2011/Zarvo2011EngineTables.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "Generation2011TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace T = Zarvo2011EngineTables;

namespace
{
// Joins the short names in parameter order with single spaces, so one string comparison checks
// both the names and their positions. An empty layout gives an empty string.
QString ShortNames(const T::Layout& layout)
{
    QStringList names;
    for (const T::Parameter& p : layout.parameters)
        names << p.shortName;
    return names.join(' ');
}

// Walks the map backwards, so the text runs from the highest channel to the lowest. Each entry is
// "channel:linear index,log index" followed by a space, which is why every expected string ends in
// a space. In configuration 1, "2:4,1 " says that channel 2 has YEL-HLin at parameter 4 and
// YEL-HLog at parameter 1.
std::string Pairs(const T::ChannelPairs& pairs)
{
    std::string out;
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        out += std::to_string(it->first) + ":" + std::to_string(it->second.first) + "," +
               std::to_string(it->second.second) + " ";
    return out;
}
} // namespace

TEST(SolvaneProLayout, EveryConfigurationWithAndWithoutAreaWidth)
{
    // areaWidth is the channel whose area and width are added, with -1 for none. The count and the
    // list of names are kept apart because they can differ: configuration 1 has no channel 0 in
    // its map, so areaWidth 0 raises the count from 7 to 10 but adds no name. Configuration 6 does
    // the same for channel 4, with 11 + 3 = 14.
    struct Row
    {
        int configuration;
        int areaWidth;
        int count;
        const char* names;
        const char* channels;
    };
    // The side-scatter channel gains a width only. Configuration 3 with areaWidth 0 goes from 9 to
    // 10 parameters by adding SSC-W, where a colour or FSC adds three: area, log area and width.
    const Row rows[] = {
        {1, -1, 7, "FSC-HLin YEL-HLog RED-HLog FSC-HLog YEL-HLin RED-HLin TIME", "3:0,3 2:4,1 1:5,2 "},
        {1, 3, 10, "FSC-HLin YEL-HLog RED-HLog FSC-HLog YEL-HLin RED-HLin TIME FSC-A FSC-ALog FSC-W", "3:0,3 2:4,1 1:5,2 "},
        {1, 0, 10, "FSC-HLin YEL-HLog RED-HLog FSC-HLog YEL-HLin RED-HLin TIME", "3:0,3 2:4,1 1:5,2 "},
        {2, 0, 12, "FSC-HLin GRN-HLog YEL-HLog RED-HLog FSC-HLog GRN-HLin YEL-HLin RED-HLin TIME GRN-A GRN-ALog GRN-W",
         "3:0,4 2:6,2 1:7,3 0:5,1 "},
        {3, 0, 10, "FSC-HLin SSC-HLin YEL-HLog RED-HLog FSC-HLog SSC-HLog YEL-HLin RED-HLin TIME SSC-W",
         "3:0,4 2:6,2 1:7,3 0:1,5 "},
        {4, -1, 11, "FSC-HLin SSC-HLin GRN-HLog YEL-HLog RED-HLog FSC-HLog SSC-HLog GRN-HLin YEL-HLin RED-HLin TIME",
         "4:0,5 3:1,6 2:8,3 1:9,4 0:7,2 "},
        {5, -1, 13,
         "FSC-HLin SSC-HLin GRN-HLog YEL-HLog RED-HLog NIR-HLog FSC-HLog SSC-HLog GRN-HLin YEL-HLin RED-HLin NIR-HLin TIME",
         "5:0,6 4:1,7 3:9,3 2:10,4 1:8,2 0:11,5 "},
        {6, 5, 14,
         "FSC-HLin GRN-HLog YEL-HLog RED-HLog NIR-HLog FSC-HLog GRN-HLin YEL-HLin RED-HLin NIR-HLin TIME FSC-A FSC-ALog FSC-W",
         "5:0,5 3:7,2 2:8,3 1:6,1 0:9,4 "},
        {6, 4, 14, "FSC-HLin GRN-HLog YEL-HLog RED-HLog NIR-HLog FSC-HLog GRN-HLin YEL-HLin RED-HLin NIR-HLin TIME",
         "5:0,5 3:7,2 2:8,3 1:6,1 0:9,4 "},
        {7, 1, 20,
         "FSC-HLin SSC-HLin GRN-HLog YEL-HLog RED-HLog NIR-HLog RED2-HLog NIR2-HLog FSC-HLog SSC-HLog GRN-HLin "
         "YEL-HLin RED-HLin NIR-HLin RED2-HLin NIR2-HLin TIME RED2-A RED2-ALog RED2-W",
         "7:0,8 6:1,9 5:11,3 4:12,4 3:10,2 2:13,5 1:14,6 0:15,7 "},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.configuration) + "/" + std::to_string(row.areaWidth));
        // A fresh layout for each row keeps one configuration's parameters out of the next
        // comparison.
        T::Layout layout;
        ASSERT_TRUE(T::BuildLayout(row.configuration, row.areaWidth, T::Spelling::YEL, layout));
        EXPECT_EQ(layout.count, row.count);
        EXPECT_EQ(ShortNames(layout).toStdString(), row.names);
        EXPECT_EQ(Pairs(layout.channels), row.channels);
    }
    // Configurations run from 1 to 7, and the numbers on either side are refused. The same object
    // is then filled twice more, so BuildLayout has to replace earlier contents: if it appended,
    // parameter 2 would still be the green height of configuration 7 when the yellow one of
    // configuration 2 is expected below.
    T::Layout layout;
    EXPECT_FALSE(T::BuildLayout(0, -1, T::Spelling::YEL, layout));
    EXPECT_FALSE(T::BuildLayout(8, -1, T::Spelling::YEL, layout));
    // Configuration 7 has 17 parameters of its own, 0 to 16 with TIME last, so the three extra
    // ones for channel 1 land at 17, 18 and 19.
    ASSERT_TRUE(T::BuildLayout(7, 1, T::Spelling::YEL, layout));
    EXPECT_EQ(layout.parameters[0].longName, "Forward Scatter (FSC-HLin)");
    EXPECT_EQ(layout.parameters[17].longName, "Red2 Fluorescence Area (RED2-A)");
    // Both areas are described by the same words. Only the short name in brackets and the linear
    // flag tell the log area from the linear one.
    EXPECT_EQ(layout.parameters[18].longName, "Red2 Fluorescence Area (RED2-ALog)");
    EXPECT_EQ(layout.parameters[19].longName, "Red2 Fluorescence Width (RED2-W)");
    EXPECT_TRUE(layout.parameters[17].area && layout.parameters[17].linear);
    EXPECT_TRUE(layout.parameters[18].area && !layout.parameters[18].linear);
    EXPECT_TRUE(layout.parameters[19].width);
    // The spelling changes the colour's prefix in the short name and inside the brackets of the
    // long name, while the word "Yellow" stays.
    ASSERT_TRUE(T::BuildLayout(2, -1, T::Spelling::YLW, layout));
    EXPECT_EQ(layout.parameters[2].shortName, "YLW-HLog");
    EXPECT_EQ(layout.parameters[2].longName, "Yellow Fluorescence (YLW-HLog)");
}

// The engine's layout and the driver's maps agree: each PMT's pair is its colour's heights.
TEST(SolvaneProLayout, DriverMapsAndImpliedMaps)
{
    // The masks hold one bit per detector: 23 is 1 + 2 + 4 + 16, so configuration 6 uses PMTs 0,
    // 1, 2 and 4 and leaves out PMT 3, which carries side scatter in configurations 4, 5 and 7.
    // Configuration 3 reads side scatter from photodiode 1 instead, hence its photodiode mask of
    // 3.
    struct Row
    {
        int configuration;
        bool engineLayout;
        short pmtMask, pdMask;
        const char* pmts;
    };
    // Configuration 5 appears twice because engineLayout changes the numbering. With true, the
    // pairs are those of BuildLayout. With false, the first four PMTs and the photodiode keep the
    // numbers they have in configuration 4, and PMT 4 gets 12,11, which lie after that layout's
    // TIME at 10.
    const Row rows[] = {
        {1, true, 3, 1, "0:4,1 1:5,2 | 0:0,3"},
        {2, true, 7, 1, "0:6,2 1:7,3 2:5,1 | 0:0,4"},
        {3, true, 3, 3, "0:6,2 1:7,3 | 0:0,4 1:1,5"},
        {4, true, 15, 1, "0:8,3 1:9,4 2:7,2 3:1,6 | 0:0,5"},
        {5, true, 31, 1, "0:9,3 1:10,4 2:8,2 3:1,7 4:11,5 | 0:0,6"},
        {5, false, 31, 1, "0:8,3 1:9,4 2:7,2 3:1,6 4:12,11 | 0:0,5"},
        {6, false, 23, 1, "0:7,2 1:8,3 2:6,1 4:9,4 | 0:0,5"},
        {7, true, 127, 1, "0:11,3 1:12,4 2:10,2 3:1,9 4:13,5 5:14,6 6:15,7 | 0:0,8"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.configuration);
        CTestInstrumentDriver driver(8, 40000, 16);
        T::UpdateInstrumentDriver(&driver, row.configuration, row.engineLayout);
        EXPECT_EQ(driver.Run().GetPMTstoUse(), row.pmtMask);
        EXPECT_EQ(driver.Run().GetPDstoUse(), row.pdMask);
        auto* settings = CZarvoDriverSettings2011::Of(&driver);
        ASSERT_NE(settings, nullptr);
        // PMT entries end in a space and photodiode entries begin with one, which gives the form
        // "0:4,1 1:5,2 | 0:0,3" used in the rows.
        std::string out;
        for (const auto& [pmt, pair] : settings->PMTParamMap())
            out += std::to_string(pmt) + ":" + std::to_string(pair.first) + "," + std::to_string(pair.second) + " ";
        out += "|";
        for (const auto& [pd, pair] : settings->PDParamMap())
            out += " " + std::to_string(pd) + ":" + std::to_string(pair.first) + "," + std::to_string(pair.second);
        EXPECT_EQ(out, row.pmts);
    }
    // An unknown configuration must leave the driver as it was. The mask is set to 5 first, a
    // value that no row above produces, so any write would show.
    CTestInstrumentDriver untouched(8, 40000, 16);
    untouched.Run().SetPMTstoUse(5);
    T::UpdateInstrumentDriver(&untouched, 0, true);
    EXPECT_EQ(untouched.Run().GetPMTstoUse(), 5);

    // The implied map is a numbering of its own and can't be replaced by BuildLayout. It agrees
    // for configuration 3, but in configuration 7 channels 1 and 0 have their linear indices the
    // other way round (15 and 14 against 14 and 15), and in configuration 6 channel 0 gets 12,11.
    EXPECT_EQ(Pairs(T::ImpliedChannelMap(3)), "3:0,4 2:6,2 1:7,3 0:1,5 ");
    EXPECT_EQ(Pairs(T::ImpliedChannelMap(7)), "7:0,8 6:1,9 5:11,3 4:12,4 3:10,2 2:13,5 1:15,6 0:14,7 ");
    EXPECT_EQ(Pairs(T::ImpliedChannelMap(6)), "5:0,5 4:1,6 3:8,3 2:9,4 1:7,2 0:12,11 ");
}

TEST(SolvaneProEngine, AcquisitionTimes)
{
    // The first flag selects the longer custom times, and only then does the second choose between
    // tube and well. Without the first flag the second has no effect, so one "plain" column serves
    // both calls.
    struct Row
    {
        int speed;
        long plain, tube, well;
    };
    // The rows sit on the edges of the speed bands: up to 1, 2 to 4, 5 to 9, and 10 upwards.
    // Speeds outside the usual range take the nearest band, so -3 gives the same times as 1, and
    // 50 the same as 10.
    const Row rows[] = {{-3, 600000, 1904000, 1647000}, {1, 600000, 1904000, 1647000}, {2, 420000, 947000, 819000},
                        {4, 420000, 947000, 819000},    {5, 210000, 377000, 325000},   {9, 210000, 377000, 325000},
                        {10, 105000, 185000, 159000},   {50, 105000, 185000, 159000}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(T::MaxTimeToAcquire(row.speed, false, false), row.plain) << row.speed;
        EXPECT_EQ(T::MaxTimeToAcquire(row.speed, false, true), row.plain) << row.speed;
        EXPECT_EQ(T::MaxTimeToAcquire(row.speed, true, false), row.tube) << row.speed;
        EXPECT_EQ(T::MaxTimeToAcquire(row.speed, true, true), row.well) << row.speed;
    }
    CTestInstrumentDriver driver(4, 40000, 12);
    CZarvoSallowmarAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    EXPECT_TRUE(engine.IsCustomTimeToAcquireAllowed());
    engine.SetCapillaryRunSpeed(10);
    EXPECT_EQ(engine.GetMaxTimeToAcquire(false, false), 105000);
    engine.SetCapillaryRunSpeed(0); // stores 5
    // Speeds -3 and 1 both give 1647000 for a well, so 325000 can only come from the speed the
    // setter put in place of 0.
    EXPECT_EQ(engine.GetMaxTimeToAcquire(true, true), 325000);
    // Not the plate instrument: acquisition is always allowed, at 40000 Hz.
    EXPECT_TRUE(T::CanAcquire(&driver));
    EXPECT_EQ(T::PlateRawDataRate(&driver), 40000);
    engine.Shutdown();
}

TEST(SolvaneProEngine, FreshEngineAndApplicationRecord)
{
    CTestInstrumentDriver driver(6, 40000, 16);
    // Each pair is a word index and its value. A word is two bytes, so word 40 is byte 80 of the
    // block and word 22 is byte 44. All six values differ, so a slot filled from the wrong word is
    // noticed.
    const int words[][2] = {{40, 333}, {41, 601}, {42, 602}, {20, 420}, {21, 421}, {22, 422}};
    for (const auto& [word, value] : words)
        driver.SetSettingsWord(word, static_cast<short>(value));
    CZarvoSallowmarAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    QString name, ext;
    engine.GetName(name);
    engine.GetExtName(ext);
    EXPECT_EQ(name, "SolvanePro");
    EXPECT_EQ(ext, "PRO");
    EXPECT_EQ(engine.GetESFStepTime(), 10000);
    EXPECT_EQ(engine.GetBaselineValue(0), 0);
    EXPECT_EQ(engine.GetBaselineValue(8), 0);
    // Starting from false and -1 makes sure the call itself writes both results; a call that left
    // them alone would fail the two checks.
    bool valid = false;
    long count = -1;
    engine.GetNumErrorWarnings(valid, count);
    EXPECT_TRUE(valid);
    EXPECT_EQ(count, 0);
    const short* a = engine.GetApplicationParamsArray();
    // The gain correction factor is added to the stored word, so the expected value is built from
    // the driver's current factor and not from a fixed number.
    EXPECT_EQ(a[0], 333 + driver.Run().GetPDGainCorrectionFactor()); // block byte 80
    EXPECT_EQ(a[2], 601);                                             // byte 82
    EXPECT_EQ(a[3], 602);                                             // byte 84
    EXPECT_EQ(a[4], 422);                                             // byte 44
    EXPECT_EQ(a[5], 421);                                             // byte 42
    EXPECT_EQ(a[1], 420);                                             // byte 40, configuration 5
    // The record follows the channel count alone, while the instrument type checked below also
    // depends on side scatter. That is how 5 here and 6 there both hold for the same six-channel
    // instrument.
    EXPECT_EQ(a[13], 5);                                              // master: six channels
    EXPECT_EQ(a[14], 100);
    EXPECT_EQ(engine.GetInstrumentType(), 6); // the test instrument cannot use side scatter
    // Eleven is the plain layout of configuration 6: two heights for each of five channels, plus
    // TIME.
    EXPECT_EQ(engine.GetActiveEventRepository()->GetNumParameters(), 11);
    EXPECT_EQ(engine.GetActiveEventRepository()->GetLinearScale(), 10000);
    engine.Shutdown();
}

// Each parameter by its short name: heights of the connected instrument's channels, 16-bit scaling,
// logarithmic areas raised to at least 1, aliases, and nothing for unknown names.
TEST(SolvaneProEngine, EventValuesByName)
{
    for (const int bits : {16, 12})
    {
        SCOPED_TRACE(bits);
        // The driver is declared before the engine and so is destroyed after it. The engine keeps
        // using the driver it was initialized with, so this order matters in each of these tests.
        CTestInstrumentDriver driver(8, 40000, bits);
        CZarvoSallowmarAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        auto* r = CZarvoEventRepository2011::Of(engine.GetActiveEventRepository());
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->Create(9, true), 0);
        // Slots are filled by name and not by position, so the order here is deliberately unlike a
        // layout's. YLW, RD2 and NI2 are the alternative spellings of YEL, RED2 and NIR2, and
        // OTHER is a name that matches nothing.
        const char* names[] = {"FSC-HLin", "YLW-HLin", "RD2-HLog", "TIME", "NI2-W", "GRN-A", "RED-ALog", "OTHER", "FSC-HLog"};
        for (int i = 0; i < 9; ++i)
            ASSERT_EQ(r->SetParameterName(i, QString("L %1").arg(names[i]), names[i], true, false, false), 0);
        // Each channel gets its own linear and log value, so a height read from a neighbouring
        // channel can't pass by chance.
        float linear[8], logarithmic[8];
        for (int c = 0; c < 8; ++c)
        {
            linear[c] = 1000.0f * (c + 1);
            logarithmic[c] = 0.5f + c;
        }
        float values[9];
        // No calculation here yields -7, so a slot that still holds it was not written.
        std::fill(std::begin(values), std::end(values), -7.0f);
        // The area is chosen for an exact logarithm after scaling: 8 * 0.125 = 1 gives log 0 with
        // 16 bits, and 100 unscaled gives log 2 with 12 bits.
        const float area = bits == 16 ? 8.0f : 100.0f;
        engine.SetEventParameters(linear, logarithmic, 8, 40.0f, area, 12.5f, values);
        // Sixteen-bit readings are divided by 8, so FSC becomes 8000 * 0.125 = 1000. The scale
        // applies to linear heights, areas and widths, but not to log heights or the time.
        const float scale = bits == 16 ? 0.125f : 1.0f;
        EXPECT_FLOAT_EQ(values[0], 8000.0f * scale); // FSC: channel 7
        EXPECT_FLOAT_EQ(values[1], 6000.0f * scale); // YEL: channel 5
        EXPECT_FLOAT_EQ(values[2], 1.5f);            // RED2: channel 1, unchanged
        EXPECT_FLOAT_EQ(values[3], 12.5f);
        EXPECT_FLOAT_EQ(values[4], 40.0f * scale);
        // Area and width are single values for the whole event, so GRN-A receives the area
        // whatever channel it was measured on.
        EXPECT_FLOAT_EQ(values[5], area * scale);
        EXPECT_FLOAT_EQ(values[6], bits == 16 ? 0.0f : 2.0f);
        EXPECT_FLOAT_EQ(values[7], -7.0f);
        EXPECT_FLOAT_EQ(values[8], 7.5f);
        // Half an area unit is raised to 1: log 0.
        engine.SetEventParameters(linear, logarithmic, 8, 40.0f, 0.5f, 12.5f, values);
        // Without the floor the result would be negative: 0.5 * 0.125 = 0.0625 has a logarithm of
        // about -1.2 with 16 bits, and 0.5 about -0.3 with 12.
        EXPECT_FLOAT_EQ(values[6], 0.0f);
        // Fewer channels measured than the layout names: those heights are not read.
        values[0] = -7.0f;
        // With four channels passed, only indices 0 to 3 may be read. FSC is on channel 7, so its
        // slot keeps the marker, although the arrays in this test do hold eight values.
        engine.SetEventParameters(linear, logarithmic, 4, 40.0f, area, 12.5f, values);
        EXPECT_FLOAT_EQ(values[0], -7.0f);
        engine.Shutdown();
    }
}

// The keywords every data set carries, read back by another engine.
TEST(SolvaneProEngine, DataSetKeywordsRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.fcs");
    CTestInstrumentDriver driver(8, 40000, 16);
    CZarvoSallowmarAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    ASSERT_EQ(engine.ResetLogFile(), 0);
    engine.AddLogEntry(ZarvoLogWarning, "before the sample");
    // This call sets the point from which entries are counted. Three entries are logged in all,
    // but only the warning and the error after it reach the keyword, which therefore says 2.
    engine.UpdateLastNumErrWarnings();
    engine.AddLogEntry(ZarvoLogWarning, "w");
    engine.AddLogEntry(ZarvoLogError, "e");
    engine.SetBaselineValue(2, 345);
    const QByteArray bytes = WrittenKeywords(engine, path);
    // The raw bytes are searched for "/name/value/" with both delimiters, so a longer value that
    // merely begins with the expected digits doesn't match.
    EXPECT_TRUE(bytes.contains("/ZRV$ASSAYTYPE/SOLVANEPRO80/"));
    EXPECT_TRUE(bytes.contains("/ZRV$ERRORCOUNT/2/"));
    EXPECT_TRUE(bytes.contains("/ZRV$CHANNEL2BASELINE/345/"));
    EXPECT_TRUE(bytes.contains("/ZRV$CHANNEL7BASELINE/0/"));
    EXPECT_TRUE(bytes.contains("/ZRV$INSTRUMENTTYPE/7/"));
    engine.Shutdown();

    // A second driver and engine make sure the values come from the file and not from anything the
    // writing engine still holds.
    CTestInstrumentDriver driver2(8, 40000, 16);
    CZarvoSallowmarAssayEngine reader;
    ASSERT_EQ(reader.Initialize(&driver2), 0);
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0);
    ASSERT_EQ(file.ParseDataset(0), 0);
    // No stored channel map: the one configuration 7 implies, on a repository of the data set's count.
    ASSERT_EQ(reader.BeginReadFCS(&file), 0);
    EXPECT_EQ(reader.GetBaselineValue(2), 345);
    bool valid = false;
    long count = 0;
    reader.GetNumErrorWarnings(valid, count);
    EXPECT_TRUE(valid);
    EXPECT_EQ(count, 2);
    auto* r = CZarvoEventRepository2011::Of(reader.GetActiveEventRepository());
    // The repository takes its size from the data set, one parameter, yet the channel map still
    // names 15 and 6. Indices from the map can therefore lie beyond the repository's parameters
    // and need a range check before use.
    EXPECT_EQ(r->GetNumParameters(), 1);
    int lin = -1, log = -1;
    EXPECT_EQ(r->GetParamsForChannel(1, lin, log), 0);
    // 15 is the linear index of the implied map for configuration 7; BuildLayout has 14 for the
    // same channel.
    EXPECT_EQ(lin, 15);
    EXPECT_EQ(log, 6);
    reader.Shutdown();
}

// Each data set records the gain indices and high voltages the instrument was set to, at both parameters
// of every detector in use, and reading it back sets them again (configuration 7 takes its voltages from the
// calibration flags, not from these keywords).
TEST(SolvaneProEngine, DetectorSettingsRoundTripThroughADataSet)
{
    struct Row
    {
        int channels;
        bool sideScatter;
        short configuration;
    };
    // The configuration follows from the channel count and side scatter together: six channels
    // give 5 with it and 6 without. Side scatter is therefore set on the driver before the engine
    // is initialized.
    const Row rows[] = {{3, true, 1}, {4, true, 2}, {5, true, 4}, {6, true, 5}, {6, false, 6}, {8, true, 7}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.configuration);
        QTemporaryDir dir;
        CTestInstrumentDriver driver(row.channels, 40000, 16);
        driver.Run().SetSideScatter(row.sideScatter);
        CZarvoSallowmarAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        ASSERT_EQ(engine.GetInstrumentType(), row.configuration);
        const CZarvoDriverSettings2011* form = CZarvoDriverSettings2011::Of(&driver);
        ASSERT_NE(form, nullptr);
        // Maps and masks are read before the round trip, so the checks use the detector numbering
        // under which the data set was written.
        const auto pds = form->PDParamMap();
        const auto pmts = form->PMTParamMap();
        const short pdMask = driver.Run().GetPDstoUse();
        const short pmtMask = driver.Run().GetPMTstoUse();
        ASSERT_FALSE(pmts.empty());

        const SettingsRoundTrip r = RoundTripSettings(engine, driver.Run(), dir.filePath("s.fcs"));
        ASSERT_FALSE(r.keywords.empty());
        // Parameters count from 0 in the maps but from 1 in the keywords, so parameter 3 with kind
        // "V" is looked up as $P4V. A missing keyword comes back as "none", which equals no number
        // and makes the failure message readable.
        const auto keyword = [&r](const char* kind, int parameter) {
            const auto it = r.keywords.find(QStringLiteral("$P%1%2").arg(parameter + 1).arg(QLatin1String(kind)));
            return it == r.keywords.end() ? QStringLiteral("none") : it->second;
        };
        for (const auto& [pd, pair] : pds)
        {
            // The photodiode map may name a detector that the mask leaves out, and such an entry
            // is skipped. For PMTs the map and the mask must agree, so there the same condition is
            // an assertion.
            if (!(pdMask & (1 << pd)))
                continue;
            SCOPED_TRACE("photodiode " + std::to_string(pd));
            EXPECT_EQ(keyword("G", pair.first), QString::number(SettingsRoundTrip::PdGain(pd)));
            EXPECT_EQ(r.pdGain[pd], SettingsRoundTrip::PdGain(pd));
        }
        for (const auto& [pmt, pair] : pmts)
        {
            ASSERT_TRUE(pmtMask & (1 << pmt)) << pmt;
            SCOPED_TRACE("PMT " + std::to_string(pmt));
            for (int parameter : {pair.first, pair.second})
                if (parameter < 13)
                {
                    EXPECT_EQ(keyword("G", parameter), QString::number(SettingsRoundTrip::PmGain(pmt))) << parameter;
                    EXPECT_EQ(keyword("V", parameter), QString::number(SettingsRoundTrip::Volts(pmt))) << parameter;
                }
            EXPECT_EQ(r.pmGain[pmt], SettingsRoundTrip::PmGain(pmt));
            if (row.configuration < 7) {
                EXPECT_EQ(r.pmVolts[pmt], SettingsRoundTrip::Volts(pmt));
            }
        }
        engine.Shutdown();
    }
}

// The 2011 export of parameter names: both names whole or nothing.

TEST(SolvaneProExports, ParameterNamesCopyWholeOrNothing)
{
    CZarvoLibraryContext::Instance().Reset();
    ZarvoExports::ResetHandles();
    ASSERT_TRUE(InitZarvo13());
    CTestInstrumentDriver owned(8, 40000, 16);
    CTestInstrumentDriver* instrument = &owned;
    // The driver is a local of this test, and the registry is given a pointer to it as the base
    // class. The handle is therefore good only until the test ends, while the engine below is
    // handed over by unique_ptr.
    const ZarvoHandle driver =
        CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(instrument), CZarvoHandleRegistry::Kind::Driver);
    int status = -1;
    const ZarvoHandle engine =
        ZarvoExports::AdoptEngine(std::make_unique<CZarvoSallowmarAssayEngine>(), driver, &status);
    ASSERT_EQ(status, 0);
    // "FSC-HLin" has eight characters, so nine bytes are the smallest buffer that holds it with
    // its terminator.
    char longName[64] = "keep", shortName[9] = "keep";
    EXPECT_EQ(ZarvoAssayEngine_GetParameterName(engine, 0, longName, 64, shortName, 9), 0);
    EXPECT_STREQ(longName, "Forward Scatter (FSC-HLin)");
    EXPECT_STREQ(shortName, "FSC-HLin");
    // A short-name buffer of exactly the name's length has no room for the terminator.
    char small[8] = "keep";
    char other[64] = "keep";
    // The long name would fit easily, but the short one doesn't, and then neither buffer may be
    // touched. Both sizes have to be checked before the first copy.
    EXPECT_EQ(ZarvoAssayEngine_GetParameterName(engine, 0, other, 64, small, 8), -1);
    EXPECT_STREQ(small, "keep");
    EXPECT_STREQ(other, "keep");
    EXPECT_EQ(ZarvoAssayEngine_GetParameterName(engine, 99, other, 64, small, 8), -1);
    EXPECT_EQ(ZarvoAssayEngine_GetParameterName(0, 0, other, 64, small, 8), -1);
    EXPECT_EQ(ZarvoAssayEngine_GetParameterName(engine, 0, nullptr, 64, small, 8), -1);

    // The calibration switch keeps PMT 0's gain and gives it back.
    CZarvoRunDriver* run = instrument->GetRunDriver();
    run->SetPMGain(0, 300);
    ZarvoInstrumentDriver_SetReadCalibrationSettings(driver, true);
    run->SetPMGain(0, 40);
    ZarvoInstrumentDriver_SetReadCalibrationSettings(driver, false);
    int gain = 0;
    EXPECT_EQ(run->GetPMGain(0, gain), 0);
    EXPECT_EQ(gain, 300);
    // Handle 0 names no driver, and the call must simply return.
    ZarvoInstrumentDriver_SetReadCalibrationSettings(0, true);
    // The engine is shut down through its handle, so this has to come before the handles are
    // reset.
    ShutdownZarvoAssayEngine(engine);
    ZarvoExports::ResetHandles();
}

// ---- conversion of the older expression assays' files --------------------------------------------------


namespace
{
// Runs the script with a command and a folder and passes on its result, which callers compare with
// 0. The output pointer may be left out; tests that pass it show the script's text when the check
// fails.
int OldFiles(const char* command, const QString& folder, QString* output = nullptr)
{
    return RunPython(QStringLiteral(ZARVO_OLD_FILES_SCRIPT), {QString::fromLatin1(command), folder}, output);
}

struct ConversionRig : ExportedEngineRig
{
    ConversionRig()
        : ExportedEngineRig(4, [](ZarvoHandle driver, int* status) {
              return ZarvoExports::AdoptEngine(std::make_unique<CZarvoSallowmarAssayEngine>(), driver, status);
          })
    {
    }
};
} // namespace

// Opening the older assays' files converts them in place: the independent reader finds the new numbering,
// names and configurations; a five-parameter file is stamped as this engine's.
TEST(SolvaneProConversion, OlderFilesAreConvertedWhenOpened)
{
    QTemporaryDir dir;
    QString output;
    // "write" creates the old files and "check" at the end reads them again, so the sessions have
    // to be closed in between for the converted content to be on disk.
    ASSERT_EQ(OldFiles("write", dir.path(), &output), 0) << output.toStdString();
    ConversionRig rig;
    // The old files' settings reach the instrument only within its range: "$P4V" 610 for PMT 0, not
    // "$P8V" 1200 for PMT 2.
    CZarvoRunDriver& run = rig.instrument->Run();
    // PMT 2 must be in use and must not already stand at 1200. Otherwise an unchanged voltage
    // would say nothing about whether the value out of range was held back.
    ASSERT_TRUE(run.GetPMTstoUse() & (1 << 2));
    int before = 0;
    ASSERT_EQ(run.GetPMHighVoltage(2, before), 0);
    ASSERT_NE(before, 1200);
    for (const char* name : {"four.fcs", "plus20.fcs"})
    {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        const ZarvoHandle session = rig.Open(path);
        ASSERT_GT(session, 0);
        // Saved under its own name, as the host saves an analysed file.
        EXPECT_EQ(ZarvoAssayEngine_CloseFCSSession(rig.engine, session, QFile::encodeName(path).constData()), 0);
    }
    int volts = 0;
    EXPECT_EQ(run.GetPMHighVoltage(0, volts), 0);
    EXPECT_EQ(volts, 610);
    EXPECT_EQ(run.GetPMHighVoltage(2, volts), 0);
    EXPECT_EQ(volts, before);
    EXPECT_EQ(OldFiles("check", dir.path(), &output), 0) << output.toStdString();
    CZarvoFCSFile plus20;
    ASSERT_EQ(plus20.Open(dir.filePath("plus20.fcs"), ZarvoRead), 0);
    // A data set has to be parsed before its keywords can be asked for.
    ASSERT_EQ(plus20.ParseDataset(0), 0);
    QString assay;
    EXPECT_EQ(plus20.GetKeywordValue("ZRV$ASSAYTYPE", assay), 0);
    EXPECT_EQ(assay, "SOLVANEPRO80");
}

// Which files the engine opens for analysis, appends to, and takes settings from (1 as they are, 2 after
// conversion, 0 not at all), on an instrument of configuration 2.
TEST(SolvaneProConversion, CompatibilityVerdicts)
{
    QTemporaryDir dir;
    const QString version = QStringLiteral("2.2.1.4");
    // The version is a process-wide setting that the verdicts depend on. The script receives the
    // same string to stamp its files, and the setting is emptied again at the end of the test.
    QCoreApplication::setApplicationVersion(version);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZARVO_OLD_FILES_SCRIPT), QStringLiteral("verdicts"), dir.path(), version});
    // The wait ends after 60 seconds, and it also fails if the interpreter couldn't be started.
    // The exit code means something only once the process has finished.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    CTestInstrumentDriver driver(4, 40000, 12);
    CZarvoSallowmarAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    // The rows below hold for configuration 2 only, so a different type on this instrument stops
    // the test here.
    ASSERT_EQ(engine.GetConnectedInstrumentType(), 2);
    struct Row
    {
        const char* file;
        int analysis, append, settings;
    };
    // Appending asks the most: the engine's own assay, the same configuration and the same
    // version. Another version rules out appending only, and another configuration rules out the
    // settings as well. Files that need conversion answer 2 for analysis, but 0 for appending.
    const Row rows[] = {
        {"own.fcs", 1, 1, 1},
        {"own_other_configuration.fcs", 1, 0, 0},
        {"own_other_version.fcs", 1, 0, 1},
        {"sallowmar.fcs", 1, 0, 0},
        {"plus20.fcs", 2, 0, 2},
        {"plus20_other_configuration.fcs", 2, 0, 0},
        {"mixed.fcs", 0, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(dir.filePath(row.file), ZarvoRead), 0);
        // The two flags select the question: both false asks about analysis, the first about
        // appending and the second about taking settings.
        EXPECT_EQ(engine.DetermineFCSAssayCompatibility(&file, false, false), row.analysis);
        EXPECT_EQ(engine.DetermineFCSAssayCompatibility(&file, true, false), row.append);
        EXPECT_EQ(engine.DetermineFCSAssayCompatibility(&file, false, true), row.settings);
    }
    QCoreApplication::setApplicationVersion(QString());
    engine.Shutdown();
}

#ifdef ZARVO_PLUS4_SESSION
// A session the legacy four-parameter engine wrote (its PM3 parameter declared): taken for analysis after
// conversion, converted as configuration 2 into this build's names, every event kept.
TEST(SolvaneProConversion, ALegacyFourParameterSessionConvertsAsConfigurationTwo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plus4.fcs");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZARVO_PLUS4_SESSION), path));
    // The copy takes over the permissions of its source, which may be read-only, while the
    // conversion below has to write to it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    CTestInstrumentDriver driver(4, 40000, 12);
    CZarvoSallowmarAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    {
        // The inner block ends this reader's life before the same file is opened for update.
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoRead), 0);
        EXPECT_EQ(engine.DetermineFCSAssayCompatibility(&file, false, false), 2);
        EXPECT_EQ(engine.DetermineFCSAssayCompatibility(&file, true, false), 0);
    }
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    // The array from encodeName is a temporary that lives until the end of this statement, so its
    // pointer may be used within the call but not kept.
    ASSERT_EQ(files->OpenFCSSession(QFile::encodeName(path).constData(), ZarvoUpdate, session, false, false), 0);
    ASSERT_TRUE(session);
    ASSERT_EQ(session->GetNumDatasets(), 2);
    // Event counts are noted before the conversion and compared with the repository afterwards.
    // The two data sets hold 1000 and 1001 events, so mixing them up would be noticed too.
    std::vector<int> totals;
    for (int d = 0; d < 2; ++d)
    {
        QString total;
        ASSERT_EQ(session->GetKeywordValue(d, QStringLiteral("$TOT"), total), 0);
        totals.push_back(total.trimmed().toInt());
    }
    EXPECT_EQ(totals, std::vector<int>({1000, 1001}));
    ASSERT_EQ(engine.ConvertOldFCS(session), 0);
    EXPECT_EQ(engine.GetCurrentDatasetInstrumentType(), 2);
    for (int d = 0; d < 2; ++d)
    {
        ASSERT_EQ(files->ReadFCSDataset(session, d, true), 0);
        EXPECT_EQ(engine.GetActiveEventRepository()->GetNumEvents(), totals[size_t(d)]) << d;
        // Keyword numbers start at 1, so $P2N and $P4N are indices 1 and 3 of the configuration 2
        // layout: GRN-HLog and RED-HLog.
        QString name;
        ASSERT_EQ(session->GetKeywordValue(d, QStringLiteral("$P2N"), name), 0);
        EXPECT_EQ(name, "GRN-HLog") << d;
        ASSERT_EQ(session->GetKeywordValue(d, QStringLiteral("$P4N"), name), 0);
        EXPECT_EQ(name, "RED-HLog") << d;
    }
    EXPECT_EQ(files->CloseFCSSession(session, nullptr), 0);
    engine.Shutdown();
}
#endif

// A file whose second data set cannot be converted (nine parameters where the maps need ten) is refused
// and left byte for byte as it was, its first data set included.
TEST(SolvaneProConversion, AFileFailingMidwayStaysAsItWas)
{
    QTemporaryDir dir;
    QString output;
    ASSERT_EQ(OldFiles("write", dir.path(), &output), 0) << output.toStdString();
    // The rig is a temporary that lives until this statement ends, so the engine is up for the
    // whole check. The file comes from the same "write" command as the convertible ones.
    ExpectRefusedAndUnchanged(ConversionRig(), dir.filePath("broken.fcs"));
}

// ---- protocols ---------------------------------------------------------------------------------------------

// Every step of the four step protocols is well-formed XML by an independent parser, and the tables have
// the lengths, descriptions and forced-step rows of the build.
TEST(SolvaneProProtocols, StepTablesAreWellFormed)
{
    namespace S = ZarvoSolvaneProSteps;
    ExpectStepTablesWellFormed({
        {"tube adjust", S::TubeAdjustSettings(), 17, 8, "Begin a New Data Set"},
        {"tube sampling", S::TubeSampling(), 12, 7, "Ready for Next Sample"},
        {"plate adjust", S::PlateAdjustSettings(), 8, 4, "Adjust Settings Completed"},
        {"plate sampling", S::PlateSampling(40000), 12, 7, "Current Sample Acquired"},
    });
    // The rate passed in ends up in the XML of the first step, so the plate table is built for
    // each rate and can't be one shared constant.
    EXPECT_TRUE(S::PlateSampling(20000)[0].strXML.contains("<RawDataRate freq='20000' />"));
    EXPECT_TRUE(S::PlateSampling(40000)[0].strXML.contains("<RawDataRate freq='40000' />"));
    // Index 9 is the tenth step. Tube and plate sampling have tables of equal length but differ
    // here, 250 against 500, so neither can stand in for the other.
    EXPECT_TRUE(S::TubeSampling()[9].strXML.contains("speed='250'"));
    EXPECT_TRUE(S::PlateSampling(40000)[9].strXML.contains("speed='500'"));
}

// Step times follow the capillary run speed: speeds the table does not name keep the times the last run
// left, and the host's time to acquire goes to the acquiring step.
TEST(SolvaneProProtocols, StepTimesFollowTheCapillarySpeed)
{
    CTestInstrumentDriver driver(8, 40000, 16);
    CZarvoSallowmarAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    // The two local types exist only to reach the step list of their base classes. Step numbers
    // count from 1, so Time(4) reads element 3.
    struct Plate : CZarvoSallowmarSamplingProtocol
    {
        long Time(int step) const { return m_vecSteps[static_cast<size_t>(step - 1)].lnTimeAllocated; }
    } plate;
    struct Tube : CZarvoSolvaneProAdjustSettingsProtocolBlue
    {
        long Time(int step) const { return m_vecSteps[static_cast<size_t>(step - 1)].lnTimeAllocated; }
    } tube;
    ASSERT_EQ(plate.Create(&engine), 0);
    ASSERT_EQ(tube.Create(&engine), 0);
    // The speed has to be set on the engine first, because the step times are worked out from it
    // when the protocol starts and its state is reinitialized.
    const auto run = [&](CZarvoProtocol& protocol, int speed) {
        engine.SetCapillaryRunSpeed(speed);
        protocol.OnStart();
        protocol.ReinitializeProtocolState();
    };
    struct Row
    {
        int speed;
        long plateFlow, tubeFlow, tubeAdjust;
    };
    // The order of the rows matters, since the protocols keep their state between them. Speed 7
    // first shows a plate flow time of 6000, speed 10 sets it to 4000, and the second 7 leaves it
    // at 4000. Sorting the rows or using new protocols for each would change the results.
    const Row rows[] = {{7, 6000, 6000, 210000}, {10, 4000, 6000, 210000}, {7, 4000, 6000, 210000},
                        {1, 10000, 12000, 600000}, {2, 8000, 10000, 420000}, {5, 4000, 6000, 210000}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.speed);
        run(plate, row.speed);
        run(tube, row.speed);
        EXPECT_EQ(plate.Time(4), row.plateFlow);
        EXPECT_EQ(tube.Time(4), row.tubeFlow);
        EXPECT_EQ(tube.Time(8), row.tubeAdjust);
    }
    // The new limit goes to step 7 of the plate protocol, unlike the flow time at step 4 that the
    // rows check.
    plate.ChangeMaxTimeToAcquire(4321);
    EXPECT_EQ(plate.Time(7), 4321);
    engine.Shutdown();
}

// Gains and voltages another process set in the control page reach the instrument, and the one
// process-wide call-back hears of it once per check that applied something.
TEST(SolvaneProEngine, ControlPageChangesCallTheGainAndVoltageCallback)
{
    // The call-back captures nothing, so the counter has to be static for it to reach. A static
    // keeps its value when the test is repeated in one process, hence the reset on the next line.
    static int calls = 0;
    calls = 0;
    CTestInstrumentDriver driver(8, 40000, 16);
    CZarvoSallowmarAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoSallowmarAssayEngine::RegisterUpdateGainAndVoltageCallback([] { ++calls; });
    {
        CZarvoSharedSegment page(QStringLiteral("ZarvoControlPage"));
        ASSERT_TRUE(page.Attach());
        // Both writes are made under one lock, so a reader that takes the lock finds either both
        // of them or neither.
        ASSERT_TRUE(page.Lock());
        auto* bytes = static_cast<unsigned char*>(page.Data());
        const qint16 voltage = 612;
        // The offset is 3 + 2 * 4 = 11, which is odd, so the two bytes are copied and not stored
        // through a qint16 pointer, which would need alignment.
        std::memcpy(bytes + 3 + 2 * 4, &voltage, 2);
        bytes[19 + 4] = 1;
        page.Unlock();
    }
    EXPECT_TRUE(engine.CheckShMemControlPage());
    EXPECT_EQ(calls, 1);
    // The first check uses up the change. A second one with nothing new returns false and leaves
    // the counter at 1.
    EXPECT_FALSE(engine.CheckShMemControlPage());
    EXPECT_EQ(calls, 1);
    // The registration outlives this engine, so it is removed here; otherwise later tests would
    // still call into this counter.
    CZarvoSallowmarAssayEngine::RegisterUpdateGainAndVoltageCallback(nullptr);
    engine.Shutdown();
}

// The build's own exports: the channel count of the current data set's configuration (six and eight for
// configurations 5 to 7, where the older form answered four), the baselines and the firmware check.
TEST(SolvaneProExports, ChannelCountsBaselinesAndFirmware)
{
    CZarvoLibraryContext::Instance().Reset();
    ZarvoExports::ResetHandles();
    ASSERT_TRUE(InitZarvo13());
    CTestInstrumentDriver device(8, 40000, 16);
    const ZarvoHandle driver = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&device),
                                                                    CZarvoHandleRegistry::Kind::Driver);
    // The engine as the factory makes it, with the data set's configuration settable.
    struct Probe : CZarvoSallowmarAssayEngine
    {
        void Set(short configuration) { m_shInstrumentType = configuration; }
    };
    auto made = std::make_unique<Probe>();
    // The plain pointer is taken before the unique_ptr is moved away. It stays usable until the
    // engine is shut down at the end of the test.
    Probe* probe = made.get();
    int status = -1;
    const ZarvoHandle engine = ZarvoExports::AdoptEngine(std::move(made), driver, &status);
    ASSERT_NE(engine, 0);
    ASSERT_EQ(status, 0);
    // Indexed by configuration. The unknown ones, 0 and 8, answer 4. Configuration 6 answers 6
    // although its layout measures five channels, so this count isn't the size of the channel map.
    const int expected[] = {4, 3, 4, 4, 5, 6, 6, 8, 4};
    for (short configuration = 0; configuration <= 8; ++configuration)
    {
        probe->Set(configuration);
        EXPECT_EQ(ZarvoInstrumentDriver_GetSupportedNumChannels(engine), expected[configuration]) << configuration;
    }
    EXPECT_EQ(ZarvoInstrumentDriver_GetSupportedNumChannels(0), -1);
    auto* pro = dynamic_cast<CZarvoSallowmarAssayEngine*>(ZarvoExports::Engine(engine));
    // Two baselines exist for a channel, one in the assay engine and one in its event detection.
    // They get different values here to show which one the export's last argument selects: true
    // the engine's 1234, false the detection's 777.
    pro->SetBaselineValue(3, 1234);
    pro->GetEventDetectionEngine()->SetBaselineValue(3, 777);
    EXPECT_EQ(ZarvoSallowmarAssayEngine_GetChannelBaseline(engine, 3, true), 1234);
    EXPECT_EQ(ZarvoSallowmarAssayEngine_GetChannelBaseline(engine, 3, false), 777);
    // Channels run from 0 to 7. Channel 8 and handle 0 both answer 0, which a caller can't tell
    // from a real baseline of 0.
    EXPECT_EQ(ZarvoSallowmarAssayEngine_GetChannelBaseline(engine, 8, true), 0);
    EXPECT_EQ(ZarvoSallowmarAssayEngine_GetChannelBaseline(0, 3, true), 0);
    // Not a plate run driver: acquisition is allowed.
    EXPECT_TRUE(ZarvoSallowmarAssayEngine_CanAcquire(engine));
    EXPECT_FALSE(ZarvoSallowmarAssayEngine_CanAcquire(0));
    ShutdownZarvoAssayEngine(engine);
    ZarvoExports::ResetHandles();
}

// Aborting the clean-and-rinse chain leaves no flag of its own on the quick clean, which a quick clean
// started elsewhere would otherwise inherit.
TEST(SolvaneProProtocols, AbortedRinseClearsTheQuickCleanFlags)
{
    CTestInstrumentDriver driver(8, 40000, 16);
    CZarvoSallowmarAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoProtocol* rinse = nullptr;
    CZarvoProtocol* quick = nullptr;
    // Both protocols are looked up in the engine by their exact names. The pointers are borrowed,
    // so they are used only before the engine shuts down.
    ASSERT_EQ(engine.FindProtocol("MaybeClean Protocol", rinse), 0);
    ASSERT_EQ(engine.FindProtocol("Quick Clean Protocol", quick), 0);
    auto* quickClean = dynamic_cast<CZarvoQuickCleanProtocolTivan96*>(quick);
    ASSERT_NE(quickClean, nullptr);
    // The flag is set by hand and the rinse is aborted without having been started, so the
    // clearing must not depend on how far the chain had run.
    quickClean->SetMaybeCleanFlag(true);
    EXPECT_EQ(rinse->OnAbort(), 0);
    EXPECT_FALSE(quickClean->IsMaybeClean());
    EXPECT_EQ(rinse->GetStatus(), CZarvoProtocol::ProtocolIdle);
    engine.Shutdown();
}
