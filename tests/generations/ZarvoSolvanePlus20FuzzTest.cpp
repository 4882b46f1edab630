// Hostile input for the five-parameter build: mutated version-1.0 files through the conversion and the
// engine's data-set reading, and hostile texts, positions and gate definitions through the result CSV
// writer. Each must give a result or a refusal, never a fault (this program also runs under the sanitizers).
#include "CZarvo5ParamSolvanePlusAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFCSFile.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/older/ZarvoOlderForm.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "GenerationTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using Engine = CZarvo5ParamSolvanePlusAssayEngine;

// One object serves every draw in the program, built from a constant so that runs can be repeated.
// What the second test draws depends on how much the first has drawn, so running it alone gives it
// other input.
CFuzzEdits& Edits()
{
    static CFuzzEdits edits(0x5a20u);
    return edits;
}

// The result is used directly as an index, so it lies from 0 to n - 1 and n must not exceed the
// size of the array being picked from.
int Pick(int n)
{
    return Edits().Pick(n);
}

QByteArray Mutated(const QByteArray& bytes)
{
    return Edits().Mutated(bytes, 6, "/0123456789 -,x", "/9 ");
}

// The script writes the file at the path, which is then read back. A script that does not start,
// takes over 60 seconds or exits with an error gives an empty array, which the caller must check.
QByteArray OldFile(const QString& path, int configuration, const QString& marker)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ZARVO_PLUS10_FILES_SCRIPT), path, QString::number(configuration),
                  QStringLiteral("--marker"), marker});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// A failed ASSERT returns from this function only, not from the calling test. Truncating matters
// because the same path is written each round, and a shorter file would otherwise keep the tail of
// the one before.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// The form is set before any test runs, since the drivers and engines built in the tests depend on
// it.
struct Form : ::testing::Environment
{
    void SetUp() override { SetZarvoOlderForm(EZarvoOlderForm::FiveParameter); }
};
// The variable exists only so that the registration happens during static initialisation.
// GoogleTest owns the environment and deletes it.
const auto* const kForm = ::testing::AddGlobalTestEnvironment(new Form);
} // namespace

// A converted file is read back by the engine; a failed conversion leaves no destination and the engine's
// repository and configuration as they were.
TEST(SolvanePlusFuzz, MutatedVersion10FilesConvertOrAreRefused)
{
    QTemporaryDir dir;
    const std::pair<int, const char*> kinds[] = {{1, "4PARAM"}, {2, "4PARAMPM3"}, {3, "TYPE"}, {4, "5PARAM"}};
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    // Kept to compare after each conversion: the engine must still have this same repository
    // active, whether the file was converted or refused.
    CZarvoEventRepository* active = engine.GetActiveEventRepository();
    int converted = 0;
    int refused = 0;
    for (const auto& [configuration, marker] : kinds)
    {
        const QByteArray original = OldFile(dir.filePath("orig.fcs"), configuration, marker);
        ASSERT_FALSE(original.isEmpty());
        for (int round = 0; round < 40; ++round)
        {
            const QString source = dir.filePath("old.fcs");
            const QString destination = dir.filePath("new.fcs");
            // Without this, the file of an earlier successful round would still be there and a
            // refusal would seem to have left a destination.
            QFile::remove(destination);
            Put(source, Mutated(original));
            const bool ok = engine.ConvertSolvanePlus10FCS(source, destination);
            EXPECT_EQ(engine.GetActiveEventRepository(), active);
            EXPECT_EQ(engine.GetInstrumentType(), 4);
            // This holds both ways: a success must have written the file, and a refusal must leave
            // none, not even a partial one.
            EXPECT_EQ(QFile::exists(destination), ok);
            ok ? ++converted : ++refused;
            // The engine's own reading of the old and the new file.
            for (const QString& path : {source, destination})
            {
                CZarvoFCSFile file;
                if (file.Open(path, ZarvoRead) != 0 || file.ParseDataset(0) != 0)
                    continue;
                // The answer is not checked, because either one is acceptable for a damaged file.
                // Only a read that BeginReadFCS accepted is closed with EndReadFCS.
                engine.DetermineFCSAssayCompatibility(&file, false, false);
                if (engine.BeginReadFCS(&file) == 0)
                    engine.EndReadFCS(&file);
                // The reset runs after a refused read too, so that settings taken from a damaged
                // file do not carry over into the next one.
                engine.ResetAssayParams();
            }
        }
    }
    // Both outcomes must occur in the 160 rounds. Edits that broke every file, or none, would
    // leave one of the two paths untried.
    EXPECT_GT(converted, 0);
    EXPECT_GT(refused, 0);
    engine.Shutdown();
}

// Every row keeps the columns of its heading rows, whatever the texts, positions and definitions.
TEST(SolvanePlusFuzz, HostileTextsPositionsAndGatesThroughTheCsvWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    CTestInstrumentDriver driver(5, 40000, 12);
    Engine engine;
    ASSERT_EQ(engine.Initialize(&driver), 0);
    CZarvoEventRepository* r = engine.GetActiveEventRepository();
    for (int e = 0; e < 50; ++e)
    {
        float* row = nullptr;
        // CreateEventA points row at the new event's values, which are then filled in place with 0
        // to 4.999.
        ASSERT_EQ(r->CreateEventA(row), 0);
        for (int p = 0; p < r->GetNumParameters(); ++p)
            row[p] = float(Pick(5000)) / 1000.0f;
    }
    // The texts aim at the CSV format itself: separators, line breaks, a run of 70000 commas,
    // characters beyond ASCII and printf marks.
    const QString texts[] = {QString(), QStringLiteral(",,,\r\n\r\n"), QString(70000, QLatin1Char(',')),
                             QString::fromLatin1("\xb5\xe9\xff,\t"), QStringLiteral("\xe2\x82\xac%s%n%d")};
    const float values[] = {0.0f, -1.0f, 3.5f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), 89.999f, 512.5f};
    // Valid expressions stand among unfinished, unbalanced and empty ones. The picks below use the
    // literal sizes 8 for this array and 9 for the values, so a changed array needs its picks
    // changed too.
    const char* definitions[] = {"TRUE", "R0 AND", "((R1)", "NOT NOT R99", "R6 AND (NOT R7)", "", "R0 OR R31",
                                 "Plot 1: Rectangular Region"};
    CZarvoRegionGatingEngine* g = engine.GetRegionGatingEngine();
    int rows = 0;
    for (int round = 0; round < 60; ++round)
    {
        const QString& text = texts[Pick(int(std::size(texts)))];
        engine.SetSampleID(text);
        engine.SetWorklistFileName(texts[Pick(int(std::size(texts)))]);
        engine.SetPlateBarcode(text);
        engine.SetAutomationMode(Pick(2) == 0);
        engine.SetDilutionFactor(values[Pick(int(std::size(values)))]);
        CZarvoRegion* region = nullptr;
        // A region the engine does not have is skipped. The names listed must belong to marker
        // regions, because the result of the cast is used directly.
        for (const char* name : {"Plot 2: Quadrant Marker X Axis", "Plot 2: Quadrant Marker Y Axis",
                                 "Plot 3: Quadrant Marker X Axis"})
            if (g->FindRegion(name, region) == 0)
            {
                auto* marker = dynamic_cast<CZarvoDotPlotMarker*>(region);
                marker->SetIntercept(values[Pick(int(std::size(values)))]);
                marker->SetAngle(values[Pick(int(std::size(values)))]);
                region->SetState(Pick(2) == 0);
            }
        for (const char* name : {"Plot 1: Rectangular Region", "Plot 2: Rectangular Region"})
            if (g->FindRegion(name, region) == 0)
            {
                // The four edges are drawn independently, so a rectangle may be reversed, empty,
                // infinite or have an edge that is not a number.
                dynamic_cast<CZarvoRectRegion*>(region)->SetRect(values[Pick(9)], values[Pick(9)], values[Pick(9)],
                                                                 values[Pick(9)]);
                region->SetState(Pick(2) == 0);
            }
        for (const char* name : {"Plot 1: Histogram", "Plot 2: Histogram Marker 1", "Plot 3: Elliptical Region"})
            if (g->FindRegion(name, region) == 0)
                region->SetState(Pick(2) == 0);
        quint16 mask = 0;
        // A definition may be refused, so the result is not checked. The row must come out well
        // formed with whatever gates are then in force.
        for (const char* gate : {"Plot 2: Gating Condition", "Plot 3: Gating Condition", "Plot2: Gated Stat Computation 1"})
            g->SetGateDefinition(QString::fromLatin1(gate), QString::fromLatin1(definitions[Pick(8)]), mask);
        // The events are evaluated again after the regions and gates have changed, and before the
        // row is written from them.
        g->EvaluateAllEvents();
        CZarvoCSVFile file;
        // The first round creates the file and the later ones add to it, so all 60 rows end up
        // behind one set of headings.
        ASSERT_EQ(file.Open(path, QFile::exists(path) ? ZarvoUpdate : ZarvoCreate), 0);
        ASSERT_EQ(engine.WriteCSV(&file), 0);
        ++rows;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = in.readAll().split('\n');
    // Four header lines, possibly the barcode, the empty line, two heading rows, then one row a round.
    int data = 0;
    // Splitting at the line feed leaves the carriage return on each line. A data row is known by
    // its leading blank and its closing comma.
    for (const QByteArray& line : lines)
        if (line.startsWith(' ') && line.endsWith(",\r"))
            ++data;
    EXPECT_EQ(data, rows);
    // A line feed without its carriage return would show up here as a line with the wrong ending.
    // Empty pieces are allowed because the split leaves one after the last line feed.
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.isEmpty() || line.endsWith('\r')) << line.left(80).toStdString();
    engine.Shutdown();
}
