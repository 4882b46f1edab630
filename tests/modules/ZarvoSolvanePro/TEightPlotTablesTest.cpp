// The eight-plot windows' tables and conversions: instrument types, gain factors, the fine-gain click, the
// compensation slots and matrix indices, the lists, the layouts, the default plots, the plot menu, the
// sample-field rule and the histogram's bins.
#include "TEightPlotTables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EightPlot;

// Types 0 and -1 lie outside 1 to 8 and still expect the same answer as type 6: six channels, no
// SSC controls and no gain panel. A new type therefore needs its own row, or it silently gets that
// fallback.
TEST(EightPlotTables, InstrumentTypesConfigureChannelsAndControls)
{
    struct Row
    {
        // ssc takes three values, -1 for types 1 to 4, 1 for types 5 and 7, and 0 for the rest. It
        // must not be tested as a bool, since -1 would count as true.
        int type, channels, ssc;
        bool grn, sscControls, nir, red2, gainPanel;
    };
    const Row rows[] = {
        {1, 3, -1, false, false, false, false, false}, {2, 4, -1, true, false, false, false, false},
        {3, 4, -1, false, true, false, false, false},  {4, 5, -1, true, true, false, false, false},
        {5, 6, 1, true, true, true, false, false},     {6, 6, 0, true, false, true, false, false},
        {7, 8, 1, true, true, true, true, true},       {8, 6, 0, true, false, true, false, false},
        {0, 6, 0, true, false, true, false, false},    {-1, 6, 0, true, false, true, false, false},
    };
    for (const Row& r : rows)
    {
        const TInstrumentConfig c = InstrumentConfig(r.type);
        EXPECT_EQ(c.channelCount, r.channels) << r.type;
        EXPECT_EQ(c.ssc, r.ssc) << r.type;
        EXPECT_EQ(c.grn, r.grn) << r.type;
        EXPECT_EQ(c.sscControls, r.sscControls) << r.type;
        EXPECT_EQ(c.nir, r.nir) << r.type;
        EXPECT_EQ(c.red2Nir2, r.red2) << r.type;
        EXPECT_EQ(c.gainPanel, r.gainPanel) << r.type;
    }
}

TEST(EightPlotTables, PmtControlsNameEachChannelAndPm7SharesPm5sCalibration)
{
    const auto& rows = PmtControls();
    const char* displays[] = {"LbPM1", "LbPM2", "LbPM3", "LbSSC", "LbPM5", "LbPM6", "LbPM7"};
    const char* names[] = {"YEL", "RED", "GRN", "SSC", "NIR", "RED2", "NIR2"};
    // The table index has to equal the channel, because code that has a channel number can then
    // use it directly as the index. The captions count from 1, so channel 0 pairs with "LbPM1" and
    // "PM1Track".
    for (int c = 0; c < kPmtCount; ++c)
    {
        EXPECT_EQ(rows[size_t(c)].channel, c);
        EXPECT_STREQ(rows[size_t(c)].display, displays[c]);
        EXPECT_STREQ(rows[size_t(c)].name, names[c]);
        EXPECT_EQ(QString::fromLatin1(rows[size_t(c)].track), QStringLiteral("PM%1Track").arg(c + 1));
    }
    // The spin pointer is null in this row, so a walk over the table has to test it before use.
    EXPECT_EQ(rows[6].spin, nullptr) << "PM7 has no voltage spin edit";
    EXPECT_EQ(rows[6].calibrationChannel, 4);
    EXPECT_EQ(rows[4].calibrationChannel, 4);
    // The last two entries are swapped: PM7 (index 6) is read before PM6 (index 5). All seven
    // channels still appear once.
    EXPECT_EQ(GainReadOrder(), (std::array<int, 7>{0, 1, 2, 3, 4, 6, 5}));
}

TEST(EightPlotTables, GainPositionsShowTheirFactor)
{
    // The factor is 2^(position / 16), shown with one decimal. Position 48 gives 2^3 = 8.0, and
    // 20, which is no whole step, gives 2^1.25 = 2.38, shown as 2.4.
    const std::pair<int, const char*> rows[] = {{0, "x 1.0"},   {16, "x 2.0"},   {20, "x 2.4"},
                                                {48, "x 8.0"},  {112, "x 128.0"}, {128, "x 256.0"},
                                                {160, "x 1024.0"}};
    for (const auto& [position, text] : rows)
        EXPECT_EQ(GainFactorText(position), QString::fromLatin1(text)) << position;
    // The steps of the other configurations: 2^(g - 1), held to 1..8.
    EXPECT_EQ(StepGainFactorText(1), QStringLiteral("x 1.0"));
    EXPECT_EQ(StepGainFactorText(8), QStringLiteral("x 128.0"));
    // Without the lower limit a step of 0 would give 2^-1 and show x 0.5. Without the upper one,
    // 12 would show x 2048.0.
    EXPECT_EQ(StepGainFactorText(0), QStringLiteral("x 1.0"));
    EXPECT_EQ(StepGainFactorText(12), QStringLiteral("x 128.0"));
}

TEST(EightPlotTables, FineGainClickSnapsByHeight)
{
    // A click near the top means a high gain, and the results move in steps of 16, each a factor
    // of two. The heights come in pairs around the band edges, such as 14 and 15, 27 and 28, 65
    // and 66, 104 and 105, so a threshold moved by one pixel fails here. A click far below the
    // last edge, y 400, is held at 0.
    const std::pair<int, int> rows[] = {{0, 128},  {14, 128}, {15, 112}, {20, 112}, {27, 112}, {28, 96},
                                        {41, 96},  {53, 80},  {65, 64},  {66, 48},  {78, 48},  {91, 32},
                                        {104, 16}, {105, 0},  {400, 0}};
    for (const auto& [y, position] : rows)
        EXPECT_EQ(FineGainPositionForClick(y), position) << "y " << y;
}

TEST(EightPlotTables, CompensationLayoutByChannelCount)
{
    struct Row
    {
        int count;
        std::array<bool, 6> shownSlots;
        std::array<bool, 6> items;
        int selected;
    };
    // With three channels slot 0 is off, so the selection starts at item 1 instead of an item that
    // is disabled. Seven channels have no layout: nothing is shown and the selection is -1, which
    // must not be used as an index.
    const Row rows[] = {
        {3, {false, true, true, false, false, false}, {false, true, true, false, false, false}, 1},
        {4, {true, true, true, false, false, false}, {true, true, true, false, false, false}, 0},
        {5, {true, true, true, false, false, false}, {true, true, true, false, false, false}, 0},
        {6, {true, true, true, true, false, false}, {true, true, true, true, false, false}, 0},
        {8, {true, true, true, true, true, true}, {true, true, true, true, true, true}, 0},
        {7, {}, {}, -1},
    };
    for (const Row& r : rows)
    {
        const TCompensationLayout layout = CompensationLayout(r.count);
        EXPECT_EQ(layout.slotShown, r.shownSlots) << r.count;
        EXPECT_EQ(layout.itemEnabled, r.items) << r.count;
        EXPECT_EQ(layout.selected, r.selected) << r.count;
    }
}

TEST(EightPlotTables, CompensationMatrixIndices)
{
    // A row of -1 says that the slot has no matrix element. The column gives no such sign: past
    // its valid entries it falls back to 1 here and to 0 for six channels, so a caller has to
    // check the row before it writes.
    const int rowsSmall[] = {0, 2, 1, -1, -1, -1}, colsSmall[] = {0, 2, 1, 1, 1, 1};
    const int rowsSix[] = {1, 3, 2, 0, -1, -1}, colsSix[] = {1, 3, 2, 0, 0, 0};
    // With eight channels one table serves for both rows and columns.
    const int eight[] = {3, 5, 4, 2, 1, 0};
    for (int k = 0; k < 6; ++k)
    {
        for (int count : {3, 4, 5})
        {
            EXPECT_EQ(CompensationRow(count, k), rowsSmall[k]);
            EXPECT_EQ(CompensationColumn(count, k), colsSmall[k]);
        }
        EXPECT_EQ(CompensationRow(6, k), rowsSix[k]);
        EXPECT_EQ(CompensationColumn(6, k), colsSix[k]);
        EXPECT_EQ(CompensationRow(8, k), eight[k]);
        EXPECT_EQ(CompensationColumn(8, k), eight[k]);
    }
    // "- %YEL (PM1)" on eight channels: the GRN slot writes element (3, 5).
    EXPECT_EQ(CompensationItems()[1], QStringLiteral("- %YEL (PM1)"));
    EXPECT_EQ(CompensationRow(8, 0), 3);
    // Slot 0 gives the row and item 1 gives the column, so the two calls take different second
    // arguments to address one element.
    EXPECT_EQ(CompensationColumn(8, 1), 5);
    // A channel count without a layout has no row even for slot 0, in line with the empty layout
    // for seven channels.
    EXPECT_EQ(CompensationRow(7, 0), -1);
}

TEST(EightPlotTables, CompensationPositionsPercentAndElement)
{
    // A position counts hundredths of a per cent, and the last digit is cut off, not rounded: 255
    // is 2.55 per cent, becomes 25 tenths, shows as 2.5 and is stored as -0.025. For the same
    // reason 9 gives nothing at all. The element is negative because compensation subtracts a
    // share of the other channel.
    const std::tuple<int, const char*, float> rows[] = {
        {0, "0.0", 0.f}, {9, "0.0", 0.f}, {255, "2.5", -0.025f}, {1000, "10.0", -0.1f}, {10000, "100.0", -1.f}};
    for (const auto& [q, text, element] : rows)
    {
        EXPECT_EQ(CompensationText(q), QString::fromLatin1(text)) << q;
        // Text and element are cut to the same tenth, so the window never shows a share other than
        // the one written. Position 255 does not survive the round trip: it is written as -0.025
        // and read back as 250.
        EXPECT_FLOAT_EQ(CompensationElement(q), element) << q;
    }
    // Shown back from the engine: a tenth of a per cent is what a slot holds.
    EXPECT_EQ(CompensationPosition(-0.025f), 250);
    EXPECT_EQ(CompensationPosition(0.f), 0);
    EXPECT_EQ(CompensationPosition(-1.f), 10000);
}

TEST(EightPlotTables, ListsOfTheAdjustGroup)
{
    // The sizes are asserted before the items are read, so a short list ends the test instead of
    // being indexed past its end.
    ASSERT_EQ(CutOffItems().size(), 12);
    EXPECT_EQ(CutOffItems().first(), QStringLiteral("Varn 17kHz (Wide)"));
    EXPECT_EQ(CutOffItems()[5], QStringLiteral("Pask 15kHz (Wide)"));
    EXPECT_EQ(CutOffItems().last(), QStringLiteral("Pask 15kHz (Narrow)"));
    ASSERT_EQ(RefreshItems().size(), 7);
    EXPECT_EQ(RefreshItems()[3], QStringLiteral("500 events"));
    // This array runs parallel to RefreshItems: item 3 reads "500 events" and entry 3 is 500.
    // Inserting an item in one list without the other would shift the counts.
    EXPECT_EQ(RefreshCounts(), (std::array<int, 7>{0, 100, 200, 500, 1000, 2000, 5000}));
    EXPECT_EQ(FlowItems(), (QStringList{"High", "Medium", "Low", "Very Low"}));
    EXPECT_EQ(FlowSpeeds(), (std::array<int, 4>{10, 5, 2, 1}));
    // Items, speeds and cut-offs share one index: "Medium" is item 1 with speed 5 and cut-off 1.
    // The cut-offs skip 2, so they cannot be replaced by the item index.
    EXPECT_EQ(FlowCutOffs(), (std::array<int, 4>{0, 1, 3, 4}));
    // This is the way back from a speed to its item. Speeds that are not in the list, here 0 and
    // 7, select item 1, "Medium".
    const std::pair<int, int> speeds[] = {{1, 3}, {2, 2}, {10, 0}, {5, 1}, {0, 1}, {7, 1}};
    for (const auto& [speed, item] : speeds)
        EXPECT_EQ(FlowItemForSpeed(speed), item) << speed;
}

TEST(EightPlotTables, LayoutsAndZoom)
{
    // The columns touch each other: each left is the one before plus the width, 1 + 258 = 259. The
    // wide layout does the same with 304. The zoom width is a value of its own, since 600 is not
    // twice 304.
    EXPECT_EQ(NarrowLayout().lefts, (std::array<int, 4>{1, 259, 517, 775}));
    EXPECT_EQ(NarrowLayout().width, 258);
    EXPECT_EQ(NarrowLayout().zoomWidth, 515);
    EXPECT_EQ(WideLayout().lefts, (std::array<int, 4>{1, 305, 609, 913}));
    EXPECT_EQ(WideLayout().width, 304);
    EXPECT_EQ(WideLayout().zoomWidth, 600);
    struct Row
    {
        const TPlotLayout& layout;
        int plot;
        bool wide;
        int left;
    };
    // Eight plots stand in two rows of four, so plots 5 to 8 use the same lefts as 1 to 4. The
    // wide flag matters on the right-hand side only: plot 3 zooms from the second column (259)
    // without it and from the third (517) with it, while plot 6 starts at 1 either way.
    const Row rows[] = {{NarrowLayout(), 3, false, 259}, {WideLayout(), 3, false, 305}, {NarrowLayout(), 3, true, 517},
                        {WideLayout(), 6, false, 1},     {WideLayout(), 6, true, 1},    {NarrowLayout(), 8, true, 517},
                        {NarrowLayout(), 1, true, 1},    {WideLayout(), 4, true, 609}};
    for (const Row& r : rows)
        EXPECT_EQ(ZoomLeft(r.layout, r.plot, r.wide), r.left) << "plot " << r.plot << " wide " << r.wide;
}

TEST(EightPlotTables, DefaultPlots)
{
    // In each row histoParam equals x, so a plot switched to a histogram shows the parameter that
    // was on its x axis. Only plot 8 starts as a histogram, with type 2 and the flag set together.
    const TDefaultPlot expected[] = {{1, 0, 0, 1, false}, {1, 3, 3, 2, false}, {1, 3, 3, 4, false},
                                     {1, 5, 5, 4, false}, {1, 5, 5, 3, false}, {1, 4, 4, 2, false},
                                     {1, 5, 5, 2, false}, {2, 0, 0, 1, true}};
    for (int i = 0; i < kPlotCount; ++i)
    {
        const TDefaultPlot& row = DefaultPlots()[size_t(i)];
        EXPECT_EQ(row.type, expected[i].type) << i + 1;
        EXPECT_EQ(row.histoParam, expected[i].histoParam) << i + 1;
        EXPECT_EQ(row.x, expected[i].x) << i + 1;
        EXPECT_EQ(row.y, expected[i].y) << i + 1;
        EXPECT_EQ(row.histogram, expected[i].histogram) << i + 1;
    }
}

TEST(EightPlotTables, PlotMenuItemsCarryTheirTags)
{
    std::map<std::string, int> tags;
    // Separators all carry the path "-", so they would collapse into one map entry and are left
    // out.
    for (const TPlotMenuItem& item : PlotMenuItems())
        if (std::string(item.path) != "-")
            tags[item.path] = item.tag;
    const std::pair<const char*, int> rows[] = {
        {"Plot Type/DotPlot", 1}, {"Plot Type/Histogram", 2}, {"Plot Type/No Plot", 16}, {"Add Histogram Marker", 3},
        {"Add Markers/Rectangular Marker", 4}, {"Add Markers/QuadStat Marker", 5}, {"Add Markers/Octagonal Marker", 6},
        {"Add Markers/Elliptical Marker", 7}, {"Edit Marker List", 8}, {"Edit Gate List", 17},
        {"Apply Gates/Ungated", 9}, {"Display Backgate/None", 10}, {"Show Stats", 11}, {"CSV Stats Template", 18},
        {"Overlay", 12}, {"% Dots to Display/Custom", 13}, {"Zoom", 14}, {"Copy Plot to Clipboard", 15}};
    // Indexing the map inserts 0 for a path that the menu lacks. No expected tag is 0, so a
    // missing or renamed item fails here just like a wrong tag.
    for (const auto& [path, tag] : rows)
        EXPECT_EQ(tags[path], tag) << path;
    EXPECT_EQ(DotsPercentValues(), (std::array<int, 7>{100, 50, 20, 10, 5, 2, 1}));
}

TEST(EightPlotTables, SampleFieldsKeepTheirRange)
{
    struct Row
    {
        const char* text;
        double minimum, maximum, previous, expected;
    };
    // Empty text and unreadable text are treated differently. Empty text gives the minimum, while
    // "abc" or "12,5" with a decimal comma keeps the previous value. Numbers that can be read are
    // held to the range, so -5 becomes 0.01 and 250000 becomes 100000.
    const Row rows[] = {
        {"", kDilutionMin, kDilutionMax, 3, 0.01},       {".5", kDilutionMin, kDilutionMax, 3, 0.5},
        {"250000", kDilutionMin, kDilutionMax, 3, 100000}, {"-5", kDilutionMin, kDilutionMax, 3, 0.01},
        {"2.25", kDilutionMin, kDilutionMax, 3, 2.25},   {"abc", kDilutionMin, kDilutionMax, 3, 3},
        {"1e3", kDilutionMin, kDilutionMax, 3, 1000},    {"", kVolumeMin, kVolumeMax, 10, 0.1},
        {"20000000", kVolumeMin, kVolumeMax, 10, 10000000}, {"12,5", kVolumeMin, kVolumeMax, 10, 10},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(LimitedAmount(QString::fromLatin1(r.text), r.minimum, r.maximum, r.previous), r.expected)
            << '"' << r.text << '"';
    EXPECT_EQ(FormatAmount(0.01), QStringLiteral("0.01"));
    EXPECT_EQ(FormatAmount(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(FormatAmount(100000), QStringLiteral("100000"));
}

TEST(EightPlotTables, TypedVoltages)
{
    EXPECT_EQ(TypedVoltage(1500), 999);
    EXPECT_EQ(TypedVoltage(999), 999);
    EXPECT_EQ(TypedVoltage(250), 250);
    // The two ends behave differently: a voltage above 999 is lowered to 999, but one below 250
    // gives no value at all. The caller has to handle the empty result and must not expect 250.
    EXPECT_EQ(TypedVoltage(249), std::nullopt);
    EXPECT_EQ(TypedVoltage(120), std::nullopt);
}

TEST(EightPlotTables, BinsOfLinearAndLogarithmicAxes)
{
    const double linear = BinWidth(false, 10000);
    // One bin is 39.0625 wide. The values below sit on both sides of the first edge: 39.06 is
    // still in bin 0 and 39.07 is in bin 1.
    EXPECT_DOUBLE_EQ(linear, 10000.0 / 256);
    EXPECT_EQ(BinOf(0, linear), 0);
    EXPECT_EQ(BinOf(39.06, linear), 0);
    EXPECT_EQ(BinOf(39.07, linear), 1);
    EXPECT_EQ(BinOf(9999.9, linear), 255);
    EXPECT_EQ(BinOf(10000, linear), 256) << "full scale falls outside the 256 bins";
    const double log = BinWidth(true, 10000);
    // A logarithmic axis up to 10000 spans four decades, so BinOf takes the decimal logarithm and
    // not the raw value: 2.0 stands for 100 and lands in 2.0 / 0.015625 = 128.
    EXPECT_DOUBLE_EQ(log, 4.0 / 256);
    EXPECT_EQ(BinOf(4.0, log), 256);
    EXPECT_EQ(BinOf(2.0, log), 128);
    // A logarithm below zero gives a negative bin, here about -32. Code that counts into 256 bins
    // therefore has to check the lower end as well as the upper one.
    EXPECT_LT(BinOf(-0.5, log), 0);
    // A stored size of zero or less means no size and gives the default, 167 high and 418 wide.
    // Any positive size tested is taken as it is.
    EXPECT_EQ(StatBoxHeight(0), 167);
    EXPECT_EQ(StatBoxHeight(-3), 167);
    EXPECT_EQ(StatBoxWidth(0), 418);
    EXPECT_EQ(StatBoxHeight(200), 200);
    EXPECT_EQ(StatBoxWidth(500), 500);
}
