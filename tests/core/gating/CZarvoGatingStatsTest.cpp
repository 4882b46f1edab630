// Statistics against an independent double-precision computation over the same events.
#include "GatingTestSupport.h"

#include "gating/CZarvoCluster.h"
#include "gating/CZarvoDotPlotMarker.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

using namespace gating_test;

namespace
{
// Reference values in double. What has no events to draw on stays 0, which is also what the engine
// is expected to report.
struct Expected
{
    int count = 0;
    double xMean = 0, yMean = 0, xMedian = 0, yMedian = 0, xCV = 0, yCV = 0, xGeo = 0, yGeo = 0;
    double percentTotal = 0, percentGated = 0;
};

// The values are taken by copy because sorting reorders them. An even count averages the middle
// pair, so 1 2 3 4 gives 2.5.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double mean(const std::vector<double>& v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Sample standard deviation, dividing by n - 1, as a percentage of the mean. For 1 and 3 the mean
// is 2 and the squares sum to 2, giving about 70.7. Fewer than two values or a mean of 0 give 0
// instead of a division by zero.
double cv(const std::vector<double>& v)
{
    if (v.size() < 2)
        return 0;
    const double m = mean(v);
    double squares = 0;
    for (double x : v)
        squares += (x - m) * (x - m);
    return m == 0 ? 0 : std::sqrt(squares / static_cast<double>(v.size() - 1)) / m * 100;
}

// Exponential of the mean logarithm. Zero and negative values have no logarithm, so they are left
// out of both the sum and the divisor: 1, 10, 100 and -5 give 10.
double geometric(const std::vector<double>& v)
{
    double logs = 0;
    int positive = 0;
    for (double x : v)
    {
        if (x > 0)
        {
            logs += std::log(x);
            ++positive;
        }
    }
    return positive ? std::exp(logs / positive) : 0;
}

// total is the size of the requested range and gated the number of events that passed the gate.
// Without a gate the gated percentage is 0, not 100.
Expected summarise(const std::vector<double>& xs, const std::vector<double>& ys, int total, int gated, bool gate)
{
    Expected e;
    e.count = static_cast<int>(xs.size());
    e.percentTotal = total ? 100.0 * e.count / total : 0;
    e.percentGated = gate && gated ? 100.0 * e.count / gated : 0;
    // The percentages are already set here, and the value statistics of an empty selection stay 0.
    if (e.count == 0)
        return e;
    e.xMean = mean(xs);
    e.yMean = mean(ys);
    e.xMedian = median(xs);
    e.yMedian = median(ys);
    e.xCV = cv(xs);
    e.yCV = cv(ys);
    e.xGeo = geometric(xs);
    e.yGeo = geometric(ys);
    return e;
}

// The tolerance is relative, 2e-6 of the expected value, but at least 1e-4, so that values near 0
// can still match. The two meet at 50; for 500 the tolerance is 0.001.
void expectClose(float actual, double expected, const char* what, const std::string& label)
{
    EXPECT_NEAR(actual, expected, std::max(1e-4, std::fabs(expected) * 2e-6)) << what << " " << label;
}

// With withY false the y fields are required to be 0, as a histogram has no second parameter.
void expectStats(const ZarvoMarkerStats& s, const Expected& e, const std::string& label, bool withY = true)
{
    EXPECT_EQ(s.count, e.count) << label;
    expectClose(s.percentOfTotal, e.percentTotal, "%total", label);
    expectClose(s.percentOfGated, e.percentGated, "%gated", label);
    expectClose(s.xMean, e.xMean, "xMean", label);
    expectClose(s.xMedian, e.xMedian, "xMedian", label);
    expectClose(s.xCV, e.xCV, "xCV", label);
    expectClose(s.xGeometricMean, e.xGeo, "xGeo", label);
    expectClose(s.yMean, withY ? e.yMean : 0, "yMean", label);
    expectClose(s.yMedian, withY ? e.yMedian : 0, "yMedian", label);
    expectClose(s.yCV, withY ? e.yCV : 0, "yCV", label);
    expectClose(s.yGeometricMean, withY ? e.yGeo : 0, "yGeo", label);
}

// Winding number by summed angles, a method of its own.
bool insidePolygon(const float* xs, const float* ys, double px, double py)
{
    double total = 0;
    for (int i = 0; i < 8; ++i)
    {
        // Vertex 7 is joined to vertex 0, which closes the outline.
        const int j = (i + 1) % 8;
        double d = std::atan2(ys[j] - py, xs[j] - px) - std::atan2(ys[i] - py, xs[i] - px);
        // Where an edge crosses the negative x axis as seen from the point, the difference jumps
        // by a full turn: from 170 to -170 degrees it is -340 and is brought back to 20.
        while (d > M_PI)
            d -= 2 * M_PI;
        while (d < -M_PI)
            d += 2 * M_PI;
        total += d;
    }
    // The angles sum to a full turn around an inside point and to 0 around an outside one;
    // rounding to a whole number of turns absorbs the error of the sums.
    return std::lround(total / (2 * M_PI)) != 0;
}

struct Event
{
    float fsc, ssc, fl1;
};

// Plot 0: dot plot FSC/SSC with a rectangle, an ellipse, an octagon and a quadrant marker;
// plot 1: histogram of FL1 with an interval. Global "Left" and "Round", a slanted line and a cluster
// feed four gates.
struct GatingStatsTest : GatingFixture
{
    // The same values that go to the engine, in the same order, so that an index here is the
    // engine's event number.
    std::vector<Event> events;
    std::vector<qint32> labels;
    // Three sides of the octagon are bent inwards, for example at (650, 500) between the corners
    // at x = 700, so a test against a bounding box or a convex hull would give other counts.
    const float octX[8] = {300, 500, 700, 650, 700, 500, 300, 350};
    const float octY[8] = {300, 250, 300, 500, 700, 650, 700, 500};

    void SetUp() override
    {
        GatingFixture::SetUp();
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> value(0.01f, 1000.0f);
        // The range reaches below 0, so the plot statistics of FL1 include values that the
        // geometric mean has to skip.
        std::uniform_real_distribution<float> fluorescence(-100.0f, 1000.0f);
        for (int e = 0; e < 6000; ++e)
        {
            events.push_back({value(random), value(random), fluorescence(random)});
            AddEvent(events.back().fsc, events.back().ssc, events.back().fl1);
            // Every third event, starting with event 1, carries the label 1 that the cluster below
            // selects; cluster() repeats this rule.
            labels.push_back(e % 3);
        }
        MakeDotPlot(0);
        quint16 plots = 0;
        ASSERT_EQ(engine.SetHistogramParam(1, kFl1, plots), 0);
        ASSERT_EQ(engine.SetPlotType(1, ZarvoHistogramPlot, plots), 0);
        // The rectangle is given by two opposite corners, here (0, 1000) and (400, 0). Other tests
        // give the smaller y first.
        ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Left", 0, 1000, 400, 0, 1), 0);
        ASSERT_EQ(engine.AddEllipticalMarkerToPlot(0, "Round", 600, 500, 250, 120, 30, 2), 0);
        // All eight x coordinates come first, then the eight y coordinates.
        std::array<float, 16> vertices;
        std::copy(octX, octX + 8, vertices.begin());
        std::copy(octY, octY + 8, vertices.begin() + 8);
        ASSERT_EQ(engine.AddOctagonalMarkerToPlot(0, "Oct", vertices, 3), 0);
        ASSERT_EQ(engine.AddQuadstatMarkerToPlot(0, "Quads", 450, 600, 0, 0), 0);
        ASSERT_EQ(engine.AddHistogramMarkerToPlot(1, "Bright", 200, 800, 50, 4), 0);
        // The order matters: Left becomes R0 and Round R1, and the gates Either and NotLeft refer
        // to them by number.
        ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "Left"), 0);
        ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "Round"), 0);
        auto* line = new CZarvoDotPlotMarker;
        line->SetEngineAndParameters(&engine, "FSC", "SSC");
        line->SetName("Slope");
        // The angle of 20 and the intercept of 100 are repeated in slope() and have to change
        // together with it.
        ASSERT_EQ(line->SetAngle(20), 0);
        line->SetIntercept(100);
        ASSERT_EQ(engine.AddRegion(line), 0);
        auto* cluster = new CZarvoCluster;
        cluster->SetEngine(&engine);
        cluster->SetName("Clu");
        cluster->SetClusterNumber(1);
        cluster->SetLabels(labels.data(), static_cast<int>(labels.size()));
        ASSERT_EQ(engine.AddRegion(cluster), 0);
        // The gates come after the regions because their definitions refer to them by name or
        // number.
        ASSERT_EQ(engine.CreateGate("SlopeNotCluster", "Slope AND NOT Clu"), 0);
        ASSERT_EQ(engine.CreateGate("LeftNotRound", "Left AND NOT Round"), 0);
        ASSERT_EQ(engine.CreateGate("Either", "R0 OR R1"), 0);
        ASSERT_EQ(engine.CreateGate("NotLeft", "NOT R0"), 0);
        ASSERT_EQ(engine.EvaluateAllEvents(), 0);
    }

    // The limits belong to the rectangle on all four sides.
    static bool left(const Event& e) { return e.fsc >= 0 && e.fsc <= 400 && e.ssc >= 0 && e.ssc <= 1000; }

    static bool round(const Event& e)
    {
        // The ellipse as defined: float angle and its float cosine and sine, axes rounded half down.
        const float angle = 3.1415927f * 30.0f / 180.0f;
        const double c = std::cos(angle), s = std::sin(angle);
        const double dx = double(e.fsc) - 600, dy = double(e.ssc) - 500;
        // Exact halves go down: 2.5 gives ceil(2.0) = 2, while 2.6 gives 3. The rounding moves
        // events near the rim across it, so leaving it out would change the counts.
        const auto roundHalfDown = [](double v) { return std::ceil(v - 0.5); };
        // The offset from the centre is turned into the ellipse's own axes, u along the half axis
        // of 250 and v along the one of 120.
        const double u = roundHalfDown(dx * c + dy * s);
        const double v = roundHalfDown(dy * c - dx * s);
        return u * u / (250.0 * 250.0) + v * v / (120.0 * 120.0) <= 1;
    }

    bool octagon(const Event& e) const { return insidePolygon(octX, octY, e.fsc, e.ssc); }
    static bool bright(const Event& e) { return e.fl1 >= 200 && e.fl1 <= 800; }

    // The line gives FSC as a function of SSC, and events on it or to its right belong. At SSC 500
    // the limit is about 0.364 * 500 + 100 = 282.
    static bool slope(const Event& e)
    {
        const float t = std::tan(3.1415927f * 20.0f / 180.0f);
        return e.fsc >= t * e.ssc + 100.0f;
    }

    // Membership depends on the event's position in the list, not on its values, hence an index as
    // argument.
    bool cluster(std::size_t index) const { return index % 3 == 1; }

    // Restates each gate of SetUp as a plain condition. Any other name, including the empty one,
    // gives an empty function, which Independent takes as no gate.
    std::function<bool(const Event&)> Gate(const std::string& name)
    {
        if (name == "LeftNotRound")
            return [](const Event& e) { return left(e) && !round(e); };
        if (name == "Either")
            return [](const Event& e) { return left(e) || round(e); };
        if (name == "NotLeft")
            return [](const Event& e) { return !left(e); };
        // The index is recovered from the event's address, so the argument has to be an element of
        // events itself. A copy would give a meaningless index.
        if (name == "SlopeNotCluster")
            return [this](const Event& e) { return slope(e) && !cluster(static_cast<std::size_t>(&e - events.data())); };
        return nullptr;
    }

    // Computes from the event list alone what the engine should report for one marker, gate and
    // range. A last of -1 means up to the final event.
    Expected Independent(const std::function<bool(const Event&)>& inside, const std::string& gate, bool histogram,
                         int first = 0, int last = -1)
    {
        const auto passes = Gate(gate);
        if (last == -1)
            last = static_cast<int>(events.size()) - 1;
        std::vector<double> xs, ys;
        int gated = 0;
        // Reading stops at the last stored event, but the total passed to summarise below remains
        // the requested size.
        for (int i = first; i <= last && i < static_cast<int>(events.size()); ++i)
        {
            const Event& e = events[static_cast<std::size_t>(i)];
            if (passes && !passes(e))
                continue;
            // Counted before the marker is tested, because the gated percentage is taken of all
            // events that pass the gate.
            ++gated;
            if (!inside(e))
                continue;
            xs.push_back(histogram ? e.fl1 : e.fsc);
            ys.push_back(e.ssc);
        }
        return summarise(xs, ys, last - first + 1, gated, passes != nullptr);
    }

    // An empty name takes the gate off the plot. The gate stays on the plot between calls, so the
    // tests call this before each computation.
    void Gated(int plot, const std::string& gate)
    {
        if (gate.empty())
            ASSERT_EQ(engine.RemoveGateFromPlot(plot), 0);
        else
            ASSERT_EQ(engine.ApplyGateToPlot(plot, QString::fromStdString(gate)), 0);
    }
};
} // namespace

TEST_F(GatingStatsTest, MarkerStatisticsMatchAnIndependentComputation)
{
    struct Case
    {
        int plot;
        const char* marker;
        std::function<bool(const Event&)> inside;
        bool histogram;
    };
    const Case cases[] = {
        {0, "Left", [](const Event& e) { return left(e); }, false},
        {0, "Round", [](const Event& e) { return round(e); }, false},
        {0, "Oct", [this](const Event& e) { return octagon(e); }, false},
        {1, "Bright", [](const Event& e) { return bright(e); }, true},
    };
    int checked = 0;
    for (const std::string gate : {"", "LeftNotRound", "Either", "NotLeft", "SlopeNotCluster"})
    {
        for (const Case& c : cases)
        {
            Gated(c.plot, gate);
            ZarvoMarkerStatsResult result;
            ASSERT_EQ(engine.ComputeMarkerStats(c.plot, c.marker, result, 0, -1), 0);
            // A marker other than a quadrant marker reports through result.single; the flag tells
            // which part of the result to read.
            ASSERT_FALSE(result.quadrants);
            const Expected expected = Independent(c.inside, gate, c.histogram);
            expectStats(result.single, expected, std::string(c.marker) + " gate " + gate, !c.histogram);
            // Counts the comparisons backed by more than 20 events, so that the test cannot pass
            // on empty selections. Five gates and four markers make 20 combinations, of which 18
            // must qualify.
            checked += expected.count > 20;
        }
    }
    // All but Left under NotLeft and Round under LeftNotRound, which are empty by construction.
    EXPECT_EQ(checked, 18);
}

TEST_F(GatingStatsTest, QuadrantStatisticsMatchAnIndependentComputation)
{
    for (const std::string gate : {"", "Either", "NotLeft", "SlopeNotCluster"})
    {
        Gated(0, gate);
        ZarvoMarkerStatsResult result;
        // The range includes both ends, so the percentages of the total refer to 4900 events.
        ASSERT_EQ(engine.ComputeMarkerStats(0, "Quads", result, 100, 4999), 0);
        ASSERT_TRUE(result.quadrants);
        for (int q = 0; q < 4; ++q)
        {
            // Bit 0 of the quadrant number stands for FSC above 450 and bit 1 for SSC above 600,
            // so (500, 700) lies in quadrant 3. A value exactly on a line counts to the lower
            // side.
            const auto inQuadrant = [q](const Event& e)
            { return (e.fsc > 450 ? 1 : 0) + (e.ssc > 600 ? 2 : 0) == q; };
            const Expected expected = Independent(inQuadrant, gate, false, 100, 4999);
            // The quadrant result keeps an array per statistic; collecting one quadrant's entries
            // in a single record lets expectStats check it like any other marker.
            ZarvoMarkerStats single;
            const ZarvoQuadrantStats& s = result.quadrant;
            single.count = s.count[q];
            single.xMean = s.xMean[q];
            single.yMean = s.yMean[q];
            single.xMedian = s.xMedian[q];
            single.yMedian = s.yMedian[q];
            single.xCV = s.xCV[q];
            single.yCV = s.yCV[q];
            single.xGeometricMean = s.xGeometricMean[q];
            single.yGeometricMean = s.yGeometricMean[q];
            single.percentOfTotal = s.percentOfTotal[q];
            single.percentOfGated = s.percentOfGated[q];
            expectStats(single, expected, "quadrant " + std::to_string(q) + " gate " + gate);
        }
    }
}

TEST_F(GatingStatsTest, PlotStatisticsMatchAnIndependentComputation)
{
    for (const std::string gate : {"", "LeftNotRound", "Either", "NotLeft", "SlopeNotCluster"})
    {
        for (const int plot : {0, 1})
        {
            Gated(plot, gate);
            ZarvoMarkerStats stats;
            engine.ComputePlotStats(plot, 0x1ff, stats, 0, -1);
            // The condition accepts every event, so the reference covers whatever the gate lets
            // through.
            Expected expected = Independent([](const Event&) { return true; }, gate, plot == 1);
            // Without a gate the plot is 100 percent of the total and reports 0 for gated. With
            // one it is 100 percent of the gated events, and its share of the total stays as
            // computed.
            if (gate.empty())
                expected.percentTotal = 100;
            else
                expected.percentGated = 100;
            expectStats(stats, expected, "plot " + std::to_string(plot) + " gate " + gate, plot == 0);
        }
    }
}

TEST_F(GatingStatsTest, PlotStatisticsFillOnlyTheSelectedFields)
{
    ZarvoMarkerStats stats;
    engine.ComputePlotStats(0, ZarvoStatCount, stats, 0, 49);
    EXPECT_EQ(stats.count, 50);
    // Asking for the count alone also brings the percentage of the total; 50 of 50 events make
    // 100.
    EXPECT_EQ(stats.percentOfTotal, 100);
    EXPECT_EQ(stats.xMean, 0);
    EXPECT_EQ(stats.xMedian, 0);
    EXPECT_EQ(stats.xCV, 0);
    EXPECT_EQ(stats.xGeometricMean, 0);
    EXPECT_EQ(stats.percentOfGated, 0);
    engine.ComputePlotStats(0, ZarvoStatMean | ZarvoStatGeometricMean, stats, 0, 49);
    // The record still held 50 from the call before, so the 0 shows that fields not selected are
    // cleared and not left over.
    EXPECT_EQ(stats.count, 0);
    EXPECT_GT(stats.xMean, 0);
    EXPECT_GT(stats.xGeometricMean, 0);
    EXPECT_EQ(stats.xMedian, 0);
    // There is no plot 8 to compute, and the percentage comes back as 0, not as the 100 of an
    // ungated plot.
    engine.ComputePlotStats(8, 0x1ff, stats, 0, -1);
    EXPECT_EQ(stats.percentOfTotal, 0);
}

TEST_F(GatingStatsTest, MarkerStatisticsRefuseWhatIsNotThere)
{
    ZarvoMarkerStatsResult result;
    EXPECT_EQ(engine.ComputeMarkerStats(8, "Left", result, 0, -1), 6);
    EXPECT_EQ(engine.ComputeMarkerStats(0, "Bright", result, 0, -1), 6); // not on a dot plot
    EXPECT_EQ(engine.ComputeMarkerStats(2, "Left", result, 0, -1), 6);   // plot of type 0
    EXPECT_EQ(engine.ComputeMarkerStats(0, "None", result, 0, -1), 6);
}

// Ranges that end before they start, or start below 0, count nothing instead of giving negative
// percentages; a range beyond the stored events counts what is stored against the requested size.
TEST_F(GatingStatsTest, RangesAreClippedToTheStoredEvents)
{
    ZarvoMarkerStatsResult result;
    ASSERT_EQ(engine.ComputeMarkerStats(0, "Left", result, 10, 5), 0);
    EXPECT_EQ(result.single.count, 0);
    EXPECT_EQ(result.single.percentOfTotal, 0);
    // A negative start is not moved up to 0: events 0 to 100 exist, and still none is counted.
    ASSERT_EQ(engine.ComputeMarkerStats(0, "Left", result, -5, 100), 0);
    EXPECT_EQ(result.single.count, 0);
    // With 6000 events stored, 1000 of the 2000 requested are read, so the percentage is half of
    // what Left has among those read.
    ASSERT_EQ(engine.ComputeMarkerStats(0, "Left", result, 5000, 6999), 0);
    const Expected expected = Independent([](const Event& e) { return left(e); }, "", false, 5000, 6999);
    EXPECT_EQ(result.single.count, expected.count);
    EXPECT_NEAR(result.single.percentOfTotal, 100.0 * expected.count / 2000, 1e-4);
}

namespace
{
// Starts without events, so each test adds a few whose statistics can be worked out by hand.
struct GatingSmallStatsTest : GatingFixture
{
    void SetUp() override
    {
        GatingFixture::SetUp();
        MakeDotPlot(0);
    }

    // Returns the single part of the result, so it does not serve quadrant markers. The check is
    // an EXPECT because a fatal assertion cannot be used in a function that returns a value.
    ZarvoMarkerStats Marker(const QString& name, int first = 0, int last = -1)
    {
        ZarvoMarkerStatsResult result;
        EXPECT_EQ(engine.ComputeMarkerStats(0, name, result, first, last), 0);
        return result.single;
    }
};
} // namespace

TEST_F(GatingSmallStatsTest, CountsAndPercentagesOfTotalAndGated)
{
    // 100 events; FSC = e. The gate passes FSC < 40, the marker holds 30 <= FSC < 55.
    for (int e = 0; e < 100; ++e)
        AddEvent(static_cast<float>(e), 1);
    // The limits lie between whole numbers, which keeps the counts clear of the edges: this marker
    // holds FSC 30 to 54, 25 events, and the gate below 0 to 39, 40 events.
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Marker", 30, 0, 54.5f, 2, 1), 0);
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Gate", 0, 0, 39.5f, 2, 1), 0);
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "Empty", 500, 0, 600, 2, 1), 0);
    ASSERT_EQ(engine.AddPlotMarkerToRegionList(0, "Gate"), 0);
    ZarvoMarkerStats stats = Marker("Marker");
    EXPECT_EQ(stats.count, 25);
    EXPECT_FLOAT_EQ(stats.percentOfTotal, 25);
    EXPECT_EQ(stats.percentOfGated, 0);
    ASSERT_EQ(engine.CreateGate("G", "Gate"), 0);
    ASSERT_EQ(engine.ApplyGateToPlot(0, "G"), 0);
    stats = Marker("Marker");
    // Gate and marker share FSC 30 to 39. These 10 events are 10 percent of the 100 stored and 25
    // percent of the 40 that pass the gate.
    EXPECT_EQ(stats.count, 10);
    EXPECT_FLOAT_EQ(stats.percentOfTotal, 10);
    EXPECT_FLOAT_EQ(stats.percentOfGated, 25);
    stats = Marker("Empty");
    EXPECT_EQ(stats.count, 0);
    EXPECT_EQ(stats.xMean, 0);
    EXPECT_EQ(stats.percentOfTotal, 0);
    EXPECT_EQ(stats.percentOfGated, 0);
}

TEST_F(GatingSmallStatsTest, MediansAverageTheMiddlePairAndOneEventHasNoSpread)
{
    for (const float x : {4.0f, 1.0f, 3.0f, 2.0f, 10.0f, -1.0f, 1.0f})
        AddEvent(x, x);
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "All", -100, -100, 100, 100, 1), 0);
    // Events 0 to 3 are 4 1 3 2, sorted 1 2 3 4, so the middle pair 2 and 3 gives 2.5.
    EXPECT_FLOAT_EQ(Marker("All", 0, 3).xMedian, 2.5f);
    EXPECT_FLOAT_EQ(Marker("All", 0, 4).xMedian, 3.0f);   // 1 2 3 4 10
    EXPECT_FLOAT_EQ(Marker("All", 1, 3).xMedian, 2.0f);   // 1 2 3
    EXPECT_FLOAT_EQ(Marker("All", 3, 5).xMedian, 2.0f);   // 2 10 -1
    const ZarvoMarkerStats one = Marker("All", 4, 4);
    EXPECT_EQ(one.count, 1);
    // With one event the divisor n - 1 would be 0; the spread is defined as 0 instead.
    EXPECT_EQ(one.xCV, 0);
    EXPECT_FLOAT_EQ(one.xMean, 10);
    // Mean 0: the CV is not a division by zero.
    const ZarvoMarkerStats balanced = Marker("All", 5, 6);
    EXPECT_EQ(balanced.xMean, 0);
    EXPECT_EQ(balanced.xCV, 0);
    EXPECT_TRUE(std::isfinite(balanced.xCV));
}

TEST_F(GatingSmallStatsTest, GeometricMeanUsesThePositiveValues)
{
    for (const float x : {1.0f, 10.0f, 100.0f, 0.0f, -5.0f})
        AddEvent(x, 1000);
    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "All", -100, 0, 1000, 2000, 1), 0);
    const ZarvoMarkerStats stats = Marker("All");
    // The cube root of 1 * 10 * 100 is 10. Counting the 0 and the -5 in the divisor would give the
    // fifth root, about 4.
    EXPECT_FLOAT_EQ(stats.xGeometricMean, 10.0f);
    EXPECT_FLOAT_EQ(stats.yGeometricMean, 1000.0f);
    EXPECT_EQ(Marker("All", 3, 4).xGeometricMean, 0.0f); // nothing positive
}

// Quadrants of equal colour were once merged into the lowest one.
TEST_F(GatingSmallStatsTest, QuadrantsStayApartWhateverTheirColours)
{
    AddEvent(10, 10);
    AddEvent(90, 10);
    AddEvent(90, 10);
    AddEvent(10, 90);
    AddEvent(90, 90);
    ASSERT_EQ(engine.AddQuadstatMarkerToPlot(0, "Q", 50, 50, 0, 0), 0);
    // All four quadrants get the same colour, so counts that stay apart must come from the
    // position and not from the colour.
    ASSERT_EQ(engine.SetQuadstatMarkerColor(0, "Q", {7, 7, 7, 7}), 0);
    ZarvoMarkerStatsResult result;
    ASSERT_EQ(engine.ComputeMarkerStats(0, "Q", result, 0, -1), 0);
    ASSERT_TRUE(result.quadrants);
    EXPECT_EQ(result.quadrant.count[0], 1);
    EXPECT_EQ(result.quadrant.count[1], 2);
    EXPECT_EQ(result.quadrant.count[2], 1);
    EXPECT_EQ(result.quadrant.count[3], 1);
    // Two of the five events lie at (90, 10), to the right of and below the crossing at 50.
    EXPECT_FLOAT_EQ(result.quadrant.percentOfTotal[1], 40);
    EXPECT_FLOAT_EQ(result.quadrant.xMean[3], 90);
    EXPECT_FLOAT_EQ(result.quadrant.yMedian[2], 90);
}

// Values that are not numbers must neither poison the sums nor break the median's ordering.
TEST_F(GatingSmallStatsTest, ValuesThatAreNotFiniteAreLeftOutOfTheValueStatistics)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int e = 0; e < 500; ++e)
        AddEvent(e % 3 == 0 ? nan : (e % 3 == 1 ? 2.0f : inf), e % 5 == 0 ? nan : 4.0f);
    ZarvoMarkerStats stats;
    engine.ComputePlotStats(0, 0x1ff, stats, 0, -1);
    // The count takes in events whose values are not finite; they are missing from the mean, the
    // median and the CV alone.
    EXPECT_EQ(stats.count, 500);
    // Of the three x values NaN, 2 and infinity, 2 is the finite one. One NaN or infinity in the
    // sum would carry through to the mean.
    EXPECT_FLOAT_EQ(stats.xMean, 2.0f);
    EXPECT_FLOAT_EQ(stats.xMedian, 2.0f);
    EXPECT_FLOAT_EQ(stats.yMedian, 4.0f);
    EXPECT_EQ(stats.xCV, 0);
}

TEST_F(GatingSmallStatsTest, CsvRequestsListThePlotsAndMarkersThatWriteSomething)
{
    // The list starts with three entries and the count at -1, so the call has to overwrite both
    // even when there is nothing to list.
    std::vector<ZarvoCSVPlotRequest> requests(3);
    int count = -1;
    ASSERT_EQ(engine.GetCSVStatRequests(requests, count), 0);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(count, 0);

    ASSERT_EQ(engine.AddRectMarkerToPlot(0, "A", 0, 0, 1, 1, 1), 0);
    ASSERT_EQ(engine.AddQuadstatMarkerToPlot(0, "B", 0, 0, 0, 0), 0);
    // The second argument is the marker's position on the plot, so 1 means B. A has no setting and
    // must not show up in the request.
    engine.SetCSVSettingsForMarker(0, 1, ZarvoStatCount | ZarvoStatMedian);
    quint16 plots = 0;
    ASSERT_EQ(engine.SetPlotType(3, ZarvoHistogramPlot, plots), 0);
    ASSERT_EQ(engine.AddHistogramMarkerToPlot(3, "H", 0, 1, 50, 1), 0);
    engine.SetCSVSettingsForMarker(3, 0, ZarvoStatMean);
    engine.SetCSVSettingsForPlot(3, ZarvoStatPercentTotal);
    engine.SetCSVSettingsForPlot(5, ZarvoStatCount); // type 0: skipped
    ASSERT_EQ(engine.GetCSVStatRequests(requests, count), 0);
    ASSERT_EQ(count, 2);
    // Plot 0 is listed for its marker although its own mask is 0. 0x11 is the count and median set
    // for B; in the next request 0x80 is the percentage set for plot 3 and 0x4 the mean set for
    // its marker.
    EXPECT_EQ(requests[0], (ZarvoCSVPlotRequest{0, 1, 0, {{1, ZarvoQuadstatMarkerType, 0x11}}}));
    EXPECT_EQ(requests[1], (ZarvoCSVPlotRequest{3, 2, 0x80, {{0, ZarvoHistogramMarkerType, 0x4}}}));
}

// A million events summed in single precision drift by whole units; in double they do not.
TEST_F(GatingSmallStatsTest, AMillionEventsKeepTheirMeanAndSpread)
{
    Prepare(1000000);
    MakeDotPlot(0);
    // Half the events have 1000.25 and half 5000.75, so the mean is 3000.5 and each value lies
    // 2000.25 away from it.
    for (int e = 0; e < 1000000; ++e)
        AddEvent(e % 2 ? 1000.25f : 5000.75f, 3000.5f);
    ZarvoMarkerStats stats;
    engine.ComputePlotStats(0, 0x1ff, stats, 0, -1);
    EXPECT_EQ(stats.count, 1000000);
    EXPECT_FLOAT_EQ(stats.xMean, 3000.5f);
    EXPECT_FLOAT_EQ(stats.yMean, 3000.5f);
    // The two middle values differ, one from each half, so the median is their average and
    // coincides with the mean.
    EXPECT_FLOAT_EQ(stats.xMedian, 3000.5f);
    EXPECT_EQ(stats.yCV, 0);
    // Each deviation is 2000.25, so dividing by n - 1 instead of n raises the spread by the factor
    // sqrt(n / (n - 1)).
    const double sd = 2000.25 * std::sqrt(1000000.0 / 999999.0);
    EXPECT_FLOAT_EQ(stats.xCV, static_cast<float>(sd / 3000.5 * 100));
    // With both values equally frequent the geometric mean is the square root of their product.
    EXPECT_FLOAT_EQ(stats.xGeometricMean, static_cast<float>(std::sqrt(1000.25 * 5000.75)));
}
