// The five-parameter engine base and data sets: the counts alone read back at the end of a data set, a
// settings data set that starts an empty file with a HEADER of its own, and raw-data recordings without a
// header; the quantitation form keeps the core's behaviour in each.
#include "PersistenceTestRig.h"

#include "engine/CZarvoRAWDataFile.h"
#include "events/CZarvoEventDetection.h"
#include "generations/older/ZarvoOlderForm.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <memory>
#include <vector>

using namespace persistence_test;

namespace
{
// Drives the persistence layer of both older forms against files on disk, with one PersistenceRig
// held by the fixture. Make chooses the form and builds the rig, DatasetWith writes a minimal
// input file by hand, and ReaderVerdict passes a written file to an external Python reader when
// one is configured. The form and the raw-data switch are set through free functions outside the
// rig, so the fixture puts both back. Files are closed before their bytes are compared, because
// the checks read them from disk.
struct OlderEngineBase : ::testing::Test
{
    std::unique_ptr<PersistenceRig> rig;

    void Make(EZarvoOlderForm form)
    {
        // Without this reset the assignment below would construct the new rig while the old one
        // still lives.
        rig.reset(); // one library start at a time
        SetZarvoOlderForm(form);
        rig = std::make_unique<PersistenceRig>();
        // The form is set only while the rig is constructed. The tests still expect five-parameter
        // behaviour afterwards, so it has to be taken up during construction.
        SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
    }
    void TearDown() override
    {
        // The rig goes first, then the recording switch is turned off, since the recordings test
        // turns it on and it would outlast the rig.
        rig.reset();
        EnableRAWDataFileGeneration(false);
    }
    // A file holding one data set whose TEXT carries these pairs.
    QString DatasetWith(const QByteArray& pairs)
    {
        // The first character of TEXT sets the delimiter, here a slash, so the pairs passed in
        // must end with one too.
        const QByteArray text = "/$NEXTDATA/         0/$PAR/1/" + pairs;
        const auto field = [](qint64 value) { return QByteArray::number(value).rightJustified(8, ' '); };
        // The version takes 10 bytes and the six offsets 8 each, so TEXT begins at 58. Its end
        // offset is inclusive: a TEXT of 100 bytes ends at 157. The four remaining offsets, for
        // DATA and ANALYSIS, are zero.
        const QByteArray bytes = "FCS3.0    " + field(58) + field(57 + text.size()) + field(0).repeated(4) + text;
        const QString path = rig->Path("read.fcs");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        // The local QFile closes on return, which flushes the bytes before the caller opens the
        // path.
        return path;
    }
};

TEST_F(OlderEngineBase, TheFiveParameterFormReadsBackOnlyTheCounts)
{
    struct Case
    {
        EZarvoOlderForm form;
        QByteArray pairs;
        int result;
        long count;
        long readings;
        // True when reading is expected to change the area scale the engine had before.
        bool areaScaleRead;
    };
    // A termination count is written as gate, comma, count. With nothing before the comma the
    // count is taken without a gate; in the five-parameter form "Gate 1,5000" makes the read
    // return 1 and leaves the count at 0.
    const Case cases[] = {
        {EZarvoOlderForm::FiveParameter, "ZRV$TERMINATIONCOUNT/,5000/ZRV$TOTALNUMREADINGS/123/ZRV$AREASCALE/7/", 0,
         5000, 123, false},
        {EZarvoOlderForm::FiveParameter, "ZRV$TERMINATIONCOUNT/Gate 1,5000/", 1, 0, 0, false},
        {EZarvoOlderForm::FiveParameter, "ZRV$TOTALNUMREADINGS/0/", 0, 0, 0, false},
        {EZarvoOlderForm::Quantitation, "ZRV$TERMINATIONCOUNT/,5000/ZRV$TOTALNUMREADINGS/123/ZRV$AREASCALE/7/", 0,
         5000, 123, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pairs.toStdString());
        Make(c.form);
        // Taken before the read, so the check needs no fixed default, only one that differs from
        // the 7 in the file.
        const int areaScale = rig->engine.GetEventDetectionEngine()->GetAreaScale();
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(DatasetWith(c.pairs), ZarvoRead), 0);
        ASSERT_EQ(file.ParseDataset(0), 0);
        ASSERT_EQ(file.SeekToDataset(0), 0);
        EXPECT_EQ(rig->engine.EndReadFCS(&file), c.result);
        long count = -1;
        // A non-null marker that is never dereferenced: finding nullptr afterwards proves the call
        // wrote the gate, as -1 does for the count.
        CZarvoGate* gate = reinterpret_cast<CZarvoGate*>(1);
        rig->engine.GetTerminationCount(count, gate);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(gate, nullptr);
        EXPECT_EQ(rig->repository->GetNumReadingsProcessed(), c.readings);
        EXPECT_EQ(rig->engine.GetEventDetectionEngine()->GetAreaScale() != areaScale, c.areaScaleRead);
    }
}

// The independent reader's verdict on a file (lenient: the five-parameter settings data sets carry no
// $BYTEORD, $DATATYPE or $MODE).
QJsonObject ReaderVerdict(const QString& path)
{
#ifdef ZARVO_PYTHON3
    QProcess process;
    process.start(ZARVO_PYTHON3, {ZARVO_FCS_READER, path, "--json", "--lenient"});
    EXPECT_TRUE(process.waitForFinished(60000));
    // If the reader prints no valid JSON this gives an empty object, whose "valid" reads as false,
    // so a failed run fails the test instead of passing it.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
#else
    Q_UNUSED(path);
    return {};
#endif
}

TEST_F(OlderEngineBase, AFiveParameterSettingsDataSetStartsAnEmptyFileAndRefusesOtherData)
{
    Make(EZarvoOlderForm::FiveParameter);
    // Parameter indexes count from zero but keywords from one, so index 1 appears as $P2S below.
    rig->repository->SetParameterName(1, "S/C", "SSC", false, false); // a slash inside a name is doubled
    const QString path = rig->Path("fresh.zst");
    {
        // The scope closes the file before its bytes are read back.
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoCreate), 0);
        EXPECT_EQ(rig->repository->WriteEventParameters(&file), 0);
    }
    const QByteArray bytes = ReadAll(path);
    ASSERT_GE(bytes.size(), 59);
    EXPECT_EQ(bytes.left(10), "FCS3.0    ");
    EXPECT_EQ(bytes.mid(10, 8), "      58");
    EXPECT_EQ(bytes.mid(18, 8).trimmed().toLongLong(), bytes.size() - 1) << "TEXT ends at the last byte written";
    // The 27 bytes are 11 for the delimited $NEXTDATA, 10 for its padded zero and 6 for the
    // delimited $P1S.
    EXPECT_EQ(bytes.mid(58, 27), "/$NEXTDATA/         0/$P1S/") << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("/$P2S/S//C/"));
    EXPECT_TRUE(bytes.endsWith("/$PAR/4/"));
    EXPECT_FALSE(bytes.contains("$BYTEORD"));
#ifdef ZARVO_PYTHON3
    const QJsonObject verdict = ReaderVerdict(path);
    EXPECT_TRUE(verdict["valid"].toBool()) << QJsonDocument(verdict).toJson().toStdString();
    const QJsonObject keywords = verdict["datasets"].toArray()[0].toObject()["keywords"].toObject();
    // The reader folds the doubled slash back into one, so the name survives the round trip.
    EXPECT_EQ(keywords["$P2S"].toString(), "S/C");
    EXPECT_EQ(keywords["$PAR"].toString(), "4");
#endif

    const QString other = rig->Path("other.zst");
    {
        QFile out(other);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(100, 'x'));
    }
    CZarvoFCSFile file;
    // This file is not empty and holds no FCS header, so the write must return 1 and leave all 100
    // bytes as they were.
    ASSERT_EQ(file.Open(other, ZarvoUpdate), 0);
    EXPECT_EQ(rig->repository->WriteEventParameters(&file), 1);
    file.close();
    EXPECT_EQ(ReadAll(other), QByteArray(100, 'x'));
}

TEST_F(OlderEngineBase, FiveParameterRecordingsHoldTheSamplesOnly)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::FiveParameter, EZarvoOlderForm::Quantitation})
    {
        Make(form);
        EnableRAWDataFileGeneration(true);
        CZarvoFCSSession* session = rig->Open("Run.fcs", ZarvoCreate);
        ASSERT_NE(session, nullptr);
        rig->engine.SetSampleCounter(1);
        CZarvoPersistenceEngine::PrepareRAWDataFile();
        std::vector<short> first(600), second(300);
        // The index is unsigned, so small values wrap before the cast to short brings them back: i
        // = 0 gives -9000, and the last sample is 13163.
        for (std::size_t i = 0; i < first.size(); ++i)
            first[i] = short(i * 37 - 9000);
        for (std::size_t i = 0; i < second.size(); ++i)
            second[i] = short(8000 - i * 11);
        // Lengths are in bytes, not samples: 600 shorts are 1200 bytes.
        EXPECT_EQ(CZarvoPersistenceEngine::WriteRAWData(first.data(), 1200), 1200);
        EXPECT_EQ(CZarvoPersistenceEngine::WriteRAWData(second.data(), 600), 600);
        // Each block is on disk before the next arrives.
        EXPECT_EQ(QFileInfo(rig->Path("Run_0001.RAW")).size() % 2, 0);
        // The recording is compared only after the session is closed. Its name joins the session's
        // base name and the sample counter, Run and 1 giving Run_0001.RAW.
        ASSERT_EQ(rig->persistence->CloseFCSSession(session, nullptr), 0);
        const QByteArray samples = QByteArray(reinterpret_cast<const char*>(first.data()), 1200) +
                                   QByteArray(reinterpret_cast<const char*>(second.data()), 600);
        const QByteArray bytes = ReadAll(rig->Path("Run_0001.RAW"));
        if (form == EZarvoOlderForm::FiveParameter)
            EXPECT_EQ(bytes, samples);
        else
        {
            // Only the start and the end are compared, so the header's length is left open.
            EXPECT_TRUE(bytes.startsWith("RawD1001"));
            EXPECT_TRUE(bytes.endsWith(samples));
        }
    }
}
} // namespace

namespace
{
// Every data set either form writes through a session (with events, without events, a settings file of
// its own) reads with the independent reader; the five-parameter settings data sets only leniently.
TEST_F(OlderEngineBase, EveryDataSetWrittenReadsWithTheIndependentReader)
{
#ifdef ZARVO_PYTHON3
    for (EZarvoOlderForm form : {EZarvoOlderForm::Quantitation, EZarvoOlderForm::FiveParameter})
    {
        SCOPED_TRACE(form == EZarvoOlderForm::Quantitation ? "quant" : "5param");
        Make(form);
        for (const char* name : {"run.fcs", "set.zst"})
        {
            CZarvoFCSSession* session = rig->Open(name, ZarvoCreate);
            ASSERT_NE(session, nullptr);
            rig->FillSample(1, 120);
            rig->LayoutForSample(1);
            // The order matters: the data set with events becomes index 0, where $TOT is checked
            // against the 120 events filled in.
            ASSERT_EQ(rig->persistence->AppendFCSDataset(session, true), 0);
            ASSERT_EQ(rig->persistence->AppendFCSDatasetNoEvents(session), 0);
            ASSERT_EQ(rig->persistence->CloseFCSSession(session, nullptr), 0);
            const QJsonObject verdict = ReaderVerdict(rig->Path(name));
            EXPECT_TRUE(verdict["valid"].toBool()) << name << QJsonDocument(verdict).toJson().toStdString();
            const QJsonArray datasets = verdict["datasets"].toArray();
            ASSERT_EQ(datasets.size(), 2) << name;
            const QJsonObject events = datasets[0].toObject()["keywords"].toObject();
            EXPECT_EQ(events["$TOT"].toString(), "120") << name;
            // "$ETIM" once, the repository's acquisition time with its trailing blank; the driver's end time
            // is not written beside it.
            EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d $").match(events["$ETIM"].toString()).hasMatch())
                << name << events["$ETIM"].toString().toStdString();
            // A keyword written twice is looked for in the warnings of both data sets, apart from
            // the "valid" verdict.
            for (const QJsonValue& dataset : datasets)
                for (const QJsonValue& warning : dataset.toObject()["warnings"].toArray())
                    EXPECT_FALSE(warning.toString().startsWith("duplicate keyword")) << name << warning.toString().toStdString();
            EXPECT_TRUE(events.contains("$BTIM")) << name;
        }
    }
#else
    GTEST_SKIP() << "no Python";
#endif
}
} // namespace
