// The apoptosis-enzyme window's fixed data: the mode table, the derived results rows and their formats, the
// six compensation bars, the gate definitions, the report's picture places and the worklist page's wash tubes.
#include "TDrevaneTables.h"

#include "ZarvoCoreExports.h"
#include "older/TOlderFramework.h"

#include <gtest/gtest.h>

using namespace Drevane;

namespace
{
// The total percentage is set to half the gated one, so an expected number shows by itself which
// of the two columns a row was built from.
RegionStatistics Stats(int count, float percent, float x, float y)
{
    RegionStatistics s{};
    s.count = count;
    s.percentGated = percent;
    s.percentTotal = percent / 2;
    s.xMean = x;
    s.yMean = y;
    return s;
}
} // namespace

TEST(DrevaneResults, DerivedRowsWeighTheirQuadrantsByCount)
{
    // LL 700, LR 200 (X 300), UL 50, UR 50 (X 400).
    const RegionStatistics q[4] = {Stats(700, 70, 10, 5), Stats(200, 20, 300, 6), Stats(50, 5, 20, 900),
                                   Stats(50, 5, 400, 1000)};
    // The array runs LL, LR, UL, UR. Row 4 joins the two right quadrants: 200 + 50 = 250 events,
    // mean X (200 x 300 + 50 x 400) / 250 = 320, where a plain average of the means would give
    // 350. Row 5 joins the two upper ones: 100 events, mean Y (50 x 900 + 50 x 1000) / 100 = 950.
    const auto rows = QuadrantRows(q, true);
    EXPECT_EQ(rows[4].count, 250);
    EXPECT_EQ(FormatRow(rows[4], 10)[3], QStringLiteral("320.00"));
    EXPECT_DOUBLE_EQ(rows[4].percent, 25.0);
    EXPECT_EQ(rows[5].count, 100);
    EXPECT_DOUBLE_EQ(rows[5].meanY, 950.0);
    // Ungated: the percentage of all events.
    EXPECT_DOUBLE_EQ(QuadrantRows(q, false)[4].percent, 12.5);
    // No events in either quadrant: the means are 0, the percentages still summed.
    const TResultRow none = Combine({0, 1.5, 7, 7}, {0, 2.0, 9, 9});
    // The means 7 and 9 must not leak into the row: with a summed count of 0 there is nothing to
    // weigh them by. The percentages need no weight, so 1.5 + 2.0 still gives 3.50%.
    EXPECT_EQ(FormatRow(none, 10), (QStringList{"     0", "0.00e00", "3.50%", "  0.00", "  0.00"}));
}

TEST(DrevaneResults, FormatsAndCellsPerMillilitre)
{
    struct Case
    {
        TResultRow row;
        double flow;
        QStringList text;
    };
    // Cells are count / flow volume x 1000: 993 / 2.527 x 1000 is about 392956, written 3.93e05
    // without a plus sign in the exponent. Counts and means are padded to six characters, but a
    // longer value such as 12345.68 is not cut. The percentage is not padded.
    const Case cases[] = {
        {{993, 49.65, 35.06, 35.1}, 2.527, {"   993", "3.93e05", "49.65%", " 35.06", " 35.10"}},
        // No flow volume: zero cells.
        {{12, 1, 1, 1}, 0, {"    12", "0.00e00", "1.00%", "  1.00", "  1.00"}},
        {{12, 1, 1, 1}, -3, {"    12", "0.00e00", "1.00%", "  1.00", "  1.00"}},
        {{123456, 100, 12345.678, 0.004}, 0.5, {"123456", "2.47e08", "100.00%", "12345.68", "  0.00"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatRow(c.row, c.flow), c.text) << c.row.count;
    EXPECT_EQ(FailedRow(), (QStringList{"---", "---", "---", "---", "---"}));
}

TEST(DrevaneModes, TheTableOfTheThreeModes)
{
    struct Case
    {
        int mode;
        int events;
        std::array<int, 3> lefts;
        const char* caption1;
        bool plot3;
        int16_t plot3CSV;
        std::array<bool, 4> pmts; // YLW, GRN, SSC, NIR
        const char* firstRow;
        const char* xPlus;
    };
    // A left edge of -1 goes with a plot 3 that is off. Modes 0 and 1 share their layout and
    // differ in the PMT that carries the enzyme.
    const Case cases[] = {
        {0, 2000, {120, 510, -1}, "Gating Dot Plot", false, 0, {true, false, false, false}, "Live (LL)", "Drevane +"},
        {1, 2000, {120, 510, -1}, "Gating Dot Plot", false, 0, {false, true, false, false}, "Live (LL)", "Drevane +"},
        {2, 3000, {1, 259, 517}, "1", true, 455, {true, true, true, false}, "Plot 2 - LL", "Plot 2 X+"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const TModeRow& row = ModeRow(c.mode);
        EXPECT_EQ(row.events, c.events);
        EXPECT_EQ(row.plotLefts, c.lefts);
        EXPECT_STREQ(row.plot1Caption, c.caption1);
        EXPECT_EQ(row.plot3, c.plot3);
        EXPECT_EQ(row.plot3MarkerCSV, c.plot3CSV);
        EXPECT_EQ((std::array<bool, 4>{row.ylw, row.grn, row.ssc, row.nir}), c.pmts);
        EXPECT_STREQ(row.plot2Rows[0], c.firstRow);
        EXPECT_STREQ(row.plot2Rows[4], c.xPlus);
        EXPECT_EQ(row.yAxisGroup, c.mode != 2);
        EXPECT_EQ(row.positionGroup, c.mode != 2);
    }
    // The blanks at the end belong to the caption and are compared too.
    EXPECT_STREQ(ModeRow(0).plot2Caption, "Apoptosis Analysis Dot Plot             ");
    EXPECT_STREQ(ModeRow(1).yAxisItem0, "FAM-Peptide Fluor (GRN-HLog)");
    EXPECT_STREQ(ModeRow(0).enzyme, "YLW-HLog");
    EXPECT_STREQ(ModeRow(1).enzyme, "GRN-HLog");
    // A stored mode outside 0..2 is mode 0.
    for (int stored : {-1, 3, 5})
    {
        EXPECT_FALSE(ValidMode(stored)) << stored;
        EXPECT_EQ(ModeOrDefault(stored), 0) << stored;
    }
}

TEST(DrevaneModes, SixBarsOnlyInModeTwoWithMoreThanThreeChannels)
{
    for (int channels : {3, 4, 5, 6})
        for (int mode : {0, 1, 2})
            EXPECT_EQ(SixBarsShown(channels, mode), channels > 3 && mode == 2) << channels << " " << mode;
    using Pairs = std::array<std::array<int, 2>, 6>;
    // Each pair is followed by its reverse. With six channels every index is one higher than with
    // four, so {0, 2} becomes {1, 3}.
    EXPECT_EQ(SixBarPairs(4), (Pairs{{{0, 2}, {2, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 0}}}));
    EXPECT_EQ(SixBarPairs(5), SixBarPairs(4));
    EXPECT_EQ(SixBarPairs(6), (Pairs{{{1, 3}, {3, 1}, {3, 2}, {2, 3}, {1, 2}, {2, 1}}}));
}

TEST(DrevaneGates, FixedGatesAndTheirDefinitions)
{
    const char* const names[] = {"Plot 1", "Plot 2", "Plot 3", "Plot 1 And Plot 2", "Plot 1 And Plot 3"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(FixedGates()[size_t(i)], names[i]);
    // The argument counts regions from 0, the name from 1.
    EXPECT_EQ(RegionDefinition(0), QStringLiteral("R1"));
    EXPECT_EQ(CombinedDefinition(QStringLiteral("R1"), QStringLiteral("R3")), QStringLiteral("(R1) AND (R3)"));
    EXPECT_EQ(CombinedGate(3), QStringLiteral("Plot 1 And Plot 3"));
    EXPECT_EQ(MeanHeader(QStringLiteral("GRN-HLog")), QStringLiteral("GRN MFI"));
    // Positions are rounded to whole numbers and padded to eight characters, so -9.6 becomes five
    // blanks and -10.
    EXPECT_EQ(PositionText(100), QStringLiteral("     100"));
    EXPECT_EQ(PositionText(-9.6), QStringLiteral("     -10"));
}

TEST(DrevaneReport, PicturesByModeAndKeywordParts)
{
    const TReportPictures two = ReportPictures(2), zero = ReportPictures(0);
    EXPECT_EQ((std::array<int, 3>{two.plot1, two.plot2, two.plot3}), (std::array<int, 3>{30, 227, 424}));
    EXPECT_TRUE(two.plot3On);
    // With plot 3 off, its place repeats that of plot 2.
    EXPECT_EQ((std::array<int, 3>{zero.plot1, zero.plot2, zero.plot3}), (std::array<int, 3>{80, 327, 327}));
    EXPECT_FALSE(zero.plot3On);
    EXPECT_EQ(ReportKeyword(QByteArray(39, 'x'), true), QString(39, QLatin1Char('x')));
    // A keyword of 40 characters is dropped whole, not cut to the 39 that still fit.
    EXPECT_EQ(ReportKeyword(QByteArray(40, 'x'), true), QString());
    EXPECT_EQ(ReportKeyword("29-DEC-2026", false), QString());
}

TEST(DrevaneWorklist, WashTubeCodesOfOtherProgramsShowTheDefault)
{
    for (int code : {3, 100})
    {
        const int item = OlderFramework::WashTubeItemOf(code);
        EXPECT_STREQ(OlderFramework::WashTubeCodes()[size_t(item)].Text, "Default Tubes") << code;
        // The way back from the item gives code 0, not the code that came in, so an unknown code
        // does not survive the round trip.
        EXPECT_EQ(OlderFramework::WashTubeCodeOf(item), 0) << code;
    }
    // An item's place in the list is not its code: item 4 stands for code 15.
    EXPECT_EQ(OlderFramework::WashTubeCodeOf(4), 15);
}
