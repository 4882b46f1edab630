// The five-parameter window's rules: instrument types, the plot set and its defaults, the conversions to and
// from the engine's coordinates, the histogram bins, the gate definitions, the results' formats and the
// program's switches.
#include "TSolvanePlusTables.h"

#include "plot/UDotBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace SolvanePlus;

// Types 1 to 4 have their own tables, and a type outside them, such as 0 or -7, gets the five
// channels of type 4. Types 2 and 3 have the same number of channels but differ in the name of the
// first, GRN or SSC, so the count alone does not identify a type.
TEST(SolvanePlusChannels, TypesGiveTheirChannelsAndMasterItems)
{
    struct Case
    {
        int type;
        int count;
        QStringList items;
        bool pm3, pm4;
    } cases[] = {
        {1, 3, {"RED", "YLW", "FSC"}, false, false},
        {2, 4, {"GRN", "RED", "YLW", "FSC"}, true, false},
        {3, 4, {"SSC", "RED", "YLW", "FSC"}, true, false},
        {4, 5, {"GRN", "RED", "YLW", "SSC", "FSC"}, true, true},
        {0, 5, {"GRN", "RED", "YLW", "SSC", "FSC"}, true, true},
        {-7, 5, {"GRN", "RED", "YLW", "SSC", "FSC"}, true, true},
    };
    for (const Case& c : cases)
    {
        const TInstrumentChannels& t = InstrumentChannels(c.type);
        EXPECT_EQ(t.Count, c.count) << c.type;
        EXPECT_EQ(t.MasterItems, c.items) << c.type;
        EXPECT_EQ(t.ShowsPM3, c.pm3) << c.type;
        EXPECT_EQ(t.ShowsPM4, c.pm4) << c.type;
        // The sizes must agree before the loop, which uses the count to index the channel table.
        ASSERT_EQ(int(t.Channels.size()), c.count);
        // The box's items name the channels in order, and each item maps to its channel and back.
        for (int item = 0; item < c.count; ++item)
        {
            EXPECT_EQ(QLatin1String(t.Channels[std::size_t(item)].Name), c.items[item]);
            // An item's channel depends on the count. With three channels item 0 is channel 1,
            // while with four or five it is channel 0.
            const int channel = MasterChannelOfItem(item, c.count);
            EXPECT_EQ(channel, t.Channels[std::size_t(item)].Number) << c.type << " item " << item;
            EXPECT_EQ(MasterItemOfChannel(channel, c.count), item);
        }
    }
}

// Three channels are numbered 1 to 3 and not 0 to 2, since channel 0 is the one such an instrument
// lacks. Counts other than 3, 4 and 5 give an empty list.
TEST(SolvanePlusChannels, ChannelTableTakesTheChannelsOfItsCount)
{
    const std::map<int, std::vector<int>> cases = {
        {3, {1, 2, 3}}, {4, {0, 1, 2, 3}}, {5, {0, 1, 2, 3, 4}}, {2, {}}, {6, {}}, {0, {}}};
    for (const auto& [count, channels] : cases)
        EXPECT_EQ(TableChannels(count), channels) << count;
}

// Channel 3 changes its meaning with the count: it is SSC among five channels and FSC among four.
// A channel number that does not exist, such as 9, is labelled FSC.
TEST(SolvanePlusChannels, ThresholdLabelByChannel)
{
    struct Case
    {
        int channel, count;
        const char* label;
    } cases[] = {{0, 5, "GRN"}, {1, 3, "RED"}, {2, 4, "YLW"}, {3, 5, "SSC"}, {3, 4, "FSC"}, {4, 5, "FSC"}, {9, 5, "FSC"}};
    for (const Case& c : cases)
        EXPECT_EQ(ThresholdLabel(c.channel, c.count), QLatin1String(c.label)) << c.channel << "/" << c.count;
}

// When the type changes, the box is filled again and the old text is looked up in the new items.
// If the type lacks that channel, the choice falls back to FSC, which each type has. An empty text
// ends up there as well.
TEST(SolvanePlusChannels, MasterBoxKeepsItsTextWhereTheTypeHasIt)
{
    struct Case
    {
        int type;
        const char* shown;
        const char* selected;
    } cases[] = {
        {1, "GRN", "FSC"}, {1, "SSC", "FSC"}, {1, "YLW", "YLW"}, {2, "SSC", "FSC"}, {2, "GRN", "GRN"},
        {3, "GRN", "FSC"}, {3, "SSC", "SSC"}, {4, "SSC", "SSC"}, {4, "RED", "RED"}, {4, "", "FSC"},
    };
    for (const Case& c : cases)
    {
        const TMasterBox box = MasterBox(c.type, QLatin1String(c.shown));
        EXPECT_EQ(box.Items, InstrumentChannels(c.type).MasterItems) << c.type;
        // The selected index is used to read the items on the next line, so an index of -1 has to
        // stop the test here.
        ASSERT_GE(box.Selected, 0) << c.type << " " << c.shown;
        EXPECT_EQ(box.Items[box.Selected], QLatin1String(c.selected)) << c.type << " " << c.shown;
    }
}

// FSC is the highest channel, 4 of five and 3 otherwise. SSC is channel 3 of five but channel 0 of
// four, where it takes the place of GRN. An empty text gives channel 0. FSC has a threshold of 100
// and the other texts have 10.
TEST(SolvanePlusChannels, MasterChannelAndThresholdFromTheBox)
{
    struct Case
    {
        const char* text;
        int count, channel, threshold;
    } cases[] = {
        {"FSC", 5, 4, 100}, {"FSC", 4, 3, 100}, {"FSC", 3, 3, 100}, {"SSC", 5, 3, 10}, {"SSC", 4, 0, 10},
        {"YLW", 5, 2, 10},  {"RED", 5, 1, 10},  {"RED", 3, 1, 10},  {"GRN", 4, 0, 10}, {"", 5, 0, 10},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MasterChannelFromBox(QLatin1String(c.text), c.count), c.channel) << c.text << "/" << c.count;
        EXPECT_EQ(MasterThresholdOf(QLatin1String(c.text)), c.threshold) << c.text;
    }
    // Every type's items name the channels of its table.
    for (int type : {1, 2, 3, 4})
    {
        const TInstrumentChannels& t = InstrumentChannels(type);
        for (const TChannelName& c : t.Channels)
        {
            if (QLatin1String(c.Name) != QLatin1String("SSC") || t.Count == 5)
            {
                EXPECT_EQ(MasterChannelFromBox(QLatin1String(c.Name), t.Count), c.Number) << type << " " << c.Name;
            }
        }
    }
}

// A bar position is in hundredths of a percent and is rounded to tenths, halves to even: 155 is
// 15.5 tenths and gives 16, 125 is 12.5 and gives 12. The matrix element is the negative fraction,
// so 16 tenths, shown as "1.6", are stored as -0.016.
TEST(SolvanePlusCompensation, PositionsAndElementsConvertBothWays)
{
    struct Case
    {
        int position;
        int tenths;
        const char* text;
        float element;
    } cases[] = {
        {155, 16, "1.6", -0.016f}, {10000, 1000, "100.0", -1.0f}, {125, 12, "1.2", -0.012f},
        {0, 0, "0.0", -0.0f},      {4, 0, "0.0", -0.0f},          {6, 1, "0.1", -0.001f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CompensationTenths(c.position), c.tenths) << c.position;
        EXPECT_EQ(CompensationText(c.tenths), QLatin1String(c.text)) << c.position;
        EXPECT_FLOAT_EQ(CompensationElement(c.tenths), c.element) << c.position;
        // What is written reads back as the same tenths.
        EXPECT_EQ(CompensationTenthsOf(CompensationElement(c.tenths)), c.tenths) << c.position;
    }
    // A stored -0.0125 is twelve and a half tenths: halves to even, "1.2" at 120.
    EXPECT_EQ(CompensationTenthsOf(-0.0125f), 12);
    // 13.5 tenths go up to 14 while 12.5 above went down to 12. Together the two show rounding to
    // even, which neither cutting off nor rounding halves up would give.
    EXPECT_EQ(CompensationTenthsOf(-0.0135f), 14);
    // An element above 0 reads back as negative tenths; it is not held at 0.
    EXPECT_EQ(CompensationTenthsOf(0.05f), -50);
}

// The row is the channel being corrected and the column the channel subtracted from it, with GRN
// as 0, RED as 1 and YLW as 2. "YLW - %RED" is thus row 2, column 1. The four bars with GRN on
// either side are marked as needing the green channel.
TEST(SolvanePlusCompensation, SixBarsWithTheirMatrixElements)
{
    struct Case
    {
        const char* track;
        const char* caption;
        int row, column;
        bool greenOnly;
    } cases[] = {
        {"PM1PM2CompTrack", "YLW - %RED", 2, 1, false}, {"PM1PM3CompTrack", "YLW - %GRN", 2, 0, true},
        {"PM2PM3CompTrack", "RED - %GRN", 1, 0, true},  {"PM2PM1CompTrack", "RED - %YLW", 1, 2, false},
        {"PM3PM1CompTrack", "GRN - %YLW", 0, 2, true},  {"PM3PM2CompTrack", "GRN - %RED", 0, 1, true},
    };
    const auto& bars = CompensationBars();
    for (std::size_t k = 0; k < bars.size(); ++k)
    {
        const Case& c = cases[k];
        EXPECT_STREQ(bars[k].Track, c.track);
        EXPECT_EQ(QStringLiteral("%1 %2").arg(QLatin1String(bars[k].Channel), QLatin1String(bars[k].Less)),
                  QLatin1String(c.caption));
        EXPECT_EQ(bars[k].Row, c.row) << c.track;
        EXPECT_EQ(bars[k].Column, c.column) << c.track;
        EXPECT_EQ(bars[k].GreenOnly, c.greenOnly) << c.track;
        // The value label is named after its bar.
        EXPECT_EQ(QLatin1String(bars[k].Label), QStringLiteral("lbl%1Value").arg(QString::fromLatin1(c.track).replace(
                                                    QLatin1String("Track"), QString())));
    }
}

// The list is ordered by label, not by channel: FSC first, then SSC. With three or four channels
// FSC moves to channel 3, and the SSC label gets -1, which is no channel.
TEST(SolvanePlusChannels, BaselinesByChannelCount)
{
    const std::map<int, std::vector<int>> cases = {
        {5, {4, 3, 2, 1, 0}}, {4, {3, -1, 2, 1, 0}}, {3, {3, -1, 2, 1, 0}}};
    for (const auto& [count, channels] : cases)
    {
        const auto labels = BaselineLabels(count);
        std::vector<int> got;
        for (const TBaselineLabel& l : labels)
            got.push_back(l.Channel);
        EXPECT_EQ(got, channels) << count;
        EXPECT_STREQ(labels[0].Name, "txtFSCBaseline");
        EXPECT_STREQ(labels[1].Name, "txtSSCBaseline");
    }
}

// The step is recognised by its whole text, so "Setting Thresholds" without its dots locks
// nothing. A change to the wording of these steps has to be made in the lookup as well.
TEST(SolvanePlusChannels, TwoAdjustStepsLockMicrosteppingAndTheStepTime)
{
    const std::map<QString, bool> cases = {{"Setting Thresholds...", true},
                                           {"Establishing Steady Flow", true},
                                           {"Adjust Settings...", false},
                                           {"Setting Thresholds", false},
                                           {"", false}};
    for (const auto& [step, locks] : cases)
        EXPECT_EQ(LocksStepControls(step), locks) << step.toStdString();
}

// Plot 1 has no quadrants, so the same item number means different options: item 0 is the
// rectangle on plot 1 and the quadrants on plots 2 and 3. Code that handles a choice has to go
// through the conversion with the plot number.
TEST(SolvanePlusPlots, RegionOptionsByPlot)
{
    EXPECT_EQ(RegionOptionItems(1), QStringList({"Rectangular Region", "Elliptical Region", "None"}));
    EXPECT_EQ(RegionOptionItems(2), QStringList({"Quadrant Stats", "Rectangular Region", "Elliptical Region", "None"}));
    EXPECT_EQ(RegionOptionItems(3), RegionOptionItems(2));
    for (int plot = 1; plot <= 3; ++plot)
        for (int item = 0; item < RegionOptionItems(plot).size(); ++item)
        {
            // Converting an item to its option and back must give the same item for each plot.
            const TRegionOption option = RegionOptionOf(plot, item);
            EXPECT_EQ(RegionOptionItem(plot, option), item) << plot << "/" << item;
        }
    EXPECT_EQ(RegionOptionOf(1, 2), TRegionOption::None);
    EXPECT_EQ(RegionOptionOf(2, 0), TRegionOption::Quadrant);
}

// The place in this list is the region's number, so the order is as binding as the names. The
// ellipses stand at the end as R14 to R16, away from their plots' other regions; a name inserted
// further up would shift the numbers of those after it.
TEST(SolvanePlusPlots, EngineRegionsAreR0ToR16ByExactName)
{
    const QStringList expected = {"Plot 1: Rectangular Region",     "Plot 1: Histogram",
                                  "Plot 2: Rectangular Region",     "Plot 2: Histogram Marker 1",
                                  "Plot 2: Histogram Marker 2",     "Plot 2: Histogram Marker 3",
                                  "Plot 2: Quadrant Marker X Axis", "Plot 2: Quadrant Marker Y Axis",
                                  "Plot 3: Rectangular Region",     "Plot 3: Histogram Marker 1",
                                  "Plot 3: Histogram Marker 2",     "Plot 3: Histogram Marker 3",
                                  "Plot 3: Quadrant Marker X Axis", "Plot 3: Quadrant Marker Y Axis",
                                  "Plot 1: Elliptical Region",      "Plot 2: Elliptical Region",
                                  "Plot 3: Elliptical Region"};
    EXPECT_EQ(EngineRegions(), expected);
    // Each name's short region name is its place in that list.
    for (int plot = 1; plot <= 3; ++plot)
    {
        const TPlotNames& n = PlotNames(plot);
        // A name that is not in the list has the index -1 and would give "R-1", so a misspelt name
        // fails here too.
        EXPECT_EQ(QStringLiteral("R%1").arg(expected.indexOf(n.Rectangle)), n.RectangleRegion);
        EXPECT_EQ(QStringLiteral("R%1").arg(expected.indexOf(n.Ellipse)), n.EllipseRegion);
        for (int k = 0; k < n.HistogramMarkers.size(); ++k)
            EXPECT_EQ(QStringLiteral("R%1").arg(expected.indexOf(n.HistogramMarkers[k])), n.HistogramRegions[k]);
    }
    // The statistics gates are written "Plot2:" without a blank, while the gating condition below
    // has "Plot 2:". Gates are found by exact text, so the two spellings must not be evened out.
    EXPECT_EQ(PlotNames(2).StatGates.first(), QStringLiteral("Plot2: Gated Stat Computation 1"));
    EXPECT_EQ(PlotNames(3).StatGates.last(), QStringLiteral("Plot3: Gated Stat Computation 4"));
    EXPECT_EQ(PlotNames(3).Quadrants,
              QStringList({"Plot 3: Quad Lower Left", "Plot 3: Quad Lower Right", "Plot 3: Quad Upper Left",
                           "Plot 3: Quad Upper Right"}));
    EXPECT_EQ(PlotNames(2).GatingCondition, QStringLiteral("Plot 2: Gating Condition"));
}

// On plot 1 the ellipse's centre is chosen for each axis separately: 100 on a logarithmic axis and
// 2000 on a linear one. Plots 2 and 3 start at 100, and plot 2 does so on linear axes. Plot 1 has
// a single histogram marker and no quadrants.
TEST(SolvanePlusPlots, Defaults)
{
    struct Case
    {
        int plot;
        bool xLog, yLog;
        double x1, x2, ex, ey;
        bool quadrant, overlap;
        std::vector<std::pair<double, double>> markers;
    } cases[] = {
        {1, true, true, 100, 2000, 100, 100, false, false, {{10, 4096}}},
        {1, false, true, 100, 2000, 2000, 100, false, false, {{10, 4096}}},
        {1, false, false, 100, 2000, 2000, 2000, false, false, {{10, 4096}}},
        {2, false, false, 10, 1000, 100, 100, true, true, {{2, 100}, {25, 1000}, {300, 4096}}},
        {3, true, true, 10, 1000, 100, 100, true, true, {{2, 100}, {25, 1000}, {300, 4096}}},
    };
    for (const Case& c : cases)
    {
        const TPlotDefaults d = PlotDefaults(c.plot, c.xLog, c.yLog);
        EXPECT_EQ(d.CornerX1, c.x1);
        // The rectangle's first corner has the same value on both axes, so Y is compared with the
        // X value.
        EXPECT_EQ(d.CornerY1, c.x1);
        EXPECT_EQ(d.CornerX2, c.x2);
        EXPECT_EQ(d.EllipseX, c.ex) << c.plot;
        EXPECT_EQ(d.EllipseY, c.ey) << c.plot;
        EXPECT_EQ(d.SemiAxis1, 1000);
        EXPECT_EQ(d.SemiAxis2, 600);
        EXPECT_EQ(d.HasQuadrant, c.quadrant);
        EXPECT_EQ(d.AllowOverlap, c.overlap);
        EXPECT_EQ(d.HistogramMarkers, c.markers);
    }
}

TEST(SolvanePlusPlots, Colours)
{
    // $00BBGGRR: red is the low byte, blue the high one.
    struct Case
    {
        uint32_t colour;
        int r, g, b;
    } cases[] = {{Colours::Red, 255, 0, 0},     {Colours::Blue, 0, 0, 255},   {Colours::Green, 0, 128, 0},
                 {Colours::Teal, 0, 128, 128},  {Colours::Purple, 128, 0, 128}, {Colours::Fuchsia, 255, 0, 255},
                 {Colours::Lime, 0, 255, 0}};
    for (const Case& c : cases)
    {
        // Teal shows the byte order at work: red 0 in the low byte, green 128 in the middle one
        // and blue 128 above it.
        EXPECT_EQ(int(c.colour & 0xFF), c.r);
        EXPECT_EQ(int((c.colour >> 8) & 0xFF), c.g);
        EXPECT_EQ(int((c.colour >> 16) & 0xFF), c.b);
    }
}

// On a logarithmic axis 1000 is sent as 3, on a linear one as it is. Values at or below 0 have no
// logarithm and are sent as 0. That is also the decade of 1, so such a value does not come back as
// it was.
TEST(SolvanePlusCoordinates, LogarithmicAxesExchangeDecades)
{
    EXPECT_DOUBLE_EQ(ToEngine(1000, true), 3.0);
    EXPECT_DOUBLE_EQ(ToEngine(1000, false), 1000.0);
    EXPECT_DOUBLE_EQ(ToEngine(0, true), 0.0);
    EXPECT_DOUBLE_EQ(ToEngine(-5, true), 0.0);
    EXPECT_NEAR(FromEngine(2, true), 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(FromEngine(2, false), 2.0);
    EXPECT_EQ(kLogScale, 0.000976801f);
}

// With both angles at 0 the intercepts are the centre itself in the engine's terms: 100 on a
// logarithmic axis is 2, 100 on a linear axis stays 100. The angles go through unchanged. For
// tilted lines the centre is recovered by crossing the two lines, within a millionth of its value.
TEST(SolvanePlusCoordinates, QuadrantLinesSentAndReadBack)
{
    struct Case
    {
        double x, y, a1, a2;
        bool xLog, yLog;
        double xIntercept, yIntercept; // NAN: not checked
    } cases[] = {
        {100, 100, 0, 0, true, true, 2, 2},
        {100, 1000, 0, 0, false, true, 100, 3}, // the 4/4095 scaling cancels on X
        {1000, 100, 0, 0, true, false, 3, 100},
        {500, 700, 0, 0, false, false, 500, 700},
        {100, 100, 10, -5, true, true, NAN, NAN},
        {300, 50, -12, 7, false, true, NAN, NAN},
        {30, 2000, 8, 3, true, false, NAN, NAN},
        {1200, 900, 15, 20, false, false, NAN, NAN},
    };
    for (const Case& c : cases)
    {
        const TQuadrantLines lines = QuadrantToEngine(c.x, c.y, c.a1, c.a2, c.xLog, c.yLog);
        EXPECT_EQ(lines.XAngle, c.a1);
        EXPECT_EQ(lines.YAngle, c.a2);
        // For tilted lines no intercepts are given, and the round trip below is the check.
        if (!std::isnan(c.xIntercept))
        {
            EXPECT_NEAR(lines.XIntercept, c.xIntercept, 1e-4) << c.x;
            EXPECT_NEAR(lines.YIntercept, c.yIntercept, 1e-4) << c.y;
        }
        const auto back = QuadrantFromEngine(lines, c.xLog, c.yLog);
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(back->first, c.x, c.x * 1e-6) << c.x << "," << c.y << " " << c.a1 << "/" << c.a2;
        EXPECT_NEAR(back->second, c.y, c.y * 1e-6);
    }
}

TEST(SolvanePlusCoordinates, ParallelQuadrantLinesHaveNoCentre)
{
    // tan(45) tan(45) = 1: the stored lines never cross, so the marker keeps its centre.
    EXPECT_FALSE(QuadrantFromEngine({1, 45, 1, 45}, true, true).has_value());
    // Two negative angles are parallel as well, since (-1) * (-1) is again 1. With 45 and -45 the
    // product is -1, and the lines do cross.
    EXPECT_FALSE(QuadrantFromEngine({1, -45, 1, -45}, false, false).has_value());
    EXPECT_TRUE(QuadrantFromEngine({1, 45, 1, -45}, false, false).has_value());
}

// The marker's current upper bound decides the order. If the new lower bound is at or above it,
// the upper is set before the lower and then once more after it, three steps in all. Otherwise
// lower and upper follow each other. At an upper of 300 a new lower of 300 still takes the longer
// way; at 301 it does not.
TEST(SolvanePlusMarkers, BoundsSetInTheirOrder)
{
    using S = std::vector<std::pair<TBound, double>>;
    struct Case
    {
        double currentUpper, lower, upper;
        S steps;
    } cases[] = {
        // The new lower above the current upper: the upper goes first, so the marker never turns over.
        {100, 300, 4096, {{TBound::Upper, 4096}, {TBound::Lower, 300}, {TBound::Upper, 4096}}},
        {300, 300, 4096, {{TBound::Upper, 4096}, {TBound::Lower, 300}, {TBound::Upper, 4096}}},
        {301, 300, 4096, {{TBound::Lower, 300}, {TBound::Upper, 4096}}},
        {4096, 2, 100, {{TBound::Lower, 2}, {TBound::Upper, 100}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistogramMarkerSteps(c.currentUpper, c.lower, c.upper), c.steps) << c.currentUpper;
}

// The ends are rounded before they are compared: 100.4 and 99.6 both become 100, and 1000.2 and
// 999.8 both become 1000. Both joints must meet, so a gap of one channel between M2 and M3 is
// enough to make the answer no.
TEST(SolvanePlusMarkers, LoadedMarkersChainedWhenTheirEndsMeet)
{
    struct Case
    {
        std::array<std::pair<double, double>, 3> m;
        bool chained;
    } cases[] = {
        {{{{2, 100}, {100, 1000}, {1000, 4096}}}, true},
        {{{{2, 100.4}, {99.6, 1000.2}, {999.8, 4096}}}, true},
        {{{{2, 100}, {25, 1000}, {300, 4096}}}, false},
        {{{{2, 100}, {100, 1000}, {1001, 4096}}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkersChained(c.m), c.chained);
}

// "Cumulative" is item 0 and has 0 kept events, which here stands for no limit and not for an
// empty plot. An item past the end of the list gives the same 0.
TEST(SolvanePlusDisplay, DisplayModesKeepTheirEvents)
{
    const int kept[] = {0, 100, 200, 500, 1000, 2000, 5000};
    ASSERT_EQ(DisplayModeItems().size(), 7);
    for (int item = 0; item < 7; ++item)
    {
        EXPECT_EQ(KeptEventsOf(item), kept[item]);
        EXPECT_EQ(DisplayModeItems()[item], item == 0 ? QStringLiteral("Cumulative")
                                                      : QStringLiteral("%1 events").arg(kept[item]));
    }
    EXPECT_EQ(KeptEventsOf(7), 0);
}

// Values are held to 10..10000. A text with a minus sign anywhere in it, even "-" alone or "1-0",
// is taken as the lowest scale, while letters and an empty text are not taken at all.
TEST(SolvanePlusDisplay, CountScales)
{
    struct Case
    {
        const char* text;
        bool taken;
        const char* shown;
        double value;
    } cases[] = {{"40", true, "40", 40}, {"10000", true, "10000", 10000}, {"25000", true, "10000", 10000},
                 {"-", true, "10", 10},  {"-50", true, "10", 10},         {"1-0", true, "10", 10},
                 {"abc", false, "", 0},  {"", false, "", 0}};
    for (const Case& c : cases)
    {
        const auto scale = ParseCountScale(QLatin1String(c.text));
        ASSERT_EQ(scale.has_value(), c.taken) << c.text;
        // A refused text has no scale to look at, so the remaining checks are skipped.
        if (!scale)
            continue;
        EXPECT_EQ(scale->Text, QLatin1String(c.shown)) << c.text;
        EXPECT_EQ(scale->Value, c.value) << c.text;
    }
    EXPECT_EQ(MarkerBarHeights(1, 10000), std::vector<double>({5000}));
    // The bars are fixed parts of the scale: 0.375, 0.575 and 0.75 of 25 here, and the same parts
    // of 40 in the next line. They stand at different heights so that overlapping markers can be
    // told apart. Plot 1 has one bar, at half the scale.
    EXPECT_EQ(MarkerBarHeights(2, 25), std::vector<double>({9.375, 14.375, 18.75}));
    EXPECT_EQ(MarkerBarHeights(3, 40), std::vector<double>({15, 23, 30}));
}

// The range up to 4095 is divided into 256 bins, so a linear bin is 4095 / 256 = 15.99609375 wide.
// The upper edge is outside: 4095 itself is 256 widths and gives -1, the sign for no bin. The
// quotient is cut towards zero, which is why -0.5 still falls in bin 0 while -20, at -1.25 widths,
// gives -1.
TEST(SolvanePlusBins, WidthsAndEnds)
{
    const double logW = std::log10(4095.0) / 256, linW = 4095.0 / 256;
    EXPECT_DOUBLE_EQ(BinWidth(true), logW);
    EXPECT_DOUBLE_EQ(BinWidth(false), 15.99609375);
    struct Case
    {
        double value, width;
        int bin;
    } cases[] = {{0, linW, 0},           {15.99, linW, 0},          {16, linW, 1},
                 {4095, linW, -1},       {256 * linW, linW, -1},    {std::nextafter(256 * linW, 0.0), linW, 255},
                 {256 * logW, logW, -1}, {std::nextafter(256 * logW, 0.0), logW, 255},
                 {-0.5, linW, 0},        {-20, linW, -1},           {5000, linW, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(BinOf(c.value, c.width), c.bin) << c.value;
}

// Binning works in steps: the bins remember the next event to look at, and each call handles those
// from there up to the given total. A limit on the events shown is kept by a dot buffer, and an
// event that drops out of it is taken off its bin again.
TEST(SolvanePlusBins, EventsBinnedOnceAndTheNewestKept)
{
    const double w = BinWidth(false);
    // Events 0..249 land in bins 0..249 cycling over 10 bins; odd events are gated out of nothing.
    auto value = [w](int32_t e) { return (e % 10) * w + 1; };
    // An event's colour depends only on whether its number is odd, so the colour left in a bin
    // tells which event put it there.
    auto colour = [](int32_t e) { return e % 2 ? Colours::Red : Colours::Green; };
    THistogramBins bins;
    bins.Clear();
    // Without a gate each event passes, and without a dot buffer none is taken off again.
    BinEvents(bins, 250, w, nullptr, value, colour, nullptr);
    int total = 0;
    for (int c : bins.Count)
        total += c;
    EXPECT_EQ(total, 250);
    EXPECT_EQ(bins.Next, 250);
    // The incremental call with no new events changes nothing.
    const auto before = bins.Count;
    BinEvents(bins, 250, w, nullptr, value, colour, nullptr);
    EXPECT_EQ(bins.Count, before);

    // "100 events": 250 events in, 100 counted, the evicted ones taken off their bins.
    auto kept = std::make_unique<TDotBuffer>();
    kept->SetCapacity(100);
    // Clearing also sets the next event back to 0. Without that, the following call would take the
    // first 250 events as already binned.
    bins.Clear();
    BinEvents(bins, 150, w, nullptr, value, colour, kept.get());
    // The events come in two calls, so events binned by the first have to be removed by the
    // second. After the first call events 50 to 149 are held, after this one events 150 to 249.
    // That is ten for each of the ten bins.
    BinEvents(bins, 250, w, nullptr, value, colour, kept.get());
    total = 0;
    for (int c : bins.Count)
        total += c;
    EXPECT_EQ(total, 100);
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(bins.Count[std::size_t(b)], 10) << b;

    // Only the passing events, and none beyond the last bin.
    bins.Clear();
    // Events 0 to 9 pass the gate, and event 3 is given a value of 256 widths, which has no bin.
    // This leaves nine counted events, each in the bin of its own number.
    BinEvents(bins, 20, w, [](int32_t e) { return e < 10; }, [w](int32_t e) { return e == 3 ? 256 * w : e * w; },
              colour, nullptr);
    total = 0;
    for (int c : bins.Count)
        total += c;
    EXPECT_EQ(total, 9);
    EXPECT_EQ(bins.Colour[9], Colours::Red);
    EXPECT_EQ(bins.Colour[8], Colours::Green);
}

namespace
{
// The engine's gate list as the port sees it: reads give the stored text, writes store it.
struct FakeGates
{
    std::map<QString, QString> defs;
    // These name the gate whose read or write is made to fail.
    QString failRead, failWrite;
    std::vector<QString> writes;
    // The two functions hold a pointer to this object, so the port must not be used after the fake
    // is gone.
    TGateDefinitionPort Port()
    {
        return {[this](const QString& g) -> std::optional<QString> {
                    // A gate that was not stored reads like one whose read fails: both give
                    // nothing.
                    if (g == failRead || !defs.count(g))
                        return std::nullopt;
                    return defs[g];
                },
                [this](const QString& g, const QString& d) {
                    writes.push_back(g);
                    // A refused write leaves the old definition in place, but has already been
                    // noted in the list of writes.
                    if (g == failWrite)
                        return false;
                    defs[g] = d;
                    return true;
                }};
    }
};

// The gates the update reads are given here: the regions, the histogram markers and the quadrants.
// The gating conditions and the statistics gates are left out, since it is the update that writes
// them. The quadrants combine the two axis markers, so "Lower Right" is inside R6 and outside R7.
FakeGates EngineDefaults()
{
    FakeGates f;
    f.defs = {{"Plot 1: Rectangular Region", "R0"},
              {"Plot 1: Histogram", "R1"},
              {"Plot 2: Rectangular Region", "R2"},
              {"Plot 3: Rectangular Region", "R8"},
              {"Plot 2: Histogram Marker 1", "R3"},
              {"Plot 2: Histogram Marker 2", "R4"},
              {"Plot 2: Histogram Marker 3", "R5"},
              {"Plot 3: Histogram Marker 1", "R9"},
              {"Plot 3: Histogram Marker 2", "R10"},
              {"Plot 3: Histogram Marker 3", "R11"},
              {"Plot 2: Quad Lower Left", "(NOT R6) AND (NOT R7)"},
              {"Plot 2: Quad Lower Right", "R6 AND (NOT R7)"},
              {"Plot 2: Quad Upper Left", "(NOT R6) AND R7"},
              {"Plot 2: Quad Upper Right", "R6 AND R7"},
              {"Plot 3: Quad Lower Left", "(NOT R12) AND (NOT R13)"},
              {"Plot 3: Quad Lower Right", "R12 AND (NOT R13)"},
              {"Plot 3: Quad Upper Left", "(NOT R12) AND R13"},
              {"Plot 3: Quad Upper Right", "R12 AND R13"}};
    return f;
}
} // namespace

// The statistics gates follow the plot's kind: quadrants fill four, a histogram three, a rectangle
// or ellipse one, and those left over become "FALSE". A gated plot adds the condition in brackets.
// In the last case plot 1's histogram R1 and plot 3's ellipse R16 make the condition "R1 AND R16",
// and plot 2's rectangle becomes "R2 AND (R1 AND R16)".
TEST(SolvanePlusGates, DefinitionsFromTheGatingChoices)
{
    using O = TRegionOption;
    struct Case
    {
        const char* what;
        std::array<TPlotState, 3> plots;
        TGatingChoices gating;
        QString cond2, cond3;
        // A case lists the gates that matter to it; the others are not compared.
        std::map<QString, QString> stats;
    } cases[] = {
        {"quadrants and a rectangle, ungated",
         {{{false, O::None}, {false, O::Quadrant}, {false, O::Rectangle}}},
         {0, 0},
         "TRUE",
         "TRUE",
         {{"Plot2: Gated Stat Computation 1", "(NOT R6) AND (NOT R7)"},
          {"Plot2: Gated Stat Computation 4", "R6 AND R7"},
          {"Plot3: Gated Stat Computation 1", "R8"},
          {"Plot3: Gated Stat Computation 2", "FALSE"}}},
        {"plot 3 on plot 1's ellipse",
         {{{false, O::Ellipse}, {false, O::None}, {true, O::None}}},
         {0, 1},
         "TRUE",
         "R14",
         {{"Plot2: Gated Stat Computation 1", "FALSE"},
          {"Plot3: Gated Stat Computation 1", "R9 AND (R14)"},
          {"Plot3: Gated Stat Computation 3", "R11 AND (R14)"}}},
        {"plot 2 on plots 1 and 3 with plot 3 without a region stays ungated",
         {{{false, O::Rectangle}, {false, O::Rectangle}, {false, O::None}}},
         {3, 0},
         "TRUE",
         "TRUE",
         {{"Plot2: Gated Stat Computation 1", "R2"}}},
        {"plot 3 on plot 2's quadrants: no condition",
         {{{false, O::None}, {false, O::Quadrant}, {false, O::Rectangle}}},
         {0, 2},
         "TRUE",
         "TRUE",
         {{"Plot3: Gated Stat Computation 1", "R8"}}},
        {"plot 2 on plots 1 and 3, both regions",
         {{{true, O::None}, {false, O::Rectangle}, {false, O::Ellipse}}},
         {3, 0},
         "R1 AND R16",
         "TRUE",
         {{"Plot2: Gated Stat Computation 1", "R2 AND (R1 AND R16)"}}},
    };
    for (const Case& c : cases)
    {
        FakeGates f = EngineDefaults();
        std::array<QStringList, 2> stat;
        ASSERT_TRUE(UpdateGateDefinitions(c.plots, c.gating, f.Port(), stat)) << c.what;
        EXPECT_EQ(f.defs["Plot 2: Gating Condition"], c.cond2) << c.what;
        EXPECT_EQ(f.defs["Plot 3: Gating Condition"], c.cond3) << c.what;
        for (const auto& [gate, def] : c.stats)
            EXPECT_EQ(f.defs[gate], def) << c.what << ": " << gate.toStdString();
    }
}

// The gate named "Rectangular Region" holds whichever region the plot shows, so it is set to R14,
// R15 or R16 for an ellipse and back to R0 for plot 1's rectangle. The names in use are also
// returned, first plot 2's and then plot 3's.
TEST(SolvanePlusGates, RegionGateFollowsTheOption)
{
    using O = TRegionOption;
    FakeGates f = EngineDefaults();
    std::array<QStringList, 2> stat;
    ASSERT_TRUE(UpdateGateDefinitions({{{false, O::Ellipse}, {false, O::Ellipse}, {false, O::Ellipse}}}, {}, f.Port(), stat));
    EXPECT_EQ(f.defs["Plot 1: Rectangular Region"], "R14");
    EXPECT_EQ(f.defs["Plot 2: Rectangular Region"], "R15");
    EXPECT_EQ(f.defs["Plot 3: Rectangular Region"], "R16");
    EXPECT_EQ(stat[0], QStringList({"Plot2: Gated Stat Computation 1"}));
    // This runs on the same fake and the same lists as the first update. Plot 2's list must then
    // hold its four quadrant gates and nothing left from before.
    ASSERT_TRUE(UpdateGateDefinitions({{{false, O::Rectangle}, {false, O::Quadrant}, {false, O::None}}}, {}, f.Port(), stat));
    EXPECT_EQ(f.defs["Plot 1: Rectangular Region"], "R0");
    EXPECT_EQ(f.defs["Plot 2: Rectangular Region"], "R15"); // "Quadrant Stats" leaves it
    EXPECT_EQ(stat[0].size(), 4);
    EXPECT_TRUE(stat[1].isEmpty());
}

// The update gives false as soon as a read it needs or a write that counts has failed. A
// definition it has no use for may be unreadable without harm, which is why the same failing gate
// gives false when plot 2 is gated on plot 1 and true when it is not.
TEST(SolvanePlusGates, FailuresStopTheUpdate)
{
    using O = TRegionOption;
    const std::array<TPlotState, 3> plots = {{{false, O::Rectangle}, {false, O::Quadrant}, {false, O::Rectangle}}};
    struct Case
    {
        const char* failRead;
        const char* failWrite;
        TGatingChoices gating;
        bool result;
    } cases[] = {
        {"", "", {1, 1}, true},
        // Reading plot 1's region for a condition fails.
        {"Plot 1: Rectangular Region", "", {1, 0}, false},
        // Ungated, plot 1's definition is not read.
        {"Plot 1: Rectangular Region", "", {0, 0}, true},
        {"Plot 2: Quad Upper Left", "", {0, 0}, false},
        {"", "Plot3: Gated Stat Computation 1", {0, 0}, false},
        // The resets' results do not count, the condition's does.
        {"", "Plot 2: Gating Condition", {0, 0}, true},
        {"", "Plot 2: Gating Condition", {1, 0}, false},
    };
    for (const Case& c : cases)
    {
        FakeGates f = EngineDefaults();
        f.failRead = QLatin1String(c.failRead);
        f.failWrite = QLatin1String(c.failWrite);
        std::array<QStringList, 2> stat;
        EXPECT_EQ(UpdateGateDefinitions(plots, c.gating, f.Port(), stat), c.result) << c.failRead << c.failWrite;
    }
}

// The pair holds the definitions of M1 and M2. Without overlap the higher marker takes a shared
// event: M1 leaves out what is in M2 or M3, and M2 leaves out what is in M3. An event in both R3
// and R4 is then counted for M2 alone. M3 gives way to none and is not part of the pair.
TEST(SolvanePlusGates, OverlapDefinitions)
{
    EXPECT_EQ(OverlapDefinitions(2, true), std::make_pair(QString("R3"), QString("R4")));
    EXPECT_EQ(OverlapDefinitions(2, false),
              std::make_pair(QString("R3 AND (NOT R4) AND (NOT R5)"), QString("R4 AND (NOT R5)")));
    EXPECT_EQ(OverlapDefinitions(3, true), std::make_pair(QString("R9"), QString("R10")));
    EXPECT_EQ(OverlapDefinitions(3, false),
              std::make_pair(QString("R9 AND (NOT R10) AND (NOT R11)"), QString("R10 AND (NOT R11)")));
}

namespace
{
// A dot plot with the given region; the first member tells a histogram from a dot plot.
TPlotState Dot(TRegionOption option)
{
    return {false, option};
}
// A histogram has no region option, yet it can gate through its marker, so code must not take None
// by itself to mean that a plot gates nothing.
const TPlotState kHistogram{true, TRegionOption::None};
constexpr TRegionOption kNone = TRegionOption::None, kRect = TRegionOption::Rectangle,
                        kEllipse = TRegionOption::Ellipse, kQuad = TRegionOption::Quadrant;
} // namespace

// For plot 2 the items 1, 2 and 3 mean plot 1, plot 3 and both; for plot 3 they mean plot 1, plot
// 2 and both. A click is refused when the gating plot has no region to offer or when plots 2 and 3
// would gate each other. With plot 3 on plot 2 alone, gating plot 2 on plot 1 also moves plot 3 to
// item 3, since its events then depend on plot 1 too.
TEST(SolvanePlusGating, ClicksRefusedOrAcceptedWithTheOtherGroupForced)
{
    const std::array<TPlotState, 3> allGate = {Dot(kRect), Dot(kRect), kHistogram};
    const std::array<TPlotState, 3> plot1None = {Dot(kNone), Dot(kRect), Dot(kEllipse)};
    const std::array<TPlotState, 3> othersQuad = {Dot(kEllipse), Dot(kQuad), Dot(kNone)};
    struct Case
    {
        const char* what;
        std::array<TPlotState, 3> plots;
        int plot, item;
        TGatingChoices before;
        // Nothing here means the click is refused.
        std::optional<std::pair<int, int>> after; // plot 2's item, plot 3's
    } cases[] = {
        {"all events always", plot1None, 2, 0, {3, 0}, std::pair{0, 0}},
        {"plot 1 on None refuses Plot 1", plot1None, 2, 1, {0, 0}, std::nullopt},
        {"plot 1 on None refuses it for plot 3", plot1None, 3, 1, {2, 0}, std::nullopt},
        {"plot 1 on None refuses Plots 1 && 3 ", plot1None, 2, 3, {0, 0}, std::nullopt},
        {"Plot 1 while plot 3 is on Plot 2 alone", allGate, 2, 1, {0, 2}, std::pair{1, 3}},
        {"Plot 1 for plot 3 while plot 2 is on Plot 3", allGate, 3, 1, {2, 0}, std::pair{3, 1}},
        {"plot 3 gated on plot 2 refuses Plot 3", allGate, 2, 2, {0, 2}, std::nullopt},
        {"plot 3 on Plots 1 && 2 refuses Plot 3", allGate, 2, 2, {1, 3}, std::nullopt},
        {"plot 3 gated on plot 2 refuses Plots 1 && 3 ", allGate, 2, 3, {1, 2}, std::nullopt},
        {"plot 2 gated on plot 3 refuses Plot 2", allGate, 3, 2, {2, 0}, std::nullopt},
        {"plot 2 on Plots 1 && 3 refuses Plots 1 && 2 ", allGate, 3, 3, {3, 1}, std::nullopt},
        {"Plot 3 while plot 3 is on Plot 1 makes Plots 1 && 3 ", allGate, 2, 2, {0, 1}, std::pair{3, 1}},
        {"Plot 2 while plot 2 is on Plot 1 makes Plots 1 && 2 ", allGate, 3, 2, {1, 0}, std::pair{1, 3}},
        {"Plot 3 on a histogram", allGate, 2, 2, {0, 0}, std::pair{2, 0}},
        {"quadrants gate nothing", othersQuad, 3, 2, {0, 0}, std::nullopt},
        {"a dot plot without a region gates nothing", othersQuad, 2, 2, {0, 0}, std::nullopt},
        {"plot 1's ellipse gates", othersQuad, 2, 1, {0, 0}, std::pair{1, 0}},
        {"Plots 1 && 2 on a rectangle", allGate, 3, 3, {1, 0}, std::pair{1, 3}},
        {"no such item", allGate, 2, 4, {0, 0}, std::nullopt},
    };
    for (const Case& c : cases)
    {
        const std::optional<TGatingChoices> got = GatingClick(c.plot, c.item, c.plots, c.before);
        // Both must agree before the choices are compared, because the next lines read the
        // expected pair.
        ASSERT_EQ(got.has_value(), c.after.has_value()) << c.what;
        if (got)
        {
            EXPECT_EQ(got->Plot2, c.after->first) << c.what;
            EXPECT_EQ(got->Plot3, c.after->second) << c.what;
        }
    }
}

// The lost plot is taken out of the other plots' choices and the rest stays. When plot 2 loses its
// region, plot 3's "both" becomes plot 1 alone, 3 to 1, and a choice of plot 2 alone becomes all
// events, 2 to 0. Plot 2's own choice is not touched.
TEST(SolvanePlusGating, APlotThatLosesItsRegionFallsOutOfTheChoices)
{
    struct Case
    {
        int plot;
        TGatingChoices before;
        int plot2, plot3;
    } cases[] = {
        {1, {3, 1}, 2, 0}, // "None" under "Plots 1 && 3 " gives "Plot 3"
        {1, {1, 3}, 0, 2},
        {2, {1, 3}, 1, 1},
        {2, {0, 2}, 0, 0},
        {3, {3, 1}, 1, 1},
        {3, {2, 0}, 0, 0},
    };
    for (const Case& c : cases)
    {
        const TGatingChoices g = GatingWithout(c.plot, c.before);
        EXPECT_EQ(g.Plot2, c.plot2) << c.plot << " " << c.before.Plot2;
        EXPECT_EQ(g.Plot3, c.plot3) << c.plot << " " << c.before.Plot3;
    }
}

// The choice is found by comparing the stored condition with the texts the update would write. The
// match is literal: "R0 AND R8" is read as both plots, while "R8 AND R0" is not recognised and
// gives all events. A plot showing an ellipse is also found by its region number, without a
// definition for its region gate.
TEST(SolvanePlusGating, ChoicesReadBackFromTheGateDefinitions)
{
    const QString p1 = PlotNames(1).Rectangle, h1 = PlotNames(1).HistogramMarkers.first();
    const QString p2 = PlotNames(2).Rectangle, p3 = PlotNames(3).Rectangle, m3 = PlotNames(3).HistogramMarkers.first();
    const QString g2 = PlotNames(2).GatingCondition, g3 = PlotNames(3).GatingCondition;
    struct Case
    {
        const char* what;
        std::array<TPlotState, 3> plots;
        std::map<QString, QString> definitions;
        int plot2, plot3;
        // Set when plots 2 and 3 are gated on each other. Plot 2 then keeps its choice and plot 3
        // falls back to all events, even if its condition named plot 1 as well.
        bool mutual;
    } cases[] = {
        {"nothing stored", {Dot(kRect), Dot(kQuad), Dot(kRect)}, {}, 0, 0, false},
        {"TRUE", {Dot(kRect), Dot(kQuad), Dot(kRect)}, {{p1, "R0"}, {g2, "TRUE"}, {g3, "TRUE"}}, 0, 0, false},
        {"plot 1's rectangle", {Dot(kRect), Dot(kQuad), kHistogram}, {{p1, "R0"}, {m3, "R9"}, {g2, "R0"}, {g3, "R0"}}, 1, 1, false},
        {"plot 1's histogram", {kHistogram, Dot(kQuad), Dot(kNone)}, {{h1, "R1"}, {g2, "R1"}}, 1, 0, false},
        {"plot 3's rectangle", {Dot(kNone), Dot(kQuad), Dot(kRect)}, {{p3, "R8"}, {g2, "R8"}}, 2, 0, false},
        {"both", {Dot(kRect), Dot(kQuad), Dot(kRect)}, {{p1, "R0"}, {p3, "R8"}, {g2, "R0 AND R8"}}, 3, 0, false},
        {"both, other words", {Dot(kRect), Dot(kQuad), Dot(kRect)}, {{p1, "R0"}, {p3, "R8"}, {g2, "R8 AND R0"}}, 0, 0, false},
        {"R16 while plot 3 shows an ellipse", {Dot(kNone), Dot(kQuad), Dot(kEllipse)}, {{p3, "R16"}, {g2, "R16"}}, 2, 0, false},
        {"plot 1 AND R16", {Dot(kRect), Dot(kQuad), Dot(kEllipse)}, {{p1, "R0"}, {g2, "R0 AND R16"}}, 3, 0, false},
        {"R15 while plot 2 shows an ellipse", {Dot(kRect), Dot(kEllipse), Dot(kQuad)}, {{p1, "R0"}, {g3, "R15"}}, 0, 2, false},
        {"plot 1 AND R15", {Dot(kRect), Dot(kEllipse), Dot(kQuad)}, {{p1, "R0"}, {g3, "R0 AND R15"}}, 0, 3, false},
        {"plot 1 on None: its rectangle is not looked at", {Dot(kNone), Dot(kQuad), Dot(kQuad)}, {{p1, "R0"}, {g2, "R0"}}, 0, 0, false},
        {"a condition naming nothing", {Dot(kRect), Dot(kQuad), Dot(kRect)}, {{p1, "R0"}, {p3, "R8"}, {g2, "R5"}}, 0, 0, false},
        {"plots 2 and 3 on each other", {Dot(kNone), Dot(kRect), Dot(kRect)}, {{p2, "R2"}, {p3, "R8"}, {g2, "R8"}, {g3, "R2"}}, 2, 0, true},
        {"on each other and plot 1", {Dot(kRect), Dot(kRect), Dot(kRect)}, {{p1, "R0"}, {p2, "R2"}, {p3, "R8"}, {g2, "R0 AND R8"}, {g3, "R0 AND R2"}}, 3, 0, true},
    };
    for (const Case& c : cases)
    {
        // A gate missing from the case is reported as nothing, as if the engine had no definition
        // for it.
        const TGatingReadBack back = GatingFromDefinitions(c.plots, [&](const QString& gate) {
            const auto it = c.definitions.find(gate);
            return it == c.definitions.end() ? std::nullopt : std::optional<QString>(it->second);
        });
        EXPECT_EQ(back.Choices.Plot2, c.plot2) << c.what;
        EXPECT_EQ(back.Choices.Plot3, c.plot3) << c.what;
        EXPECT_EQ(back.Mutual, c.mutual) << c.what;
    }
}

// The steps go down through the gating plots and back. A plot is entered with false, the plots it
// is gated on follow, and then it is left with true; plot 1 gets the first step alone. Plot 3
// gated on plot 2 gives 3 false, 2 false, 2 true, 3 true. A plot already entered is not entered
// again, which ends the round for plots that gate each other.
TEST(SolvanePlusGating, CountGatePlotsEnabledOnceEachEvenWhenGatedOnEachOther)
{
    using S = TEnableStep;
    struct Case
    {
        int plot;
        TGatingChoices gating;
        std::vector<TEnableStep> steps;
    } cases[] = {
        {1, {3, 3}, {S{1, false}}},
        {2, {0, 0}, {S{2, false}, S{2, true}}},
        {2, {3, 1}, {S{2, false}, S{1, false}, S{3, false}, S{3, true}, S{2, true}}},
        {3, {0, 2}, {S{3, false}, S{2, false}, S{2, true}, S{3, true}}},
        // A data set that gates plots 2 and 3 on each other: each plot once, and the round ends.
        {2, {2, 2}, {S{2, false}, S{3, false}, S{3, true}, S{2, true}}},
        {3, {3, 3}, {S{3, false}, S{1, false}, S{2, false}, S{2, true}, S{3, true}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnablePlotSteps(c.plot, c.gating), c.steps) << c.plot << " " << c.gating.Plot2 << c.gating.Plot3;
}

// Names are compared exactly: "Plot2: Gated Stat Computation 1" belongs to plot 2, but the same
// name with a blank in "Plot 2" belongs to none and gives 0. Of the statistics gates just the
// first of a plot is recognised.
TEST(SolvanePlusGating, CountingGateByNameAndByPlot)
{
    struct NameCase
    {
        const char* name;
        int item;
    } names[] = {
        {"Plot 1: Histogram", 1},
        {"Plot 1: Rectangular Region", 1},
        {"Plot2: Gated Stat Computation 1", 2},
        {"Plot 2: Gating Condition", 2},
        {"Plot3: Gated Stat Computation 1", 3},
        {"Plot 3: Gating Condition", 3},
        {"Plot 2: Gated Stat Computation 1", 0},
        {"Plot3: Gated Stat Computation 2", 0},
        {"", 0},
    };
    for (const NameCase& c : names)
        EXPECT_EQ(CountGateItemOfName(QLatin1String(c.name)), c.item) << c.name;

    // This stands for the name in use before the choice. It must come back unchanged when the
    // chosen plot has nothing to count by, such as plot 1 on None or quadrants that are not gated.
    const QString before = QStringLiteral("before");
    struct Case
    {
        const char* what;
        int item;
        std::array<TPlotState, 3> plots;
        TGatingChoices gating;
        const char* name;
    } cases[] = {
        {"all events", 0, {Dot(kRect), Dot(kRect), Dot(kRect)}, {1, 1}, ""},
        {"plot 1's histogram", 1, {kHistogram, Dot(kNone), Dot(kNone)}, {}, "Plot 1: Histogram"},
        {"plot 1's ellipse", 1, {Dot(kEllipse), Dot(kNone), Dot(kNone)}, {}, "Plot 1: Rectangular Region"},
        {"plot 1 on None keeps the name", 1, {Dot(kNone), Dot(kNone), Dot(kNone)}, {}, "before"},
        {"plot 2's rectangle", 2, {Dot(kNone), Dot(kRect), Dot(kNone)}, {}, "Plot2: Gated Stat Computation 1"},
        {"plot 2's histogram", 2, {Dot(kNone), kHistogram, Dot(kNone)}, {}, "Plot2: Gated Stat Computation 1"},
        {"plot 2's quadrants gated on plot 1", 2, {Dot(kRect), Dot(kQuad), Dot(kNone)}, {1, 0}, "Plot 2: Gating Condition"},
        {"plot 2's quadrants ungated keep the name", 2, {Dot(kRect), Dot(kQuad), Dot(kNone)}, {0, 1}, "before"},
        {"plot 3's ellipse gated on plot 2", 3, {Dot(kNone), Dot(kRect), Dot(kEllipse)}, {0, 2}, "Plot 3: Gating Condition"},
        {"plot 3's rectangle", 3, {Dot(kNone), Dot(kNone), Dot(kRect)}, {}, "Plot3: Gated Stat Computation 1"},
        {"no such item", 7, {Dot(kRect), Dot(kRect), Dot(kRect)}, {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountGateNameOf(c.item, c.plots, c.gating, before), QLatin1String(c.name)) << c.what;

    // The two sides run in opposite order: speed 1 is item 2 and speed 2 is item 1. Other speeds
    // give item 0.
    EXPECT_EQ(FlowRateItemOfSpeed(1), 2);
    EXPECT_EQ(FlowRateItemOfSpeed(2), 1);
    for (int speed : {0, 3, 5, -1})
        EXPECT_EQ(FlowRateItemOfSpeed(speed), 0) << speed;
}

// Corners are capped at 4096 and otherwise left unrounded, while marker bounds are rounded to
// whole channels. A lower bound of 4095.4 rounds to 4095 and stays below the top; 4095.6 rounds to
// 4096, which would leave no width, and is set to 2500 instead.
TEST(SolvanePlusMarkers, MovedMarkersHeldToTheirLimits)
{
    EXPECT_EQ(CapCorner(5000, 4096.5), std::make_pair(4096.0, 4096.0));
    EXPECT_EQ(CapCorner(4096, 12.5), std::make_pair(4096.0, 12.5));

    struct Case
    {
        TMarkerRange moved, kept;
    } cases[] = {
        {{10.4, 99.6}, {10, 100}},
        {{10.5, 12.5}, {10, 12}}, // halves to even
        {{4000, 5000}, {4000, 4096}},
        {{4095.4, 6000}, {4095, 4096}},
        {{4095.6, 6000}, {2500, 4096}}, // beyond the top: back below it
        {{4200, 4096.4}, {4200, 4096}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseMarker(c.moved), c.kept) << c.moved.Lower << ".." << c.moved.Upper;

    // The quadrant marker as its handler keeps it: 85 degrees held at 80, a centre beyond 4095 brought back.
    const TQuadrantMarker held = LimitQuadrant({100, 100, 85, -85});
    EXPECT_EQ(held.Angle1, 80);
    EXPECT_EQ(held.Angle2, -80);
    // The flag reports a centre that was brought back. Cutting the angles to 80 does not set it.
    EXPECT_FALSE(held.Nudged);
    const TQuadrantMarker back = LimitQuadrant({5000, 4096, 10, 20});
    EXPECT_EQ(back.X, 4095);
    EXPECT_EQ(back.Y, 4095);
    EXPECT_EQ(back.Angle1, 10);
    EXPECT_TRUE(back.Nudged);
}

// The moved marker keeps its bounds and its neighbours follow. With M1 stretched to 3000, M2 has
// to start at 3000; its old end of 2735 would lie below that, so it is raised to 3000 and M2 is
// left without width. M3 then starts at 3000. The marker number counts from 0 here.
TEST(SolvanePlusMarkers, ChainedMarkersFollowTheMovedOne)
{
    using R = std::array<TMarkerRange, 3>;
    // From 15 to 4095 there are 4080 channels, 1360 for each marker, which gives the joints at
    // 1375 and 2735.
    const R spaced = {TMarkerRange{15, 1375}, {1375, 2735}, {2735, 4095}};
    struct Case
    {
        const char* what;
        R markers;
        int moved;
        R chained;
    } cases[] = {
        {"M2 at 500..800", {TMarkerRange{15, 1375}, {500, 800}, {2735, 4095}}, 1,
         {TMarkerRange{15, 500}, {500, 800}, {800, 4095}}},
        {"M2 below M1's lower bound", {TMarkerRange{15, 1375}, {5, 800}, {2735, 4095}}, 1,
         {TMarkerRange{5, 5}, {5, 800}, {800, 4095}}},
        {"M1 beyond M2", {TMarkerRange{15, 3000}, {1375, 2735}, {2735, 4095}}, 0,
         {TMarkerRange{15, 3000}, {3000, 3000}, {3000, 4095}}},
        {"M1 narrowed", {TMarkerRange{15, 1000}, {1375, 2735}, {2735, 4095}}, 0,
         {TMarkerRange{15, 1000}, {1000, 2735}, {2735, 4095}}},
        {"M3 moved down", {TMarkerRange{15, 1375}, {1375, 2735}, {1000, 4095}}, 2,
         {TMarkerRange{15, 1000}, {1000, 1000}, {1000, 4095}}},
        {"M3 moved up", spaced, 2, spaced},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChainMarkers(c.markers, c.moved), c.chained) << c.what;

    // Overlap unticked with M1 from 15: 15..1375, 1375..2735, 2735..4095.
    EXPECT_EQ(RespaceMarkers({TMarkerRange{15, 400}, {100, 4000}, {20, 30}}), spaced);
}

// A count or mean of -1 means there is no value and is shown as "---", whereas a real 0 is shown
// as a number. Percentages of a total below 1 give 0.00%, so nothing is divided by zero. The CV
// divides its first value by the second: 5 of 50 is 10.00%. Texts are padded so that the columns
// line up.
TEST(SolvanePlusResults, Formats)
{
    EXPECT_EQ(FormatCount(42), QStringLiteral("    42"));
    EXPECT_EQ(FormatCount(-1), QStringLiteral("---"));
    EXPECT_EQ(FormatCount(0), QStringLiteral("     0"));
    EXPECT_EQ(FormatMean(12.345f), QStringLiteral(" 12.35"));
    EXPECT_EQ(FormatMean(-1.0f), QStringLiteral("---"));
    EXPECT_EQ(FormatPercent(25, 200), QStringLiteral(" 12.50%"));
    EXPECT_EQ(FormatPercent(5, 0), QStringLiteral("  0.00%"));
    EXPECT_EQ(FormatPercent(5, 0.5), QStringLiteral("  0.00%"));
    EXPECT_EQ(FormatCV(0, 0), QStringLiteral("  0.00%"));
    EXPECT_EQ(FormatCV(5, 50), QStringLiteral(" 10.00%"));
    EXPECT_EQ(FormatCV(-1, -1), QStringLiteral("---"));
    struct Case
    {
        int32_t count;
        float dilution, volume;
        const char* text;
    } cells[] = {{100, 1, 10, "1.00e04"},   {123, 2, 1, "2.46e05"}, {1, 1, 1e6f, "1.00e-03"},
                 {100, 1, 0, "0.00e00"},    {100, 1, -3, "0.00e00"}, {0, 1, 10, "0.00e00"},
                 {-1, 1, 10, "---"},        {7, 1, 7e-3f, "1.00e06"}};
    // Cells per mL are count * dilution / volume * 1000: 123 * 2 / 1 * 1000 = 246000, shown as
    // "2.46e05". A volume of 0 or less gives zero, and a count of -1 stays "---".
    for (const Case& c : cells)
        EXPECT_EQ(FormatCellsPerML(c.count, c.dilution, c.volume), QLatin1String(c.text)) << c.count;
    EXPECT_EQ(FormatExponent(1.5e123), QStringLiteral("1.50e123"));
    EXPECT_EQ(FormatExponent(-2.5e3), QStringLiteral("-2.50e03"));
}

// The first switch decides even when its value is not accepted: "6" followed by a valid "3" still
// gives 0. Accepted values are 3, 4 and 5, the switch is found in any case, and one without a
// value gives 0.
TEST(SolvanePlusStart, ChannelsSwitchTakesItsFirstOccurrence)
{
    struct Case
    {
        QStringList args;
        int channels;
    } cases[] = {
        {{"prog", "-channels", "4"}, 4},
        {{"prog", "-CHANNELS", "3"}, 3},
        {{"prog", "-channels", "5"}, 5},
        {{"prog", "-channels", "6"}, 0},
        {{"prog", "-channels", "8"}, 0},
        {{"prog", "-channels", "4", "-channels", "3"}, 4},
        {{"prog", "-channels", "6", "-channels", "3"}, 0},
        {{"prog", "-channels"}, 0},
        {{"prog", "-demo"}, 0},
        {{"-channels", "4"}, 0}, // the program's own name is not a switch
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChannelsSwitch(c.args), c.channels) << c.args.join(' ').toStdString();
}

// The terminating zero needs a place too. A name of 1023 characters ends at index 1023, while one
// of 1024 no longer fits and is refused whole, not cut short.
TEST(SolvanePlusStart, WorklistNameFitsTheEngineBuffer)
{
    // The buffer is filled with 'x' so that a zero found in it must have been written by the copy,
    // and an 'x' left in it shows that nothing was.
    std::vector<char> buffer(kWorklistNameSize, 'x');
    EXPECT_TRUE(CopyWorklistName(QByteArray(1023, 'a'), buffer.data()));
    EXPECT_EQ(buffer[1023], '\0');
    std::fill(buffer.begin(), buffer.end(), 'x');
    EXPECT_FALSE(CopyWorklistName(QByteArray(1024, 'a'), buffer.data()));
    EXPECT_EQ(buffer[0], 'x'); // nothing copied
    EXPECT_TRUE(CopyWorklistName("/w/list.wkl", buffer.data()));
    EXPECT_STREQ(buffer.data(), "/w/list.wkl");
    // Without a buffer the name is refused, however short it is.
    EXPECT_FALSE(CopyWorklistName("a", nullptr));
}

// The engine counts its regions from 0 and the interface from 1, so definitions are shifted up for
// showing and down on the way back. Only an R followed by a number is changed, small letters come
// back as capitals, and R0 is not shifted down.
TEST(SolvanePlusGates, RegionNumbersShiftForTheInterface)
{
    struct Case
    {
        const char* engine;
        int by;
        const char* shown;
    } cases[] = {
        {"R0", 1, "R1"},
        {"R8 AND (NOT R13)", 1, "R9 AND (NOT R14)"},
        {"(NOT R7) AND (NOT R8)", -1, "(NOT R6) AND (NOT R7)"},
        {"r16", -1, "R15"},
        // Nothing below R0, and words that only contain an R stay.
        {"R0 OR TRUE", -1, "R0 OR TRUE"},
        {"FALSE", 1, "FALSE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftRegionNumbers(QLatin1String(c.engine), c.by), QLatin1String(c.shown)) << c.engine;
}
