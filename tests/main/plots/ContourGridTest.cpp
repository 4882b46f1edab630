// The contour grid: which cell an event counts in, the Gaussian smoothing against a direct convolution, the
// levels at halvings of the maximum and the lines of a level on small hand-made grids.
#include "plots/TContourGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr int N = TContourGrid::kSize;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Over 0 .. 127 on both axes a value v falls in cell trunc(v).
TContourGrid unitGrid()
{
    TContourGrid grid;
    grid.setRange(0.0, 127.0, 0.0, 127.0);
    return grid;
}

// The grid's values with only the given cells set.
TContourGrid gridOf(const std::vector<std::vector<double>>& cells, int x0 = 60, int y0 = 60)
{
    TContourGrid grid = unitGrid();
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = 0; j < cells[i].size(); ++j)
            grid.at(x0 + int(i), y0 + int(j)) = cells[i][j];
    return grid;
}

// The convolution written out: every count spread by the Gaussian of the plot's kernel (reach 64 cells),
// at the scale of the unnormalised inverse transform of 256 x 256 points.
double directSmoothed(const TContourGrid& raw, int x, int y, double sigma)
{
    double sum = 0.0;
    for (int i = 0; i < N; ++i)
    {
        for (int j = 0; j < N; ++j)
        {
            const int dx = x - i, dy = y - j;
            if (raw.at(i, j) == 0.0 || std::abs(dx) > 64 || std::abs(dy) > 64)
                continue;
            sum += raw.at(i, j) * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
        }
    }
    return sum / (sigma * std::sqrt(2 * M_PI)) * 256.0 * 256.0;
}
} // namespace

// Truncation toward zero, then the outermost cell for anything beyond; what is not a number counts nowhere.
TEST(ContourGridTest, EachEventCountsInItsCellAndBeyondTheRangeInTheOutermost)
{
    struct Case
    {
        double x, y;
        int column, row; // -1: not counted
    };
    const Case cases[] = {
        {0.0, 0.0, 0, 0},       {0.99, 5.5, 0, 5},     {126.9, 127.0, 126, 127}, {-0.5, 3, 0, 3},
        {-1e9, -7, 0, 0},       {500, 1e30, 127, 127}, {kInf, -kInf, 127, 0},    {std::nan(""), 3, -1, -1},
        {3, std::nan(""), -1, -1},
    };
    for (const Case& c : cases)
    {
        TContourGrid grid = unitGrid();
        grid.add(c.x, c.y);
        double total = 0.0;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                total += grid.at(i, j);
        EXPECT_EQ(total, c.column < 0 ? 0.0 : 1.0) << c.x << ", " << c.y;
        if (c.column >= 0) {
            EXPECT_EQ(grid.at(c.column, c.row), 1.0) << c.x << ", " << c.y;
        }
    }

    // Over another range: 127 cells from left to right, the right edge in the last.
    TContourGrid wide;
    wide.setRange(100.0, 354.0, -10.0, 117.0);
    wide.add(101.99, -10.0);
    wide.add(354.0, 116.99);
    EXPECT_EQ(wide.at(0, 0), 1.0);
    EXPECT_EQ(wide.at(127, 126), 1.0);

    TContourGrid flat;
    flat.setRange(0.0, 0.0, 0.0, 10.0);
    EXPECT_FALSE(flat.hasRange());
    flat.add(0.0, 5.0);
    EXPECT_TRUE(flat.contourLevels(10).isEmpty());
}

// Below sigma 0.1 the counts stay and the maximum is the largest (0 when empty); above, the grid is the
// direct convolution, and the same sigma gives the same grid again.
TEST(ContourGridTest, SmoothingIsTheGaussianConvolutionOrNoneBelowATenth)
{
    TContourGrid empty = unitGrid();
    empty.smooth(0.0);
    EXPECT_EQ(empty.maximum, 0.0);

    TContourGrid raw = unitGrid();
    std::mt19937 random(3);
    std::normal_distribution<double> spread(40.0, 9.0);
    for (int e = 0; e < 400; ++e)
        raw.add(spread(random), spread(random) + 30);
    raw.add(0.0, 0.0);
    raw.add(127.0, 127.0);
    for (double sigma : {0.0, 0.05, 0.0999})
    {
        TContourGrid kept = raw;
        kept.smooth(sigma);
        double largest = 0.0;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
            {
                ASSERT_EQ(kept.at(i, j), raw.at(i, j));
                largest = std::max(largest, raw.at(i, j));
            }
        EXPECT_EQ(kept.maximum, largest) << sigma;
    }

    for (double sigma : {0.1, 1.5, 5.0})
    {
        TContourGrid smoothed = raw;
        smoothed.smooth(sigma);
        double largest = 0.0;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                largest = std::max(largest, smoothed.at(i, j));
        EXPECT_EQ(smoothed.maximum, largest);
        for (auto [x, y] : {std::pair{40, 70}, {0, 0}, {127, 127}, {45, 60}, {100, 10}, {2, 126}})
            EXPECT_NEAR(smoothed.at(x, y), directSmoothed(raw, x, y, sigma), 1e-9 * largest)
                << "sigma " << sigma << " at " << x << ", " << y;
        TContourGrid again = raw;
        again.smooth(sigma);
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j)
                ASSERT_EQ(again.at(i, j), smoothed.at(i, j));
    }
}

// Levels halve from half the maximum, as many as asked, and stop below 1e-100; a maximum of 0 or less
// counts as 1.
TEST(ContourGridTest, LevelsHalveFromHalfTheMaximum)
{
    struct Case
    {
        double maximum;
        int count;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {64.0, 10, {32, 16, 8, 4, 2, 1, 0.5, 0.25, 0.125, 0.0625}},
        {64.0, 5, {32, 16, 8, 4, 2}},
        {0.0, 3, {0.5, 0.25, 0.125}},
        {-4.0, 2, {0.5, 0.25}},
        {8e-100, 20, {4e-100, 2e-100, 1e-100}},
    };
    for (const Case& c : cases)
    {
        TContourGrid grid = unitGrid();
        grid.maximum = c.maximum;
        const QVector<TContourLevel> levels = grid.contourLevels(c.count);
        ASSERT_EQ(size_t(levels.size()), c.levels.size()) << c.maximum;
        for (size_t k = 0; k < c.levels.size(); ++k)
            EXPECT_DOUBLE_EQ(levels[qsizetype(k)].level, c.levels[k]) << c.maximum;
    }
}

// A cell's crossings in edge order AB, BC, CD, DA joined in pairs; a saddle joins the corners at or above
// the level through the cell when the lower-left corner is one of them. Cells are 1 x 1 here, the
// lower-left corner of the cells at (60, 60).
TEST(ContourGridTest, LinesJoinTheCrossingsOfEachCell)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<double>> cells; // cells[i][j]: X offset i, Y offset j
        double level;
        std::vector<QLineF> lines;
    };
    const Case cases[] = {
        {"A above: AB to DA", {{4, 0}, {0, 0}}, 1.0, {{QPointF(60.75, 60), QPointF(60, 60.75)}}},
        {"a corner equal to the level counts as above", {{2, 4}, {4, 4}}, 2.0, {}},
        {"vertical line: AB to CD", {{0, 0}, {8, 8}}, 2.0, {{QPointF(60.25, 60), QPointF(60.25, 61)}}},
        {"saddle with A above", {{4, 0}, {0, 4}}, 2.0,
         {{QPointF(60.5, 60), QPointF(61, 60.5)}, {QPointF(60.5, 61), QPointF(60, 60.5)}}},
        {"saddle with A below", {{0, 4}, {4, 0}}, 2.0,
         {{QPointF(60.5, 60), QPointF(60, 60.5)}, {QPointF(61, 60.5), QPointF(60.5, 61)}}},
        {"all above: nothing", {{3, 3}, {3, 3}}, 2.0, {}},
    };
    for (const Case& c : cases)
    {
        const TContourGrid grid = gridOf(c.cells);
        // The cells around the 2 x 2 block are 0; keep only the block's own cell.
        QVector<QLineF> all;
        grid.addContourLines(c.level, all);
        std::vector<QLineF> inCell;
        for (const QLineF& line : all)
        {
            const QPointF mid = line.center();
            if (mid.x() > 60 && mid.x() < 61 && mid.y() > 60 && mid.y() < 61)
                inCell.push_back(line);
        }
        ASSERT_EQ(inCell.size(), c.lines.size()) << c.what;
        for (size_t k = 0; k < inCell.size(); ++k)
        {
            EXPECT_NEAR(inCell[k].x1(), c.lines[k].x1(), 1e-12) << c.what;
            EXPECT_NEAR(inCell[k].y1(), c.lines[k].y1(), 1e-12) << c.what;
            EXPECT_NEAR(inCell[k].x2(), c.lines[k].x2(), 1e-12) << c.what;
            EXPECT_NEAR(inCell[k].y2(), c.lines[k].y2(), 1e-12) << c.what;
        }
    }
}

// One count in the middle of a raw grid: each level's lines form a closed diamond of four lines around it,
// smaller for the higher level, on a range that does not start at 0.
TEST(ContourGridTest, OneCountGivesADiamondAtEachLevel)
{
    TContourGrid grid;
    grid.setRange(1000.0, 1254.0, 0.0, 127.0);
    grid.add(1000.0 + 2 * 64.5, 64.5);
    grid.smooth(0.0);
    ASSERT_EQ(grid.maximum, 1.0);
    const QVector<TContourLevel> levels = grid.contourLevels(3);
    ASSERT_EQ(levels.size(), 3);
    for (const TContourLevel& level : levels)
    {
        ASSERT_EQ(level.lines.size(), 4) << level.level;
        const double reach = 1.0 - level.level; // cells from the count's node towards its neighbours
        for (const QLineF& line : level.lines)
        {
            for (const QPointF& p : {line.p1(), line.p2()})
            {
                const double dx = std::abs(p.x() - (1000.0 + 2 * 64)) / 2;
                const double dy = std::abs(p.y() - 64);
                EXPECT_NEAR(dx + dy, reach, 1e-12) << level.level;
                EXPECT_TRUE(dx < 1e-12 || dy < 1e-12) << level.level;
            }
        }
    }
}
