// Mutated settings files and session headers for the quantitation engine: each read gives a result, the
// plate map is either replaced by a valid one or left exactly as it was, and nothing grows beyond the file
// (this program also runs under the sanitizers).
#include "CZarvoKelvaraAssayEngine.h"

#include "generations/older/ZarvoOlderForm.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include "GenerationTestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace
{
// Both tests draw from this one object, seeded with a fixed value, so the edits the second test
// gets depend on how many draws the first one made.
CFuzzEdits& Edits()
{
    static CFuzzEdits edits(0x4b56u);
    return edits;
}

int Pick(int n)
{
    return Edits().Pick(n);
}

QByteArray Mutated(const QByteArray& bytes)
{
    return Edits().Mutated(bytes, 6, ",;$0123456789-. 9", ",;$9");
}

// A failed ASSERT here returns only from this helper, so the calling test goes on. The file is
// closed, and its buffer flushed, when `out` leaves scope, before the engine opens the path.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// The map as its setup text, which holds every record that is not empty.
QString MapText(CZarvoKelvaraAssayEngine& engine)
{
    QString text;
    engine.GetAssaySpecificSectionText(text);
    return text;
}

struct KelvaraFuzz : ::testing::Test
{
    // Declared before the engine, so it is destroyed after it: the engine is given its address in
    // SetUp.
    CTestInstrumentDriver driver{6, 40000, 16};
    CZarvoKelvaraAssayEngine engine;
    QTemporaryDir dir;

    void SetUp() override
    {
        SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
        ASSERT_EQ(engine.Initialize(&driver), 0);
        engine.SetStdQtys(QStringLiteral("10,20,40"));
        // The types cycle through 0 to 5. Types 0 to 3 take the even well of their pair as
        // replicate head, the other two take themselves: well 9 gets type 3, quantity 10, dilution
        // 2 and head 8, while well 10 gets type 4 and head 10.
        for (int well = 0; well < 24; ++well)
            engine.SetWellInfo(well, well % 6, 10.0f * (1 + well % 3), 1.0f + well % 4, well % 6 < 4 ? well - well % 2 : well);
    }
    void TearDown() override { engine.Shutdown(); }
};

TEST_F(KelvaraFuzz, MutatedSettingsFilesAreReadOrRefused)
{
    const QString good = dir.filePath("good.ZKV");
    QString message;
    ASSERT_EQ(engine.WriteStdCurveSettings(good, message), 0);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString path = dir.filePath("m.ZKV");
    int read = 0;
    for (int round = 0; round < 600; ++round)
    {
        const QString before = MapText(engine);
        WriteAll(path, round == 0 ? bytes : Mutated(bytes));
        const int result = engine.ReadStdCurveSettings(path, message);
        ASSERT_TRUE(result == 0 || result == 1) << result;
        if (result == 0)
        {
            ++read;
            // What was read is a map this engine can write and read again unchanged.
            const QString after = MapText(engine);
            ASSERT_TRUE(engine.ParseAnalysisSetup(after, true));
            EXPECT_EQ(MapText(engine), after);
        }
        else
        {
            EXPECT_EQ(MapText(engine), before) << message.toStdString();
            EXPECT_FALSE(message.isEmpty());
        }
        // An accepted mutation stays in the engine as the next round's starting map, so the good
        // file is loaded again at intervals to keep refusals tested against a full map.
        if (round % 50 == 0)
        {
            ASSERT_EQ(engine.ReadStdCurveSettings(good, message), 0);
        }
    }
    EXPECT_GT(read, 0);
}

TEST_F(KelvaraFuzz, MutatedSessionHeadersChangeNothingOrReadAValidMap)
{
    QString setup;
    engine.GetAssaySpecificSectionText(setup);
    const QByteArray payload = setup.toLatin1();
    // Ten digits whatever the value, so the real offsets can later replace the zeros without
    // moving any byte behind them.
    const auto field = [](qint64 value) { return QByteArray::number(value).rightJustified(10, '0'); };
    QByteArray text = "/ZRV$BEGINLOG/0000000000/ZRV$ENDLOG/0000000000/ZRV$ANALYSISSETUPBEGIN/" + field(0) +
                      "/ZRV$ANALYSISSETUPEND/" + field(0) + "/$NEXTDATA/0/";
    const auto header = [](qint64 textEnd) {
        return "FCS3.0    " + QByteArray("58").rightJustified(8, ' ') + QByteArray::number(textEnd).rightJustified(8, ' ') +
               QByteArray("0").rightJustified(8, ' ').repeated(4);
    };
    // The header is 10 + 6 * 8 = 58 bytes and the text 125, so the text fills bytes 58 to 182 and
    // the setup begins at 183.
    const qint64 begin = 58 + text.size();
    text.replace(text.indexOf("BEGIN/") + 6, 10, field(begin));
    text.replace(text.indexOf("SETUPEND/") + 9, 10, field(begin + payload.size()));
    const QByteArray good = header(57 + text.size()) + text + payload;
    const QString path = dir.filePath("s.fcs");
    for (int round = 0; round < 600; ++round)
    {
        const QString before = MapText(engine);
        QByteArray bytes = good;
        // The first 160 bytes hold the header and the setup's begin offset and stop just before
        // the digits of its end offset. About one round in three damages those; the others damage
        // only the setup itself.
        if (round > 0)
            bytes = Pick(3) == 0 ? Mutated(good.left(160)) + good.mid(160) : good.left(begin) + Mutated(good.mid(begin));
        WriteAll(path, bytes);
        ASSERT_EQ(engine.ExtractAssaySpecificSection(path), 0);
        const QString after = MapText(engine);
        // The call returns 0 for damaged files too, so only comparing the texts tells whether a
        // map was taken.
        if (after != before)
        {
            ASSERT_TRUE(engine.ParseAnalysisSetup(after, true));
            EXPECT_EQ(MapText(engine), after);
        }
        if (round % 50 == 0)
        {
            WriteAll(path, good);
            engine.ExtractAssaySpecificSection(path);
        }
    }
}
} // namespace
