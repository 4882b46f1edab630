// The apoptosis-enzyme engine: its reagent layouts, driver tables, application record and times, its data-set
// keywords and compatibility, the legacy conversion, its protocols.
#include "CZarvoDrevaneAssayEngine.h"
#include "CZarvoDrevaneProtocols.h"
#include "ZarvoDrevane.h"

#include "base/CZarvoHandleRegistry.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/2011/CZarvoDriverSettings2011.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "generations/2011/Zarvo2011EngineTables.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "DrevaneTestSupport.h"
#include "Generation2011TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace T = Zarvo2011EngineTables;

namespace
{
// Joins the parameter names in index order, with "-" for a position the repository has no name
// for, so gaps in a layout stay visible. Long names contain blanks and are therefore separated by
// "|".
QString Names(CZarvoEventRepository& repository, bool longNames = false)
{
    QStringList names;
    for (int p = 0; p < repository.GetNumParameters(); ++p)
    {
        QString longName, shortName;
        names << (repository.GetParameterName(p, longName, shortName) == 0 ? (longNames ? longName : shortName)
                                                                            : QStringLiteral("-"));
    }
    return names.join(longNames ? QStringLiteral("|") : QStringLiteral(" "));
}

// Runs the helper script with the given arguments. The tests take 0 as success and put the
// collected output into the failure message; output may be left out.
int Python(const QStringList& arguments, QString* output = nullptr)
{
    return RunPython(QStringLiteral(ZARVO_OLD_DREVANE_SCRIPT), arguments, output);
}

// Asks for both a zero status and a non-null protocol, so a lookup that reports success without a
// result counts as not found.
bool Has(CZarvoAssayEngine& engine, const char* name)
{
    CZarvoProtocol* protocol = nullptr;
    return engine.FindProtocol(name, protocol) == 0 && protocol;
}

} // namespace

// Every configuration's layout with and without the area/width channel, the reagents in the long names;
// configuration 7 is not this engine's.
TEST(DrevaneLayout, ReagentLayoutsOfEveryConfiguration)
{
    // An areaWidth of -1 stands for a layout without the area/width channel; other values are the
    // number of that channel. The count includes positions that have no name.
    struct Row
    {
        int configuration;
        int areaWidth;
        int count;
        const char* names;
    };
    // A channel that the configuration lacks still takes its three positions: 1 with channel 0 has
    // 7 + 3 = 10 parameters, the last three nameless. Configuration 3 with channel 0 adds a width
    // alone, 9 + 1 = 10.
    const Row rows[] = {
        {1, -1, 7, "FSC-HLin YLW-HLog RED-HLog FSC-HLog YLW-HLin RED-HLin TIME"},
        {1, 0, 10, "FSC-HLin YLW-HLog RED-HLog FSC-HLog YLW-HLin RED-HLin TIME - - -"},
        {1, 2, 10, "FSC-HLin YLW-HLog RED-HLog FSC-HLog YLW-HLin RED-HLin TIME YLW-A YLW-ALog YLW-W"},
        {2, 0, 12, "FSC-HLin GRN-HLog YLW-HLog RED-HLog FSC-HLog GRN-HLin YLW-HLin RED-HLin TIME GRN-A GRN-ALog GRN-W"},
        {3, 0, 10, "FSC-HLin SSC-HLin YLW-HLog RED-HLog FSC-HLog SSC-HLog YLW-HLin RED-HLin TIME SSC-W"},
        {3, -1, 9, "FSC-HLin SSC-HLin YLW-HLog RED-HLog FSC-HLog SSC-HLog YLW-HLin RED-HLin TIME"},
        {4, 1, 14,
         "FSC-HLin SSC-HLin GRN-HLog YLW-HLog RED-HLog FSC-HLog SSC-HLog GRN-HLin YLW-HLin RED-HLin TIME RED-A RED-ALog RED-W"},
        {5, -1, 13,
         "FSC-HLin SSC-HLin GRN-HLog YLW-HLog RED-HLog NIR-HLog FSC-HLog SSC-HLog GRN-HLin YLW-HLin RED-HLin NIR-HLin TIME"},
        {6, 5, 14,
         "FSC-HLin GRN-HLog YLW-HLog RED-HLog NIR-HLog FSC-HLog GRN-HLin YLW-HLin RED-HLin NIR-HLin TIME FSC-A FSC-ALog FSC-W"},
        {6, 4, 14, "FSC-HLin GRN-HLog YLW-HLog RED-HLog NIR-HLog FSC-HLog GRN-HLin YLW-HLin RED-HLin NIR-HLin TIME - - -"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.configuration) + "/" + std::to_string(row.areaWidth));
        CTestInstrumentDriver driver(4, 40000, 12);
        CZarvoEventRepository2011 repository(false);
        T::Layout layout;
        ASSERT_TRUE(T::BuildLayout(row.configuration, row.areaWidth, T::Spelling::Reagents, layout));
        ASSERT_EQ(T::ApplyLayout(repository, layout, false), 0);
        EXPECT_EQ(repository.GetNumParameters(), row.count);
        EXPECT_EQ(Names(repository).toStdString(), row.names);
    }
    T::Layout layout;
    EXPECT_FALSE(T::BuildLayout(7, -1, T::Spelling::Reagents, layout));
    // In this layout index 2 is YLW-HLog and 3 RED-HLog, and the area/width channel follows TIME
    // at 9 to 11. Both area parameters share one reagent text and differ in the bracketed short
    // name.
    ASSERT_TRUE(T::BuildLayout(2, 0, T::Spelling::Reagents, layout));
    EXPECT_EQ(layout.parameters[2].longName, "SR-Peptide Fluor (YLW-HLog)");
    EXPECT_EQ(layout.parameters[3].longName, "7-AAD Fluor (RED-HLog)");
    EXPECT_EQ(layout.parameters[9].longName, "FAM-Peptide Fluor Area (GRN-A)");
    EXPECT_EQ(layout.parameters[10].longName, "FAM-Peptide Fluor Area (GRN-ALog)");
    EXPECT_EQ(layout.parameters[11].longName, "FAM-Peptide Fluor Width (GRN-W)");
    ASSERT_TRUE(T::BuildLayout(5, 0, T::Spelling::Reagents, layout));
    // The same channel number 0 that names the green channel in configuration 2 names the near
    // infrared one in configuration 5, so the number means nothing without its configuration.
    EXPECT_EQ(layout.parameters.back().longName, "Near IR Width (NIR-W)");
    EXPECT_EQ(layout.parameters[0].longName, "Forward Scatter (FSC-HLin)");
}

// A fresh engine, its acquisition times, and the application record of instruments of eight, six, five and
// four channels (larger ones driven as six).
TEST(DrevaneEngine, FreshEngineTimesAndApplicationRecord)
{
    {
        CTestInstrumentDriver driver(4, 40000, 12);
        // Declared after the driver, so it is destroyed first and the pointer given to Initialize
        // never outlives its target.
        CZarvoDrevaneAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        QString name, display, ext;
        engine.GetName(name);
        engine.GetDisplayName(display);
        engine.GetExtName(ext);
        EXPECT_EQ(name, "MultiDrevane");
        EXPECT_EQ(display, "Drevane");
        EXPECT_EQ(ext, "DVN");
        EXPECT_EQ(engine.GetDrevaneMode(), 0);
        EXPECT_FLOAT_EQ(engine.GetDilutionFactor(), 1.0f);
        bool valid = false;
        // Preset to a value that cannot be a count, so the 0 expected below must have been written
        // by the call.
        long count = -1;
        engine.GetNumErrorWarnings(valid, count);
        EXPECT_TRUE(valid);
        EXPECT_EQ(count, 0);
        for (int channel = 0; channel < 7; ++channel)
            EXPECT_EQ(engine.GetBaselineValue(channel), 0);
        EXPECT_TRUE(engine.IsCustomTimeToAcquireAllowed());
        // The speeds stand on both sides of the steps: 4 still has the 420000 ms of speed 2, 5
        // drops to 210000, 9 keeps that, and 10 halves it to 105000.
        const std::pair<int, long> times[] = {{1, 600000}, {2, 420000}, {4, 420000}, {5, 210000}, {9, 210000}, {10, 105000}};
        for (const auto& [speed, ms] : times)
        {
            engine.SetCapillaryRunSpeed(speed);
            EXPECT_EQ(engine.GetMaxTimeToAcquire(false, false), ms) << speed;
            // Turning both arguments on leaves the time as it was; it depends here on the
            // capillary speed alone.
            EXPECT_EQ(engine.GetMaxTimeToAcquire(true, true), ms) << speed;
        }
        engine.Shutdown();
    }
    struct Row
    {
        int channels;
        int runChannels;
        short master;
        int configuration;
    };
    // The eight-channel instrument is driven with six channels and so shares configuration 6 with
    // the six-channel one. In every row the master channel is the last one driven: 6 gives 5, 5
    // gives 4, 4 gives 3.
    const Row rows[] = {{8, 6, 5, 6}, {6, 6, 5, 6}, {5, 5, 4, 4}, {4, 4, 3, 2}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.channels);
        CTestInstrumentDriver driver(row.channels, 40000, 16);
        // Every word gets a value of its own, so a record entry filled from the wrong word is
        // noticed. The words are set before Initialize, after which the record is expected to be
        // complete.
        const int words[][2] = {{40, 333}, {41, 601}, {42, 602}, {20, 420}, {21, 421}, {22, 422}};
        for (const auto& [word, value] : words)
            driver.SetSettingsWord(word, static_cast<short>(value));
        CZarvoDrevaneAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        EXPECT_EQ(driver.Run().GetSupportedNumChannels(), row.runChannels);
        EXPECT_EQ(engine.GetConnectedInstrumentType(), row.configuration);
        const short* a = engine.GetApplicationParamsArray();
        // Not the plain settings word: the run driver's gain correction is added to the 333 of
        // word 40.
        EXPECT_EQ(a[0], 333 + driver.Run().GetPDGainCorrectionFactor());
        // Word 20 enters the record for the two rows of configuration 6; the rows of
        // configurations 4 and 2 expect 0 although the word is set to 420.
        EXPECT_EQ(a[1], row.configuration >= 5 ? 420 : 0);
        EXPECT_EQ(a[2], 601);
        EXPECT_EQ(a[3], 602);
        // The two words go in crosswise: entry 4 takes word 22 and entry 5 word 21.
        EXPECT_EQ(a[4], 422);
        EXPECT_EQ(a[5], 421);
        EXPECT_EQ(a[13], row.master);
        EXPECT_EQ(a[14], 100);
        EXPECT_EQ(engine.GetActiveEventRepository()->GetLinearScale(), 10000);
        EXPECT_TRUE(driver.Run().GetCompensationState());
        engine.Shutdown();
    }
}

// The driver's maps of the layout in force, configuration 7 leaving repository and driver as they were, and
// ResetAssayParams bringing back the connected instrument's layout.
TEST(DrevaneEngine, DriverTablesAndResetAssayParams)
{
    CTestInstrumentDriver driver(6, 40000, 12);
    DrevaneProbe engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    ASSERT_EQ(engine.GetInstrumentType(), 6);
    auto* settings = CZarvoDriverSettings2011::Of(&driver);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(driver.Run().GetPMTstoUse(), 23);
    // The pair is linear index first, then logarithmic: in the eleven-parameter layout 9 is
    // NIR-HLin and 4 NIR-HLog. The key 4 is not the channel number used for event values, where
    // near infrared comes from channel 0.
    EXPECT_EQ(settings->PMTParamMap().at(4), std::make_pair(9, 4));
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    EXPECT_EQ(repository->GetNumParameters(), 11);

    // A data set of configuration 7: no layout, no driver maps.
    engine.SetConfiguration(7);
    // Preparing succeeds although configuration 7 has no layout; the eleven parameters of the
    // layout before it simply stay.
    EXPECT_EQ(engine.PrepareEventDetection(), 0);
    EXPECT_EQ(repository->GetNumParameters(), 11);
    // A marker value different from the 23 and 31 the layouts give: if it is still there after the
    // update for configuration 7, the driver was not touched.
    driver.Run().SetPMTstoUse(5);
    engine.CallUpdateInstrumentDriver(7, false);
    EXPECT_EQ(driver.Run().GetPMTstoUse(), 5);
    // The six-channel numbering of data sets without a stored map.
    engine.CallUpdateInstrumentDriver(5, false);
    // With this numbering near infrared moves from the pair (9, 4) to (12, 11), so a driver left
    // with the wrong map would fill other parameters.
    EXPECT_EQ(driver.Run().GetPMTstoUse(), 31);
    EXPECT_EQ(settings->PMTParamMap().at(4), std::make_pair(12, 11));

    // The engine still holds configuration 7 at this point. The reset goes back to the connected
    // instrument's 6 and replaces the driver's 31 by 23 again.
    engine.ResetAssayParams();
    EXPECT_EQ(engine.GetInstrumentType(), 6);
    EXPECT_EQ(repository->GetNumParameters(), 11);
    EXPECT_EQ(driver.Run().GetPMTstoUse(), 23);
    // A layout that already fits: only the linear scale.
    repository->SetLinearScale(123);
    engine.SetConfiguration(6);
    // The 5 is a marker again, like the scale of 123 above: the reset leaves the first alone,
    // because configuration and layout already match, and puts the second back to 10000.
    driver.Run().SetPMTstoUse(5);
    engine.ResetAssayParams();
    EXPECT_EQ(driver.Run().GetPMTstoUse(), 5);
    EXPECT_EQ(repository->GetLinearScale(), 10000);
    engine.Shutdown();
}

// Event values by name on a six-channel instrument: NIR from channel 0, FSC from channel 5; 16-bit scaling.
TEST(DrevaneEngine, EventValuesOnASixChannelInstrument)
{
    CTestInstrumentDriver driver(6, 40000, 16);
    CZarvoDrevaneAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    // Channel 5 is forward scatter on this instrument, so the layout grows from eleven to fourteen
    // parameters, ending in FSC-A, FSC-ALog and FSC-W.
    ASSERT_EQ(engine.SetChannelForAreaWidthCalc(5), 0);
    CZarvoEventRepository* r = engine.GetActiveEventRepository();
    ASSERT_EQ(Names(*r).toStdString(),
              "FSC-HLin GRN-HLog YLW-HLog RED-HLog NIR-HLog FSC-HLog GRN-HLin YLW-HLin RED-HLin NIR-HLin TIME FSC-A "
              "FSC-ALog FSC-W");
    // The logarithms are deliberately not those of the linear values, so the checks show that they
    // are stored as given and not computed again from the scaled heights.
    float linear[6], logarithmic[6];
    for (int c = 0; c < 6; ++c)
    {
        linear[c] = 1000.0f * (c + 1);
        logarithmic[c] = 0.5f + c;
    }
    // Has to hold one value for each of the fourteen parameters, the area/width channel included.
    float values[14] = {};
    // The linear heights are multiplied by 0.125, so channel 5 with 6000 gives 750. The 3 is the
    // time and goes into TIME unscaled, and the 8 ends up in FSC-A as 1.
    engine.SetEventParameters(linear, logarithmic, 6, 40.0f, 8.0f, 3.0f, values);
    EXPECT_FLOAT_EQ(values[0], 6000.0f * 0.125f); // FSC: channel 5
    EXPECT_FLOAT_EQ(values[4], 0.5f);             // NIR-HLog: channel 0, unchanged
    EXPECT_FLOAT_EQ(values[9], 1000.0f * 0.125f); // NIR-HLin
    EXPECT_FLOAT_EQ(values[1], 1.5f);             // GRN-HLog: channel 1
    EXPECT_FLOAT_EQ(values[7], 4000.0f * 0.125f); // YLW-HLin: channel 3
    EXPECT_FLOAT_EQ(values[10], 3.0f);
    EXPECT_FLOAT_EQ(values[11], 1.0f);
    EXPECT_FLOAT_EQ(values[12], 0.0f); // 8 x 0.125 = 1
    EXPECT_FLOAT_EQ(values[13], 5.0f);
    engine.Shutdown();
}

// The engine's keywords written and read back: the mode, six baselines, the count; a data set without
// count or mode reads back an unknown count and mode 0, and baselines it lacks keep their values.
TEST(DrevaneKeywords, RoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.fcs");
    {
        CTestInstrumentDriver driver(6, 40000, 16);
        CZarvoDrevaneAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        ASSERT_EQ(engine.ResetLogFile(), 0);
        // Sets the point from which errors and warnings are counted. The one warning logged after
        // it is what makes the stored count 1.
        engine.UpdateLastNumErrWarnings();
        engine.AddLogEntry(ZarvoLogWarning, "w");
        engine.SetDrevaneMode(7);
        for (int channel = 0; channel < 6; ++channel)
            engine.SetBaselineValue(channel, 100 + channel);
        const QByteArray bytes = WrittenKeywords(engine, path);
        EXPECT_TRUE(bytes.contains("/ZRV$ASSAYTYPE/ZARVODREVANE/"));
        EXPECT_TRUE(bytes.contains("/ZRV$ERRORCOUNT/1/"));
        EXPECT_TRUE(bytes.contains("/ZRV$DREVANEMODE/7/"));
        for (int channel = 0; channel < 6; ++channel)
            EXPECT_TRUE(bytes.contains(QStringLiteral("/ZRV$Channel%1Baseline/%2/").arg(channel).arg(100 + channel).toLatin1()));
        // The engine answers for a seventh baseline too, but six are written, matching the
        // channels 0 to 5.
        EXPECT_FALSE(bytes.contains("ZRV$Channel6Baseline"));
        engine.Shutdown();
    }
    // A second engine with a driver of its own, so the values checked below can come from the file
    // alone and not from the engine that wrote it.
    CTestInstrumentDriver driver(6, 40000, 16);
    CZarvoDrevaneAssayEngine reader;
    ASSERT_EQ(reader.Initialize(&driver), 0);
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoRead), 0);
        // The data set must be parsed before the engine reads it, since its keywords are taken
        // from the parsed set.
        ASSERT_EQ(file.ParseDataset(0), 0);
        ASSERT_EQ(reader.BeginReadFCS(&file), 0);
        EXPECT_EQ(reader.GetDrevaneMode(), 7);
        for (int channel = 0; channel < 6; ++channel)
            EXPECT_EQ(reader.GetBaselineValue(channel), 100 + channel);
        bool valid = false;
        long count = 0;
        reader.GetNumErrorWarnings(valid, count);
        EXPECT_TRUE(valid);
        EXPECT_EQ(count, 1);
    }
    // Only the first baseline, no count, no mode.
    const QString bare = dir.filePath("bare.fcs");
    WrittenInto(bare, [](CZarvoFCSFile& file) {
        CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "ZRV$Channel0Baseline", "55");
    });
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(bare, ZarvoRead), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        // Replaces the 101 read from the first file. The bare file has no baseline for channel 1,
        // so the 9 must survive both reads below.
        reader.SetBaselineValue(1, 9);
        ASSERT_EQ(reader.ReadAdditionalFCSRegionSettings(&file), 0);
        // The 7 of the first file is gone: a missing mode keyword sets the mode to 0, unlike a
        // missing baseline, which keeps its value.
        EXPECT_EQ(reader.GetDrevaneMode(), 0);
        // Set to something other than 0 again, so the next check shows that BeginReadFCS also
        // resets the mode and does not just inherit the result of the call before.
        reader.SetDrevaneMode(4);
        ASSERT_EQ(reader.BeginReadFCS(&file), 0);
        EXPECT_EQ(reader.GetDrevaneMode(), 0);
        EXPECT_EQ(reader.GetBaselineValue(0), 55);
        EXPECT_EQ(reader.GetBaselineValue(1), 9);
        // Both variables start as the opposite of what is expected, so the call has to write them.
        bool valid = true;
        long count = -1;
        reader.GetNumErrorWarnings(valid, count);
        EXPECT_FALSE(valid);
        EXPECT_EQ(count, 0);
        // The result row says so.
        const QString csv = dir.filePath("r.csv");
        const QString text = DrevaneCsv::Write(reader, csv);
        // The pattern is tied to the end of the last line: dashes for the unknown count, two more
        // cells, then the closing comma.
        EXPECT_TRUE(text.section(QStringLiteral("\r\n"), -1).contains(QRegularExpression(" ---, [^,]*, [^,]*,$")))
            << text.right(40).toStdString();
        // A sample start counts again.
        reader.UpdateLastNumErrWarnings();
        reader.GetNumErrorWarnings(valid, count);
        EXPECT_TRUE(valid);
    }
    // A data set of configuration 6 without a stored map: thirteen parameters, channel 0 to (12, 11).
    const QString unmapped = dir.filePath("unmapped.fcs");
    {
        // The block closes the file before the reader opens it, so all bytes are on disk by then.
        QFile out(unmapped);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Target(13));
    }
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(unmapped, ZarvoRead), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        ASSERT_EQ(reader.BeginReadFCS(&file), 0);
        auto* r = CZarvoEventRepository2011::Of(reader.GetActiveEventRepository());
        // The reader's own layout for this configuration has eleven parameters. The thirteen of
        // the file win, and with them channel 0 is found at (12, 11) instead of (9, 4).
        EXPECT_EQ(r->GetNumParameters(), 13);
        int lin = -1, log = -1;
        EXPECT_EQ(r->GetParamsForChannel(0, lin, log), 0);
        EXPECT_EQ(lin, 12);
        EXPECT_EQ(log, 11);
    }
    reader.Shutdown();
}

// ---- compatibility and conversion ---------------------------------------------------------------------------

namespace
{
// Works through the exported functions with an engine handle, as a module program does, on an
// instrument of four channels; the factory passed in makes this engine.
struct ConversionRig : ExportedEngineRig
{
    ConversionRig() : ExportedEngineRig(4, &CreateZarvoDrevaneAssayEngine) {}
    CZarvoDrevaneAssayEngine* Drevane() const
    {
        // Turns the handle into the engine on each call; the cast yields null if the handle
        // belongs to another kind of engine.
        return dynamic_cast<CZarvoDrevaneAssayEngine*>(ZarvoExports::Engine(engine));
    }
};
} // namespace

// Which files the engine opens for analysis, appends to and takes settings from (1 as they are, 2 after
// conversion, 0 not at all), on an instrument of configuration 2 with serial number SN-1, "N/A" or none.
TEST(DrevaneConversion, CompatibilityVerdicts)
{
    QTemporaryDir dir;
    const QString version = QStringLiteral("1.3.1.3");
    // The version belongs to the whole process. The script gets the same text for its files, so a
    // match or mismatch is known, and the test clears it at the end to keep it from other tests.
    QCoreApplication::setApplicationVersion(version);
    QString output;
    ASSERT_EQ(Python({QStringLiteral("verdicts"), dir.path(), version}, &output), 0) << output.toStdString();
    CTestInstrumentDriver driver(4, 40000, 12);
    CZarvoDrevaneAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    ASSERT_EQ(engine.GetConnectedInstrumentType(), 2);
    struct Row
    {
        const char* file;
        int analysis, append, settings, settingsWithoutSerial;
    };
    // The version bars appending alone, and the serial number bars taking settings alone. Another
    // configuration bars both, yet the file can still be opened for analysis.
    const Row rows[] = {
        {"own.fcs", 1, 1, 1, 1},
        {"own_other_configuration.fcs", 1, 0, 0, 0},
        {"own_other_version.fcs", 1, 0, 1, 1},
        {"own_other_serial.fcs", 1, 1, 0, 1},
        // An old file from this instrument is to be converted: 2, as on every other path.
        {"old.fcs", 2, 0, 2, 2},
        {"old_other_serial.fcs", 2, 0, 0, 2},
        {"old_other_configuration.fcs", 2, 0, 0, 0},
        {"mixed.fcs", 0, 0, 0, 0},
        {"other_assay.fcs", 0, 0, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(dir.filePath(row.file), ZarvoRead), 0);
        // Set again for every file, because the loop at the end of each round leaves the driver
        // without a serial number.
        driver.SetSerialNumber("SN-1");
        EXPECT_EQ(engine.DetermineFCSAssayCompatibility(&file, false, false), row.analysis);
        EXPECT_EQ(engine.DetermineFCSAssayCompatibility(&file, true, false), row.append);
        EXPECT_EQ(engine.DetermineFCSAssayCompatibility(&file, false, true), row.settings);
        // Without a usable serial number that comparison falls away: "own_other_serial.fcs" goes
        // from 0 to 1 and "old_other_serial.fcs" from 0 to 2, while a different configuration
        // still gives 0.
        for (const char* none : {"N/A", ""})
        {
            driver.SetSerialNumber(none);
            EXPECT_EQ(engine.DetermineFCSAssayCompatibility(&file, false, true), row.settingsWithoutSerial) << none;
        }
    }
    QCoreApplication::setApplicationVersion(QString());
    engine.Shutdown();
}

// Opening the legacy engine's file converts it in place: the independent reader finds every event's values
// renumbered, the new names and this engine's stamp; the two plots show FSC-HLog/YLW-HLog and
// YLW-HLog/RED-HLog.
TEST(DrevaneConversion, LegacyFilesAreConvertedWhenOpened)
{
    QTemporaryDir dir;
    QString output;
    ASSERT_EQ(Python({QStringLiteral("write"), dir.path()}, &output), 0) << output.toStdString();
    ConversionRig rig;
    const QString path = dir.filePath("legacy.fcs");
    const ZarvoHandle session = rig.Open(path);
    ASSERT_GT(session, 0);
    CZarvoRegionGatingEngine* gating = rig.Drevane()->GetRegionGatingEngine();
    int x = -1, y = -1;
    ASSERT_EQ(gating->GetDotPlotParams(0, x, y), 0);
    // The indices are those of configuration 1, where 3 is FSC-HLog, 1 YLW-HLog and 2 RED-HLog. In
    // the four-channel instrument's own layout 1 would be GRN-HLog, so the file's configuration
    // decides.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(3, 1));
    ASSERT_EQ(gating->GetDotPlotParams(1, x, y), 0);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 2));
    // The session is closed before the script reads the file, so the check sees what was finally
    // written and not a file still in use.
    EXPECT_EQ(ZarvoAssayEngine_CloseFCSSession(rig.engine, session, QFile::encodeName(path).constData()), 0);
    EXPECT_EQ(Python({QStringLiteral("check"), dir.path()}, &output), 0) << output.toStdString();
}

// A file whose second data set cannot be converted (nine parameters where the map needs ten) is refused and
// left byte for byte as it was, its first data set included.
TEST(DrevaneConversion, AFileFailingMidwayStaysAsItWas)
{
    QTemporaryDir dir;
    QString output;
    ASSERT_EQ(Python({QStringLiteral("write"), dir.path()}, &output), 0) << output.toStdString();
    // The rig is a temporary of its own, so no session or data set from another file can influence
    // the refusal.
    ExpectRefusedAndUnchanged(ConversionRig(), dir.filePath("broken.fcs"));
}

// ---- protocols ---------------------------------------------------------------------------------------------

// The step tables: lengths, the forced step, the raw-data rates, and every step well-formed XML by an
// independent parser.
TEST(DrevaneProtocols, StepTablesAreWellFormed)
{
    namespace S = ZarvoStepTables;
    ExpectStepTablesWellFormed({
        {"plate adjust", S::DrevanePlateAdjustSettings(40000), 13, 6, "Adjust Settings Completed"},
        {"plate adjust 20000", S::DrevanePlateAdjustSettings(20000), 13, 6, "Adjust Settings Completed"},
        {"plate sampling", S::PlateSampling(40000), 12, 7, "Current Sample Acquired"},
        {"tube adjust", ZarvoDrevaneSteps::TubeAdjustSettings(), 14, 7, "Begin a New Data Set"},
        {"tube sampling", ZarvoDrevaneSteps::TubeSampling(), 9, 4, "Current Sample Acquired"},
    });
    // The rate passed in appears in the first step and leaves the table's length and forced step
    // unchanged, as the first two rows above show.
    EXPECT_TRUE(S::DrevanePlateAdjustSettings(20000)[0].strXML.contains("<RawDataRate freq='20000' />"));
    EXPECT_TRUE(S::DrevanePlateAdjustSettings(40000)[0].strXML.contains("<RawDataRate freq='40000' />"));
    // The whole text is compared because the order inside the step counts: raw data collection is
    // stopped before the baseline is computed.
    EXPECT_EQ(S::DrevanePlateAdjustSettings(40000)[8].strXML,
              "<Step><AssayLog str='' /><RawDataColl state='Stop' /><ComputeBaseline /></Step>");
    EXPECT_TRUE(ZarvoDrevaneSteps::TubeAdjustSettings()[0].strDescription.isEmpty());
}

// The plate set of protocols, and its adjust-settings timing: steady flow by the capillary speed (also when
// the engine's speed changes), "End of Settings" shortened in automation mode.
TEST(DrevaneProtocols, PlateProtocolsAndTheirTimes)
{
    CTestInstrumentDriver driver(6, 40000, 16);
    CZarvoDrevaneAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    for (const char* name : {"Zarvo Sequencer", "Adjust Settings Protocol", "Sampling Protocol", "Quick Clean Protocol",
                             "Back Flush Protocol"})
        EXPECT_TRUE(Has(engine, name)) << name;
    EXPECT_FALSE(Has(engine, "MaybeClean Protocol"));
    CZarvoProtocol* found = nullptr;
    ASSERT_EQ(engine.FindProtocol("Adjust Settings Protocol", found), 0);
    // The name is a general one, so finding it is not enough; the cast proves that this engine's
    // own class stands behind it.
    EXPECT_NE(dynamic_cast<CZarvoDrevaneAdjustSettingsProtocol*>(found), nullptr);
    // A separate instance whose step times can be read; it is created on the same engine, so it
    // follows that engine's capillary speed.
    StepTimes<CZarvoDrevaneAdjustSettingsProtocol> adjust;
    ASSERT_EQ(adjust.Create(&engine), 0);
    for (const auto& [speed, ms] : {std::pair{1, 12000L}, {2, 10000L}, {5, 6000L}, {10, 6000L}})
    {
        engine.SetCapillaryRunSpeed(speed);
        // Changing the engine's speed does not by itself prove anything about the protocol: this
        // call carries it over into step 3, from 12000 ms at speed 1 down to 6000 at 5, which 10
        // keeps.
        adjust.ApplyCapillarySpeed();
        EXPECT_EQ(adjust.Time(3), ms) << speed;
    }
    EXPECT_EQ(adjust.Time(6), 300000);
    EXPECT_EQ(adjust.Time(7), 1000);
    engine.Shutdown();
}

// The small tube instrument: its own two protocols at capillary speed 5 (or 2), no sequencer and no rinse.
TEST(DrevaneProtocols, SmallTubeProtocolsForceSpeedFive)
{
    CTestInstrumentDriver driver(6, 40000, 16);
    // Has to come before Initialize, after which the set of protocols is already in place.
    driver.Run().SetSmallTube(true);
    CZarvoDrevaneAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoProtocol* protocol = nullptr;
    EXPECT_FALSE(Has(engine, "Zarvo Sequencer"));
    EXPECT_FALSE(Has(engine, "MaybeClean Protocol"));
    EXPECT_TRUE(Has(engine, "Quick Clean Protocol"));
    EXPECT_TRUE(Has(engine, "Back Flush Protocol"));
    ASSERT_EQ(engine.FindProtocol("Adjust Settings Protocol", protocol), 0);
    // The names are the same as on the plate instrument and only the classes differ, so code that
    // looks a protocol up by name works with either.
    EXPECT_NE(dynamic_cast<CZarvoDrevaneVimo2AdjustSettingsProtocol*>(protocol), nullptr);
    ASSERT_EQ(engine.FindProtocol("Sampling Protocol", protocol), 0);
    EXPECT_NE(dynamic_cast<CZarvoDrevaneVimo2SamplingProtocol*>(protocol), nullptr);
    StepTimes<CZarvoDrevaneVimo2AdjustSettingsProtocol> tubeAdjust;
    StepTimes<CZarvoDrevaneVimo2SamplingProtocol> tubeSampling;
    ASSERT_EQ(tubeAdjust.Create(&engine), 0);
    ASSERT_EQ(tubeSampling.Create(&engine), 0);
    auto* adjust = &tubeAdjust;
    auto* sampling = &tubeSampling;
    // The speed asked for, the step time that results, and the speed the engine is left with.
    struct Row
    {
        int speed;
        long ms;
        int after;
    };
    // Speed 2 is kept and takes 10000 ms. Speeds 3 and 10 are both replaced by 5, which takes
    // 5000, so the engine itself is changed and not just the protocol's timing.
    for (const Row& row : {Row{3, 5000, 5}, Row{2, 10000, 2}, Row{10, 5000, 5}, Row{5, 5000, 5}})
    {
        SCOPED_TRACE(row.speed);
        engine.SetCapillaryRunSpeed(row.speed);
        adjust->OnStart();
        adjust->ReinitializeProtocolState();
        EXPECT_EQ(adjust->Time(4), row.ms);
        int speed = 0;
        engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, row.after);
        // The adjust protocol may have replaced the speed by now: in the row for 10 the engine
        // already stands at 5. Without setting it again, the sampling protocol would not be tested
        // with the row's speed.
        engine.SetCapillaryRunSpeed(row.speed);
        sampling->OnStart();
        sampling->ReinitializeProtocolState();
        EXPECT_EQ(sampling->Time(3), row.ms);
        engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(speed, row.after);
    }
    engine.Shutdown();
}

// The build's own exports: mode, baselines (stored channels 0 to 5, live ones from the detection), the
// firmware check and the channel count.
TEST(DrevaneExports, ModeBaselinesAndChannelCount)
{
    ConversionRig rig;
    ZarvoDrevaneAssayEngine_SetDrevaneMode(rig.engine, 7);
    EXPECT_EQ(ZarvoDrevaneAssayEngine_GetDrevaneMode(rig.engine), 7);
    // A negative mode comes back as it is: the exports neither clamp nor reject it. Handle 0
    // belongs to no engine and reads as mode 0.
    ZarvoDrevaneAssayEngine_SetDrevaneMode(rig.engine, -3);
    EXPECT_EQ(ZarvoDrevaneAssayEngine_GetDrevaneMode(rig.engine), -3);
    EXPECT_EQ(ZarvoDrevaneAssayEngine_GetDrevaneMode(0), 0);
    rig.Drevane()->SetBaselineValue(3, 1234);
    // Two different values for the same channel show which store the last argument selects: true
    // gives the engine's 1234, false the detection's 777.
    rig.Drevane()->GetEventDetectionEngine()->SetBaselineValue(3, 777);
    EXPECT_EQ(ZarvoSolvanePlusAssayEngine_GetChannelBaseline(rig.engine, 3, true), 1234);
    EXPECT_EQ(ZarvoSolvanePlusAssayEngine_GetChannelBaseline(rig.engine, 3, false), 777);
    EXPECT_EQ(ZarvoSolvanePlusAssayEngine_GetChannelBaseline(rig.engine, 6, true), 0);
    EXPECT_EQ(ZarvoSolvanePlusAssayEngine_GetChannelBaseline(0, 3, true), 0);
    EXPECT_TRUE(ZarvoDrevaneAssayEngine_CanAcquire(rig.engine));
    EXPECT_FALSE(ZarvoDrevaneAssayEngine_CanAcquire(0));
    // Despite its name, the export is given the engine's handle here and answers for the
    // instrument behind it, the four channels the rig was built with.
    EXPECT_EQ(ZarvoInstrumentDriver_GetSupportedNumChannels(rig.engine), 4);
}
