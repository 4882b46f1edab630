// The metrics of analysed items: closed-form cases, pools, quadrants chosen per call, the geometric kinds
// and the mode, and a check of every metric against an independent computation in numpy.
#include "AnalysedFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TRegionBitsIterator.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TEllipticRegion.h"
#include "regions/THistRegion.h"
#include "regions/TQuadRegion.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TSubRegionManager.h"

#include <QFile>
#include <QProcess>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace
{
constexpr int kFsc = 0, kGrn = 1, kGrnLog = 2, kTime = 3;

// A run large enough to be shared by a few threads, and the leading events a statistic skips in it.
constexpr int kLargeEvents = 250001;
constexpr int kLargeSkipped = 777;

template <typename Distribution>
std::vector<float> largeRunValues(unsigned seed, Distribution distribution)
{
    std::mt19937 random(seed);
    std::vector<float> values(kLargeEvents);
    for (float& v : values)
        v = distribution(random);
    return values;
}

// The mean, %CV and median (the upper middle value) of the values taken, in long double.
struct TValueSummary
{
    double mean;
    double cv;
    double median;
};

TValueSummary summarise(std::vector<float> values)
{
    long double sum = 0;
    for (float v : values)
        sum += v;
    const double mean = double(sum / (long double)values.size());
    long double squares = 0;
    for (float v : values)
        squares += ((long double)v - mean) * ((long double)v - mean);
    const double cv = std::sqrt(double(squares / (long double)(values.size() - 1))) / mean * 100.0;
    const auto middle = values.begin() + qsizetype(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return {mean, cv, double(*middle)};
}

// A method with an analysed group around it; runs are added by the test.
struct Analysis
{
    std::vector<std::unique_ptr<TTestRun>> runs;
    TAnalysisMethod method;
    TAnalysedGroup group;

    Analysis() { group.setAnalysisMethod(&method); }
    ~Analysis() { group.setGroup(nullptr); }

    TTestRun* newRun(const std::vector<float>& grn)
    {
        runs.push_back(std::make_unique<TTestRun>());
        TTestRun* run = runs.back().get();
        run->fill(int(grn.size()), [&](int e, int p) {
            if (p == kGrn)
                return grn[size_t(e)];
            if (p == kGrnLog)
                return grn[size_t(e)] > 0 ? float(std::log10(grn[size_t(e)])) : 0.0f;
            return float(e);
        });
        return run;
    }
    TAnalysedGroupItem* add(const std::vector<float>& grn) { return group.addRun(newRun(grn)); }
    // A run with its leading kLargeSkipped events skipped.
    TAnalysedGroupItem* addLarge(const std::vector<float>& grn)
    {
        TAnalysedGroupItem* item = add(grn);
        runs.back()->setEventLimit(kLargeSkipped);
        return item;
    }
    // A gate whose definition is the region's name (named after its slot when it has none).
    TGate* gateOn(TRegion* region, const QString& name)
    {
        if (region->name().isEmpty())
            region->setName(QStringLiteral("R%1").arg(region->index() + 1));
        TGateManager* gates = method.gateManager();
        TGate* gate = gates->gate(gates->firstFreeIndex());
        gate->setDefinition(region->name());
        gate->setName(name);
        return gate;
    }
};

TEST(GroupMetricsTest, MedianIsTheUpperMiddleValue)
{
    struct Case
    {
        std::vector<float> values;
        double median;
    };
    const Case cases[] = {{{4, 1, 3, 2}, 3.0}, {{7}, 7.0}, {{5, 1, 9}, 5.0}, {{2, 2, 1, 8, 8, 8}, 8.0}};
    for (const Case& c : cases)
    {
        Analysis a;
        TAnalysedGroupItem* item = a.add(c.values);
        EXPECT_EQ(item->computeMedian("GRN-B-HLin", nullptr, 0, nullptr, false), c.median);
    }
}

TEST(GroupMetricsTest, GeometricResultsOfLogarithmicParameters)
{
    Analysis a;
    // Stored logarithms 1, 2, 3 and -1, -0.5, 0, 0.5, 1: a mean of 2, then exactly 0.
    TAnalysedGroupItem* item = a.add({10, 100, 1000});
    EXPECT_NEAR(item->computeMean("GRN-B-HLog", nullptr, 0, nullptr, true), 100.0, 1e-9);
    EXPECT_NEAR(item->computeMean("GRN-B-HLog", nullptr, 0, nullptr, false), 2.0, 1e-12);
    EXPECT_NEAR(item->computeMedian("GRN-B-HLog", nullptr, 0, nullptr, true), 100.0, 1e-9);
    // A linear parameter is never raised.
    EXPECT_NEAR(item->computeMean("GRN-B-HLin", nullptr, 0, nullptr, true), 370.0, 1e-9);

    TAnalysedGroupItem* centred = a.add({1, 1, 1});
    a.runs.back()->setValues(kGrnLog, {-1.0f, 0.0f, 1.0f});
    EXPECT_EQ(centred->computeMean("GRN-B-HLog", nullptr, 0, nullptr, true), 0.0);
    EXPECT_EQ(centred->computeMedian("GRN-B-HLog", nullptr, 0, nullptr, true), 1.0);
}

TEST(GroupMetricsTest, CoefficientOfVariation)
{
    Analysis a;
    TAnalysedGroupItem* one = a.add({5});
    EXPECT_EQ(one->computePercentCV("GRN-B-HLin", nullptr, 0, nullptr), 0.0);
    TAnalysedGroupItem* zeroMean = a.add({-1, 1});
    EXPECT_EQ(zeroMean->computePercentCV("GRN-B-HLin", nullptr, 0, nullptr), 0.0);
    // 10, 20, 30: sample deviation 10 of a mean of 20; the logarithmic name measures its linear partner.
    TAnalysedGroupItem* item = a.add({10, 20, 30});
    EXPECT_NEAR(item->computePercentCV("GRN-B-HLin", nullptr, 0, nullptr), 50.0, 1e-9);
    EXPECT_NEAR(item->computePercentCV("GRN-B-HLog", nullptr, 0, nullptr), 50.0, 1e-9);
}

TEST(GroupMetricsTest, CountsPercentAndConcentration)
{
    Analysis a;
    auto* region = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 4, 0, 1000);
    auto* nowhere = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", -10, -5, 0, 1000);
    a.method.regionManager()->setRegion(region, 0);
    a.method.regionManager()->setRegion(nowhere, 1);
    TGate* gate = a.gateOn(region, "G1");
    TGate* empty = a.gateOn(nowhere, "G2");
    TAnalysedGroupItem* item = a.add({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    a.runs.back()->setEventLimit(2);

    EXPECT_EQ(item->computeCount(nullptr, 0, nullptr), 10.0);
    EXPECT_EQ(item->computeCount(region, 0, nullptr), 2.0);
    EXPECT_EQ(item->computeCount(nullptr, 0, gate), 2.0);
    EXPECT_EQ(item->computePercent(nullptr, 0, nullptr, nullptr), 100.0);
    EXPECT_NEAR(item->computePercent(nullptr, 0, gate, nullptr), 25.0, 1e-12);
    EXPECT_EQ(item->computePercent(nullptr, 0, gate, empty), 0.0);
    EXPECT_NEAR(item->computePercent(nullptr, 0, nullptr, gate), 400.0, 1e-12);

    EXPECT_EQ(item->computeConcentration(nullptr, 0, gate), 0.0);
    a.runs.back()->setVolume(50.0);
    EXPECT_NEAR(item->computeConcentration(nullptr, 0, gate), 2 * 1000.0 / 50.0, 1e-12);
}

// A large run is counted by a few threads, each over its own events: the counts with a region, a gate and
// leading skipped events are each event's own tests added up, the four quadrants chosen per call share the
// events out, and a percentage with a denominator gate is the ratio of the two gates' counts.
TEST(GroupMetricsTest, CountsOfALargeRunAreEachEventsOwn)
{
    Analysis a;
    auto* region = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 1000, 200000, 100, 700);
    auto* quad = new TQuadRegion;
    quad->setParameters("FSC-HLin", "GRN-B-HLin");
    quad->setXRange(0, 300000);
    quad->setYRange(0, 1000);
    quad->setFlags(TQuadRegion::kUpperRight);
    a.method.regionManager()->setRegion(region, 0);
    a.method.regionManager()->setRegion(quad, 1);
    TGate* gate = a.gateOn(region, "G1");
    TGate* denominator = a.gateOn(quad, "G2");
    constexpr int kEvents = kLargeEvents;
    constexpr int kSkipped = kLargeSkipped;
    const std::vector<float> grn = largeRunValues(11, std::uniform_real_distribution<float>(0.0f, 1000.0f));
    TAnalysedGroupItem* item = a.addLarge(grn);

    // FSC holds the event number.
    qint64 inRegion = 0;
    for (int e = kSkipped; e < kEvents; ++e)
        inRegion += e >= 1000 && e < 200000 && grn[size_t(e)] >= 100 && grn[size_t(e)] < 700;
    const double counted = kEvents - kSkipped;
    EXPECT_EQ(item->computeCount(nullptr, 0, nullptr), double(kEvents));
    EXPECT_EQ(item->computeCount(region, 0, nullptr), double(inRegion));
    EXPECT_EQ(item->computeCount(nullptr, 0, gate), double(inRegion));
    EXPECT_EQ(item->computePercent(region, 0, nullptr, nullptr), double(inRegion) * 100.0 / counted);

    double quadrants = 0.0;
    for (quint32 q : {TQuadRegion::kUpperLeft, TQuadRegion::kUpperRight, TQuadRegion::kLowerLeft,
                      TQuadRegion::kLowerRight})
    {
        const double n = item->computeCount(quad, q, nullptr);
        EXPECT_GT(n, 0.0) << q;
        quadrants += n;
    }
    EXPECT_EQ(quadrants, counted);
    const double both = item->computeCount(quad, TQuadRegion::kUpperRight, gate);
    ASSERT_GT(both, 0.0);
    // The numerator is not narrowed to the denominator's gate.
    EXPECT_EQ(item->computePercent(nullptr, 0, gate, denominator),
              double(inRegion) * 100.0 / item->computeCount(nullptr, 0, denominator));
    EXPECT_EQ(item->computePercent(quad, TQuadRegion::kLowerLeft, nullptr, gate),
              item->computeCount(quad, TQuadRegion::kLowerLeft, nullptr) * 100.0 / double(inRegion));
}

// A large run's values are taken by a few threads, each over its own events: the mean, median and %CV with
// a region, a gate, leading skipped events and a pool with a small run are those of the values taken, in
// the events' order, on one thread.
TEST(GroupMetricsTest, ValuesOfALargeRunAreEachEventsOwn)
{
    Analysis a;
    auto* region = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 1000, 200000, 100, 700);
    a.method.regionManager()->setRegion(region, 0);
    TGate* gate = a.gateOn(region, "G1");
    const std::vector<float> grn = largeRunValues(13, std::lognormal_distribution<float>(5.5f, 0.6f));
    TAnalysedGroupItem* item = a.addLarge(grn);
    const std::vector<float> small = {150, 250, 350, 650, 900};
    TAnalysedGroupItem* pooled = a.add(small);
    pooled->setPoolMembers({item});

    // FSC holds the event number; the pool's head comes first.
    auto taken = [&](bool inRegion, bool withPool) {
        std::vector<float> values;
        auto take = [&](const std::vector<float>& run, int first) {
            for (int e = first; e < int(run.size()); ++e)
            {
                if (!inRegion || (e >= 1000 && e < 200000 && run[size_t(e)] >= 100 && run[size_t(e)] < 700))
                    values.push_back(run[size_t(e)]);
            }
        };
        if (withPool)
            take(small, 0);
        take(grn, kLargeSkipped);
        return values;
    };
    struct Case
    {
        const char* name;
        TAnalysedGroupItem* item;
        TRegion* region;
        TGate* gate;
        bool inRegion;
        bool pool;
    };
    const Case cases[] = {
        {"all events", item, nullptr, nullptr, false, false},
        {"in the region", item, region, nullptr, true, false},
        {"through the gate", item, nullptr, gate, true, false},
        {"pooled with a small run", pooled, nullptr, nullptr, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> values = taken(c.inRegion, c.pool);
        ASSERT_GT(values.size(), size_t(1000));
        const auto [mean, cv, median] = summarise(values);
        EXPECT_NEAR(c.item->computeMean("GRN-B-HLin", c.region, 0, c.gate, false), mean, std::fabs(mean) * 1e-12);
        EXPECT_EQ(c.item->computeMedian("GRN-B-HLin", c.region, 0, c.gate, false), median);
        EXPECT_NEAR(c.item->computePercentCV("GRN-B-HLin", c.region, 0, c.gate), cv, cv * 1e-10);
    }
}

TEST(GroupMetricsTest, MissingPiecesGiveZero)
{
    Analysis a;
    auto* missing = new TTestRectRegion("FSC-HLin", "RED-B-HLin", 0, 100, 0, 100);
    a.method.regionManager()->setRegion(missing, 0);
    TAnalysedGroupItem* item = a.add({1, 2, 3});
    EXPECT_EQ(item->computeMean("RED-B-HLin", nullptr, 0, nullptr, false), 0.0);
    EXPECT_EQ(item->computeMedian("RED-B-HLin", nullptr, 0, nullptr, false), 0.0);
    EXPECT_EQ(item->computeMean("GRN-B-HLin", missing, 0, nullptr, false), 0.0);
    EXPECT_EQ(item->computeCount(missing, 0, nullptr), 0.0);
    EXPECT_EQ(item->computePercent(missing, 0, nullptr, nullptr), 0.0);

    TGroupItem plain;
    TAnalysedGroupItem runless(plain);
    EXPECT_EQ(runless.computeCount(nullptr, 0, nullptr), 0.0);
    EXPECT_EQ(runless.computePercent(nullptr, 0, nullptr, nullptr), 0.0);
}

TEST(GroupMetricsTest, AFailureInsideAMetricGivesZero)
{
    Analysis a;
    TAnalysedGroupItem* item = a.add({1, 2, 3});
    a.runs.back()->throwOnLookup = true;
    EXPECT_EQ(item->computeMedian("GRN-B-HLin", nullptr, 0, nullptr, false), 0.0);
    EXPECT_EQ(item->computeMean("GRN-B-HLin", nullptr, 0, nullptr, false), 0.0);
    EXPECT_EQ(item->computePercentCV("GRN-B-HLin", nullptr, 0, nullptr), 0.0);
    EXPECT_EQ(item->computeMode("GRN-B-HLin", nullptr, 0, nullptr), 0.0);
    a.runs.back()->throwOnLookup = false;
    EXPECT_EQ(item->computeMedian("GRN-B-HLin", nullptr, 0, nullptr, false), 2.0);
}

TEST(GroupMetricsTest, TimeValuesAreScaledByTheTimeStep)
{
    Analysis a;
    TAnalysedGroupItem* item = a.add({1, 1, 1, 1});
    a.runs.back()->setKeyword("$TIMESTEP", "0.5");
    // Time holds the event numbers 0..3.
    EXPECT_NEAR(item->computeMean("TIME", nullptr, 0, nullptr, false), 0.75, 1e-12);
}

// Each quadrant is counted by passing its bit with the call; the region's own selector stays as it was.
TEST(GroupMetricsTest, QuadrantsAreChosenPerCall)
{
    Analysis a;
    auto* quad = new TQuadRegion;
    quad->setParameters("FSC-HLin", "GRN-B-HLin");
    quad->setXRange(0, 10);
    quad->setYRange(0, 10);
    quad->setFlags(TQuadRegion::kUpperLeft);
    a.method.regionManager()->setRegion(quad, 3);
    // FSC is 0..9, GRN 9..0: five events upper left, five lower right.
    TAnalysedGroupItem* item = a.add({9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
    EXPECT_EQ(item->computeCount(quad, TQuadRegion::kUpperLeft, nullptr), 5.0);
    EXPECT_EQ(item->computeCount(quad, TQuadRegion::kLowerRight, nullptr), 5.0);
    EXPECT_EQ(item->computeCount(quad, TQuadRegion::kUpperRight, nullptr), 0.0);
    EXPECT_EQ(item->computeCount(quad, TQuadRegion::kUpperRight | TQuadRegion::kLowerRight, nullptr), 5.0);
    EXPECT_NEAR(item->computeMean("GRN-B-HLin", quad, TQuadRegion::kLowerRight, nullptr, false), 2.0, 1e-12);
    EXPECT_EQ(quad->flags(), quint32(TQuadRegion::kUpperLeft));
    // The region's bits keep following its own selector.
    TGate* gate = a.gateOn(quad, "Q");
    EXPECT_EQ(item->computeCount(nullptr, 0, gate), 5.0);
    EXPECT_NEAR(item->computeMean("FSC-HLin", nullptr, 0, gate, false), 2.0, 1e-12);
}

// A pool head covers its members' runs; a member alone covers its own.
TEST(GroupMetricsTest, PoolHeadsCoverTheirMembers)
{
    Analysis a;
    TAnalysedGroupItem* head = a.add({1, 2, 3});
    a.runs.back()->setVolume(10);
    TAnalysedGroupItem* member = a.add({10, 20});
    a.runs.back()->setVolume(30);
    head->setPoolMembers({member});
    EXPECT_TRUE(head->isPoolHead());
    EXPECT_TRUE(member->isPooled());
    EXPECT_FALSE(member->isPoolHead());
    EXPECT_EQ(head->computeCount(nullptr, 0, nullptr), 5.0);
    EXPECT_NEAR(head->computeMean("GRN-B-HLin", nullptr, 0, nullptr, false), 36.0 / 5.0, 1e-12);
    EXPECT_EQ(head->computeMedian("GRN-B-HLin", nullptr, 0, nullptr, false), 3.0);
    EXPECT_NEAR(head->computeConcentration(nullptr, 0, nullptr), 5 * 1000.0 / 40.0, 1e-12);
    EXPECT_EQ(member->computeCount(nullptr, 0, nullptr), 2.0);
    EXPECT_EQ(member->computeMedian("GRN-B-HLin", nullptr, 0, nullptr, false), 20.0);
    head->setPoolMembers({});
    EXPECT_FALSE(member->isPooled());
    EXPECT_EQ(head->computeCount(nullptr, 0, nullptr), 3.0);
}

TEST(GroupMetricsTest, ModeIsTheCentreOfTheFullestBin)
{
    Analysis a;
    // 0 .. 256 in 256 bins of width 1: the value 100 three times fills bin 100, centred at 100.5.
    TAnalysedGroupItem* item = a.add({0, 256, 100, 100, 100, 7, 7});
    EXPECT_NEAR(item->computeMode("GRN-B-HLin", nullptr, 0, nullptr), 100.5, 1e-9);
    TAnalysedGroupItem* flat = a.add({4, 4});
    EXPECT_EQ(flat->computeMode("GRN-B-HLin", nullptr, 0, nullptr), 4.0);
}

// The method's metric of each item, the geometric and mode kinds included.
TEST(GroupMetricsTest, ItemsComputeTheMethodsMetric)
{
    struct Case
    {
        int metric;
        const char* parameter;
        double value;
    };
    const Case cases[] = {
        {TAnalysisMethod::kCount, "GRN-B-HLin", 4.0},
        {TAnalysisMethod::kPercent, "GRN-B-HLin", 100.0},
        {TAnalysisMethod::kArithmeticMean, "GRN-B-HLin", 277.75},
        {TAnalysisMethod::kGeometricMean, "GRN-B-HLog", std::pow(10.0, 1.5)},
        {TAnalysisMethod::kGeometricMeanRatio, "GRN-B-HLog", std::pow(10.0, 1.5)},
        {TAnalysisMethod::kMedian, "GRN-B-HLin", 100.0},
        {TAnalysisMethod::kMode, "GRN-B-HLin", 1.0 + 999.0 / 512.0},
        {TAnalysisMethod::kNone, "GRN-B-HLin", 0.0},
    };
    for (const Case& c : cases)
    {
        Analysis a;
        a.method.setMetric(c.metric);
        a.method.setMeanParamString(c.parameter);
        a.method.setLogDisplay(true);
        TAnalysedGroupItem* item = a.add({1, 10, 100, 1000});
        item->compute();
        EXPECT_NEAR(item->value(), c.value, 1e-9) << TAnalysisMethod::metricName(c.metric).toStdString();
        EXPECT_FALSE(item->isDirty());
    }
}

// Every metric of a gated, region-restricted population against numpy on the same values.
TEST(GroupMetricsTest, MetricsAgreeWithAnIndependentComputation)
{
    Analysis a;
    auto* region = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 200, 1500, 0, 1e9);
    auto* sub = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, 800, 0, 1e9);
    a.method.regionManager()->setRegion(region, 4);
    a.method.regionManager()->setRegion(sub, 9);
    TGate* gate = a.gateOn(region, "G");

    std::mt19937 random(11);
    std::lognormal_distribution<float> brightness(5.0f, 0.8f);
    std::uniform_real_distribution<float> size(0.0f, 2000.0f);
    const int n = 20000;
    std::vector<float> grn(n), fsc(n);
    for (int i = 0; i < n; ++i)
    {
        grn[size_t(i)] = brightness(random);
        fsc[size_t(i)] = size(random);
    }
    TAnalysedGroupItem* item = a.add(grn);
    a.runs.back()->setValues(kFsc, fsc);
    a.runs.back()->setVolume(25.0);

    QTemporaryDir dir;
    QFile file(dir.filePath("events.f32"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(fsc.data()), n * 4);
    file.write(reinterpret_cast<const char*>(grn.data()), n * 4);
    file.close();
    const char* script = R"(
import sys, numpy as np
v = np.fromfile(sys.argv[1], dtype=np.float32).reshape(2, -1)
fsc, grn = v[0].astype(np.float64), v[1]
logs = np.log10(grn).astype(np.float32).astype(np.float64)
g = (fsc >= 200) & (fsc < 1500)
t = g & (fsc < 800)
x = grn[t].astype(np.float64)
s = np.sort(grn[t])
hist, edges = np.histogram(x, bins=256, range=(x.min(), x.max()))
k = int(np.argmax(hist))
print(repr(x.mean()), repr(float(s[len(s) // 2])), repr(x.std(ddof=1) / x.mean() * 100),
      repr(float(t.sum())), repr(t.sum() * 100.0 / g.sum()), repr(g.sum() * 1000.0 / 25.0),
      repr(10 ** logs[t].mean()), repr((edges[k] + edges[k + 1]) / 2))
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, file.fileName()});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList expected = QString::fromUtf8(python.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 8) << python.readAllStandardError().toStdString();
    auto near = [](double actual, const QString& text, double relative) {
        const double want = text.toDouble();
        EXPECT_NEAR(actual, want, std::fabs(want) * relative) << text.toStdString();
    };
    near(item->computeMean("GRN-B-HLin", sub, 0, gate, false), expected[0], 1e-9);
    near(item->computeMedian("GRN-B-HLin", sub, 0, gate, false), expected[1], 0);
    near(item->computePercentCV("GRN-B-HLin", sub, 0, gate), expected[2], 1e-9);
    near(item->computeCount(sub, 0, gate), expected[3], 0);
    near(item->computePercent(sub, 0, gate, gate), expected[4], 1e-12);
    near(item->computeConcentration(nullptr, 0, gate), expected[5], 1e-12);
    near(item->computeMean("GRN-B-HLog", sub, 0, gate, true), expected[6], 1e-6);
    near(item->computeMode("GRN-B-HLin", sub, 0, gate), expected[7], 1e-9);
}

// Statistics of a region read its bits in the region words where the sub-region marked them and nothing
// has changed since, and test each event otherwise: either way the numbers are those of the sub-region's
// own test of each event. The words are made by a statistic, by the slices' steps (a large run's region in
// parts), left stale by a change nobody was told of, or marked across such a change part-way.
TEST(GroupMetricsTest, RegionStatisticsReadCurrentBitsAndTestStaleOnes)
{
    constexpr int kEvents = 2 * TAnalysedGroupItem::kMarkEvents + 70001;
    constexpr int kSkipped = 777;
    enum Words
    {
        kByStatistic,
        kBySteps,
        kStale,
        kChangedPartWay
    };
    struct Case
    {
        const char* name;
        std::function<TRegion*()> make;
        quint32 selector;
        bool gated;
        Words words;
        bool current;
    };
    auto rect = [] {
        auto* r = new TRectRegion;
        r->setParameters("FSC-HLin", "GRN-B-HLin");
        r->setXRange(0, kEvents);
        r->setYRange(0, 1000);
        r->setCenter(QPointF(kEvents / 2.0, 100));
        r->setRotation(20);
        return r;
    };
    auto ellipse = [] {
        auto* e = new TEllipticRegion;
        e->setParameters("FSC-HLin", "GRN-B-HLin");
        e->setXRange(0, kEvents);
        e->setYRange(0, 1000);
        e->setCenter(QPointF(kEvents / 3.0, 500));
        e->setA(0.3);
        e->setB(0.2);
        return e;
    };
    auto hist = [] {
        auto* h = new THistRegion;
        h->setParameters("GRN-B-HLin", QString());
        h->setLeftRight(250, 640);
        return h;
    };
    auto quad = [] {
        auto* q = new TQuadRegion;
        q->setParameters("FSC-HLin", "GRN-B-HLin");
        q->setXRange(0, kEvents);
        q->setYRange(0, 1000);
        q->setFlags(TQuadRegion::kUpperRight | TQuadRegion::kLowerLeft);
        return q;
    };
    const quint32 both = TQuadRegion::kUpperRight | TQuadRegion::kLowerLeft;
    const Case cases[] = {
        {"rectangle, its words made by a statistic", rect, 0, false, kByStatistic, true},
        {"ellipse through a gate, its words made in steps", ellipse, 0, true, kBySteps, true},
        {"histogram through a gate, made by a statistic", hist, 0, true, kByStatistic, true},
        {"quadrants with the region's own selector", quad, both, false, kBySteps, true},
        {"quadrants with another selector", quad, TQuadRegion::kUpperLeft, false, kByStatistic, false},
        {"rectangle moved since its words were made", rect, 0, true, kStale, false},
        {"ellipse moved while its words were made in steps", ellipse, 0, false, kChangedPartWay, false},
    };
    const std::vector<float> grn = [] {
        std::mt19937 random(17);
        std::uniform_real_distribution<float> uniform(0.0f, 1000.0f);
        std::vector<float> values(kEvents);
        for (float& v : values)
            v = uniform(random);
        return values;
    }();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Analysis a;
        TRegion* region = c.make();
        a.method.regionManager()->setRegion(region, 5);
        auto* other = new TTestRectRegion("FSC-HLin", "GRN-B-HLin", 0, kEvents / 2.0, 0, 700);
        a.method.regionManager()->setRegion(other, 2);
        TGate* gate = c.gated ? a.gateOn(other, "G") : nullptr;
        TAnalysedGroupItem* item = a.add(grn);
        a.runs.back()->setEventLimit(kSkipped);
        TSubRegion* subRegion = item->subRegionManager()->findSubRegion(region);
        ASSERT_TRUE(subRegion);

        // A move of the region that reaches no analysed group, as while it is dragged.
        auto moveUntold = [&] {
            const QSignalBlocker quiet(region);
            if (auto* r = dynamic_cast<TRectRegion*>(region))
                r->setCenter(QPointF(kEvents / 4.0, 300));
            if (auto* e = dynamic_cast<TEllipticRegion*>(region))
                e->setCenter(QPointF(kEvents / 2.0, 400));
        };
        if (c.words == kByStatistic || c.words == kStale)
            item->computeCount(region, c.selector, nullptr);
        else
        {
            item->markRegionsDirty(true);
            int steps = 0;
            while (!item->refreshRegionWordsStep())
            {
                // The first of the region's parts is marked: it is slot 5's, after slot 2's three parts.
                if (++steps == 4 && c.words == kChangedPartWay)
                    moveUntold();
            }
            EXPECT_GT(steps, 2);
        }
        if (c.words == kStale)
            moveUntold();
        ASSERT_FALSE(item->regionsDirty());

        // Each event's own test of the sub-region, over the events a statistic counts.
        std::vector<float> values;
        qint64 inBits = 0;
        qint64 inside = 0;
        qint64 counted = 0;
        {
            TRegionBitsIterator it(item, nullptr);
            ASSERT_TRUE(subRegion->prepare(it));
            ASSERT_EQ(it.count, kEvents - kSkipped);
            counted = it.count;
            for (int i = 0; i < it.count; ++i, it.advance())
            {
                it.fetchRegionBits();
                inBits += (*it.bits & region->bit()) != 0;
                const bool in = subRegion->contains(it, c.selector);
                inside += in;
                if (in && it.passes(gate))
                    values.push_back(it.value(4 * kGrn));
            }
        }
        EXPECT_EQ(item->regionBitsCurrent(region, subRegion, c.selector, kSkipped), c.current);
        ASSERT_GT(values.size(), size_t(1000));
        // Current bits say what the test says; stale ones do not.
        if (c.current)
        {
            EXPECT_EQ(inBits, inside);
        }
        if (c.words == kStale || c.words == kChangedPartWay)
        {
            EXPECT_NE(inBits, inside);
        }

        const auto [mean, cv, median] = summarise(values);

        EXPECT_EQ(item->computeCount(region, c.selector, gate), double(values.size()));
        EXPECT_EQ(item->computePercent(region, c.selector, gate, nullptr),
                  double(values.size()) * 100.0 / double(counted));
        EXPECT_NEAR(item->computeMean("GRN-B-HLin", region, c.selector, gate, false), mean, mean * 1e-12);
        EXPECT_EQ(item->computeMedian("GRN-B-HLin", region, c.selector, gate, false), median);
        EXPECT_NEAR(item->computePercentCV("GRN-B-HLin", region, c.selector, gate), cv, cv * 1e-10);
    }
}
} // namespace
