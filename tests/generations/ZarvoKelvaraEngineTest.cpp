// The quantitation engine on the older core: layouts of configurations 1 to 6, event filling, the current
// layouts, the application record, data-set keywords and compatibility, the settings file and the session
// section with their faults, the refused setters and the exports' buffer rules.
#include "CZarvoKelvaraAssayEngine.h"
#include "ZarvoKelvara.h"

#include "base/CZarvoHandleRegistry.h"
#include "base/CZarvoUtility.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFile.h"
#include "generations/2011/CZarvoDriverSettings2011.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/older/ZarvoOlderForm.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "GenerationTestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

namespace
{
// Gives the tests write access to the two instrument types the engine holds. Both setters only
// assign the member and rebuild nothing, so a test must call PrepareEventDetection or
// ResetAssayParams afterwards before it looks at the repository.
struct Probe : CZarvoKelvaraAssayEngine
{
    void SetConfiguration(short configuration) { m_shInstrumentType = configuration; }
    void SetConnected(short configuration) { m_shConnectedInstrumentType = configuration; }
};

// Joins the short names in parameter order. A parameter without a name adds an empty string, so
// nameless ones at the end show up as trailing spaces; the layout test trims these and checks the
// count separately.
QString ShortNames(CZarvoEventRepository* r)
{
    QStringList names;
    for (int i = 0; i < r->GetNumParameters(); ++i)
    {
        QString longName, shortName;
        r->GetParameterName(i, longName, shortName);
        names << shortName;
    }
    return names.join(' ');
}

// A file that cannot be opened gives an empty array, the same as an empty file, so callers compare
// against content or size rather than test for success.
QByteArray ReadAll(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The ASSERT leaves only this helper, not the test that called it. The bytes reach the disk when
// the QFile closes at the end of the function, so the path can be read as soon as the call
// returns.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

struct KelvaraEngine : ::testing::Test
{
    // Declared before the engine because members are destroyed in reverse order: the engine holds
    // a pointer to this driver from Initialize on and must go first. The arguments give six
    // channels and 16-bit samples.
    CTestInstrumentDriver driver{6, 40000, 16};
    Probe engine;
    QTemporaryDir dir;

    void SetUp() override
    {
        // The form is chosen before Initialize, as in the tests here that build their own engine;
        // it is a free function's setting and not a property of this engine object.
        SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
        ASSERT_EQ(engine.Initialize(&driver), 0);
    }
    void TearDown() override { engine.Shutdown(); }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(KelvaraEngine, Identity)
{
    QString name, display, ext;
    engine.GetName(name);
    engine.GetDisplayName(display);
    engine.GetExtName(ext);
    EXPECT_EQ(name, "Kelvara");
    EXPECT_EQ(ext, "KLV");
    // Compared as eight-bit text, because the name ends in the single byte 0x99, the trade mark
    // sign in Windows-1252.
    EXPECT_EQ(CZarvoUtility::ToEightBit(display), QByteArray("Zarvo Kelvara\x99"));
    EXPECT_EQ(engine.GetStdCurveUnit(), QStringLiteral("pg/µL"));
    EXPECT_EQ(engine.GetDilutionFactors(), "1,2,3,4,5,8,10");
    EXPECT_TRUE(engine.GetStdQtys().isEmpty());
    EXPECT_EQ(engine.GetESFStepTime(), 10000);
    EXPECT_TRUE(engine.IsCustomTimeToAcquireAllowed());
    EXPECT_EQ(engine.GetMaxTimeToAcquire(false, true), 300000);
    // On a fresh map no wells are grouped: each one is its own replicate, so well 5 carries
    // replicate 5.
    for (int well = 0; well < CZarvoKelvaraPlateMap::kWells; ++well)
        EXPECT_EQ(engine.PlateMap().Well(well)->replicate, well);
}

TEST_F(KelvaraEngine, LayoutsOfEveryConfiguration)
{
    // One layout to build: areaWidth is the channel measured for area and width, with -1 for none;
    // count includes parameters that have no name; curve is the index of the standard curve
    // parameter expected by default.
    struct Row
    {
        short configuration;
        int areaWidth;
        int count;
        const char* names;
        int curve;
    };
    // Choosing an area channel adds three parameters (area, its logarithm and width), so
    // configuration 1 grows from 7 to 10. Configuration 3 is the exception and adds the width
    // alone, 9 to 10. A channel the configuration does not name still takes its three places: 6
    // with channel 4 has 14 parameters but 11 names. The curve index is the first logarithmic
    // height after the scatter heights, as YLW-HLog at 2 in configuration 3.
    const Row rows[] = {
        {1, -1, 7, "FSC-HLin YLW-HLog RED-HLog FSC-HLog YLW-HLin RED-HLin TIME", 1},
        {1, 2, 10, "FSC-HLin YLW-HLog RED-HLog FSC-HLog YLW-HLin RED-HLin TIME YLW-A YLW-ALog YLW-W", 1},
        {1, 0, 10, "FSC-HLin YLW-HLog RED-HLog FSC-HLog YLW-HLin RED-HLin TIME", 1}, // channel 0 names nothing
        {2, -1, 9, "FSC-HLin GRN-HLog YLW-HLog RED-HLog FSC-HLog GRN-HLin YLW-HLin RED-HLin TIME", 1},
        {3, -1, 9, "FSC-HLin SSC-HLin YLW-HLog RED-HLog FSC-HLog SSC-HLog YLW-HLin RED-HLin TIME", 2},
        {3, 0, 10, "FSC-HLin SSC-HLin YLW-HLog RED-HLog FSC-HLog SSC-HLog YLW-HLin RED-HLin TIME SSC-W", 2},
        {4, 0, 14,
         "FSC-HLin SSC-HLin GRN-HLog YLW-HLog RED-HLog FSC-HLog SSC-HLog GRN-HLin YLW-HLin RED-HLin TIME GRN-A "
         "GRN-ALog GRN-W", 2},
        {5, -1, 13,
         "FSC-HLin SSC-HLin GRN-HLog YLW-HLog RED-HLog NIR-HLog FSC-HLog SSC-HLog GRN-HLin YLW-HLin RED-HLin NIR-HLin "
         "TIME", 2},
        {6, 5, 14,
         "FSC-HLin GRN-HLog YLW-HLog RED-HLog NIR-HLog FSC-HLog GRN-HLin YLW-HLin RED-HLin NIR-HLin TIME FSC-A "
         "FSC-ALog FSC-W", 1},
        {6, 4, 14, "FSC-HLin GRN-HLog YLW-HLog RED-HLog NIR-HLog FSC-HLog GRN-HLin YLW-HLin RED-HLin NIR-HLin TIME", 1},
    };
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.configuration) + "/" + std::to_string(row.areaWidth));
        engine.SetConfiguration(row.configuration);
        detection->SetChannelForAreaWidthCalc(row.areaWidth);
        // Clears the choice first, so the index checked below has to come from
        // PrepareEventDetection and cannot be left over from the row before.
        engine.SetStdCurveParameter(-1, false);
        ASSERT_EQ(engine.PrepareEventDetection(), 0);
        CZarvoEventRepository* r = engine.GetActiveEventRepository();
        // The count is checked apart from the names because trimming hides the nameless parameters
        // at the end.
        EXPECT_EQ(r->GetNumParameters(), row.count);
        EXPECT_EQ(ShortNames(r).trimmed().toStdString(), row.names);
        EXPECT_EQ(engine.GetStdCurveParameter(), row.curve);
    }
    detection->SetChannelForAreaWidthCalc(-1);
    // Outside 1 to 6 nothing is built.
    engine.SetConfiguration(7);
    // The count is taken after the configuration changed and compared after the call:
    // PrepareEventDetection still reports 0 for configuration 7 but leaves the repository as it
    // stands.
    const int before = engine.GetActiveEventRepository()->GetNumParameters();
    EXPECT_EQ(engine.PrepareEventDetection(), 0);
    EXPECT_EQ(engine.GetActiveEventRepository()->GetNumParameters(), before);
}

// The channels follow the connected instrument; linear heights, widths and areas scaled at 16 bits; the
// logarithmic area of at most 1 is 0.
TEST_F(KelvaraEngine, EventValuesByName)
{
    // Configuration 5 has 13 parameters, and area channel 3 adds YLW-A, YLW-ALog and YLW-W at 13
    // to 15, which makes the 16 asserted below.
    engine.SetConfiguration(5);
    engine.GetEventDetectionEngine()->SetChannelForAreaWidthCalc(3);
    ASSERT_EQ(engine.PrepareEventDetection(), 0);
    CZarvoEventRepository* r = engine.GetActiveEventRepository();
    ASSERT_EQ(r->GetNumParameters(), 16);
    // Every channel gets its own value, so a parameter filled from the wrong channel shows:
    // channel 3 holds 3200 and 3.25, channel 5 holds 4800 and 5.25.
    float linear[6], logarithmic[6];
    for (int c = 0; c < 6; ++c)
    {
        linear[c] = 800.0f * (c + 1);
        logarithmic[c] = 0.25f + c;
    }
    // Filled with -7, which none of the checks expects, so a parameter the engine skipped cannot
    // pass by chance.
    std::vector<float> values(16, -7.0f);
    // The three numbers after the channel count are width, area and time, in that order: 80 comes
    // out in YLW-W, 0.5 in YLW-A and 3 in TIME.
    engine.SetEventParameters(linear, logarithmic, 6, 80.0f, 0.5f, 3.0f, values.data());
    // The linear factor is 0.125 here, so 4800 becomes 600. Logarithmic heights and the time pass
    // through without it.
    EXPECT_FLOAT_EQ(values[0], 4800.0f * 0.125f);  // FSC-HLin: channel 5
    EXPECT_FLOAT_EQ(values[3], 3.25f);             // YLW-HLog: channel 3, unscaled
    EXPECT_FLOAT_EQ(values[9], 3200.0f * 0.125f);  // YLW-HLin
    EXPECT_FLOAT_EQ(values[12], 3.0f);             // TIME
    EXPECT_FLOAT_EQ(values[13], 0.5f * 0.125f);    // YLW-A
    // The scaled area is 0.0625, whose logarithm would be negative; the engine writes 0 in its
    // place.
    EXPECT_FLOAT_EQ(values[14], 0.0f);             // YLW-ALog of 0.5
    EXPECT_FLOAT_EQ(values[15], 80.0f * 0.125f);   // YLW-W
    engine.SetEventParameters(linear, logarithmic, 6, 80.0f, 800.0f, 3.0f, values.data());
    // The logarithm is taken after scaling: 800 times 0.125 is 100, and log10 of 100 is 2. The
    // unscaled area would have given about 2.9.
    EXPECT_FLOAT_EQ(values[14], 2.0f);
    engine.GetEventDetectionEngine()->SetChannelForAreaWidthCalc(-1);
}

// The twelve layouts (configuration, parameter count) that stay; any other is rebuilt for the instrument.
TEST_F(KelvaraEngine, ResetKeepsOnlyTheCurrentLayouts)
{
    // Two counts for each configuration, with and without the area and width parameters. They
    // differ by three, and for configuration 3 by one.
    const std::pair<short, int> current[] = {{3, 10}, {3, 9}, {2, 12}, {2, 9}, {1, 10}, {1, 7},
                                             {4, 14}, {4, 11}, {5, 16}, {5, 13}, {6, 14}, {6, 11}};
    for (const auto& [configuration, count] : current)
    {
        SCOPED_TRACE(std::to_string(configuration) + "/" + std::to_string(count));
        engine.SetConfiguration(configuration);
        // The connected type matches the configuration here, which a layout also needs in order to
        // stay; the second loop shows what happens when it does not.
        engine.SetConnected(configuration);
        // Create gives the repository the bare count, without going through PrepareEventDetection,
        // so ResetAssayParams has just the configuration and the count to judge by.
        ASSERT_EQ(engine.GetActiveEventRepository()->Create(count, true), 0);
        engine.ResetAssayParams();
        EXPECT_EQ(engine.GetActiveEventRepository()->GetNumParameters(), count);
        EXPECT_EQ(engine.GetActiveEventRepository()->GetLinearScale(), 10000);
    }
    engine.SetConnected(6);
    // The first three counts belong to no layout. The pair 3 and 9 was kept above with instrument
    // 3 connected; with 6 connected it is rebuilt as well, so a valid count alone is not enough.
    for (const auto& [configuration, count] : {std::pair<short, int>{6, 12}, {2, 11}, {5, 14}, {3, 9}})
    {
        engine.SetConfiguration(configuration);
        ASSERT_EQ(engine.GetActiveEventRepository()->Create(count, true), 0);
        engine.ResetAssayParams();
        // The rebuild takes over the connected type 6 and then its plain layout, hence 11
        // parameters in all four cases.
        EXPECT_EQ(engine.GetInstrumentType(), 6);
        EXPECT_EQ(engine.GetActiveEventRepository()->GetNumParameters(), 11);
    }
}

// Each data set records the gain indices and high voltages the instrument was set to, at both parameters of
// every detector in use; reading it back sets the photodiode gains and the high voltages again (this form
// takes no PMT gains from a data set).
TEST(KelvaraEngineSetUp, DetectorSettingsRoundTripThroughADataSet)
{
    // What the driver reports, and the configuration Initialize is expected to derive from it.
    struct Row
    {
        int channels;
        bool sideScatter;
        short configuration;
    };
    // With six channels the side scatter decides between configurations 5 and 6. The rows with
    // fewer channels all have it and give 1, 2 and 4.
    const Row rows[] = {{3, true, 1}, {4, true, 2}, {5, true, 4}, {6, true, 5}, {6, false, 6}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.configuration);
        SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
        QTemporaryDir dir;
        CTestInstrumentDriver driver(row.channels, 40000, 16);
        // Must come before Initialize, which settles the configuration; a later change would not
        // be seen by the check on the instrument type below.
        driver.Run().SetSideScatter(row.sideScatter);
        CZarvoKelvaraAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        ASSERT_EQ(engine.GetInstrumentType(), row.configuration);
        const CZarvoDriverSettings2011* form = CZarvoDriverSettings2011::Of(&driver);
        ASSERT_NE(form, nullptr);
        // Both maps lead from a detector number to a pair of parameter indices; the checks below
        // look up the keywords of those parameters.
        const auto pds = form->PDParamMap();
        const auto pmts = form->PMTParamMap();
        const short pdMask = driver.Run().GetPDstoUse();
        // Without this an empty map would let the PMT loop run zero times and the test pass with
        // nothing checked.
        ASSERT_FALSE(pmts.empty());

        const SettingsRoundTrip r = RoundTripSettings(engine, driver.Run(), dir.filePath("k.fcs"));
        // Keywords number the parameters from 1 while the maps count from 0, so parameter 0 is
        // looked up as "$P1G" or "$P1V". A missing keyword yields "none", which equals no number
        // and reads clearly in a failure.
        const auto keyword = [&r](const char* kind, int parameter) {
            const auto it = r.keywords.find(QStringLiteral("$P%1%2").arg(parameter + 1).arg(QLatin1String(kind)));
            return it == r.keywords.end() ? QStringLiteral("none") : it->second;
        };
        for (const auto& [pd, pair] : pds)
        {
            // One bit for each photodiode: with a mask of 5, numbers 0 and 2 are checked and 1 is
            // passed over, since an unused photodiode has no settings to expect.
            if (!(pdMask & (1 << pd)))
                continue;
            SCOPED_TRACE("photodiode " + std::to_string(pd));
            EXPECT_EQ(keyword("G", pair.first), QString::number(SettingsRoundTrip::PdGain(pd)));
            EXPECT_EQ(r.pdGain[pd], SettingsRoundTrip::PdGain(pd));
        }
        // The voltage is compared at both parameters and again after reading. The gain is compared
        // as a keyword only, since the data set's PMT gains are not taken back.
        for (const auto& [pmt, pair] : pmts)
        {
            SCOPED_TRACE("PMT " + std::to_string(pmt));
            EXPECT_EQ(keyword("G", pair.first), QString::number(SettingsRoundTrip::PmGain(pmt)));
            EXPECT_EQ(keyword("V", pair.first), QString::number(SettingsRoundTrip::Volts(pmt)));
            EXPECT_EQ(keyword("V", pair.second), QString::number(SettingsRoundTrip::Volts(pmt)));
            EXPECT_EQ(r.pmVolts[pmt], SettingsRoundTrip::Volts(pmt));
        }
        engine.Shutdown();
    }
}

TEST(KelvaraEngineSetUp, ApplicationRecord)
{
    SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
    for (const int channels : {6, 5, 4})
    {
        SCOPED_TRACE(channels);
        CTestInstrumentDriver driver(channels, 40000, 12);
        // The words are stored before Initialize, and the record is read straight after it. All
        // six values differ, so a value landing in the wrong place of the record is noticed.
        const int words[][2] = {{40, 333}, {41, 601}, {42, 602}, {20, 420}, {21, 421}, {22, 422}};
        for (const auto& [word, value] : words)
            driver.SetSettingsWord(word, static_cast<short>(value));
        CZarvoKelvaraAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        // The places do not follow the order of the words: 41 and 42 go to a[2] and a[3], but 22
        // goes to a[4] and 21 to a[5].
        const short* a = engine.GetApplicationParamsArray();
        // The one entry that is not a plain copy: the driver's photodiode gain correction is added
        // to word 40.
        EXPECT_EQ(a[0], 333 + driver.Run().GetPDGainCorrectionFactor());
        // Word 20 is used with six channels; with five or four the entry stays 0 although the word
        // is set.
        EXPECT_EQ(a[1], channels == 6 ? 420 : 0);
        EXPECT_EQ(a[2], 601);
        EXPECT_EQ(a[3], 602);
        EXPECT_EQ(a[4], 422);
        EXPECT_EQ(a[5], 421);
        // One less than the channel count, which is the number of the highest channel.
        EXPECT_EQ(a[13], channels == 6 ? 5 : channels == 5 ? 4 : 3);
        EXPECT_EQ(a[14], 100);
        // 12-bit samples: no up-sampling.
        EXPECT_FALSE(engine.GetEventDetectionEngine()->IsUpsamplingEnabled());
        engine.Shutdown();
    }
}

TEST_F(KelvaraEngine, DataSetKeywordsRoundTrip)
{
    ASSERT_EQ(engine.ResetLogFile(), 0);
    engine.GetEventDetectionEngine()->SetBaselineValue(2, 345);
    // Sets the mark from which new entries are counted. The warning must follow this call: it is
    // the single entry behind the error count of 1 expected in the file.
    engine.UpdateLastNumErrWarnings();
    engine.AddLogEntry(ZarvoLogWarning, "w");
    const QByteArray bytes = WrittenKeywords(engine, Path("k.fcs"));
    // The slashes are the keyword delimiters and are part of the search, so a whole value has to
    // match: "/345/" would not be found in 3450.
    EXPECT_TRUE(bytes.contains("/ZRV$ASSAYTYPE/KELVARA/"));
    EXPECT_TRUE(bytes.contains("/ZRV$ERRORCOUNT/1/"));
    EXPECT_TRUE(bytes.contains("/ZRV$Channel2Baseline/345/"));
    EXPECT_TRUE(bytes.contains("/ZRV$Channel5Baseline/0/"));
    // Six channels are numbered 0 to 5. The search leaves out the delimiters and the value so that
    // the keyword is found missing in any form.
    EXPECT_FALSE(bytes.contains("ZRV$Channel6Baseline"));
    EXPECT_TRUE(bytes.contains("/ZRV$CompensationPM"));

    // A second engine on its own driver, so the baseline and the count read below can come only
    // from the file and not from the state of the engine that wrote it.
    CTestInstrumentDriver other(6, 40000, 16);
    Probe reader;
    ASSERT_EQ(reader.Initialize(&other), 0);
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(Path("k.fcs"), ZarvoRead), 0);
    // The data set has to be parsed after opening and before BeginReadFCS, which takes its
    // keywords from the parsed file.
    ASSERT_EQ(file.ParseDataset(0), 0);
    ASSERT_EQ(reader.BeginReadFCS(&file), 0);
    EXPECT_EQ(reader.GetBaselineValue(2), 345);
    bool valid = false;
    long count = 0;
    reader.GetNumErrorWarnings(valid, count);
    EXPECT_TRUE(valid);
    EXPECT_EQ(count, 1);
    // No stored channel map: the six-channel one, on a repository of the data set's count.
    auto* r = CZarvoEventRepository2011::Of(reader.GetActiveEventRepository());
    // Started at -1, so the indices checked below must have been set by the call. Channel 0 gives
    // 12 and 11, as in the last row of the implied maps further down.
    int lin = -1, log = -1;
    EXPECT_EQ(r->GetParamsForChannel(0, lin, log), 0);
    EXPECT_EQ(lin, 12);
    EXPECT_EQ(log, 11);
    reader.Shutdown();

    // Without an error count the count is not valid, and is not written again.
    const QString bare = Path("bare.fcs");
    // The callback adds no keywords, so this data set carries no error count.
    WrittenInto(bare, [](CZarvoFCSFile&) {});
    CZarvoFCSFile plain;
    ASSERT_EQ(plain.Open(bare, ZarvoRead), 0);
    ASSERT_EQ(plain.ParseDataset(0), 0);
    ASSERT_EQ(engine.BeginReadFCS(&plain), 0);
    engine.GetNumErrorWarnings(valid, count);
    EXPECT_FALSE(valid);
    // What was read decides what is written: having read a data set without a count, the same
    // engine leaves the keyword out of the next file.
    EXPECT_FALSE(WrittenKeywords(engine, Path("again.fcs")).contains("ZRV$ERRORCOUNT"));
}

// A data set written before the channel map was stored: the map its configuration implies, on a
// repository of its parameter count; without "$PAR" the read fails.
TEST_F(KelvaraEngine, ImpliedChannelMaps)
{
    struct Row
    {
        int configuration;
        const char* pairs; // channel:linear,logarithmic from the highest channel down
    };
    // The indices are places in the layouts tested above. In configuration 1, "3:0,3" is channel 3
    // with FSC-HLin at 0 and FSC-HLog at 3, and "2:4,1" is YLW-HLin at 4 and YLW-HLog at 1.
    // Channels the configuration lacks do not appear, and configurations 5 and 6 share one map.
    const Row rows[] = {
        {1, "3:0,3 2:4,1 1:5,2"},
        {2, "3:0,4 2:6,2 1:7,3 0:5,1"},
        {3, "3:0,4 2:6,2 1:7,3 0:1,5"},
        {4, "4:0,5 3:1,6 2:8,3 1:9,4 0:7,2"},
        {5, "5:0,5 4:1,6 3:8,3 2:9,4 1:7,2 0:12,11"},
        {6, "5:0,5 4:1,6 3:8,3 2:9,4 1:7,2 0:12,11"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.configuration);
        const QString path = Path("implied.fcs");
        // Writes the instrument type and no channel map, which leaves the engine to derive the map
        // from the configuration.
        WrittenInto(path, [&](CZarvoFCSFile& f) {
            CZarvoAssayEngine::WriteFCSKeywordValuePair(&f, "ZRV$INSTRUMENTTYPE", QString::number(row.configuration));
        });
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoRead), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        ASSERT_EQ(engine.BeginReadFCS(&file), 0);
        auto* r = CZarvoEventRepository2011::Of(engine.GetActiveEventRepository());
        // The map is not limited by the repository's size: this one has a single parameter, yet in
        // configuration 6 channel 0 still refers to 12 and 11.
        EXPECT_EQ(r->GetNumParameters(), 1) << "the data set's $PAR";
        QStringList pairs;
        for (int channel = 5; channel >= 0; --channel)
        {
            int lin = -1, log = -1;
            // A channel without parameters either makes the call fail or leaves the index at -1;
            // both are passed over.
            if (r->GetParamsForChannel(channel, lin, log) == 0 && lin >= 0)
                pairs << QStringLiteral("%1:%2,%3").arg(channel).arg(lin).arg(log);
        }
        EXPECT_EQ(pairs.join(' ').toStdString(), row.pairs);
    }
}

// Once no session is open the acquired data go; the standards keep their concentrations.
TEST_F(KelvaraEngine, SessionClosedClearsTheAcquiredData)
{
    // The arguments are well, point type, quantity, dilution and replicate. Type 0 is a standard,
    // whose quantity is a given concentration; for type 1 the quantity is a result.
    engine.SetWellInfo(0, 0, 10.0f, 1.0f, 0);
    engine.SetWellInfo(1, 1, -1.0f, 1.0f, 1);
    for (int well : {0, 1})
    {
        // Results are put straight into the wells as an acquisition would leave them. Writing 3
        // replaces the standard's 10, which is why 3 is the value that must survive the closing.
        engine.PlateMap().Well(well)->dataset = well;
        engine.PlateMap().Well(well)->mfi = 5.0f;
        engine.PlateMap().Well(well)->quantity = 3.0f;
    }
    engine.SessionClosed();
    EXPECT_EQ(engine.PlateMap().Well(0)->dataset, -1);
    EXPECT_FLOAT_EQ(engine.PlateMap().Well(0)->quantity, 3.0f);
    EXPECT_FLOAT_EQ(engine.PlateMap().Well(1)->quantity, -1.0f);
    EXPECT_FLOAT_EQ(engine.PlateMap().Well(1)->mfi, -1.0f);
}

// A driver whose serial number cannot be read: it returns an error and leaves the text untouched,
// which the engine must treat differently from an empty serial number.
struct SerialFails : CTestInstrumentDriver
{
    using CTestInstrumentDriver::CTestInstrumentDriver;
    int GetSerialNumber(QString&) override { return 1; }
};

TEST_F(KelvaraEngine, CompatibilityVerdicts)
{
    // A file of this assay from a five-channel (configuration 4) and from a six-channel instrument.
    const QString four = Path("four.fcs");
    const QString six = Path("six.fcs");
    // BeginWriteFCS records the configuration the engine has at that moment, so SetConfiguration
    // has to come before each write. The serial number is added by hand as SN-1 for both files.
    const auto write = [this](const QString& path) {
        WrittenInto(path, [this](CZarvoFCSFile& f) {
            engine.BeginWriteFCS(&f);
            CZarvoAssayEngine::WriteFCSKeywordValuePair(&f, "$CYTSN", "SN-1");
        });
    };
    engine.SetConfiguration(4);
    write(four);
    // The engine stays at configuration 6 from here on, so the first file differs from it and the
    // second agrees.
    engine.SetConfiguration(6);
    write(six);
    // Either flag demands the same configuration; the second one also asks for the serial number
    // to be compared.
    const auto verdict = [](CZarvoAssayEngine& e, const QString& path, bool a, bool b) {
        CZarvoFCSFile file;
        EXPECT_EQ(file.Open(path, ZarvoRead), 0);
        return e.DetermineFCSAssayCompatibility(&file, a, b);
    };
    // Another configuration: only when neither flag is set.
    EXPECT_EQ(verdict(engine, four, false, false), 1);
    EXPECT_EQ(verdict(engine, four, true, false), 0);
    EXPECT_EQ(verdict(engine, four, false, true), 0);
    // The same configuration: the serial number decides when asked.
    EXPECT_EQ(verdict(engine, six, true, false), 1);
    driver.SetSerialNumber(QStringLiteral("SN-1"));
    EXPECT_EQ(verdict(engine, six, true, true), 1);
    driver.SetSerialNumber(QStringLiteral("SN-2"));
    EXPECT_EQ(verdict(engine, six, true, true), 0);
    // "N/A" and an empty text count as no serial number, so there is nothing to compare and the
    // file is accepted.
    driver.SetSerialNumber(QStringLiteral("N/A"));
    EXPECT_EQ(verdict(engine, six, true, true), 1);
    driver.SetSerialNumber(QString());
    EXPECT_EQ(verdict(engine, six, false, true), 1);
    // A failed query is stricter than an unknown number: with the serial number asked for the
    // verdict is 0, and without it the same file is accepted.
    SerialFails failing(6, 40000, 16);
    CZarvoKelvaraAssayEngine other;
    ASSERT_EQ(other.Initialize(&failing), 0);
    EXPECT_EQ(verdict(other, six, true, true), 0);
    EXPECT_EQ(verdict(other, six, true, false), 1);
    other.Shutdown();
    // Another assay's file is never compatible.
    const QString foreign = Path("foreign.fcs");
    WrittenInto(foreign, [](CZarvoFCSFile& f) { CZarvoAssayEngine::WriteFCSKeywordValuePair(&f, "ZRV$ASSAYTYPE", "SOLVANEPRO80"); });
    // Asked with both flags off, the most lenient case, so the assay type alone causes the
    // refusal.
    EXPECT_EQ(verdict(engine, foreign, false, false), 0);
}

// The settings file: its byte layout, all 112 records restored in a fresh engine, the 49-byte empty file.
TEST_F(KelvaraEngine, SettingsFileRoundTrip)
{
    engine.SetStdQtys(QStringLiteral("10,20,40"));
    // Goes through the point types 0 to 5 and gives types 0 to 3 a replicate shared by two
    // neighbours. Well 9 gets type 3, quantity 14, dilution 1 and replicate 8; well 10 has type 4
    // and stays its own replicate.
    for (int well = 0; well < CZarvoKelvaraPlateMap::kWells; ++well)
        engine.SetWellInfo(well, well % 6, 5.0f + well, 1.0f + well % 3, well % 6 < 4 ? well - well % 2 : well);
    QString message;
    ASSERT_EQ(engine.WriteStdCurveSettings(Path("p.ZKV"), message), 0);
    EXPECT_EQ(message, "No Error");
    const QByteArray bytes = ReadAll(Path("p.ZKV"));
    QString text;
    engine.GetAssaySpecificSectionText(text);
    const QByteArray payload = CZarvoUtility::ToEightBit(text);
    // The length is nine digits with leading zeros after one space, and counts the bytes of the
    // payload alone. The payload brings its own closing semicolon, so "END" follows it directly.
    EXPECT_EQ(bytes, "ZARVO Kelvara;ver=1.0;START;Length=" + QByteArray::number(payload.size()).rightJustified(9, '0')
                         .prepend(' ') + ";" + payload + "END");

    CTestInstrumentDriver other(6, 40000, 16);
    CZarvoKelvaraAssayEngine fresh;
    ASSERT_EQ(fresh.Initialize(&other), 0);
    // Remembered before reading, because a settings file leaves the curve parameter alone, whereas
    // the session section further down does set it.
    const int parameter = fresh.GetStdCurveParameter();
    ASSERT_EQ(fresh.ReadStdCurveSettings(Path("p.ZKV"), message), 0);
    EXPECT_EQ(fresh.GetStdCurveParameter(), parameter) << "the file's parameter is not applied";
    EXPECT_EQ(fresh.GetStdQtys(), "10,20,40");
    for (int well = 0; well < CZarvoKelvaraPlateMap::kWells; ++well)
    {
        // Not every field comes back as it was set. Well 4 is of type 4, an empty well, so its
        // dilution of 2 returns as 1; well 1 is no standard, so its quantity of 6 returns as -1.
        const KVWellInfo* a = engine.PlateMap().Well(well);
        const KVWellInfo* b = fresh.PlateMap().Well(well);
        EXPECT_EQ(b->pointType, a->pointType) << well;
        EXPECT_EQ(b->replicate, a->replicate) << well;
        EXPECT_FLOAT_EQ(b->dilution, a->pointType == 4 ? 1.0f : a->dilution) << well;
        EXPECT_FLOAT_EQ(b->quantity, a->pointType == 0 ? a->quantity : -1.0f) << well;
    }
    // The replicate groups are not in the file as such; they must come out the same from the well
    // records.
    for (int type = 0; type < CZarvoKelvaraPlateMap::kGroupTypes; ++type)
        EXPECT_EQ(fresh.PlateMap().Heads(type), engine.PlateMap().Heads(type));
    fresh.Shutdown();

    // An empty payload: 49 bytes; reading it empties the map.
    CZarvoKelvaraPlateMap::Settings empty;
    engine.ResetWellMap();
    WriteAll(Path("e.ZKV"), "ZARVO Kelvara;ver=1.0;START;Length= 000000000;END");
    EXPECT_EQ(ReadAll(Path("e.ZKV")).size(), 49);
    // Occupies a well first, so that a read which did nothing would leave type 0 instead of the 4
    // of an empty well.
    engine.SetWellInfo(3, 0, 1.0f, 1.0f, 3);
    ASSERT_EQ(engine.ReadStdCurveSettings(Path("e.ZKV"), message), 0);
    EXPECT_EQ(engine.PlateMap().Well(3)->pointType, 4);
}

// Damaged files change nothing and say why.
TEST_F(KelvaraEngine, DamagedSettingsFilesChangeNothing)
{
    // The payload is 27 bytes: 7 for "1,u,$1;" and 20 for the record of well 3. A record holds
    // well, type, quantity, replicate and dilution, so the last two stand the other way round than
    // in SetWellInfo.
    const QByteArray good = "ZARVO Kelvara;ver=1.0;START;Length= 000000027;1,u,$1;3,0,5.0000,3,1.0000;END";
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // Apart from the file cut short, each replacement has the length of what it replaces, so the
    // total size and "END" stay in place and just the named part is wrong. "-1e308" and "nan" with
    // three spaces fill the six characters of "5.0000"; -1e308 is a valid double but beyond a
    // float's range of about 3.4e38. The cut at 30 bytes falls inside the word "Length".
    const Case cases[] = {
        {"no END", QByteArray(good).replace("END", "FIN"), "Settings file may be corrupt."},
        {"another header", QByteArray(good).replace("ver=1.0", "ver=2.0"), "Settings file may be corrupt."},
        {"no start marker", QByteArray(good).replace("START", "BEGIN"), "Settings file may be corrupt."},
        {"a length past the end", QByteArray(good).replace("000000027", "999999999"), "Settings file may be corrupt."},
        {"a negative length", QByteArray(good).replace(" 000000027", "-000000027"), "Settings file may be corrupt."},
        {"a well outside the map", QByteArray(good).replace(";3,0,", ";9,9,"), "Settings file may be corrupt."},
        {"cut short", good.left(30), "Settings file may be corrupt."},
        // The header, length and "END" kept, the payload overwritten with 0xFF; a standard quantity out of a
        // float's range, and one that is no number.
        {"a payload of 0xFF", good.left(good.indexOf(";1,u") + 1) + QByteArray(27, '\xff') + "END",
         "Settings file may be corrupt."},
        {"a quantity of -1e308", QByteArray(good).replace("Length= 000000027;1,u,$1;3,0,5.0000", "Length= 000000027;1,u,$1;3,0,-1e308"),
         "Settings file may be corrupt."},
        {"a quantity of nan", QByteArray(good).replace("3,0,5.0000,3,1.0000;END", "3,0,nan   ,3,1.0000;END"),
         "Settings file may be corrupt."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine.ResetWellMap();
        // Puts in values that the file does not hold. If the reader applied anything before it had
        // checked the whole file, the type, the dilution or the unit would have changed.
        engine.SetWellInfo(7, 2, 1.0f, 8.0f, 7);
        engine.SetStdCurveUnit(QStringLiteral("ng"));
        WriteAll(Path("bad.ZKV"), c.bytes);
        QString message;
        EXPECT_EQ(engine.ReadStdCurveSettings(Path("bad.ZKV"), message), 1);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(engine.PlateMap().Well(7)->pointType, 2);
        EXPECT_FLOAT_EQ(engine.PlateMap().Well(7)->dilution, 8.0f);
        EXPECT_EQ(engine.GetStdCurveUnit(), "ng");
    }
    QString message;
    EXPECT_EQ(engine.ReadStdCurveSettings(Path("missing.ZKV"), message), 1);
    EXPECT_EQ(message, "Could not open settings file.");
    // A folder where the file should be.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.ZKV")));
    EXPECT_EQ(engine.WriteStdCurveSettings(Path("taken.ZKV"), message), 1);
    EXPECT_EQ(message, "Could not create settings file.");
    // A file written again is replaced whole, never rewritten in place: a second name of the old file keeps
    // its bytes, so a write that breaks off cannot leave the old file half new.
    WriteAll(Path("old.ZKV"), good);
    ASSERT_EQ(::link(qPrintable(Path("old.ZKV")), qPrintable(Path("old-link.ZKV"))), 0);
    ASSERT_EQ(engine.WriteStdCurveSettings(Path("old.ZKV"), message), 0);
    EXPECT_EQ(ReadAll(Path("old-link.ZKV")), good);
    // Shows that the write took place; without it, a call that did nothing would also leave the
    // linked file unchanged.
    EXPECT_NE(ReadAll(Path("old.ZKV")), good);
    // No temporary file stays behind a failed write.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("taken.ZKV*")}, QDir::Files).size(), 0);
    // The undamaged text is accepted, so the refusals above are due to the damage and not to the
    // sample itself.
    WriteAll(Path("good.ZKV"), good);
    ASSERT_EQ(engine.ReadStdCurveSettings(Path("good.ZKV"), message), 0);
    EXPECT_EQ(engine.PlateMap().Well(3)->pointType, 0);
    EXPECT_EQ(engine.GetStdCurveUnit(), "u");
}

// The session's section: read with its parameter when its offsets lie within the file, ignored otherwise.
TEST_F(KelvaraEngine, SessionSection)
{
    // Parameter 4 and unit "u" with the lists, then one record: well 5, a standard of 2.5,
    // replicate 5, dilution 1. It is 30 bytes long.
    const QByteArray setup = "4,u,1,2$3;5,0,2.5000,5,1.0000;";
    // Builds a minimal FCS file: 10 bytes for the version and six offsets of 8 bytes make a
    // 58-byte header, so the text starts at 58 and its last byte is at 57 plus its size. The other
    // four offsets are 0.
    const auto session = [&](qint64 begin, qint64 end) {
        const QByteArray text = "/ZRV$ANALYSISSETUPBEGIN/" + QByteArray::number(begin).rightJustified(10, '0') +
                                "/ZRV$ANALYSISSETUPEND/" + QByteArray::number(end).rightJustified(10, '0') + "/";
        QByteArray bytes = "FCS3.0    " + QByteArray("58").rightJustified(8, ' ') +
                           QByteArray::number(57 + text.size()).rightJustified(8, ' ') +
                           QByteArray("0").rightJustified(8, ' ').repeated(4) + text;
        return bytes;
    };
    // A first pass with zeros just measures the length. The offsets are padded to ten digits, so
    // the second pass with the real ones is equally long. The text has 67 bytes, so the section
    // starts at 125 and ends before 155.
    QByteArray bytes = session(0, 0);
    const qint64 at = bytes.size();
    bytes = session(at, at + setup.size()) + setup;
    WriteAll(Path("s.fcs"), bytes);
    // A well the section does not mention; it must be empty afterwards, since the section replaces
    // the whole map and does not merge into it.
    engine.SetWellInfo(9, 1, -1.0f, 1.0f, 9);
    EXPECT_EQ(engine.ExtractAssaySpecificSection(Path("s.fcs")), 0);
    EXPECT_EQ(engine.GetStdCurveParameter(), 4);
    EXPECT_EQ(engine.PlateMap().Well(5)->pointType, 0);
    EXPECT_EQ(engine.PlateMap().Well(9)->pointType, 4);
    QString text;
    engine.GetAssaySpecificSectionText(text);
    EXPECT_EQ(text, "4,u,1,2$3;5,0,2.5000,5,1.0000;");

    // An end far beyond the file, an end before the begin, and a negative begin.
    for (const auto& [begin, end] : {std::pair<qint64, qint64>{at, at + 10000}, {at + 5, at}, {-1, at}})
    {
        // Set again in each pass, so that type 1 afterwards proves the map was not touched. The
        // call still returns 0: a section that is ignored is not an error.
        engine.SetWellInfo(9, 1, -1.0f, 1.0f, 9);
        WriteAll(Path("s.fcs"), session(begin, end) + setup);
        EXPECT_EQ(engine.ExtractAssaySpecificSection(Path("s.fcs")), 0);
        EXPECT_EQ(engine.PlateMap().Well(9)->pointType, 1) << begin << " " << end;
    }
}

TEST_F(KelvaraEngine, SettersRefuseTextsThatWouldNotReadBack)
{
    // Starts the log afresh, so the four warnings counted below are exactly those of the four
    // refused calls.
    ASSERT_EQ(engine.ResetLogFile(), 0);
    // Comma, semicolon and dollar sign separate the parts of the settings text. A unit may contain
    // none of the ones tried here, while the quantities are themselves a list and accept commas.
    EXPECT_FALSE(engine.SetStdCurveUnit(QStringLiteral("pg,µL")));
    EXPECT_FALSE(engine.SetStdCurveUnit(QStringLiteral("a;b")));
    EXPECT_FALSE(engine.SetStdQtys(QStringLiteral("1$2")));
    EXPECT_FALSE(engine.SetDilutionFactors(QStringLiteral("1;2")));
    EXPECT_EQ(engine.GetStdCurveUnit(), QStringLiteral("pg/µL"));
    EXPECT_EQ(engine.GetDilutionFactors(), "1,2,3,4,5,8,10");
    EXPECT_EQ(engine.GetNumLogEntriesBySeverity(ZarvoLogWarning), 4);
    EXPECT_TRUE(engine.SetStdQtys(QStringLiteral("5,10,20")));
    EXPECT_TRUE(engine.SetStdCurveUnit(QStringLiteral("ng/mL")));
    QString text;
    engine.GetAssaySpecificSectionText(text);
    // The accepted texts go through the section and back, which is the property the refusals
    // protect.
    ASSERT_TRUE(engine.ParseAnalysisSetup(text, true));
    EXPECT_EQ(engine.GetStdQtys(), "5,10,20");
    EXPECT_EQ(engine.GetStdCurveUnit(), "ng/mL");
}

// The exports: texts whole or not at all, an empty unit written, empty lists untouched, a well outside the
// map clearing the label only, messages at most 255 characters, bad handles.
TEST(KelvaraExports, BufferRules)
{
    SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
    // The library context and the handles are shared by the whole process, so both are cleared
    // before the library is initialised; otherwise earlier tests could leave entries behind.
    CZarvoLibraryContext::Instance().Reset();
    ZarvoExports::ResetHandles();
    ASSERT_TRUE(InitZarvo13());
    CTestInstrumentDriver device(6, 40000, 16);
    const ZarvoHandle driver = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&device),
                                                                    CZarvoHandleRegistry::Kind::Driver);
    int status = -1;
    const ZarvoHandle engine = CreateZarvoKelvaraAssayEngine(driver, &status);
    ASSERT_NE(engine, 0);
    ASSERT_EQ(status, 0);

    char buffer[64];
    // Filled with a known letter, so that an untouched buffer can be told from one that was
    // written to.
    std::memset(buffer, 'x', sizeof buffer);
    ZarvoKelvaraAssayEngine_GetStdCurveUnit(engine, buffer, 5);
    EXPECT_EQ(QByteArray(buffer, 5), "xxxxx") << "5 bytes and the terminator do not fit into 5";
    // Five characters and the terminator need exactly 6 bytes. The unit arrives as eight-bit text,
    // with the micro sign as the single byte 0xB5.
    ZarvoKelvaraAssayEngine_GetStdCurveUnit(engine, buffer, 6);
    EXPECT_STREQ(buffer, "pg/\xB5L");
    ZarvoKelvaraAssayEngine_SetStdCurveUnit(engine, "");
    ZarvoKelvaraAssayEngine_GetStdCurveUnit(engine, buffer, 7);
    EXPECT_STREQ(buffer, "");
    // An empty list is treated differently from an empty unit: the buffer is left alone, so a
    // caller has to clear it beforehand to notice.
    std::strcpy(buffer, "kept");
    ZarvoKelvaraAssayEngine_GetStdQtys(engine, buffer, 64);
    EXPECT_STREQ(buffer, "kept");
    ZarvoKelvaraAssayEngine_SetDilutionFactors(engine, "");
    ZarvoKelvaraAssayEngine_GetDilutionFactors(engine, buffer, 64);
    EXPECT_STREQ(buffer, "kept");
    ZarvoKelvaraAssayEngine_SetStdQtys(engine, "10,20");
    ZarvoKelvaraAssayEngine_GetStdQtys(engine, buffer, 64);
    EXPECT_STREQ(buffer, "10,20");

    ZarvoKelvaraAssayEngine_SetWellInfo(engine, 4, 0, 10.0f, 1.0f, 4);
    // Values the engine would not return, which shows that for well 200 the numbers are left as
    // they were and just the label is emptied.
    int type = -9, group = -9;
    float mfi = -9, quantity = -9, dilution = -9;
    std::strcpy(buffer, "old");
    ZarvoKelvaraAssayEngine_GetKVWellInfo(engine, 200, &type, &mfi, &quantity, &dilution, &group, buffer, 64);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(type, -9);
    EXPECT_FLOAT_EQ(quantity, -9.0f);
    ZarvoKelvaraAssayEngine_GetKVWellInfo(engine, 4, &type, &mfi, &quantity, &dilution, &group, buffer, 64);
    EXPECT_EQ(type, 0);
    EXPECT_FLOAT_EQ(quantity, 10.0f);
    // The group is a number of its own and not the replicate: well 4 was given replicate 4 and is
    // in group 0.
    EXPECT_EQ(group, 0);
    EXPECT_FLOAT_EQ(ZarvoKelvaraAssayEngine_GetAvgMFIForReplicate(engine, 5), -1.0f);
    EXPECT_EQ(ZarvoKelvaraAssayEngine_GetDatasetForWell(engine, 4), -1) << "no session";
    EXPECT_EQ(ZarvoKelvaraAssayEngine_GetWellForCurrentDataset(engine), -1);
    EXPECT_TRUE(ZarvoKelvaraAssayEngine_CanAcquire(engine)) << "not the plate instrument";

    // A file error's text, which carries the path, is cut to 255 characters.
    QTemporaryDir dir;
    // The folder is never created, so opening fails. The whole path is over 400 characters, more
    // than a message may hold.
    const QString folder = dir.filePath(QString(200, QLatin1Char('d')));
    const QString path = folder + QLatin1Char('/') + QString(200, QLatin1Char('f'));
    char message[512];
    std::memset(message, 'x', sizeof message);
    EXPECT_EQ(ZarvoKelvaraAssayEngine_ReadStdCurveSettings(engine, QFile::encodeName(path).constData(), message), 1);
    EXPECT_STREQ(message, "Could not open settings file.");
    EXPECT_EQ(ZarvoKelvaraAssayEngine_WriteStdCurveSettings(engine, QFile::encodeName(dir.filePath("ok.ZKV")).constData(),
                                                            message), 0);
    EXPECT_STREQ(message, "Could not open settings file.") << "the message is copied only on failure";
    // A full disk: the file error's text.
    CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64) { return qint64(0); });
    // While the hook reports 0 bytes, the write fails as on a full disk, and the export returns 1
    // and copies the text.
    EXPECT_EQ(ZarvoKelvaraAssayEngine_WriteStdCurveSettings(engine, QFile::encodeName(dir.filePath("full.ZKV")).constData(),
                                                            message), 1);
    // The hook is static and affects all file work, so it is removed right after the call and
    // before any check.
    CZarvoFile::SetFaultHook(nullptr);
    EXPECT_STREQ(message, "No space left on device");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("full.ZKV"))) << "nothing half written";
    // Over an existing file: a failed write leaves it as it was, and nothing beside it.
    QFile kept(dir.filePath("ok.ZKV"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray before = kept.readAll();
    kept.close();
    // Lets half of the bytes through, so the write breaks off partway and not at the start as
    // before.
    CZarvoFile::SetFaultHook([](ZarvoFileStep, const QString&, qint64 bytes) { return bytes / 2; });
    EXPECT_EQ(ZarvoKelvaraAssayEngine_WriteStdCurveSettings(engine, QFile::encodeName(dir.filePath("ok.ZKV")).constData(),
                                                            message), 1);
    CZarvoFile::SetFaultHook(nullptr);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    // Lists the files of the folder in full, so neither the failed "full.ZKV" nor a temporary file
    // can have stayed behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ok.ZKV")});

    // Bad handles.
    EXPECT_EQ(ZarvoKelvaraAssayEngine_GetStdCurveParameter(0), -1);
    EXPECT_FLOAT_EQ(ZarvoKelvaraAssayEngine_GetCVQtyForReplicate(0, 1), -1.0f);
    EXPECT_EQ(ZarvoKelvaraAssayEngine_UpdateMFI(0), -1);
    // A bad handle gives -1, which a caller can tell from the 1 of a file error.
    EXPECT_EQ(ZarvoKelvaraAssayEngine_ReadStdCurveSettings(0, "x", message), -1);
    EXPECT_FALSE(ZarvoKelvaraAssayEngine_CanAcquire(0));
    std::strcpy(buffer, "old");
    // The label is emptied for a bad handle too, as for a well outside the map, so a caller never
    // shows the previous one.
    ZarvoKelvaraAssayEngine_GetKVWellInfo(0, 1, &type, &mfi, &quantity, &dilution, &group, buffer, 64);
    EXPECT_STREQ(buffer, "");
    // The engine is shut down while its driver handle is still registered and the local device
    // still exists; the handles are cleared after that.
    ShutdownZarvoAssayEngine(engine);
    ZarvoExports::ResetHandles();
}
} // namespace
