/*
 * Writes an engine's run into FCS data sets and CSV result files, then reads them back to check
 * keywords, columns and exact bytes. The fixture lays down a minimal data set in a temporary
 * directory; the engine's BeginWriteFCS, the repository's WriteEventsFCS and the engine's
 * EndWriteFCS then fill it in that order, with the file back at position 0 between the steps. The
 * CSV tests share helpers that store ten known events and set up plots and markers, so that the
 * expected figures can be worked out by hand. Where a Python interpreter is configured, separate
 * scripts parse the same files. The library context is shared by the whole process and is reset
 * after each test.
 */
#include "engine/CZarvoAssayEngine.h"

#include "base/ZarvoLibrary.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoClock.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{
// A text segment with "/" as its delimiter. It also ends with one, so a new pair can be added
// right behind it as keyword, delimiter, value, delimiter.
const QByteArray kOpening = "/$BEGINANALYSIS/00000000/$ENDANALYSIS/00000000/$NEXTDATA/0/";

// Builds the 58-byte header: a version field of 10 bytes and six right-aligned offsets of 8 bytes,
// 10 + 6 * 8 = 58. The text starts directly behind it, and the four offsets after the text's own
// stay 0.
QByteArray Header(qint64 textEnd)
{
    QByteArray header = "FCS3.0    " + QByteArray::number(58).rightJustified(8, ' ') +
                        QByteArray::number(textEnd).rightJustified(8, ' ');
    for (int i = 0; i < 4; ++i)
        header += QByteArray("0").rightJustified(8, ' ');
    return header;
}

struct KeywordTest : ::testing::Test
{
    QTemporaryDir dir;
    // Runs after the test's body, when the engines and drivers declared there have already been
    // destroyed.
    void TearDown() override { CZarvoLibraryContext::Instance().Reset(); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A data set opening as the persistence engine leaves it.
    QString Opening(const char* name)
    {
        // The header names the last byte of the text, not the one after it, hence the minus 1.
        QByteArray bytes = Header(58 + kOpening.size() - 1) + kOpening;
        QFile f(Path(name));
        // Opening for writing empties an existing file, so a loop can use the same name again and
        // start afresh.
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return Path(name);
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};
} // namespace

TEST_F(KeywordTest, PairsAreAppendedBehindTheTextAndTheFileStaysAtTheDataSetStart)
{
    // The stored form keeps a slash in a value apart from the delimiter by doubling it. A value
    // that starts with a slash gets a blank in front, since three slashes in a row after the
    // keyword could not be told apart.
    struct Case
    {
        QString value;
        QByteArray stored;
    } cases[] = {{"", " "}, {"a/b", "a//b"}, {"plain", "plain"}, {"/x", " //x"}};
    for (const Case& c : cases)
    {
        const QString path = Opening("pair.fcs");
        CZarvoFCSFile file;
        // Opens the file through the base class by name, bypassing the Open of CZarvoFCSFile that
        // the reading tests use.
        ASSERT_EQ(file.CZarvoFile::Open(path, ZarvoUpdate), 0);
        const qint64 before = file.GetLength();
        ASSERT_TRUE(CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "K1", c.value));
        ASSERT_TRUE(CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "K2", "v"));
        // The same value a second time, behind another pair: this shows that the next pair starts
        // exactly where the stored form ended.
        ASSERT_TRUE(CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "K3", c.value));
        EXPECT_EQ(file.GetPosition(), 0);
        file.close();
        const QByteArray bytes = ReadAll(path);
        EXPECT_EQ(bytes.mid(before), "K1/" + c.stored + "/K2/v/K3/" + c.stored + "/");
        // Bytes 18 to 25 hold the end of the text. It has to move with each pair, or a reader
        // would stop before the new keywords.
        EXPECT_EQ(bytes.mid(18, 8).trimmed().toLongLong(), bytes.size() - 1);
    }
}

TEST_F(KeywordTest, APairIsRefusedWhereItWouldOverwriteDataOrNoHeaderStands)
{
    const QString path = Opening("data.fcs");
    {
        QFile f(path);
        f.open(QIODevice::Append);
        // These bytes lie behind the end of the text given in the header, just where a new pair
        // would go.
        f.write("EVENTDATA");
    }
    const QByteArray before = ReadAll(path);
    CZarvoFCSFile file;
    ASSERT_EQ(file.CZarvoFile::Open(path, ZarvoUpdate), 0);
    EXPECT_FALSE(CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "K", "v"));
    file.close();
    // A refusal must leave the file as it was, header included.
    EXPECT_EQ(ReadAll(path), before);

    QFile junk(Path("junk.fcs"));
    junk.open(QIODevice::WriteOnly);
    // Long enough to hold a header, but its contents are not one, so there is no text end to write
    // behind.
    junk.write(QByteArray(100, 'x'));
    junk.close();
    CZarvoFCSFile other;
    ASSERT_EQ(other.CZarvoFile::Open(Path("junk.fcs"), ZarvoUpdate), 0);
    EXPECT_FALSE(CZarvoAssayEngine::WriteFCSKeywordValuePair(&other, "K", "v"));
}

TEST_F(KeywordTest, EngineKeywordsRoundTripIntoANewEngine)
{
    CTestInstrumentDriver driver(4);
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    // The slash makes the round trip depend on the doubling when writing and on undoing it when
    // reading.
    engine.SetSampleID("Sample/1");
    engine.SetSampleCounter(7);
    engine.SetDilutionFactor(2.5f);
    engine.SetOriginalVolume(3.0f);
    engine.SetCapillaryRunSpeed(3);
    engine.SetCurrentWellNo("B7");
    engine.SetRefreshRate(4);
    engine.GeneratePlateGuid();
    engine.GenerateRunGuid();
    engine.GetActiveEventRepository()->SetTimeStamp(0);
    engine.SetAnalysisTime(1797429789); // 16-DEC-2026 14:03:09 UTC
    engine.AddAnalysisDataToFCSDataset(QString(1000, QChar('A')));

    const QString path = Opening("round.fcs");
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.CZarvoFile::Open(path, ZarvoUpdate), 0);
        ASSERT_EQ(engine.BeginWriteFCS(&file), 0);
        // Each of the three steps starts from the beginning of the data set, wherever the step
        // before has left the file.
        file.Seek(0, 0);
        ASSERT_EQ(engine.GetActiveEventRepository()->WriteEventsFCS(&file), 0);
        file.Seek(0, 0);
        ASSERT_EQ(engine.EndWriteFCS(&file), 0);
    }
    CZarvoFCSFile file;
    // From here on the class's own Open is used, followed by ParseDataset; the keyword lookups
    // below work on what that has parsed.
    ASSERT_EQ(file.Open(path, ZarvoRead), 0) << file.GetLastProblem().toStdString();
    ASSERT_EQ(file.ParseDataset(0), 0);
    // Real numbers are stored with six decimals, and the well goes out under two keywords, the
    // engine's own and "$WELLID".
    struct Expected
    {
        const char* keyword;
        QString value;
    } expected[] = {
        {"$PAR", QString::number(engine.GetActiveEventRepository()->GetNumParameters())},
        {"ZRV$DILUTIONFACTOR", "2.500000"},
        {"ZRV$ORIGINALVOLUME", "3.000000"},
        {"ZRV$PUMPSAMPLESPEED", "3"},
        {"ZRV$SAMPLEID", "Sample/1"},
        {"$SMNO", "7"},
        {"ZRV$ANALYSISDATE", "16-DEC-2026"},
        {"ZRV$ANALYSISTIME", "14:03:09"},
        {"ZRV$INSTRUMENTTYPE", "2"},
        {"ZRV$WELL", "B7"},
        {"$WELLID", "B7"},
        {"$PLATEID", engine.GetPlateID()},
        {"ZRV$RUNGUID", engine.GetRunGuid()},
        {"$COMMENT", "No Comments"},
        {"ZRV$REFRESHRATE", "4"},
        {"ZRV$HIGHCONCTRIGGER", "500"},
    };
    for (const Expected& e : expected)
    {
        QString value;
        EXPECT_EQ(file.GetKeywordValue(e.keyword, value), 0) << e.keyword;
        EXPECT_EQ(value, e.value) << e.keyword;
    }
    QString cyt;
    file.GetKeywordValue("$CYT", cyt);
    EXPECT_TRUE(cyt.startsWith("Zarvo TalvorinHT, ")) << cyt.toStdString();
    // 36 characters of the GUID and its two braces.
    EXPECT_EQ(engine.GetPlateID().size(), 38);

    // A second engine on its own driver, so that the values checked below can have come from
    // nothing but the file.
    CTestInstrumentDriver driver2(4);
    CTestAssayEngine reader;
    ASSERT_EQ(reader.Initialize(&driver2), 0);
    file.Seek(0, 0);
    ASSERT_EQ(reader.BeginReadFCS(&file), 0);
    file.Seek(0, 0);
    ASSERT_EQ(reader.EndReadFCS(&file), 0);
    QString id;
    reader.GetSampleID(id);
    EXPECT_EQ(id, "Sample/1");
    EXPECT_EQ(reader.GetSampleCounter(), 7);
    EXPECT_FLOAT_EQ(reader.GetDilutionFactor(), 2.5f);
    EXPECT_FLOAT_EQ(reader.GetOriginalVolume(), 3.0f);
    EXPECT_EQ(reader.GetAnalysisTime(), 1797429789);
    EXPECT_EQ(reader.GetAnalysisData(), QString(1000, QChar('A')));
    EXPECT_EQ(reader.GetOriginalRunGuid(), engine.GetOriginalRunGuid());
    // The reader shares the original run's GUID but must not take over the GUID of the run itself.
    EXPECT_NE(reader.GetRunGuid(), engine.GetRunGuid());
    QString well;
    reader.GetCurrentWellNo(well);
    EXPECT_EQ(well, "B7");
    EXPECT_EQ(reader.GetRefreshRate(), 4);

    // Compatibility: this file carries instrument type 2 only.
    EXPECT_TRUE(CZarvoAssayEngine::IsAssayCompatible(&file, "ZRV$INSTRUMENTTYPE", "2", false));
    // The accepted types form a list separated by commas; one match is enough, and the blank after
    // the comma does not matter.
    EXPECT_TRUE(CZarvoAssayEngine::IsAssayCompatible(&file, "ZRV$INSTRUMENTTYPE", "4, 2", false));
    EXPECT_FALSE(CZarvoAssayEngine::IsAssayCompatible(&file, "ZRV$INSTRUMENTTYPE", "4", false));
    EXPECT_FALSE(CZarvoAssayEngine::IsAssayCompatible(&file, "ZRV$INSTRUMENTTYPE", "", false));
    file.close();

    // The same data set in the engine's FCS 2.0 form is still the engine's own; another version is not.
    for (const char* version : {"FCS2.0", "FCS9.9"})
    {
        // Both tags are as long as the six bytes they replace, so the offsets in the header stay
        // right and the version is the sole difference.
        QByteArray bytes = ReadAll(path);
        bytes.replace(0, 6, version);
        const QString copy = Path(std::string(version).append(".fcs").c_str());
        QFile out(copy);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        CZarvoFCSFile other;
        ASSERT_EQ(other.CZarvoFile::Open(copy, ZarvoRead), 0);
        EXPECT_EQ(CZarvoAssayEngine::IsAssayCompatible(&other, "ZRV$INSTRUMENTTYPE", "2", false),
                  std::string(version) == "FCS2.0")
            << version;
    }
}

TEST_F(KeywordTest, ResultRowsLineUpWithTheirTitlesForEveryInstrumentType)
{
    // The channel count and side scatter decide the instrument type, which is why six channels
    // appear twice.
    struct Case
    {
        int channels;
        bool sideScatter;
    } cases[] = {{3, false}, {4, false}, {5, false}, {6, true}, {6, false}, {8, false}, {14, false}};
    for (const Case& c : cases)
    {
        CTestInstrumentDriver driver(c.channels);
        driver.Run().SetSideScatter(c.sideScatter);
        CTestAssayEngine engine;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        engine.SetSampleID("a,b \"c\"");
        const QString path = Path("result.csv");
        // The loop uses one path for all types; a file left from the previous case must not add
        // its lines to this one.
        QFile::remove(path);
        CZarvoCSVFile csv;
        ASSERT_EQ(csv.Open(path, ZarvoCreate), 0);
        ASSERT_EQ(engine.WriteCSV(&csv), 0);
        // The second call adds a row without titles, because the columns have not changed.
        ASSERT_EQ(engine.WriteCSV(&csv), 0);
        csv.close();
        const QList<QByteArray> lines = ReadAll(path).split('\n');
        // Preamble (4 lines), blank, blank, group, title, row, row.
        ASSERT_EQ(lines.size(), 10) << engine.GetInstrumentType();
        // Counts the commas outside quotes, plus one. A doubled quote inside a cell flips the
        // state twice and so changes nothing.
        const auto cells = [](QByteArray line) {
            line.chop(line.endsWith('\r') ? 1 : 0);
            int count = 1;
            bool quoted = false;
            for (char ch : line)
            {
                if (ch == '"')
                    quoted = !quoted;
                else if (ch == ',' && !quoted)
                    ++count;
            }
            return count;
        };
        EXPECT_EQ(cells(lines[6]), cells(lines[7])) << engine.GetInstrumentType();
        EXPECT_EQ(cells(lines[7]), cells(lines[8])) << engine.GetInstrumentType();
        EXPECT_EQ(cells(lines[8]), cells(lines[9])) << engine.GetInstrumentType();
        // In the sample ID a comma turns into a semicolon and a quote is doubled; the comma would
        // otherwise have to be told from a column border.
        EXPECT_TRUE(lines[8].contains("a;b \"\"c\"\"")) << lines[8].toStdString();
    }
}

namespace
{
// Three named parameters, for an engine's event detection.
int ThreeParameters(CTestAssayEngine& engine)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    // A failed Create goes back to the engine as 1, and the names are not set on a repository
    // without parameters.
    if (repository->Create(3, false) != 0)
        return 1;
    repository->SetParameterName(0, "FSC-HLin", "FSC", false, false);
    repository->SetParameterName(1, "YEL-HLin", "YEL", false, false);
    repository->SetParameterName(2, "RED-HLin", "RED", false, false);
    return 0;
}

// Ten events on the first two parameters: 5, 15, ... 95 on both axes.
void AddEvents(CZarvoEventRepository* repository)
{
    for (int i = 0; i < 10; ++i)
    {
        float* row = nullptr;
        ASSERT_EQ(repository->CreateEventA(row), 0);
        // Gives every cell a value first, so that the third parameter is 0 rather than whatever
        // the new row holds.
        for (int p = 0; p < repository->GetNumParameters(); ++p)
            row[p] = 0.0f;
        row[0] = row[1] = 5.0f + 10.0f * float(i);
    }
}

int SlotOf(CZarvoRegionGatingEngine* gating, int plot, const QString& name)
{
    // Markers are added by name but their settings go by slot, so the name has to be looked up.
    // Slots can be unused, hence the test of the return value before the name; -1 means that no
    // marker of that name was found.
    for (int slot = 0; slot < 64; ++slot)
    {
        QString n;
        if (gating->GetMarkerName(plot, slot, n) == 0 && n == name)
            return slot;
    }
    return -1;
}

// Dot plot 1 with a rectangle and a quadrant marker, histogram plot 3 with a marker; every statistic on.
void PreparePlots(CZarvoRegionGatingEngine* gating)
{
    // Filled in by the calls below; this helper does not use what they report.
    quint16 mask = 0;
    ASSERT_EQ(gating->SetPlotType(0, ZarvoDotPlot, mask), 0);
    ASSERT_EQ(gating->SetDotPlotParams(0, 0, 1, mask), 0);
    ASSERT_EQ(gating->AddRectMarkerToPlot(0, "Low", 2.5f, -2.5f, 50.6f, 60.0f, 1), 0);
    ASSERT_EQ(gating->AddQuadstatMarkerToPlot(0, "Q", 50, 50, 0, 0), 0);
    ASSERT_EQ(gating->SetPlotType(2, ZarvoHistogramPlot, mask), 0);
    ASSERT_EQ(gating->SetHistogramParam(2, 0, mask), 0);
    ASSERT_EQ(gating->AddHistogramMarkerToPlot(2, "H", 20.0f, 70.5f, 10, 2), 0);
    // The low nine bits, one per statistic. Plots count from 0 here and from 1 in the file, so
    // plot 0 appears there as "Plot1".
    gating->SetCSVSettingsForPlot(0, 0x1FF);
    gating->SetCSVSettingsForPlot(2, 0x1FF);
    gating->SetCSVSettingsForMarker(0, SlotOf(gating, 0, "Low"), 0x1FF);
    gating->SetCSVSettingsForMarker(0, SlotOf(gating, 0, "Q"), 0x1FF);
    gating->SetCSVSettingsForMarker(2, SlotOf(gating, 2, "H"), 0x1FF);
}

QList<QByteArray> CsvLines(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().split('\n');
}
} // namespace

TEST_F(KeywordTest, PlotAndMarkerColumnsFollowTheirMasks)
{
    CTestInstrumentDriver driver(4);
    CTestAssayEngine engine;
    engine.prepareDetection = ThreeParameters;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    AddEvents(repository);
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    quint16 mask = 0;
    ASSERT_EQ(gating->SetPlotType(0, ZarvoDotPlot, mask), 0);
    ASSERT_EQ(gating->SetDotPlotParams(0, 0, 1, mask), 0);
    ASSERT_EQ(gating->AddRectMarkerToPlot(0, "Low", 2.5f, -2.5f, 50.6f, 60.0f, 1), 0);
    gating->SetCSVSettingsForPlot(0, ZarvoStatCount | ZarvoStatPercentGated | ZarvoStatMean);
    const int slot = SlotOf(gating, 0, "Low");
    gating->SetCSVSettingsForMarker(0, slot, ZarvoStatCount | ZarvoStatPosition);

    const QString path = Path("plots.csv");
    CZarvoCSVFile csv;
    ASSERT_EQ(csv.Open(path, ZarvoCreate), 0);
    ASSERT_EQ(engine.WriteCSV(&csv), 0);
    // Same columns as before, so this call must add a row and no titles.
    ASSERT_EQ(engine.WriteCSV(&csv), 0);
    // A statistic switched on for the marker: a blank line and both title lines again.
    gating->SetCSVSettingsForMarker(0, slot, ZarvoStatCount | ZarvoStatPosition | ZarvoStatPercentTotal);
    // The added statistic changes the columns. Rows under the old titles would no longer line up,
    // hence the fresh pair of title lines.
    ASSERT_EQ(engine.WriteCSV(&csv), 0);
    csv.close();

    // Asked from the repository, so that the test does not depend on how it keeps the names it was
    // given.
    QString x, y, unused;
    repository->GetParameterName(0, x, unused);
    repository->GetParameterName(1, y, unused);
    const QList<QByteArray> lines = CsvLines(path);
    // Preamble (4), blank, blank, group, title, row, row, blank, group, title, row.
    ASSERT_EQ(lines.size(), 14);
    // Seven empty cells stand over the sample's columns, seven belong to the plot (type,
    // parameters, gate and the statistics, with the mean once per axis) and five to the marker
    // (the count and four corners).
    EXPECT_TRUE(lines[6].startsWith(",,,,,,,Plot1,,,,,,,Low (Plot1),,,,,")) << lines[6].toStdString();
    EXPECT_TRUE(lines[7].contains("Original Volume,Type,Params,Gated On,Count,%Gated,X-Arithmetic Mean,"
                                  "Y-Arithmetic Mean,Count,X1,X2,Y1,Y2,Cells/"))
        << lines[7].toStdString();
    // Five events in the rectangle; its corners rounded with halves down.
    const QByteArray values = QString("DotPlot,%1 vs %2,All Events,10,---,50.00, 50.00,5,2, 51, -3, 60,")
                                  .arg(x, y)
                                  .toLatin1();
    // The mean of 5, 15, ... 95 is 50. The rectangle reaches from 2.5 to 50.6 in X and so holds 5,
    // 15, 25, 35 and 45. Its corners 2.5 and -2.5 become 2 and -3, halves going down. The plot has
    // no gate, so its gated percentage is dashes.
    EXPECT_TRUE(lines[8].contains(values)) << lines[8].toStdString() << "\n" << values.toStdString();
    EXPECT_TRUE(lines[9].contains(values));
    // A blank line ends in CR and LF; the split has taken the LF.
    EXPECT_EQ(lines[10], "\r");
    EXPECT_TRUE(lines[12].contains("Y-Arithmetic Mean,Count,%Total,X1,X2,Y1,Y2,"));
    // The new column stands between the count and the corners: 5 of 10 events are 50.00 percent.
    EXPECT_TRUE(lines[13].contains(",5,50.00,2, 51, -3, 60,")) << lines[13].toStdString();
}

TEST_F(KeywordTest, AnEmptyMarkerAndPlotGiveDashesNotNumbers)
{
    CTestInstrumentDriver driver(4);
    CTestAssayEngine engine;
    // No parameters are prepared and no events stored, so the statistics have nothing to work on.
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
    quint16 mask = 0;
    ASSERT_EQ(gating->SetPlotType(1, ZarvoHistogramPlot, mask), 0);
    ASSERT_EQ(gating->SetHistogramParam(1, 0, mask), 0);
    ASSERT_EQ(gating->AddHistogramMarkerToPlot(1, "H", 1.5f, 7.5f, 10, 2), 0);
    // The count of an empty plot is a true 0 and is printed; a median or CV does not exist without
    // events and comes out as dashes.
    gating->SetCSVSettingsForPlot(1, ZarvoStatCount | ZarvoStatMedian | ZarvoStatCV);
    // A mask with no column of its own adds nothing, not even the marker's group title.
    gating->SetCSVSettingsForMarker(1, SlotOf(gating, 1, "H"), 0x200);
    const QString path = Path("empty.csv");
    CZarvoCSVFile csv;
    ASSERT_EQ(csv.Open(path, ZarvoCreate), 0);
    ASSERT_EQ(engine.WriteCSV(&csv), 0);
    csv.close();
    const QList<QByteArray> lines = CsvLines(path);
    ASSERT_EQ(lines.size(), 9);
    // Six cells for the plot: type, parameters, gate, count, median and CV.
    EXPECT_TRUE(lines[6].startsWith(",,,,,,,Plot2,,,,,,")) << lines[6].toStdString();
    EXPECT_FALSE(lines[6].contains("(Plot2)"));
    EXPECT_TRUE(lines[8].contains(",Histogram,")) << lines[8].toStdString();
    EXPECT_TRUE(lines[8].contains(",All Events,0,---,---,")) << lines[8].toStdString();
}

#ifdef ZARVO_PYTHON3
namespace
{
QByteArray RunPython(const QStringList& arguments, int& exitCode)
{
    QProcess process;
    process.start(QStringLiteral(ZARVO_PYTHON3), arguments);
    // Also false when the program could not be started. The exit code of -1 then makes the
    // caller's check fail, with empty output.
    if (!process.waitForFinished(60000))
    {
        exitCode = -1;
        return {};
    }
    exitCode = process.exitCode();
    // Error output is added behind the normal output, so a script's complaint appears in the
    // failure message, and would also upset a comparison of the text.
    return process.readAllStandardOutput() + process.readAllStandardError();
}
} // namespace

// Three samples with plots, markers and awkward IDs, per instrument type, read by Python's csv module.
TEST_F(KeywordTest, ResultFilesParseWithEqualCellCountsForEveryInstrumentType)
{
    struct Case
    {
        int channels;
        bool sideScatter;
    } cases[] = {{3, false}, {4, false}, {5, false}, {6, true}, {6, false}, {8, false}, {14, false}};
    // A comma, quotes and a line break, which are the characters that can damage a CSV row.
    const QString ids[3] = {"plain", "a,b \"c\"", "two\nlines"};
    for (const Case& c : cases)
    {
        CTestInstrumentDriver driver(c.channels);
        driver.Run().SetSideScatter(c.sideScatter);
        CTestAssayEngine engine;
        engine.prepareDetection = ThreeParameters;
        ASSERT_EQ(engine.Initialize(&driver), 0);
        AddEvents(engine.GetActiveEventRepository());
        PreparePlots(engine.GetRegionGatingEngine());
        const QString path = Path("three.csv");
        QFile::remove(path);
        CZarvoCSVFile csv;
        ASSERT_EQ(csv.Open(path, ZarvoCreate), 0);
        for (const QString& id : ids)
        {
            engine.SetSampleID(id);
            ASSERT_EQ(engine.WriteCSV(&csv), 0);
        }
        csv.close();
        int exitCode = 0;
        const QByteArray out = RunPython({QStringLiteral(ZARVO_CSV_CHECK), path, "3"}, exitCode);
        ASSERT_EQ(exitCode, 0) << "type " << engine.GetInstrumentType() << ": " << out.toStdString();
        // The cells carry a leading blank, the comma has become a semicolon, and the line break
        // survives inside its quoted cell instead of starting a new row.
        EXPECT_EQ(out, "' plain'\n' a;b \"c\"'\n' two\\nlines'\n") << out.toStdString();
    }
}

// A data set written with the engine's keywords, read by the independent reader.
TEST_F(KeywordTest, TheIndependentReaderFindsEveryEngineKeywordWellFormed)
{
    CTestInstrumentDriver driver(4);
    CTestAssayEngine engine;
    engine.prepareDetection = ThreeParameters;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    AddEvents(engine.GetActiveEventRepository());
    engine.SetSampleID("S 1");
    engine.SetSampleCounter(3);
    engine.SetCurrentWellNo("C4");
    engine.GeneratePlateGuid();
    engine.GenerateRunGuid();
    engine.GetActiveEventRepository()->SetTimeStamp(0);
    engine.SetAnalysisTime(1797429789);
    const QString path = Opening("reader.fcs");
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.CZarvoFile::Open(path, ZarvoUpdate), 0);
        ASSERT_EQ(engine.BeginWriteFCS(&file), 0);
        file.Seek(0, 0);
        ASSERT_EQ(engine.GetActiveEventRepository()->WriteEventsFCS(&file), 0);
        file.Seek(0, 0);
        ASSERT_EQ(engine.EndWriteFCS(&file), 0);
    }
    int exitCode = 0;
    const QByteArray out = RunPython({QStringLiteral(ZARVO_FCS_READER), path, "--json"}, exitCode);
    // Output that is not JSON gives an empty object, in which "valid" reads as false; the next
    // check then fails and prints what the script said.
    const QJsonObject read = QJsonDocument::fromJson(out).object();
    ASSERT_TRUE(read["valid"].toBool()) << out.toStdString();
    const QJsonArray datasets = read["datasets"].toArray();
    ASSERT_EQ(datasets.size(), 1);
    EXPECT_EQ(datasets[0].toObject()["tot"].toInt(), 10);
    const QJsonObject k = datasets[0].toObject()["keywords"].toObject();
    // The patterns describe the form of a value where its content depends on the set-up, and give
    // the exact text where the test has set it.
    const char* const integer = "-?[0-9]+";
    const char* const real = "-?[0-9]+\\.[0-9]{6}";
    const char* const guid = "\\{[0-9A-Fa-f-]{36}\\}";
    struct Expected
    {
        const char* keyword;
        const char* pattern;
    } expected[] = {
        {"$PAR", integer},
        {"ZRV$DILUTIONFACTOR", real},
        {"ZRV$ORIGINALVOLUME", real},
        {"ZRV$TOTALNUMREADINGS", integer},
        {"ZRV$PUMPSAMPLESPEED", integer},
        {"ZRV$FLOWRATECAL", real},
        {"$CYT", "Zarvo [A-Za-z0-9-]+, .+"},
        {"$TR", ".*,-?[0-9]+"},
        {"ZRV$SAMPLEID", "S 1"},
        {"$SMNO", "3"},
        {"ZRV$TERMINATIONCOUNT", ".*,[0-9]+"},
        {"ZRV$ACCESSRIGHTS", "None|User|Supervisor|Administrator| "},
        {"ZRV$ANALYSISDATE", "16-DEC-2026"},
        {"ZRV$ANALYSISTIME", "14:03:09"},
        {"ZRV$INSTRUMENTTYPE", integer},
        {"ZRV$CHANNEL0FINEGAIN", integer},
        {"ZRV$CHANNELFORAREAWIDTH", integer},
        {"ZRV$AREASCALE", integer},
        {"ZRV$WIDTHSCALE", integer},
        {"ZRV$HIGHCONCTRIGGER", "500"},
        {"ZRV$WELL", "C4"},
        {"$WELLID", "C4"},
        {"$PLATEID", guid},
        {"$PLATENAME", "96-Well Plate"},
        {"ZRV$ORIGINALRUNGUID", guid},
        {"ZRV$RUNGUID", guid},
        {"$COMMENT", "No Comments"},
        {"ZRV$REFRESHRATE", integer},
        {"ZRV$HIGHGAIN.SSC", "[01]"},
        {"ZRV$HIGHGAIN.BLUV", "[01]"},
        {"ZRV$LASERACTIVATIONMASK", "[0-7]"},
    };
    for (const Expected& e : expected)
    {
        // A missing keyword would read as an empty string below, so its presence is checked first.
        ASSERT_TRUE(k.contains(e.keyword)) << e.keyword;
        const QString value = k[e.keyword].toString();
        // The group inside the anchors is needed for patterns with alternatives: without it \A
        // would hold for the first one and \z for the last one alone.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(e.pattern)).match(value).hasMatch())
            << e.keyword << " = '" << value.toStdString() << "'";
    }
}
#endif

namespace
{
// An engine whose instrument type, user and run figures the test fixes.
class ResultEngine : public CTestAssayEngine
{
public:
    // Overrides the type the engine has worked out from its driver; the test needs this for type
    // 3, whose four channels otherwise give type 2.
    void ForceInstrumentType(short type) { m_shInstrumentType = type; }
    void SetUser(const QString& login, const QString& full)
    {
        m_strUserName = login;
        m_strFullUserName = full;
    }
    // A constant version keeps the stored result files valid when the program's own version
    // changes.
    int GetVersion(QString& version) override
    {
        version = QStringLiteral("9.8.7");
        return 0;
    }
};

// Gains, fine gains, a compensation matrix and a threshold that differ in every cell.
void SetInstrumentFigures(ResultEngine& engine, CTestInstrumentDriver& driver)
{
    CZarvoRunDriver& run = driver.Run();
    // The values differ from one another, so a figure printed in the wrong column shows up; the
    // PMT gains, for instance, run 17, 22, ... 47.
    run.SetPDGain(0, 21);
    run.SetPDGain(1, 3);
    for (int pmt = 0; pmt < 7; ++pmt)
        run.SetPMGain(pmt, 17 + 5 * pmt);
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    const int channels = detection->GetNumChannels();
    for (int channel = 0; channel < channels; ++channel)
        detection->SetSoftwareFineGain(channel, 90 + channel);
    // The 36 elements run from 0.013 to 0.468 in steps of 0.013, so swapped rows and columns
    // cannot go unnoticed.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; ++column)
            detection->SetColorCorrectionMatrixElement(row, column, 0.013f * float(row * 6 + column + 1));
    detection->SetMasterChannel(0);
    // 98,595 in decimal, more than 16 bits can hold, so a threshold cut to a short would change
    // the file.
    detection->SetMasterThreshold(0x18123);
}

// Every marker kind with every statistic, a gated plot and a plot of its own statistics only.
void PrepareEveryMarker(CZarvoRegionGatingEngine* gating)
{
    PreparePlots(gating);
    std::array<float, 16> octagon{};
    // The first eight numbers rise from 10.4 to 76.9 and the last eight fall from 80.5 to 29.75;
    // the fractions make the rounding of positions visible.
    for (int i = 0; i < 8; ++i)
    {
        octagon[size_t(i)] = 10.4f + 9.5f * float(i);
        octagon[size_t(i + 8)] = 80.5f - 7.25f * float(i);
    }
    ASSERT_EQ(gating->AddEllipticalMarkerToPlot(0, "Ell", 40.5f, 41.5f, 20.0f, 10.0f, 30.5f, 3), 0);
    ASSERT_EQ(gating->AddOctagonalMarkerToPlot(0, "Oct", octagon, 4), 0);
    gating->SetCSVSettingsForMarker(0, SlotOf(gating, 0, "Ell"), 0x1FF);
    gating->SetCSVSettingsForMarker(0, SlotOf(gating, 0, "Oct"), ZarvoStatCount | ZarvoStatPosition);
    // Makes the rectangle the first region, which is the R0 that the gate on the next line refers
    // to, so the order matters.
    ASSERT_EQ(gating->AddPlotMarkerToRegionList(0, "Low"), 0);
    ASSERT_EQ(gating->CreateGate("G", "R0"), 0);
    quint16 mask = 0;
    ASSERT_EQ(gating->SetPlotType(1, ZarvoDotPlot, mask), 0);
    ASSERT_EQ(gating->SetDotPlotParams(1, 1, 2, mask), 0);
    // This plot has a gate, so its gated percentage is a number, where the ungated plots print
    // dashes.
    ASSERT_EQ(gating->ApplyGateToPlot(1, "G"), 0);
    gating->SetCSVSettingsForPlot(1, ZarvoStatCount | ZarvoStatPercentGated | ZarvoStatCV | ZarvoStatConcentration);
}

// Runs one engine from start to shutdown and returns the result file's bytes, or an empty array
// when the engine or the file fails. A forcedType below 0 keeps the type that follows from the
// driver.
QByteArray ResultFileOf(int channels, bool sideScatter, short forcedType, const QString& path)
{
    CZarvoManualClock clock(1000, 1797429789);
    ZarvoClock::SetSource(&clock);
    CTestInstrumentDriver driver(channels);
    driver.Run().SetSideScatter(sideScatter);
    ResultEngine engine;
    engine.prepareDetection = ThreeParameters;
    if (engine.Initialize(&driver) != 0)
    {
        // The clock is a local object, so this early way out has to take it back as well.
        ZarvoClock::SetSource(nullptr);
        return {};
    }
    if (forcedType >= 0)
        engine.ForceInstrumentType(forcedType);
    // Needs the detection engine and therefore comes after Initialize.
    SetInstrumentFigures(engine, driver);
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    AddEvents(repository);
    repository->SetTimeStamp(1797400000);
    // The clock, the repository's time stamp and the analysis time are three different moments, so
    // the file shows which of them each field uses.
    engine.SetAnalysisTime(1797000000);
    PrepareEveryMarker(engine.GetRegionGatingEngine());
    // Commas and quotes also in the names, the barcode and the path, since these texts have to
    // keep to their cells just like the sample ID.
    engine.SetUser("op,1", "Ann \"Op\" Smith");
    engine.SetAutomationMode(true);
    engine.SetPlateBarcode("PB-7,x");
    engine.SetWorklistFileName("C:/lists/run,1.zwl");
    engine.SetDilutionFactor(2.5f);
    engine.SetOriginalVolume(3.0f);
    engine.SetSampleCounter(4);
    engine.SetHighConcentrationTrigger(750);

    QFile::remove(path);
    CZarvoCSVFile csv;
    if (csv.Open(path, ZarvoCreate) == 0)
    {
        for (const char* id : {"first", "a,b \"c\"", "two\nlines"})
        {
            engine.SetSampleID(QString::fromLatin1(id));
            engine.WriteCSV(&csv);
        }
        // Another statistic: the titles again.
        engine.GetRegionGatingEngine()->SetCSVSettingsForPlot(2, ZarvoStatCount);
        // A fourth row under repeated titles; the sample ID is still the last one of the loop.
        engine.WriteCSV(&csv);
        csv.close();
    }
    engine.Shutdown();
    ZarvoClock::SetSource(nullptr);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The result file's bytes for every instrument type, kept in tests/core/engine/results/. With
// ZARVO_WRITE_RESULT_FILES set the test writes them instead (only for a deliberate change of the format).
TEST_F(KeywordTest, ResultFilesKeepTheirBytesForEveryInstrumentType)
{
    // A forcedType of -1 stands for no forcing. Seven channels give type 0, and type 3 is the one
    // entry that has to be forced.
    struct Case
    {
        int channels;
        bool sideScatter;
        short forcedType;
        const char* file;
    } cases[] = {{7, false, -1, "type0.csv"}, {3, false, -1, "type1.csv"}, {4, false, -1, "type2.csv"},
                 {4, false, 3, "type3.csv"},  {5, false, -1, "type4.csv"}, {6, true, -1, "type5.csv"},
                 {6, false, -1, "type6.csv"}, {8, false, -1, "type7.csv"}, {14, false, -1, "type9.csv"}};
    const bool write = qEnvironmentVariableIsSet("ZARVO_WRITE_RESULT_FILES");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = ResultFileOf(c.channels, c.sideScatter, c.forcedType, Path(c.file));
        ASSERT_FALSE(bytes.isEmpty());
        const QString expectedPath = QStringLiteral(ZARVO_RESULT_FILES "/") + QLatin1String(c.file);
        // In this mode the files are stored and nothing is compared, so a pass says nothing about
        // the format.
        if (write)
        {
            QFile out(expectedPath);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            continue;
        }
        const QByteArray expected = ReadAll(expectedPath);
        // A stored file that is missing also reads as empty and is reported here, with its path.
        ASSERT_FALSE(expected.isEmpty()) << expectedPath.toStdString();
        const QList<QByteArray> got = bytes.split('\n');
        const QList<QByteArray> want = expected.split('\n');
        // Compares line by line, so that a failure names the line and shows both versions. The
        // loop stops at the shorter file, and the check of the sizes below catches lines missing
        // or left over at the end.
        for (int i = 0; i < std::min(got.size(), want.size()); ++i)
            EXPECT_EQ(got[i], want[i]) << "line " << i;
        EXPECT_EQ(got.size(), want.size());
    }
}

TEST_F(KeywordTest, AStoredDataSetKeepsTheRateOfItsOwnTimeStep)
{
    // A board with the extended range goes to 40,000 samples per second outside it; the data set was
    // taken at its "$TIMESTEP" (none: the mode's rate stands).
    struct Case
    {
        // The rate is the reciprocal of the step, rounded: 1 / 0.000050 = 20,000, and 1 / 0.000017
        // = 58,823.5, which becomes 58,824.
        const char* timeStep;
        long rate;
    } cases[] = {{"0.000050", 20000}, {"0.000017", 58824}, {nullptr, 40000}};
    for (const Case& c : cases)
    {
        const QString path = Opening("rate.fcs");
        {
            CZarvoFCSFile file;
            ASSERT_EQ(file.CZarvoFile::Open(path, ZarvoUpdate), 0);
            ASSERT_TRUE(CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "$P1R", "4096"));
            if (c.timeStep)
            {
                ASSERT_TRUE(CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "$TIMESTEP", c.timeStep));
            }
        }
        // The driver starts at 20,000, so the case without a time step can reach 40,000 only
        // through the mode's own rate.
        CTestInstrumentDriver driver(3, 20000);
        driver.Run().SetAnalogPLDMajorVersion(5);
        CTestAssayEngine reader;
        ASSERT_EQ(reader.Initialize(&driver), 0);
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoRead), 0) << file.GetLastProblem().toStdString();
        ASSERT_EQ(file.ParseDataset(0), 0);
        file.Seek(0, 0);
        ASSERT_EQ(reader.EndReadFCS(&file), 0);
        EXPECT_EQ(driver.Run().GetRawDataRate(), c.rate) << (c.timeStep ? c.timeStep : "none");
        // Shuts the engine down within the pass, before its driver goes away and the next pass
        // starts another engine.
        reader.Shutdown();
    }
}
