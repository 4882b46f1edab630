// The DNA-fragmentation window's rules without a window: marker constraints, the histogram's bins and
// colours, refresh rates, termination, gate states, the rectangle sent and the results cells.
#include "TMarloTables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Marlo;

// Each case puts M1 and M2 into the start markers, names the one that moved and expects that one
// alone to give way. In the second case M1 is dragged to 55..70 against M2 at 50..500: its end
// becomes 50 - 1 = 49, and since its start is past 50 as well, that becomes 48, so the marker
// keeps a width of one channel.
TEST(MarloMarkers, DraggedMarkersAreRoundedAndKeptApart)
{
    struct Case
    {
        // The number is 1-based, as in M1 to M3, while the marker array below is indexed from 0.
        int moved;
        TMarkerRange m1, m2;
        TMarkerRange wantM1, wantM2;
    };
    const Case cases[] = {
        // M1 dragged over M2's start: it ends one below it; a start past M2's too goes two below.
        {1, {10, 60}, {50, 500}, {10, 49}, {50, 500}},
        {1, {55, 70}, {50, 500}, {48, 49}, {50, 500}},
        // Touching counts as over.
        {1, {10, 50}, {50, 500}, {10, 49}, {50, 500}},
        // Clear of M2: rounding only (halves to even).
        {1, {2.5, 6.6}, {50, 500}, {2, 7}, {50, 500}},
        // M2 dragged under M1's end: it starts one above it; an end below it too goes two above.
        {2, {1, 100}, {80, 500}, {1, 100}, {101, 500}},
        {2, {1, 100}, {20, 90}, {1, 100}, {101, 102}},
        {2, {1, 5}, {49.6, 500.4}, {1, 5}, {50, 500}},
    };
    for (const Case& c : cases)
    {
        // The set is built anew for each case, so a marker corrected in one case can't feed the
        // next.
        TMarkers m = StartMarkers();
        m[0] = c.m1;
        m[1] = c.m2;
        ConstrainDraggedMarker(m, c.moved);
        EXPECT_EQ(m[0].minimum, c.wantM1.minimum) << c.moved << " " << c.m1.maximum;
        EXPECT_EQ(m[0].maximum, c.wantM1.maximum) << c.moved << " " << c.m1.maximum;
        EXPECT_EQ(m[1].minimum, c.wantM2.minimum) << c.moved << " " << c.m2.minimum;
        EXPECT_EQ(m[1].maximum, c.wantM2.maximum) << c.moved << " " << c.m2.minimum;
    }
    // M3 is rounded only, whatever the others hold.
    TMarkers m = StartMarkers();
    m[2] = {10.4, 20.6};
    ConstrainDraggedMarker(m, 3);
    EXPECT_EQ(m[2].minimum, 10);
    EXPECT_EQ(m[2].maximum, 21);
    // M1's end is still its start value, which shows that dragging M3 leaves the other markers
    // alone.
    EXPECT_EQ(m[0].maximum, 5);
}

// Typed bounds end up in ascending order, with the lower at least 1 and the upper at least one
// channel above it. For -5 and -3 the lower is raised to 1, and the upper, which would then lie
// under it, becomes 2.
TEST(MarloMarkers, TypedBoundsAreForcedIntoARange)
{
    struct Case
    {
        double lower, upper;
        double wantLower, wantUpper;
    };
    const Case cases[] = {
        {100, 300, 100, 300},
        {200, 200, 200, 201}, // one channel
        {300, 100, 100, 300}, // swapped
        {0.2, 40, 1, 40},     // at least 1
        {-5, -3, 1, 2},       // both below 1: still one channel, never an upper under the lower
        {0, 0, 1, 2},
    };
    for (const Case& c : cases)
    {
        const TMarkerRange r = TypedMarker(c.lower, c.upper);
        EXPECT_EQ(r.minimum, c.wantLower) << c.lower << " " << c.upper;
        EXPECT_EQ(r.maximum, c.wantUpper) << c.lower << " " << c.upper;
    }
    // A selection reaching past the top of the scale is cut at 4096, and its lower bound stays
    // where it was.
    const TMarkerRange top = SelectedMarker({3000, 5000});
    EXPECT_EQ(top.minimum, 3000);
    EXPECT_EQ(top.maximum, 4096);
    EXPECT_EQ(MarkerCaption({1, 5}), QStringLiteral("Min=1.00, Max=5.00"));
    EXPECT_EQ(ThresholdCaption(50), QStringLiteral("FSC Gap: 50.00"));
}

// The bin is the logarithmic value divided by the step, with the fraction dropped: 2.5 steps give
// bin 2. Negative values go to bin 0. The top value, log10(4096) = 3.6124, is 255.01 steps, so it
// still falls in bin 255 and needs no bin of its own.
TEST(MarloHistogram, BinsInSinglePrecisionWithinTheBars)
{
    // The step has to be a float here as well. The case at exactly one step expects bin 1, and a
    // step kept in double precision could differ in its last digits and land just under the edge,
    // in bin 0.
    const float step = float(std::log10(4095.0) / 255.0);
    struct Case
    {
        double y;
        int bin;
    };
    const Case cases[] = {
        {-0.5, 0},
        {0, 0},
        {double(step) * 0.999, 0},
        {double(step), 1},
        {double(step) * 2.5, 2},
        {std::log10(4095.0), 255},
        {std::log10(4096.0), 255},
        {9.0, 255}, // limited to log10(4096) first
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistogramBin(c.y), c.bin) << c.y;
    // One call covers both ends: X is over the top and comes back as log10(4096), Y is negative
    // and comes back as 0.
    const auto [x, y] = LimitDot(5.0, -1.0);
    EXPECT_DOUBLE_EQ(x, std::log10(4096.0));
    EXPECT_EQ(y, 0.0);
    // The last bar stands at 255 steps, log10(4095), slightly below the limit put on the dots.
    EXPECT_DOUBLE_EQ(BarX(255), std::log10(4095.0));
}

// Markers may overlap, so a bin can be hit by several. The search goes from the highest number
// down and a hit does not end it; a later hit replaces an earlier one. With hits on M2 and M3 it
// finds 3, then 2, and answers 2. Without a hit the answer is 0.
TEST(MarloHistogram, TheLowestNumberedMarkerColoursTheBin)
{
    struct Case
    {
        int markers;
        std::array<bool, 3> hits;
        int want;
    };
    const Case cases[] = {
        {3, {false, false, false}, 0}, {3, {true, true, true}, 1}, {3, {false, true, true}, 2},
        {3, {false, false, true}, 3},  {2, {false, false, true}, 0}, // M3 is not tested with two markers
    };
    for (const Case& c : cases)
    {
        std::vector<int> tested;
        // The callback stands in for the hit test and notes which markers it was asked about, so
        // that the order can be checked as well as the answer. It gets 1-based numbers, hence the
        // k - 1.
        const int got = BinMarker(c.markers, [&](int k) {
            tested.push_back(k);
            return c.hits[size_t(k - 1)];
        });
        EXPECT_EQ(got, c.want) << c.markers << c.hits[0] << c.hits[1] << c.hits[2];
        EXPECT_EQ(tested.front(), c.markers); // from n down to 1
        EXPECT_EQ(MarkerColor(got), got == 0 ? kUngatedDot : got == 1 ? kM1Color : got == 2 ? kM2Color : kM3Color);
    }
    // M3's colour has unequal red and blue parts, so a conversion that swapped those two bytes
    // would give 255, 128, 128 and fail here.
    EXPECT_EQ(Vcl::ToQColor(kM3Color), QColor(128, 128, 255));
    EXPECT_EQ(Vcl::ColorToString(kM1Color), QStringLiteral("clFuchsia"));
    EXPECT_EQ(Vcl::ColorToString(kM2Color), QStringLiteral("clLime"));
    EXPECT_EQ(Vcl::ToQColor(kGatedDot), QColor(Qt::red));
    EXPECT_EQ(Vcl::ToQColor(kUngatedDot), QColor(0, 128, 0));
}

// In adjust mode the return value says whether the event was counted. Bins 0 and 1 are refused,
// and so is 256, which lies one past the last bin.
TEST(MarloHistogram, AdjustModeCountsOnlyBinsTwoAndAboveAndForgetsDroppedDots)
{
    THistogram h;
    h.Reset();
    EXPECT_FALSE(h.CountAdjustEvent(0));
    EXPECT_FALSE(h.CountAdjustEvent(1));
    EXPECT_TRUE(h.CountAdjustEvent(2));
    EXPECT_TRUE(h.CountAdjustEvent(255));
    EXPECT_FALSE(h.CountAdjustEvent(256));
    // Bin 2 holds one event and is dropped from twice. The second drop must leave 0, since a count
    // of -1 would show in the sum below.
    h.DropAdjustEvent(2);
    h.DropAdjustEvent(2); // never below 0
    EXPECT_EQ(h.counts[0] + h.counts[1] + h.counts[2], 0);
    EXPECT_EQ(h.counts[255], 1);
    // Analysis: the bin takes the colour of the last event counted in it.
    h.CountAnalysisEvent(40, 2);
    // The later event's marker replaces the earlier one, whichever number is lower. The rule that
    // the lowest number wins belongs to BinMarker, which settles the overlap for a single event.
    h.CountAnalysisEvent(40, 1);
    EXPECT_EQ(h.counts[40], 2);
    EXPECT_EQ(h.marker[40], 1);
}

TEST(MarloControls, RefreshRatesGainsFlowRatesAndCountScale)
{
    struct Rate
    {
        int item;
        uint16_t kept;
        int32_t capacity;
    };
    for (const Rate& r : {Rate{0, 0, 0}, Rate{1, 100, 100}, Rate{2, 1000, 1000}})
    {
        EXPECT_EQ(RefreshRate(r.item).dotsKept, r.kept) << r.item;
        EXPECT_EQ(RefreshRate(r.item).bufferCapacity, r.capacity) << r.item;
        EXPECT_EQ(RefreshRate(r.item).maxPoints, r.kept) << r.item;
    }
    EXPECT_EQ(GainChoices(), (QStringList{"x 1", "x 2", "x 4", "x 8", "x 16", "x 32", "x 64", "x 128"}));
    // Gain items count from 1, so item 3 is the third choice, "x 4". Item 9 lies past the eight
    // choices and gives an empty text.
    EXPECT_EQ(GainLabel(3), QStringLiteral("FSC Gain: x 4"));
    EXPECT_EQ(GainText(9), QString());
    // Speed 5 has index 0 and the other speeds tried go to index 1, including 7 and 0, which
    // CapillarySpeed does not return for either index below.
    for (const auto& [speed, index] : std::vector<std::pair<int, int>>{{5, 0}, {2, 1}, {7, 1}, {0, 1}})
        EXPECT_EQ(FlowRateIndex(speed), index) << speed;
    EXPECT_EQ(CapillarySpeed(0), 5);
    EXPECT_EQ(CapillarySpeed(1), 2);

    struct Scale
    {
        const char* text;
        // Text that is no number fails, keeps its wording and carries a maximum of 0, so a caller
        // has to look at this flag before using the maximum. Numbers are brought into 10..10000
        // and the shown text follows the corrected value.
        bool ok;
        const char* shown;
        double maximum;
    };
    const Scale scales[] = {
        {"80", true, "80", 80}, {"-5", true, "10", 10}, {"20000", true, "10000", 10000}, {"abc", false, "abc", 0}};
    for (const Scale& s : scales)
    {
        const TCountScale got = CountScale(QString::fromLatin1(s.text));
        EXPECT_EQ(got.ok, s.ok) << s.text;
        EXPECT_EQ(got.text, QString::fromLatin1(s.shown)) << s.text;
        EXPECT_EQ(got.maximum, s.maximum) << s.text;
    }
    // At a scale of 80 the three bars must agree with the fixed marker heights. The bars are
    // indexed from 0 and the heights from 1.
    const TCountScale start = CountScale(QStringLiteral("80"));
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(start.bars[size_t(k)], MarkerBarHeight(k + 1), 1e-9);
}

// The count is held between the two limits passed in, here 100 and 100000, so 5 becomes 100 and
// 900000 becomes 100000. Adjusting changes only whether the count is sent; the count itself is
// still returned.
TEST(MarloControls, TerminationCountIsClampedAndNotSentWhileAdjusting)
{
    struct Case
    {
        int32_t value;
        bool adjusting;
        int32_t count;
        bool send;
    };
    const Case cases[] = {{2000, false, 2000, true}, {5, false, 100, true}, {900000, false, 100000, true},
                          {2000, true, 2000, false}};
    for (const Case& c : cases)
    {
        const TTermination t = TerminationCount(c.value, 100, 100000, c.adjusting);
        EXPECT_EQ(t.count, c.count) << c.value;
        EXPECT_EQ(t.send, c.send) << c.value;
        EXPECT_TRUE(t.gate.isEmpty());
    }
}

// Two things choose the list: gating switches to the gated names and puts "Events of Interest"
// first, and the marker count decides whether M3's gate is added at the end. The comparison covers
// the order too.
TEST(MarloGating, GateStatesByGatingAndMarkerCount)
{
    struct Case
    {
        bool gated;
        int markers;
        QStringList active;
    };
    const Case cases[] = {
        {false, 2, {"Non Apoptotic Histogram Plot M1", "Apoptotic 1 Histogram Plot M2"}},
        {false, 3,
         {"Non Apoptotic Histogram Plot M1", "Apoptotic 1 Histogram Plot M2", "Apoptotic 2 Histogram Plot M3"}},
        {true, 2,
         {"Events of Interest", "Gated Non Apoptotic Dot Plot Gated Histogram Plot M1",
          "Gated Apoptotic 1 Dot Plot Gated Histogram Plot M2"}},
        {true, 3,
         {"Events of Interest", "Gated Non Apoptotic Dot Plot Gated Histogram Plot M1",
          "Gated Apoptotic 1 Dot Plot Gated Histogram Plot M2", "Gated Apoptotic 2 Dot Plot Gated Histogram Plot M3"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ActiveGates(c.gated, c.markers), c.active) << c.gated << c.markers;
        // Gates are known by their text, so each active name must also stand in the full list,
        // letter for letter.
        for (const QString& gate : c.active)
            EXPECT_NE(std::find(Gates().begin(), Gates().end(), gate), Gates().end()) << gate.toStdString();
    }
    EXPECT_EQ(MarkerRegion(3), QStringLiteral("PM1 histogram M3"));
}

// Y is sent as a decade in every case, X only when its axis is logarithmic. The corners 1000/1000
// and 3000/10 on a linear X therefore send X as 1000 and 3000, and Y as 3 and 1. The corners are
// not sorted: the second may be the smaller one.
TEST(MarloGating, TheRectangleSentAndReadBack)
{
    struct Case
    {
        TPoint c1, c2;
        bool logX;
        TRect want;
    };
    const Case cases[] = {
        {{1000, 1000}, {3000, 10}, false, {1000, 3000, 3, 1}},
        {{1000, 1000}, {100, 10}, true, {3, 2, 3, 1}},
        // Values not above 0 send 0, not minus infinity.
        {{0, 0}, {10, 10}, true, {0, 1, 0, 1}},
    };
    for (const Case& c : cases)
    {
        const TRect r = CursorRect(c.c1, c.c2, c.logX);
        EXPECT_NEAR(r.x1, c.want.x1, 1e-12);
        EXPECT_NEAR(r.x2, c.want.x2, 1e-12);
        EXPECT_NEAR(r.y1, c.want.y1, 1e-12);
        EXPECT_NEAR(r.y2, c.want.y2, 1e-12);
        // A corner at 0 is sent as 0, which is also what 1 gives, so it can't be read back. The
        // round trip is checked for corners above 0.
        if (c.c1.x > 0 && c.c1.y > 0)
        {
            const auto [b1, b2] = RectCursors(r, c.logX);
            EXPECT_NEAR(b1.x, c.c1.x, 1e-9);
            EXPECT_NEAR(b2.y, c.c2.y, 1e-9);
        }
    }
    EXPECT_EQ(EventsOfInterestX(true), QStringLiteral("FS-PL"));
    EXPECT_EQ(EventsOfInterestX(false), QStringLiteral("FS-P"));
    // Gating cursors are held to 1..4095. A lower limit of 1 also keeps the logarithm of a cursor
    // from going below 0.
    const TPoint p = ClampGatingCursor({0.2, 9000});
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 4095);
    EXPECT_EQ(GatingCursorEdit(-3), 1);
}

// M1's row worked through: 1200 of 2000 events is 60.00 %, 1200 of the 1600 events of interest is
// 75.00 %, and 1200 / 25 * 1000 = 48000 gives "4.80e04". The last two cells are the marker's own
// values with two decimals, padded to six characters.
TEST(MarloResults, CellsByMarkerCountGatingAndVolume)
{
    TResultsInput in;
    in.total = 2000;
    in.eventsOfInterest = 1600;
    in.volume = 25.0;
    in.markers = {{{1200, 812.345, 20.5}, {400, 650.0, 210.0}, {300, 500.0, 3000.0}}};
    struct Case
    {
        int markers;
        bool gated;
        double volume;
        std::array<QString, 5> m1, m3;
    };
    const Case cases[] = {
        {3, true, 25.0, {"60.00", "75.00", "4.80e04", "812.35", " 20.50"}, {"15.00", "18.75", "1.20e04", "500.00", "3000.00"}},
        // Ungated: no "% Gated".
        {3, false, 25.0, {"60.00", " - ", "4.80e04", "812.35", " 20.50"}, {"15.00", " - ", "1.20e04", "500.00", "3000.00"}},
        // Two markers: M3's row is dashes.
        {2, true, 25.0, {"60.00", "75.00", "4.80e04", "812.35", " 20.50"}, {" - ", " - ", " - ", " - ", " - "}},
        // No volume: no concentration, never a division.
        {3, true, 0.0, {"60.00", "75.00", "0.00e00", "812.35", " 20.50"}, {"15.00", "18.75", "0.00e00", "500.00", "3000.00"}},
    };
    for (const Case& c : cases)
    {
        in.markerCount = c.markers;
        in.gated = c.gated;
        in.volume = c.volume;
        const auto cells = ResultCells(in);
        // M1's row is filled at either marker count, while M3's is the one that turns to dashes
        // with two markers, so these two rows are compared.
        EXPECT_EQ(cells[0], c.m1) << c.markers << c.gated << c.volume;
        EXPECT_EQ(cells[2], c.m3) << c.markers << c.gated << c.volume;
    }
    // Nothing counted yet: 0 rather than a division by zero.
    TResultsInput empty;
    empty.gated = true;
    EXPECT_EQ(ResultCells(empty)[0][0], QStringLiteral("0.00"));
    EXPECT_EQ(ResultCells(empty)[0][1], QStringLiteral("0.00"));
    // The marker number counts from 1 and the cell from 0, so (1, 0) is the first cell of M1's
    // row.
    EXPECT_EQ(ResultCellName(1, 0), QStringLiteral("LbM1Total"));
    EXPECT_EQ(ResultCellName(3, 4), QStringLiteral("LbM3PM1MFI"));
    EXPECT_EQ(RowCaption(2), QStringLiteral("Apoptotic 1 (M2)"));
}

// The exponent has at least two digits and no plus sign. Rounding may carry into it: 9996 is
// 9.996e3, which rounds to 10.00 and must be written "1.00e04". A value that is not a number is
// shown as zero.
TEST(MarloResults, ConcentrationAndCountTexts)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = {{0, "0.00e00"},        {12345, "1.23e04"},  {0.0456, "4.56e-02"},
                          {2e6, "2.00e06"},      {9.996e3, "1.00e04"}, {1.5e123, "1.50e123"},
                          {std::nan(""), "0.00e00"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatConcentration(c.value), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(TotalCountText(25), QStringLiteral("  25"));
    // 2000 / 8.0 = 250.0, padded to six characters. A volume of 0 gives a zero text of the same
    // width and is not divided by.
    EXPECT_EQ(CellsPerMicrolitreText(2000, 8.0), QStringLiteral(" 250.0"));
    EXPECT_EQ(CellsPerMicrolitreText(2000, 0.0), QStringLiteral("   0.0"));
}

// An edit left empty is refilled from the current value, rounded and padded to eight characters:
// 299.6 becomes "     300". An edit with other text comes back unchanged, without padding.
TEST(MarloControls, ExitHandlersRefillEmptyEdits)
{
    struct Case
    {
        const char* text;
        bool dashIsEmpty; // the gating cursors' edits; the marker edits take only an empty one
        const char* shown;
    };
    const Case cases[] = {{"", false, "     300"}, {"  ", true, "     300"}, {"-", true, "     300"},
                          {"-", false, "-"},       {"120", true, "120"}};
    for (const Case& c : cases)
        EXPECT_EQ(ExitEditText(QLatin1String(c.text), 299.6, c.dashIsEmpty), QLatin1String(c.shown))
            << c.text << c.dashIsEmpty;
    EXPECT_EQ(CursorEditText(1000), QStringLiteral(" 1000.00"));
    EXPECT_EQ(MarkerEditText(380), QStringLiteral("380"));
    // The fraction is dropped towards zero: 50.9 gives 50, and -0.5 gives 0 where rounding down
    // would give -1.
    for (const auto& [position, edit] : std::vector<std::pair<double, int32_t>>{{50.9, 50}, {7.0, 7}, {-0.5, 0}})
        EXPECT_EQ(ThresholdEditValue(position), edit) << position;
}
