// The apoptosis-enzyme result CSV file and the positive populations of its quadrant marker: the layout
// blocks and their memory, the row's fields, and what the row does with texts and positions from outside.
#include "ZarvoDrevane.h"
#include "ZarvoDrevanePositiveStats.h"

#include "base/CZarvoHandleRegistry.h"

#include "drivers/CZarvoRunDriver.h"
#include "gating/CZarvoGate.h"

#include "DrevaneTestSupport.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace
{
using Rig = DrevaneEventsRig;

// The lines of a CSV text (CR LF separated).
QStringList Lines(const QString& text)
{
    return text.split(QStringLiteral("\r\n"));
}

// The cells of a label or data row without the empty cell after the last separator.
QStringList Cells(const QString& line)
{
    QStringList cells = line.split(QLatin1Char(','));
    if (!cells.isEmpty() && cells.back().isEmpty())
        cells.pop_back();
    return cells;
}

double Mean(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

double CV(const std::vector<double>& v)
{
    const double mean = Mean(v);
    double squares = 0.0;
    for (double x : v)
        squares += (x - mean) * (x - mean);
    return std::sqrt(squares / double(v.size() - 1)) / mean * 100.0;
}
} // namespace

// The two positive populations against values computed here: an upper-right event in both, the stored
// logarithm (not log10 of the linear value) in the geometric mean, percentages of all and of gated events.
TEST(DrevanePositiveStats, PopulationsPastEachLine)
{
    Rig rig;
    struct Event
    {
        float ylw, red;
    };
    const Event events[] = {{10, 20}, {500, 30}, {800, 50}, {20, 600}, {900, 700}, {1000, 2000}, {50, 50}};
    for (const Event& e : events)
        rig.Add(e.ylw, e.red);
    // An event past line 1 whose stored logarithm is not log10 of its linear substrate height.
    float* odd = nullptr;
    ASSERT_EQ(rig.repository->CreateEventA(odd), 0);
    odd[Rig::kYlwLin] = 150.0f;
    odd[Rig::kFscLog] = 3.0f;
    odd[Rig::kYlwLog] = 2.5f;
    odd[Rig::kRedLog] = 1.0f;
    rig.Quadrants();
    ZarvoQuadrantStats p;
    ASSERT_EQ(ComputeMarkerPositiveStats(*rig.gating, 1, "Q1", p, 0, -1), 0);
    std::vector<double> x0 = {500, 800, 900, 1000, 150}, y0 = {30, 50, 700, 2000, 0};
    std::vector<double> x1 = {20, 900, 1000}, y1 = {600, 700, 2000};
    EXPECT_EQ(p.count[0], 5);
    EXPECT_EQ(p.count[1], 3);
    EXPECT_EQ(p.count[2], 0);
    EXPECT_EQ(p.count[3], 0);
    EXPECT_NEAR(p.xMean[0], Mean(x0), 1e-3);
    EXPECT_NEAR(p.yMean[0], Mean(y0), 1e-3);
    EXPECT_NEAR(p.xMedian[0], Median(x0), 1e-3);
    EXPECT_NEAR(p.yMedian[1], Median(y1), 1e-3);
    EXPECT_NEAR(p.xCV[0], CV(x0), 1e-3);
    EXPECT_NEAR(p.yCV[1], CV(y1), 1e-3);
    const double logs0 = std::log10(500.0) + std::log10(800.0) + std::log10(900.0) + 3.0 + 2.5;
    EXPECT_NEAR(p.xGeometricMean[0], std::pow(10.0, logs0 / 5), 1e-2);
    const double logs1 = std::log10(600.0) + std::log10(700.0) + std::log10(2000.0);
    EXPECT_NEAR(p.yGeometricMean[1], std::pow(10.0, logs1 / 3), 1e-2);
    EXPECT_NEAR(p.xMean[1], Mean(x1), 1e-3);
    EXPECT_NEAR(p.percentOfTotal[0], 5.0 / 8 * 100, 1e-4);
    EXPECT_NEAR(p.percentOfTotal[1], 3.0 / 8 * 100, 1e-4);
    // Without a gate on the plot there is no percentage of gated events.
    EXPECT_EQ(p.percentOfGated[0], 0.0f);

    // With the gate: the percentage of the events it passes (forward scatter below 3.5 decades).
    rig.Add(950, 950, 4.0f);
    rig.Gate(2.0f, 0.0f, 3.5f, 4.0f);
    ASSERT_EQ(ComputeMarkerPositiveStats(*rig.gating, 1, "Q1", p, 0, -1), 0);
    EXPECT_EQ(p.count[0], 5);
    EXPECT_NEAR(p.percentOfGated[0], 5.0 / 8 * 100, 1e-4);
    EXPECT_NEAR(p.percentOfTotal[0], 5.0 / 9 * 100, 1e-4);
    // A range: events 1 and 2 only; a population of one event.
    ASSERT_EQ(ComputeMarkerPositiveStats(*rig.gating, 1, "Q1", p, 3, 3), 0);
    EXPECT_EQ(p.count[0], 0);
    EXPECT_EQ(p.count[1], 1);
    EXPECT_FLOAT_EQ(p.xMean[1], 20.0f);
    EXPECT_FLOAT_EQ(p.xMedian[1], 20.0f);
    EXPECT_EQ(p.xCV[1], 0.0f);
}

// What a module program reads through the exports: the quadrants of the marker, another marker and all
// events of the plot in the linear values behind its logarithmic axes (not in decades), each geometric mean
// from the stored logarithms; a name the plot lacks answers 6 and leaves the record as it was.
TEST(DrevaneExports, MarkerStatisticsAnswerInLinearValues)
{
    Rig rig;
    struct Event
    {
        float ylw, red;
    };
    const Event events[] = {{10, 20}, {500, 30}, {800, 50}, {20, 600}, {900, 700}, {1000, 2000}, {50, 50}};
    for (const Event& e : events)
        rig.Add(e.ylw, e.red);
    rig.Quadrants();
    ASSERT_EQ(rig.gating->AddRectMarkerToPlot(1, "Box", 1.5f, 1.0f, 2.95f, 2.9f, 255), 0);
    CZarvoHandleRegistry& registry = CZarvoHandleRegistry::Instance();
    const ZarvoHandle engine =
        registry.Add(static_cast<CZarvoAssayEngine*>(&rig.engine), CZarvoHandleRegistry::Kind::Engine);

    struct Expected
    {
        std::vector<double> x, y;
    };
    const auto check = [](const RegionStatistics& got, const Expected& e, double percentTotal, const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_EQ(got.count, int(e.x.size()));
        EXPECT_NEAR(got.xMean, Mean(e.x), 1e-3);
        EXPECT_NEAR(got.yMean, Mean(e.y), 1e-3);
        EXPECT_NEAR(got.xMedian, Median(e.x), 1e-3);
        EXPECT_NEAR(got.yMedian, Median(e.y), 1e-3);
        EXPECT_NEAR(got.xCV, e.x.size() > 1 ? CV(e.x) : 0.0, 1e-3);
        EXPECT_NEAR(got.yCV, e.y.size() > 1 ? CV(e.y) : 0.0, 1e-3);
        double logs = 0.0;
        for (double v : e.x)
            logs += std::log10(v);
        EXPECT_NEAR(got.xGeometricMean, std::pow(10.0, logs / double(e.x.size())), 1e-2);
        EXPECT_NEAR(got.percentTotal, percentTotal, 1e-4);
        EXPECT_EQ(got.percentGated, 0.0f);
    };

    RegionStatistics quadrants[4] = {};
    ASSERT_EQ(ZarvoAssayEngine_ComputeStatsForMarker(engine, 1, "Q1", quadrants, 0, -1), 0);
    const Expected inQuadrant[4] = {{{10, 50}, {20, 50}}, {{500, 800}, {30, 50}}, {{20}, {600}},
                                    {{900, 1000}, {700, 2000}}};
    const char* names[4] = {"lower left", "lower right", "upper left", "upper right"};
    for (int q = 0; q < 4; ++q)
        check(quadrants[q], inQuadrant[q], double(inQuadrant[q].x.size()) / 7 * 100, names[q]);

    RegionStatistics single = {};
    ASSERT_EQ(ZarvoAssayEngine_ComputeStatsForMarker(engine, 1, "Box", &single, 0, -1), 0);
    check(single, {{500, 800, 50}, {30, 50, 50}}, 3.0 / 7 * 100, "rectangle");
    ASSERT_EQ(ZarvoAssayEngine_ComputeStatsForMarker(engine, 1, "", &single, 0, -1), 0);
    check(single, {{10, 500, 800, 20, 900, 1000, 50}, {20, 30, 50, 600, 700, 2000, 50}}, 100.0, "all events");

    single.count = 12345;
    EXPECT_EQ(ZarvoAssayEngine_ComputeStatsForMarker(engine, 1, "Nope", &single, 0, -1), 6);
    EXPECT_EQ(ZarvoAssayEngine_ComputeStatsForMarker(engine, 9, "Q1", &single, 0, -1), 6);
    EXPECT_EQ(single.count, 12345);
    registry.Remove(engine, CZarvoHandleRegistry::Kind::Engine);
}

// Status 6 and the record untouched: no such plot, a plot that is no dot plot, an unknown name, a marker of
// another kind; a marker past whose lines no event lies gives zeros.
TEST(DrevanePositiveStats, RefusalsAndEmptyPopulations)
{
    Rig rig;
    rig.Add(10, 10);
    rig.Add(20, 20);
    rig.Quadrants(3162.28f, 3162.28f); // 10^3.5
    ASSERT_EQ(rig.gating->AddRectMarkerToPlot(1, "Box", 0, 0, 4, 4, 255), 0);
    ZarvoQuadrantStats p;
    p.count[0] = 77;
    for (const int plot : {-1, 8})
        EXPECT_EQ(ComputeMarkerPositiveStats(*rig.gating, plot, "Q1", p, 0, -1), 6);
    EXPECT_EQ(ComputeMarkerPositiveStats(*rig.gating, 2, "Q1", p, 0, -1), 6);
    EXPECT_EQ(ComputeMarkerPositiveStats(*rig.gating, 1, "Nope", p, 0, -1), 6);
    EXPECT_EQ(ComputeMarkerPositiveStats(*rig.gating, 1, "Box", p, 0, -1), 6);
    EXPECT_EQ(p.count[0], 77);
    ASSERT_EQ(ComputeMarkerPositiveStats(*rig.gating, 1, "Q1", p, 0, -1), 0);
    const float* words = reinterpret_cast<const float*>(&p);
    for (std::size_t i = 0; i < sizeof p / sizeof(float); ++i)
        EXPECT_EQ(words[i], 0.0f) << i;
}

// ---- the result file ---------------------------------------------------------------------------------------

// The first row into an empty file, the same layout appended, then the gate switched on and off, other kinds
// of gate region, the base layout of mode 2 and back: each change starts a block after one empty line.
TEST(DrevaneCsv, BlocksFollowTheLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    Rig rig;
    for (int i = 0; i < 20; ++i)
        rig.Add(10.0f + 60.0f * float(i), 30.0f + 20.0f * float(i));
    rig.Quadrants();
    rig.engine.SetSampleCounter(1);
    QString text = DrevaneCsv::Write(rig.engine, path);
    QStringList lines = Lines(text);
    ASSERT_EQ(lines.size(), 9) << text.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Current Date - "));
    EXPECT_EQ(lines[2], "Software Name - Drevane");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
    EXPECT_TRUE(lines[6].startsWith(",,,, Total Cell Count By Region,,,,,, Total Cell Concentration"));
    EXPECT_TRUE(lines[6].endsWith(" Apoptosis Discriminator,, Apoptosis Discriminator,,,,,,,,, Voltages,,,,,,,,,"));
    EXPECT_EQ(Cells(lines[7]).size(), 80);
    EXPECT_EQ(Cells(lines[8]).size(), 79); // no worklist name
    EXPECT_EQ(lines[8].section(',', 3, 3), " No");
    EXPECT_FALSE(text.endsWith("\r\n"));

    // The same layout: CR LF and the row only.
    text = DrevaneCsv::Write(rig.engine, path);
    EXPECT_EQ(Lines(text).size(), 10);

    struct Step
    {
        const char* what;
        std::function<void()> change;
        int labels;     // 0: no new block
        int positions;  // position cells of the gate region
        bool gated = true;
    };
    const auto setGateRegion = [&](const std::function<void()>& add) {
        quint16 plotMask = 0;
        quint32 gateMask = 0;
        rig.gating->RemoveGate("Plot 1", plotMask);
        rig.gating->RemoveMarkerFromPlot(0, "GR", plotMask, gateMask);
        add();
        ASSERT_EQ(rig.gating->AddPlotMarkerToRegionList(0, "GR"), 0);
        ASSERT_EQ(rig.gating->CreateGate("Plot 1", "GR"), 0);
        ASSERT_EQ(rig.gating->ApplyGateToPlot(1, "Plot 1"), 0);
        ASSERT_EQ(rig.gating->EvaluateAllEvents(), 0);
    };
    const auto GateState = [&](bool active) {
        CZarvoGate* gate = nullptr;
        ASSERT_EQ(rig.gating->FindGate("Plot 1", gate), 0);
        gate->SetState(active);
    };
    const std::array<float, 16> octagon = {0, 1, 2, 3, 4, 4, 3, 1, 2, 0, 0, 2, 3, 4, 4, 3};
    const Step steps[] = {
        {"gate on", [&] { rig.Gate(2.5f, 0.0f, 3.5f, 4.0f); }, 92, 4},
        {"same gate", [] {}, 0, 4},
        {"ellipse", [&] { setGateRegion([&] { rig.gating->AddEllipticalMarkerToPlot(0, "GR", 3, 2, 2.5f, 2.6f, 0, 255); }); },
         93, 5},
        {"octagon", [&] { setGateRegion([&] { rig.gating->AddOctagonalMarkerToPlot(0, "GR", octagon, 255); }); }, 96, 8},
        {"gate off", [&] { GateState(false); }, 80, 0, false},
        {"gate on again", [&] { GateState(true); }, 96, 8},
        // A quadrant marker as the gate region: gated, without position columns or their title.
        {"quadrant gate region", [&] { setGateRegion([&] { rig.gating->AddQuadstatMarkerToPlot(0, "GR", 3, 2, 0, 0); }); },
         88, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        const int before = int(Lines(text).size());
        step.change();
        text = DrevaneCsv::Write(rig.engine, path);
        lines = Lines(text);
        if (step.labels == 0)
        {
            EXPECT_EQ(lines.size(), before + 1);
            continue;
        }
        ASSERT_EQ(lines.size(), before + 4);
        EXPECT_EQ(lines[before], "");
        const QStringList labels = Cells(lines[before + 2]);
        EXPECT_EQ(labels.size(), step.labels);
        EXPECT_EQ(Cells(lines[before + 3]).size(), step.labels - 1);
        EXPECT_EQ(lines[before + 3].section(',', 3, 3), step.gated ? " Yes" : " No");
        EXPECT_EQ(lines[before + 1].contains("Dot Plot Gate Position"), step.positions > 0);
        if (step.positions == 8)
        {
            EXPECT_EQ(labels[66], " Vertex 1");
            // Each vertex in one cell: the decades as powers of ten, "x;y".
            EXPECT_EQ(lines[before + 3].section(',', 66, 67), " 1;100, 10;1");
        }
        if (step.positions == 5)
        {
            // Centre as powers of ten, the axes as they are: 2.5 rounds down, 2.6 up.
            EXPECT_EQ(lines[before + 3].section(',', 66, 70), " 1000, 100, 2, 3, 0");
        }
    }

    // Mode 2: the base layout with this build's heading; back in mode 0 a block of this layout again.
    rig.engine.SetDrevaneMode(2);
    int before = int(Lines(text).size());
    text = DrevaneCsv::Write(rig.engine, path);
    lines = Lines(text);
    ASSERT_EQ(lines.size(), before + 4);
    EXPECT_EQ(lines[before], "");
    // Group titles over the column titles: five empty cells over the five sample columns.
    EXPECT_EQ(lines[before + 1].count(','), lines[before + 2].count(',')) << lines[before + 1].toStdString();
    EXPECT_TRUE(lines[before + 2].startsWith("Sample Number,Sample ID,Number of Events,Termination Count,Count Gate,"))
        << lines[before + 2].toStdString();
    EXPECT_FALSE(lines[before + 2].contains("Dilution"));
    EXPECT_TRUE(lines[before + 3].startsWith(" 1, ")) << lines[before + 3].toStdString();
    // A second row of mode 2 is one line more.
    text = DrevaneCsv::Write(rig.engine, path);
    EXPECT_EQ(Lines(text).size(), before + 5);
    rig.engine.SetDrevaneMode(0);
    before = int(Lines(text).size());
    text = DrevaneCsv::Write(rig.engine, path);
    lines = Lines(text);
    ASSERT_EQ(lines.size(), before + 4);
    EXPECT_EQ(Cells(lines[before + 2]).size(), 88);
}

// Modes 0 and 1 differ only in whose voltage "YLW OR GRN" holds (PMT 0 or PMT 2), and switching between them
// starts no block.
TEST(DrevaneCsv, ModesZeroAndOneDifferInTheVoltageOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    Rig rig;
    rig.Add(500, 30);
    rig.Quadrants();
    rig.driver.Run().SetPMHighVoltage(0, 510);
    rig.driver.Run().SetPMHighVoltage(2, 720);
    rig.driver.Run().SetPMHighVoltage(1, 630);
    DrevaneCsv::Write(rig.engine, path);
    rig.engine.SetDrevaneMode(1);
    const QStringList lines = Lines(DrevaneCsv::Write(rig.engine, path));
    ASSERT_EQ(lines.size(), 10);
    const QStringList zero = Cells(lines[8]), one = Cells(lines[9]);
    const QStringList labels = Cells(lines[7]);
    const int voltage = int(labels.indexOf(" YLW OR GRN"));
    ASSERT_GT(voltage, 0);
    for (int i = 0; i < zero.size(); ++i)
    {
        if (i != voltage) {
            EXPECT_EQ(zero[i], one[i]) << labels.value(i).toStdString();
        }
    }
    EXPECT_EQ(zero[voltage], " 510");
    EXPECT_EQ(one[voltage], " 720");
    EXPECT_EQ(zero[voltage + 1], " 630");
}

// Texts from outside keep the row's cells and lines: commas become ";", CR and LF blanks; positions no int
// holds are clamped and those that are no number print "---"; without a quadrant marker the statistics and
// its position print "---"; a %CV over a mean of 0 prints 0.
TEST(DrevaneCsv, RowsSurviveWhatComesFromOutside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    Rig rig;
    rig.Add(0, 500);
    rig.Add(0, 600);
    rig.engine.SetSampleID("a,b\r\nc");
    rig.engine.SetUsers("lo,gin\n", "Full\rName, Jr.");
    rig.engine.SetWorklistFileName("plate,1\r\n.xml");
    rig.engine.SetAutomationMode(true);
    rig.engine.SetPlateBarcode("BC,1\n2");
    // No quadrant marker yet: dashes.
    QStringList lines = Lines(DrevaneCsv::Write(rig.engine, path));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[4], "Plate Barcode - BC;1 2");
    EXPECT_EQ(lines[2], "Software Name - Drevane for ZarvoLink Automation Server");
    QString row = lines[9];
    QStringList cells = Cells(row);
    EXPECT_EQ(cells.size(), 80) << row.toStdString();
    EXPECT_EQ(cells[1], " a;b  c");
    EXPECT_EQ(cells[4], " ---");
    EXPECT_EQ(cells.mid(4, 12).join(','), QStringList(12, QStringLiteral(" ---")).join(',')) << row.toStdString();
    const QStringList labels = Cells(lines[8]);
    const int quadX = int(labels.indexOf(" SR-peptide OR FAM-peptide"));
    ASSERT_GT(quadX, 0);
    EXPECT_EQ(cells.mid(quadX, 4).join(','), " ---, ---, ---, ---");
    EXPECT_TRUE(row.endsWith(" lo;gin , Full Name; Jr.,plate;1  .xml")) << row.toStdString();

    // The marker now: both events are 7-AAD positive with a substrate mean of 0.
    rig.Quadrants();
    ASSERT_EQ(rig.gating->AddRectMarkerToPlot(0, "GR", 1e9f, std::numeric_limits<float>::quiet_NaN(), -40.0f, 2.5f, 255),
              0);
    ASSERT_EQ(rig.gating->AddPlotMarkerToRegionList(0, "GR"), 0);
    ASSERT_EQ(rig.gating->CreateGate("Plot 1", "GR OR NOT GR"), 0);
    ASSERT_EQ(rig.gating->ApplyGateToPlot(1, "Plot 1"), 0);
    ASSERT_EQ(rig.gating->EvaluateAllEvents(), 0);
    lines = Lines(DrevaneCsv::Write(rig.engine, path));
    row = lines.back();
    cells = Cells(row);
    const QStringList gatedLabels = Cells(lines[lines.size() - 2]);
    ASSERT_EQ(gatedLabels.size(), 92);
    EXPECT_EQ(cells.size(), 92) << row.toStdString();
    // Positions: 10^1e9 clamped, NaN dashed, 10^-40 is 0, 10^2.5 = 316.23 written 316.
    EXPECT_EQ(cells.mid(66, 4).join(','), " 2147483647, ---, 0, 316");
    // %CV of the substrate for the 7-AAD-positive population: its mean is 0, its %CV 0.
    const int cvColumn = 4 + 6 + 6 + 7 + 7 + 6 * 2 + 5;
    EXPECT_EQ(gatedLabels[cvColumn], " 7-AAD Positive");
    EXPECT_EQ(cells[cvColumn], " 0.00");
    EXPECT_EQ(cells[4 + 5], " 2"); // both 7-AAD positive
}

// The quadrant lines in data units on the logarithmic axes' linear partners: at centre (100, 100) with both
// angles 0 an event at exactly x = 100 is left and one at exactly y = 100 lower; with "Angle X" 10 an event
// at y = 200 is right of line 1 from x = 100 + 100 tan(10 degrees) on.
TEST(DrevaneQuadrants, BoundariesOfTheTwoLines)
{
    struct Case
    {
        float angleX;
        float ylw, red;
        int quadrant; // LL, LR, UL, UR
    };
    const float edge = 100.0f + 100.0f * std::tan(10.0f * 3.14159265f / 180.0f);
    const Case cases[] = {
        {0, 100, 50, 0}, {0, 100.01f, 50, 1}, {0, 50, 100, 0}, {0, 50, 100.01f, 2}, {0, 150, 150, 3},
        {10, edge + 0.01f, 200, 3}, {10, edge - 0.05f, 200, 2}, {10, 110, 50, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.angleX << " " << c.ylw << " " << c.red);
        Rig rig;
        rig.Add(c.ylw, c.red);
        ASSERT_EQ(rig.gating->AddQuadstatMarkerToPlot(1, "Q1", 100, 100, c.angleX, 0), 0);
        const ZarvoHandle engine = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoAssayEngine*>(&rig.engine),
                                                                        CZarvoHandleRegistry::Kind::Engine);
        RegionStatistics quadrants[4] = {};
        ASSERT_EQ(ZarvoAssayEngine_ComputeStatsForMarker(engine, 1, "Q1", quadrants, 0, -1), 0);
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(quadrants[q].count, q == c.quadrant ? 1 : 0) << q;
        CZarvoHandleRegistry::Instance().Remove(engine, CZarvoHandleRegistry::Kind::Engine);
    }
}
