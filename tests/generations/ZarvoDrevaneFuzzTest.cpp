// The apoptosis-enzyme build under hostile input, from a seeded generator so that a failure repeats: result
// rows of texts, names and marker positions from outside, and mutated data sets fed to its keyword readers
// and its conversion. Nothing may crash or hang, no row may break its cells or lines, and run with
// -DZARVO_SANITIZE=ON nothing may touch memory it does not own.
#include "ZarvoDrevane.h"

#include "base/CZarvoHandleRegistry.h"
#include "base/ZarvoLibrary.h"
#include "exports/ZarvoExports.h"
#include "files/CZarvoFCSFile.h"

#include "DrevaneTestSupport.h"
#include "Generation2011TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
QString HostileText(std::mt19937& random)
{
    static const char kPieces[] = ",\r\n\"; \xB5\xFFZ9/|";
    std::uniform_int_distribution<int> length(0, 12), piece(0, int(sizeof kPieces) - 2), byte(1, 255);
    QString text;
    for (int i = length(random); i > 0; --i)
        text += QChar(random() % 3 == 0 ? byte(random) : static_cast<unsigned char>(kPieces[piece(random)]));
    return text;
}

float HostileNumber(std::mt19937& random)
{
    static const float kValues[] = {0.0f, -0.0f, 0.5f, 2.5f, -2.5f, 9.7f, 38.0f, 1e9f, -1e9f,
                                    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max()};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kValues) - 1);
    return kValues[pick(random)];
}
} // namespace

TEST(DrevaneFuzz, HostileTextsAndPositionsKeepEveryRowWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    DrevaneEventsRig rig;
    std::mt19937 random(1313);
    for (int i = 0; i < 50; ++i)
        rig.Add(float(random() % 3000), float(random() % 3000));
    rig.Quadrants();
    rig.Gate(0.0f, 0.0f, 5.0f, 5.0f);
    for (int round = 0; round < 120; ++round)
    {
        SCOPED_TRACE(round);
        rig.engine.SetSampleID(HostileText(random));
        rig.engine.SetUsers(HostileText(random), HostileText(random));
        rig.engine.SetWorklistFileName(HostileText(random));
        rig.engine.SetPlateBarcode(HostileText(random));
        rig.engine.SetAutomationMode(random() % 2 == 0);
        // Every mode but 2, whose base layout quotes what it cannot keep on one line.
        static const int kModes[] = {-1, 0, 1, 3, 7};
        rig.engine.SetDrevaneMode(kModes[random() % std::size(kModes)]);
        quint16 mask = 0;
        rig.gating->SetRectMarkerPos(0, "GR", HostileNumber(random), HostileNumber(random), HostileNumber(random),
                                     HostileNumber(random), mask);
        rig.gating->SetQuadstatMarkerPos(1, "Q1", HostileNumber(random), HostileNumber(random), HostileNumber(random),
                                         HostileNumber(random));
        rig.gating->EvaluateAllEvents();
        const QString text = DrevaneCsv::Write(rig.engine, path);
        // Lines only ever end with CR LF, and a row has as many cells as the labels above it.
        const QString lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\x01"));
        ASSERT_FALSE(lines.contains(QLatin1Char('\r')) || lines.contains(QLatin1Char('\n')));
        const QStringList all = text.split(QStringLiteral("\r\n"));
        if (all.size() < 2)
            continue;
        const QString row = all.back();
        const QString labels = all[all.size() - 2];
        if (labels.startsWith(QLatin1String(" Sample Number,")))
        {
            const qsizetype cells = row.count(QLatin1Char(',')) + (row.endsWith(QLatin1Char(',')) ? 0 : 1);
            EXPECT_EQ(cells, labels.count(QLatin1Char(','))) << row.toStdString();
        }
    }
}

TEST(DrevaneFuzz, MutatedDataSetsNeitherCrashNorHang)
{
    QTemporaryDir dir;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZARVO_OLD_DREVANE_SCRIPT), QStringLiteral("write"), dir.path()});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0);

    CZarvoLibraryContext::Instance().Reset();
    ZarvoExports::ResetHandles();
    ASSERT_TRUE(InitZarvo13());
    CTestInstrumentDriver device(6, 40000, 16);
    const ZarvoHandle driver = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(&device),
                                                                    CZarvoHandleRegistry::Kind::Driver);
    int status = -1;
    const ZarvoHandle handle = CreateZarvoDrevaneAssayEngine(driver, &status);
    ASSERT_EQ(status, 0);
    auto* engine = dynamic_cast<CZarvoDrevaneAssayEngine*>(ZarvoExports::Engine(handle));
    ASSERT_NE(engine, nullptr);

    // A data set of this engine's own, with every keyword its readers take.
    OwnDataSet(*engine, dir.filePath("own.fcs"));
    std::vector<QByteArray> seeds;
    for (const char* name : {"own.fcs", "legacy.fcs", "broken.fcs"})
    {
        QFile in(dir.filePath(name));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        seeds.push_back(in.readAll());
    }
    FuzzReaders(*engine, device, handle, seeds, 240, 1313, dir.filePath("mutated.fcs"));
    ShutdownZarvoAssayEngine(handle);
    ZarvoExports::ResetHandles();
}
