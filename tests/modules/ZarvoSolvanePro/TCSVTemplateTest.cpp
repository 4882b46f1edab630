// The CSV statistics template: the columns the results file gets for the chosen statistics, counted by
// the one rule, the grid of a plot and its toggles.
#include "TCSVTemplate.h"
#include "TEightPlotMarkers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace EightPlot;

namespace
{
// A group adds nothing of its own, it only passes on the leaves below it. The result is therefore
// the number of columns the tree stands for, which the tests hold against ColumnCount().
int Leaves(const std::vector<TCSVNode>& nodes)
{
    int n = 0;
    for (const TCSVNode& node : nodes)
        n += node.Leaf() ? 1 : Leaves(node.children);
    return n;
}

// Looks at the given level only and does not descend into children. The pointer goes into the
// caller's vector, so it is good for as long as that vector lives; for a temporary tree that is
// the end of the full expression.
const TCSVNode* Find(const std::vector<TCSVNode>& nodes, const QString& text)
{
    for (const TCSVNode& n : nodes)
        if (n.text == text)
            return &n;
    return nullptr;
}

// Keeps the order of the nodes, so a comparison checks the sequence of the columns as well as
// their names. Children are left out.
QStringList Texts(const std::vector<TCSVNode>& nodes)
{
    QStringList v;
    for (const TCSVNode& n : nodes)
        v << n.text;
    return v;
}

// The leading true marks the slot as used. An empty slot is written out by hand where a test needs
// one.
TCSVMarker Marker(const char* name, int kind, uint16_t flags) { return TCSVMarker{true, QLatin1String(name), kind, flags}; }

// The base columns of the eight-channel instrument: 7 + 8 + 8 leaves, 7 gains, 30 compensation terms.
constexpr int kBase7 = 60;
} // namespace

// A plot's value above 447 (0x1BF) loses bit 0x40: 0x1FF becomes 0x1BF. The limit is on the whole
// value and not on the bit, so 0x041 keeps its 0x40. A marker's value keeps its nine low bits.
TEST(CSVTemplate, StoredFlagsAreMasked)
{
    EXPECT_EQ(ReadPlotCSVFlags(0x1FF), 0x1BF);
    EXPECT_EQ(ReadPlotCSVFlags(0x1BF), 0x1BF);
    EXPECT_EQ(ReadPlotCSVFlags(0x041), 0x041); // not above 447: as stored
    EXPECT_EQ(ReadMarkerCSVFlags(0x3FF), 0x1FF);
    EXPECT_EQ(ReadMarkerCSVFlags(0x1FF), 0x1FF);
}

// The number of terms is not the number of gains squared or paired throughout. Type 4 has three
// colours and 3 x 2 = 6 terms, type 7 has six and 6 x 5 = 30, but type 2 has three colours and
// just 2 terms. SSC has a gain and takes no part in compensation.
TEST(CSVTemplate, EntriesByInstrumentType)
{
    struct Case
    {
        int type;
        QStringList gains;
        int terms;
    };
    const std::vector<Case> cases{
        {1, {"YEL", "RED"}, 2},
        {2, {"GRN", "YEL", "RED"}, 2},
        {3, {"SSC", "YEL", "RED"}, 2},
        {4, {"SSC", "GRN", "YEL", "RED"}, 6},
        {5, {"SSC", "GRN", "YEL", "RED", "NIR"}, 12},
        {6, {"GRN", "YEL", "RED", "NIR"}, 12},
        {7, {"SSC", "GRN", "YEL", "RED", "NIR", "RED2", "NIR2"}, 30},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CSVGainColumns(c.type), c.gains) << c.type;
        EXPECT_EQ(CSVCompensationColumns(c.type).size(), c.terms) << c.type;
    }
    // The order matters as much as the size, since the columns follow it: neighbouring colours
    // come first, each pair in both directions.
    EXPECT_EQ(CSVCompensationColumns(5).mid(0, 6),
              (QStringList{"GRN - %YEL", "YEL - %GRN", "RED - %YEL", "YEL - %RED", "RED - %NIR", "NIR - %RED"}));
    EXPECT_EQ(CSVCompensationColumns(7).last(), QStringLiteral("NIR - %NIR2"));
    // A new template stands for the eight-channel instrument with no statistics chosen, so it
    // gives the bare base: 7 + 8 + 8 + 7 + 30 = 60.
    TCSVTemplate t;
    EXPECT_EQ(t.ColumnCount(), kBase7);
}

// The sizes found here, 2, 4, 4, 5 and 8, are what a marker's coordinates add to the column count
// in the tests below.
TEST(CSVTemplate, CoordinateColumnsByMarkerKind)
{
    EXPECT_EQ(CSVCoordinateColumns(mkHistogram), (QStringList{"Lower Bound", "Upper Bound"}));
    EXPECT_EQ(CSVCoordinateColumns(mkRectangle), (QStringList{"X1", "X2", "Y1", "Y2"}));
    EXPECT_EQ(CSVCoordinateColumns(mkQuadrant), (QStringList{"X", "Y", "Angle 1", "Angle 2"}));
    EXPECT_EQ(CSVCoordinateColumns(mkEllipse), (QStringList{"X", "Y", "Major Axis", "Minor Axis", "Angle"}));
    EXPECT_EQ(CSVCoordinateColumns(mkOctagon).size(), 8);
    EXPECT_EQ(CSVCoordinateColumns(mkOctagon).last(), QStringLiteral("Vertex 8"));
}

// Four statistics (count, the two percentages and the concentration) take one column, the other
// four an X and a Y on a dot plot: 4 + 4 x 2 = 12. A histogram has 8 in all. An entry adds three
// fixed columns, also when just a marker has statistics, and a quadrant repeats its statistics for
// each of four fields but has one position.
TEST(CSVTemplate, ColumnCountsFollowTheRuleAndMatchTheTreesLeaves)
{
    struct Case
    {
        const char* what;
        std::function<void(TCSVTemplate&)> set;
        // Worked through for the quadrant: 4 x 12 statistics + 4 coordinates + 3 for the plot's
        // entry = 55.
        int added; // above the base
    };
    const std::vector<Case> cases{
        {"an ellipse's All Stats on a plot without entry: 12 + 5 and the entry's 3",
         [](TCSVTemplate& t) { t.Plots[1].markers = {Marker("E", mkEllipse, 0x1FF)}; }, 20},
        {"a quadrant's All Stats: 4 x 12 + 4, and the entry",
         [](TCSVTemplate& t) { t.Plots[1].markers = {Marker("Q", mkQuadrant, 0x1FF)}; }, 55},
        {"a quadrant with only its coordinates: no quadrant groups, the position's 4",
         [](TCSVTemplate& t) { t.Plots[1].markers = {Marker("Q", mkQuadrant, csvCoordinates)}; }, 7},
        {"a histogram plot's All Stats: single columns",
         [](TCSVTemplate& t) {
             t.Plots[2].histogram = true;
             t.Plots[2].flags = kPlotCSVMask;
         },
         11},
        {"a dot plot's All Stats: X and Y pairs", [](TCSVTemplate& t) { t.Plots[1].flags = kPlotCSVMask; }, 15},
        {"Count of a histogram marker and its bounds",
         [](TCSVTemplate& t) {
             t.Plots[2].histogram = true;
             t.Plots[2].markers = {Marker("H", mkHistogram, csvCount | csvCoordinates)};
         },
         6},
        {"a plot not in use gives nothing",
         [](TCSVTemplate& t) {
             t.Plots[3].inUse = false;
             t.Plots[3].flags = kPlotCSVMask;
         },
         0},
        {"an empty slot gives nothing",
         [](TCSVTemplate& t) { t.Plots[1].markers = {TCSVMarker{false, QString(), mkRectangle, 0x1FF}}; }, 0},
    };
    for (const Case& c : cases)
    {
        TCSVTemplate t;
        for (int p = 1; p <= 8; ++p)
            t.Plots[size_t(p)].inUse = true;
        // Runs after all plots are put in use, because one case switches plot 3 off again and
        // would otherwise be overwritten.
        c.set(t);
        EXPECT_EQ(t.ColumnCount(), kBase7 + c.added) << c.what;
        // The count and the tree are reached by separate calls, so a column added to one of them
        // alone shows up here.
        EXPECT_EQ(Leaves(t.BuildTree()), t.ColumnCount()) << c.what;
    }
}

// Plots 3 to 8 are in use without statistics and so get no entry: "Plot 2" is followed at once by
// the concentration column of the base. P1.M2 has no coordinates chosen and therefore no position
// group.
TEST(CSVTemplate, TreeOrderAndGroupNames)
{
    TCSVTemplate t;
    for (int p = 1; p <= 8; ++p)
        t.Plots[size_t(p)].inUse = true;
    t.Plots[1].flags = csvCount;
    t.Plots[1].markers = {Marker("P1.M1", mkRectangle, csvCount | csvCoordinates), Marker("P1.M2", mkQuadrant, csvCount)};
    t.Plots[2].histogram = true;
    t.Plots[2].flags = csvGeoMean;
    const std::vector<TCSVNode> tree = t.BuildTree();
    const QStringList top = Texts(tree);
    // The plots' entries stand after "Original Volume", each plot's markers after it.
    EXPECT_EQ(top.mid(6, 10),
              (QStringList{"Original Volume", "Plot 1", "P1.M1 (Plot 1)", "P1.M1 Position (Plot 1)", "P1.M2 - LL (Plot 1)",
                           "P1.M2 - LR (Plot 1)", "P1.M2 - UL (Plot 1)", "P1.M2 - UR (Plot 1)", "Plot 2",
                           QString::fromUtf8("Cells/µL")}));
    // The three fixed columns lead each entry and the chosen statistics follow. Find() is
    // dereferenced directly, so a missing entry would end the test run here.
    EXPECT_EQ(Texts(Find(tree, QStringLiteral("Plot 1"))->children), (QStringList{"Type", "Params", "Gated On", "Count"}));
    // A histogram has no "Y-" columns.
    EXPECT_EQ(Texts(Find(tree, QStringLiteral("Plot 2"))->children),
              (QStringList{"Type", "Params", "Gated On", "X-Geometric Mean"}));
    EXPECT_EQ(Texts(Find(tree, QStringLiteral("P1.M1 Position (Plot 1)"))->children), (QStringList{"X1", "X2", "Y1", "Y2"}));
    EXPECT_EQ(top.last(), QStringLiteral("WorkList"));
    TCSVTemplate all;
    all.Plots[1].inUse = true;
    all.Plots[1].flags = kPlotCSVMask;
    EXPECT_EQ(Texts(Find(all.BuildTree(), QStringLiteral("Plot 1"))->children).mid(3),
              (QStringList{"Count", "%Total", "%Gated", "X-Geometric Mean", "Y-Geometric Mean", "X-Arithmetic Mean",
                           "Y-Arithmetic Mean", "X-Median", "Y-Median", "X-%CV", "Y-%CV", "Cells/mL"}));
}

// Grid column 0 is the plot itself and the used markers follow. Row 1 sums up the column as "Y",
// "N" or "M" for mixed, rows 2 to 9 are the statistics and row 10 the coordinates, which a plot
// does not have.
TEST(CSVTemplate, GridLoadsStoresAndToggles)
{
    TCSVTemplate t;
    t.Plots[1].inUse = true;
    t.Plots[1].flags = 0x1BF;
    t.Plots[1].markers = {TCSVMarker{}, Marker("P1.M2", mkEllipse, csvCount | csvMedian)};
    std::vector<TCSVTemplate::TGridColumn> grid = t.LoadGrid(1);
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[0].header, QStringLiteral("All Events"));
    // All Stats reads "Y" although row 10 is "-": a cell that does not apply does not count as
    // switched off.
    EXPECT_EQ(grid[0].cells[1], QStringLiteral("Y"));
    EXPECT_EQ(grid[0].cells[10], QStringLiteral("-"));
    // The marker's column is named by its place in the list: the second slot.
    EXPECT_EQ(grid[1].header, QStringLiteral("M2"));
    EXPECT_EQ(grid[1].cells[1], QStringLiteral("M"));
    EXPECT_EQ(grid[1].cells[2], QStringLiteral("Y"));
    EXPECT_EQ(grid[1].cells[7], QStringLiteral("Y"));
    EXPECT_EQ(grid[1].cells[3], QStringLiteral("N"));
    // "-" takes no toggle.
    EXPECT_FALSE(TCSVTemplate::Toggle(grid, 0, 10));
    // "M" in All Stats becomes "N": everything off.
    ASSERT_TRUE(TCSVTemplate::Toggle(grid, 1, 1));
    for (int r = 1; r <= 10; ++r)
        EXPECT_EQ(grid[1].cells[size_t(r)], QStringLiteral("N")) << r;
    // "N" becomes "Y" everywhere; then one row off leaves "M".
    ASSERT_TRUE(TCSVTemplate::Toggle(grid, 1, 1));
    EXPECT_EQ(grid[1].cells[10], QStringLiteral("Y"));
    ASSERT_TRUE(TCSVTemplate::Toggle(grid, 1, 4));
    EXPECT_EQ(grid[1].cells[1], QStringLiteral("M"));
    // With the last missing row back on, the summary returns to "Y" by itself; it is worked out
    // from the rows after each toggle.
    ASSERT_TRUE(TCSVTemplate::Toggle(grid, 1, 4));
    EXPECT_EQ(grid[1].cells[1], QStringLiteral("Y"));
    // The grid skipped the empty first slot, so grid column 1 has to find its way back to
    // markers[1].
    t.StoreGrid(1, grid);
    EXPECT_EQ(t.Plots[1].markers[1].flags, 0x1FF);
    // All Events' All Stats off leaves "-" standing and the plot's flags empty.
    ASSERT_TRUE(TCSVTemplate::Toggle(grid, 0, 1));
    EXPECT_EQ(grid[0].cells[10], QStringLiteral("-"));
    t.StoreGrid(1, grid);
    EXPECT_EQ(t.Plots[1].flags, 0);
}

// The entry's three columns hang on there being a statistic at all: 60 + 3 + 1 before the toggle,
// and 60 after it, not 63.
TEST(CSVTemplate, TheLastStatisticOffTakesThePlotsEntryAway)
{
    TCSVTemplate t;
    t.Plots[1].inUse = true;
    t.Plots[1].markers = {Marker("P1.M1", mkRectangle, csvCount)};
    std::vector<TCSVTemplate::TGridColumn> grid = t.LoadGrid(1);
    EXPECT_EQ(t.ColumnCount(), kBase7 + 3 + 1);
    ASSERT_TRUE(TCSVTemplate::Toggle(grid, 1, 2));
    t.StoreGrid(1, grid);
    EXPECT_EQ(t.ColumnCount(), kBase7);
    EXPECT_EQ(Find(t.BuildTree(), QStringLiteral("Plot 1")), nullptr);
}

// The sum is 60 + 4 + 5 + 52 + 8 x 17 = 257, one over the limit. The limit itself is allowed: 256
// columns pass.
TEST(CSVTemplate, MoreThan256ColumnsAreOverTheLimit)
{
    TCSVTemplate t;
    t.Plots[1].inUse = true;
    t.Plots[2].inUse = true;
    t.Plots[2].histogram = true;
    t.Plots[2].flags = csvCount;                       // 3 + 1
    t.Plots[1].flags = csvCount | csvTotal;            // 3 + 2
    t.Plots[1].markers.push_back(Marker("Q", mkQuadrant, 0x1FF)); // 52
    for (int i = 0; i < 8; ++i)
        t.Plots[1].markers.push_back(Marker("E", mkEllipse, 0x1FF)); // 8 x 17
    EXPECT_EQ(t.ColumnCount(), 256 + 1);
    EXPECT_FALSE(t.WithinLimit());
    std::vector<TCSVTemplate::TGridColumn> grid = t.LoadGrid(1);
    // Row 3 is the plot's share of the total, a single column, so this takes away exactly one.
    // Count stays on and keeps the plot's entry.
    ASSERT_TRUE(TCSVTemplate::Toggle(grid, 0, 3));
    t.StoreGrid(1, grid);
    EXPECT_EQ(t.ColumnCount(), 256);
    EXPECT_TRUE(t.WithinLimit());
    EXPECT_EQ(Leaves(t.BuildTree()), 256);
}

// Without the second red and infrared channels, type 7 has the same four voltages and 4 x 3 = 12
// terms as type 6, and SSC drops out of its list too.
TEST(CSVTemplate, AProgramsOwnTermsAndEntries)
{
    // The quantitation program's file: particles, five sample entries, the fine gain, voltages with "YLW",
    // no eight-channel group, plots 1 and 2 only.
    TCSVTerms terms;
    terms.Particles = QStringLiteral("Particles");
    terms.SampleVolumeEntries = false;
    terms.FineGainEntry = true;
    terms.ChannelGroup = QStringLiteral("Voltages");
    terms.Yellow = QStringLiteral("YLW");
    terms.SecondRedAndNearInfrared = false;
    terms.PlotCount = 2;
    struct Case
    {
        int type;
        QStringList voltages;
        int compensation;
    };
    const Case cases[] = {
        {2, {"GRN", "YLW", "RED"}, 2},
        {3, {"SSC", "YLW", "RED"}, 2},
        {5, {"SSC", "GRN", "YLW", "RED", "NIR"}, 12},
        {6, {"GRN", "YLW", "RED", "NIR"}, 12},
        {7, {"GRN", "YLW", "RED", "NIR"}, 12},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CSVGainColumns(c.type, terms), c.voltages) << c.type;
        EXPECT_EQ(CSVCompensationColumns(c.type, terms).size(), c.compensation) << c.type;
    }
    EXPECT_EQ(CSVCompensationColumns(5, terms).mid(0, 4),
              (QStringList{"GRN - %YLW", "YLW - %GRN", "RED - %YLW", "YLW - %RED"}));
    EXPECT_EQ(CSVGridRowName(9, terms), QStringLiteral("Particles/mL"));
    EXPECT_EQ(CSVGridRowName(9, TCSVTerms{}), QStringLiteral("Cells/mL"));
    EXPECT_EQ(CSVGridRowName(2, terms), QStringLiteral("Count"));

    TCSVTemplate model;
    model.Terms = terms;
    model.InstrumentType = 6;
    // Plot 3 is in use but has no entries in this program's file.
    for (int p : {1, 2, 3})
    {
        model.Plots[size_t(p)].inUse = true;
        // Plot 2 is the histogram. Count and concentration are single columns on either kind of
        // plot, so both entries have 3 + 2 leaves.
        model.Plots[size_t(p)].histogram = p == 2;
        model.Plots[size_t(p)].flags = csvCount | csvCellsPerMl;
    }
    const std::vector<TCSVNode> tree = model.BuildTree();
    const QStringList texts = Texts(tree);
    EXPECT_EQ(texts.mid(0, 5), (QStringList{"Sample Number", "Sample ID", "Number of Events", "Termination Count",
                                             "Count Gate"}));
    // With the sample's volume entries off, the plots follow directly after the five sample
    // columns, where the default terms have seven.
    EXPECT_EQ(texts.value(5), QStringLiteral("Plot 1"));
    EXPECT_EQ(texts.value(6), QStringLiteral("Plot 2"));
    EXPECT_EQ(texts.value(7), QString::fromUtf8("Particles/µL"));
    EXPECT_FALSE(texts.contains(QStringLiteral("Plot 3")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Dilution Factor")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Gains")));
    EXPECT_EQ(texts.indexOf(QStringLiteral("FSC Fine Gain")), texts.indexOf(QStringLiteral("FSC Gain")) + 1);
    // Checked as fatal, since the entry of plot 1 is dereferenced below.
    ASSERT_NE(Find(tree, QStringLiteral("Voltages")), nullptr);
    ASSERT_NE(Find(tree, QStringLiteral("Plot 1")), nullptr);
    EXPECT_TRUE(Texts(Find(tree, QStringLiteral("Plot 1"))->children).contains(QStringLiteral("Particles/mL")));
    // The count by the one rule equals the tree's leaves: 5 + 9 + 8 + 4 + 12 and the two plots' 3 + 2 each.
    EXPECT_EQ(model.ColumnCount(), Leaves(tree));
    EXPECT_EQ(model.ColumnCount(), 5 + 9 + 8 + 4 + 12 + 5 + 5);
}
