#include "engine/CZarvoAssayEngine.h"

#include "engine/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "support/ZarvoTestDrivers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
const QByteArray kOpening = "/$BEGINANALYSIS/00000000/$ENDANALYSIS/00000000/$NEXTDATA/0/";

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
    void TearDown() override { CZarvoLibraryContext::Instance().Reset(); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A data set opening as the persistence engine leaves it.
    QString Opening(const char* name)
    {
        QByteArray bytes = Header(58 + kOpening.size() - 1) + kOpening;
        QFile f(Path(name));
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
    struct Case
    {
        QString value;
        QByteArray stored;
    } cases[] = {{"", " "}, {"a/b", "a//b"}, {"plain", "plain"}, {"/x", " //x"}};
    for (const Case& c : cases)
    {
        const QString path = Opening("pair.fcs");
        CZarvoFCSFile file;
        ASSERT_EQ(file.CZarvoFile::Open(path, ZarvoUpdate), 0);
        const qint64 before = file.GetLength();
        ASSERT_TRUE(CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "K1", c.value));
        ASSERT_TRUE(CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "K2", "v"));
        ASSERT_TRUE(CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "K3", c.value));
        EXPECT_EQ(file.GetPosition(), 0);
        file.close();
        const QByteArray bytes = ReadAll(path);
        EXPECT_EQ(bytes.mid(before), "K1/" + c.stored + "/K2/v/K3/" + c.stored + "/");
        EXPECT_EQ(bytes.mid(18, 8).trimmed().toLongLong(), bytes.size() - 1);
    }
}

TEST_F(KeywordTest, APairIsRefusedWhereItWouldOverwriteDataOrNoHeaderStands)
{
    const QString path = Opening("data.fcs");
    {
        QFile f(path);
        f.open(QIODevice::Append);
        f.write("EVENTDATA");
    }
    const QByteArray before = ReadAll(path);
    CZarvoFCSFile file;
    ASSERT_EQ(file.CZarvoFile::Open(path, ZarvoUpdate), 0);
    EXPECT_FALSE(CZarvoAssayEngine::WriteFCSKeywordValuePair(&file, "K", "v"));
    file.close();
    EXPECT_EQ(ReadAll(path), before);

    QFile junk(Path("junk.fcs"));
    junk.open(QIODevice::WriteOnly);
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
        file.Seek(0, 0);
        ASSERT_EQ(engine.GetActiveEventRepository()->WriteEventsFCS(&file), 0);
        file.Seek(0, 0);
        ASSERT_EQ(engine.EndWriteFCS(&file), 0);
    }
    CZarvoFCSFile file;
    ASSERT_EQ(file.Open(path, ZarvoRead), 0) << file.GetLastProblem().toStdString();
    ASSERT_EQ(file.ParseDataset(0), 0);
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
    EXPECT_EQ(engine.GetPlateID().size(), 38);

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
    EXPECT_NE(reader.GetRunGuid(), engine.GetRunGuid());
    QString well;
    reader.GetCurrentWellNo(well);
    EXPECT_EQ(well, "B7");
    EXPECT_EQ(reader.GetRefreshRate(), 4);

    // Compatibility: this file carries instrument type 2 only.
    EXPECT_TRUE(CZarvoAssayEngine::IsAssayCompatible(&file, "ZRV$INSTRUMENTTYPE", "2", false));
    EXPECT_TRUE(CZarvoAssayEngine::IsAssayCompatible(&file, "ZRV$INSTRUMENTTYPE", "4, 2", false));
    EXPECT_FALSE(CZarvoAssayEngine::IsAssayCompatible(&file, "ZRV$INSTRUMENTTYPE", "4", false));
    EXPECT_FALSE(CZarvoAssayEngine::IsAssayCompatible(&file, "ZRV$INSTRUMENTTYPE", "", false));
}

TEST_F(KeywordTest, ResultRowsLineUpWithTheirTitlesForEveryInstrumentType)
{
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
        QFile::remove(path);
        CZarvoCSVFile csv;
        ASSERT_EQ(csv.Open(path, ZarvoCreate), 0);
        ASSERT_EQ(engine.WriteCSV(&csv), 0);
        ASSERT_EQ(engine.WriteCSV(&csv), 0);
        csv.close();
        const QList<QByteArray> lines = ReadAll(path).split('\n');
        // Preamble (4 lines), blank, blank, group, title, row, row.
        ASSERT_EQ(lines.size(), 10) << engine.GetInstrumentType();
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
        EXPECT_TRUE(lines[8].contains("a;b \"\"c\"\"")) << lines[8].toStdString();
    }
}
