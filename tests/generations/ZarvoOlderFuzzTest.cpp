// Mutated input for the older generation: random recordings and block sizes through both detection forms,
// mutated gate and marker keywords and HEADER offsets, and mutated data sets written by both repository
// forms, the five-parameter read-back of counts and its settings data sets written into mutated files. Each
// must give a result or an error, never a fault (this program also runs under the sanitizers).
#include "GatingKeywordSupport.h"

#include "files/CZarvoFileException.h"
#include "generations/older/CZarvoEventDetectionOlder.h"
#include "generations/older/CZarvoEventRepositoryOlder.h"
#include "generations/older/CZarvoGateOlder.h"
#include "generations/older/CZarvoHistogramMarkerOlder.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "GenerationTestFiles.h"

#include <QFile>
#include <QTemporaryDir>


namespace
{
using namespace gating_test;

// One generator serves the whole program: it is built at the first call and keeps its place
// between tests. The values a test draws therefore depend on which tests ran before it, so a
// failure seen in a full run may need the full run again to come back.
CFuzzEdits& Edits()
{
    static CFuzzEdits edits(0x01d3u);
    return edits;
}

// The callers count on a value from 0 to n - 1: Pick(65536) - 32768 has to cover exactly the range
// of a short.
int Pick(int n)
{
    return Edits().Pick(n);
}

QByteArray Mutated(const QByteArray& bytes)
{
    return Edits().Mutated(bytes, 8, "/0123456789 -,x", "/9 ");
}

TEST(OlderFuzz, RandomRecordingsAndBlockSizesNeverFault)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::FiveParameter, EZarvoOlderForm::Quantitation})
        for (int round = 0; round < 6; ++round)
        {
            // The form is a program-wide setting, so it is chosen before the engine that works by
            // it is built, and the end of the test puts Quantitation back for the tests that
            // follow.
            SetZarvoOlderForm(form);
            const int channels = 1 + Pick(8);
            CTestInstrumentDriver driver(channels, 40000, Pick(2) ? 16 : 12);
            CTestAssayEngine engine;
            ASSERT_EQ(engine.Initialize(&driver), 0);
            CZarvoEventDetection* d = engine.GetEventDetectionEngine();
            // With 4 channels, round 0 draws -1 to 3 and the later rounds 0 to 4, so values
            // outside the channels 0 to 3 are tried at both ends.
            d->SetMasterChannel(Pick(channels + 1) - (round == 0 ? 1 : 0));
            d->SetUpsamplingCutoffFrequency(Pick(13));
            d->SetMasterThreshold(Pick(5000) - 1);
            // Runs from -1 up to the channel count itself, again one beyond each end.
            d->SetChannelForAreaWidthCalc(Pick(channels + 2) - 1);
            // Blocks are interleaved over the channels the detection was given.
            const int interleaved = d->GetNumChannels();
            std::vector<short> samples;
            for (int block = 0; block < 12; ++block)
            {
                // n counts samples per channel, not shorts. About a third of the blocks may be as
                // long as 60000, the others stay within 3000, so the lengths change abruptly from
                // block to block.
                const long n = Pick(3) == 0 ? 1 + Pick(60000) : 1 + Pick(3000);
                // The buffer has to hold n samples for each interleaved channel: 3000 samples on 8
                // channels need 24000 shorts. The cast makes the product a size_t before it is
                // formed.
                samples.resize(static_cast<size_t>(n) * interleaved);
                // Three signals: noise over the full range of a short, a low level between 200 and
                // 249, and a constant at the positive limit, where the signal never comes back
                // down.
                const int kind = Pick(3);
                for (short& s : samples)
                    s = kind == 0 ? short(Pick(65536) - 32768) : kind == 1 ? short(200 + Pick(50)) : short(32767);
                const int result = d->DetectEvents(samples.data(), n);
                EXPECT_TRUE(result == 0 || result == 3) << result;
            }
            engine.Shutdown();
        }
    SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
}

class OlderKeywordFuzz : public GatingFixture
{
protected:
    DatasetFile dataset;
};

// One gate and one marker live through all the rounds, so a refused read must also leave them fit
// for the next one.
TEST_F(OlderKeywordFuzz, MutatedGateAndMarkerKeywordsAreReadOrRefused)
{
    auto* gate = new CZarvoGateOlder();
    gate->SetEngine(&engine);
    ASSERT_EQ(engine.AddGate(gate), 0);
    auto* marker = new CZarvoHistogramMarkerOlder();
    marker->SetEngineAndParameters(&engine, "FL1");
    ASSERT_EQ(engine.AddRegion(marker), 0);
    // The numbers in the keywords follow the place in the engine: the first gate is G1, the first
    // region R1. The doubled slash in G//1 stands for the name G/1, which lets the mutations hit
    // an escaped delimiter as well.
    const QByteArray text = BaseText("ZRV$NGATES/1/ZRV$G1S/G//1/ZRV$G1COL/00ff00000000/ZRV$G1DEF/R0/ZRV$R1S/M/"
                                     "ZRV$R1COL/000000ff0000/ZRV$R1TYP/HISTMARKER/$R1I/P3/"
                                     "ZRV$R1DEF/12.50000,300.00000/");
    dataset.Create(text);
    const QByteArray good = dataset.Bytes();
    for (int round = 0; round < 400; ++round)
    {
        // Mostly the TEXT; now and then the HEADER's offsets.
        QByteArray bytes = good;
        // The HEADER takes 58 bytes, and a mutation may change the length. Padding and cutting
        // bring it back: 55 bytes get three blanks, 60 lose the last two. The TEXT thus stays at
        // offset 58 and only the offsets themselves are wrong.
        if (Pick(4) == 0)
            bytes.replace(0, 58, Mutated(bytes.left(58)).leftJustified(58, ' ', true));
        else
            bytes = good.left(58) + Mutated(good.mid(58));
        dataset.SetBytes(bytes);
        CZarvoFCSFile file;
        // A file that does not open counts as refused, which ends the round.
        if (file.Open(dataset.path, ZarvoRead) != 0)
            continue;
        file.SeekToBegin();
        const int g = gate->ReadFCS(&file);
        // The gate's read has moved the file position, so the marker gets the start of the file
        // again.
        file.SeekToBegin();
        const int m = marker->ReadFCS(&file);
        EXPECT_TRUE(g == 0 || g == 1);
        EXPECT_TRUE(m == 0 || m == 1);
    }
}

TEST(OlderFuzz, MutatedDataSetsOfBothFormsAreReadOrRefused)
{
    for (EZarvoOlderForm form : {EZarvoOlderForm::FiveParameter, EZarvoOlderForm::Quantitation})
    {
        // Here the form goes in through the constructor, so the program-wide setting is left
        // alone.
        CZarvoEventRepositoryOlder r(false, form);
        ASSERT_EQ(r.SetPoolSize(64), 0);
        ASSERT_EQ(r.Create(3, false), 0);
        r.SetParameterName(0, "Forward (FSC-HLin)", "FSC-HLin", true, false, false);
        r.SetParameterName(1, "Forward (FSC-HLog)", "FSC-HLog", false, false, false);
        r.SetParameterName(2, "TIME", "TIME", true, false, false);
        r.MapChannelToParam(5, 0, 1);
        for (int i = 0; i < 20; ++i)
        {
            float* row = nullptr;
            ASSERT_EQ(r.CreateEventA(row), 0);
            row[0] = float(i);
        }
        // Two sources from one repository: the data set with its 20 events, and the settings
        // alone.
        const QByteArray withEvents = WriteEvents(r);
        const QByteArray settings = WriteParameters(r);
        QTemporaryDir dir;
        const QString path = dir.filePath("m.fcs");
        for (int round = 0; round < 300; ++round)
        {
            // Odd rounds take the events and even rounds the settings; the choice of the reading
            // method below uses the same parity and must change together with this one. Rounds 0
            // and 1 write the sources unmutated, so each reader is also shown to succeed.
            const QByteArray& source = round % 2 ? withEvents : settings;
            {
                // The inner block closes the file, and so flushes it, before it is opened for
                // reading.
                QFile out(path);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(round < 2 ? source : Mutated(source));
            }
            CZarvoFCSFile file;
            if (file.Open(path, ZarvoRead) != 0)
                continue;
            // A new repository each round, so nothing read from an earlier mutation carries over.
            // Create is not called: the parameters have to come from the data set.
            CZarvoEventRepositoryOlder back(false, form);
            back.SetPoolSize(64);
            file.SeekToBegin();
            const int result = round % 2 ? back.ReadEventsFCS(&file) : back.ReadEventParameters(&file);
            EXPECT_TRUE(result == 0 || result == 1 || result == 10) << result;
            if (round < 2)
            {
                EXPECT_EQ(result, 0) << "the unmutated data set reads";
            }
        }
    }
}
} // namespace

namespace
{
// The ASSERT returns from this helper only, and the caller runs on. The bytes are on disk when it
// returns, since the QFile closes at the end of the scope.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadFile(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The five-parameter engine reads back only the processed readings and the termination count: mutated
// values of both (names of missing gates, no comma, huge or negative numbers) give 0 or 1.
TEST(OlderFuzz, MutatedCountsOfTheFiveParameterReadBackGiveAResult)
{
    SetZarvoOlderForm(EZarvoOlderForm::FiveParameter);
    CTestInstrumentDriver driver(5, 40000, 16);
    CTestAssayEngine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    // The part before the comma is the place of a gate's name; here it is empty, with 5000 as the
    // count.
    const QByteArray text = "/$NEXTDATA/         0/$PAR/1/ZRV$TERMINATIONCOUNT/,5000/ZRV$TOTALNUMREADINGS/123/";
    const auto field = [](qint64 value) { return QByteArray::number(value).rightJustified(8, ' '); };
    // Ten bytes of version and blanks and six fields of eight make the 58 bytes of the HEADER. The
    // end offset names the last byte, not the one behind it: a TEXT of 100 bytes runs from 58 to
    // 157. The four zeros leave the DATA and ANALYSIS segments out.
    const QByteArray good = "FCS3.0    " + field(58) + field(57 + text.size()) + field(0).repeated(4) + text;
    QTemporaryDir dir;
    const QString path = dir.filePath("counts.fcs");
    for (int round = 0; round < 400; ++round)
    {
        WriteFile(path, round == 0 ? good : good.left(58) + Mutated(good.mid(58)));
        CZarvoFCSFile file;
        if (file.Open(path, ZarvoRead) != 0 || file.ParseDataset(0) != 0 || file.SeekToDataset(0) != 0)
            continue;
        const int result = engine.EndReadFCS(&file);
        EXPECT_TRUE(result == 0 || result == 1) << result;
        if (round == 0)
        {
            EXPECT_EQ(result, 0);
        }
    }
    engine.Shutdown();
    SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
}

// A five-parameter settings data set written into an empty file starts it with a HEADER of its own; into a
// file holding a mutated data set or other bytes it is appended to that TEXT or refused, a refused file
// left exactly as it was.
TEST(OlderFuzz, SettingsDataSetsIntoMutatedFilesAreWrittenOrRefused)
{
    CZarvoEventRepositoryOlder r(false, EZarvoOlderForm::FiveParameter);
    ASSERT_EQ(r.SetPoolSize(64), 0);
    ASSERT_EQ(r.Create(2, false), 0);
    // The slash in this name is also the TEXT's delimiter, so the written name has to survive
    // escaping.
    r.SetParameterName(0, "Forward/Side (FSC-HLin)", "FSC-HLin", true, false, false);
    r.SetParameterName(1, "Forward (FSC-HLog)", "FSC-HLog", false, false, false);
    QTemporaryDir dir;
    const QString path = dir.filePath("set.zst");
    WriteFile(path, {});
    {
        CZarvoFCSFile file;
        ASSERT_EQ(file.Open(path, ZarvoUpdate), 0);
        ASSERT_EQ(r.WriteEventParameters(&file), 0);
    }
    const QByteArray first = ReadFile(path);
    ASSERT_TRUE(first.startsWith("FCS3.0"));
    for (int round = 0; round < 400; ++round)
    {
        // A quarter of the rounds hold one byte repeated 1 to 200 times, a quarter a mutated
        // HEADER kept at 58 bytes, and the other half a mutated TEXT behind a good HEADER.
        const int kind = Pick(4);
        QByteArray before;
        if (kind == 0)
            before = QByteArray(1 + Pick(200), char(Pick(256)));
        else if (kind == 1)
            before = Mutated(first.left(58)).leftJustified(58, ' ', true) + first.mid(58);
        else
            before = first.left(58) + Mutated(first.mid(58));
        WriteFile(path, before);
        // Neither of the accepted results, so a value that was never set would fail the check.
        int result = -1;
        try
        {
            // Declared inside the try, so the file object is gone before the handler runs and the
            // comparison below reads what is finally on disk.
            CZarvoFCSFile file;
            ASSERT_EQ(file.Open(path, ZarvoUpdate), 0);
            file.SeekToBegin();
            result = r.WriteEventParameters(&file);
        }
        catch (const CZarvoFileException&)
        {
            result = 1; // the persistence engine takes a file error for a failed append
        }
        EXPECT_TRUE(result == 0 || result == 1) << result;
        if (result != 0)
        {
            EXPECT_EQ(ReadFile(path), before);
        }
        else
        {
            // Only the length is compared here, because an append may also change bytes that were
            // already there.
            EXPECT_GE(ReadFile(path).size(), before.size());
        }
    }
}
} // namespace
