// The quantitation plate map: well texts, replicate groups and their heads, the replicate statistics, the
// standard-curve fit and the analysis-setup text.
#include "CZarvoKelvaraPlateMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Map = CZarvoKelvaraPlateMap;

TEST(KelvaraPlateMap, WellTexts)
{
    const std::pair<const char*, int> rows[] = {{"A01", 0},  {"A12", 11},  {"H12", 95},  {"T01", 96},  {"T16", 111},
                                                {"w1", 106}, {"w6", 111},  {"", -1},     {"X01", -1},  {"H13", -1},
                                                {"T17", -1}, {"w7", -1},   {"a01", -1},  {"A00", -1},  {"W1", -1}};
    for (const auto& [text, well] : rows)
        EXPECT_EQ(Map::WellNumber(QString::fromLatin1(text)), well) << text;
}

// Marking wells in one gesture: the first is the head. Re-marking the head hands the group to the next
// member; empty and excluded wells are their own group and never listed.
TEST(KelvaraPlateMap, GroupHeadsFollowTheMarking)
{
    Map map;
    for (int well : {3, 4, 5})
        map.SetWellInfo(well, 0, 20.0f, 1.0f, 3);
    EXPECT_EQ(map.Heads(0), std::vector<int>({3}));
    EXPECT_EQ(map.GroupIndex(5), 0);
    map.SetWellInfo(3, 1, -1.0f, 2.0f, 3);
    EXPECT_EQ(map.Heads(0), std::vector<int>({4}));
    EXPECT_EQ(map.Heads(1), std::vector<int>({3}));
    EXPECT_EQ(map.Well(5)->replicate, 4);
    EXPECT_EQ(map.Well(4)->replicate, 4);
    map.SetWellInfo(7, 0, 40.0f, 1.0f, 7);
    map.SetWellInfo(0, 0, 10.0f, 1.0f, 0);
    EXPECT_EQ(map.Heads(0), std::vector<int>({0, 4, 7}));
    EXPECT_EQ(map.GroupIndex(7), 2);
    for (int type : {4, 5})
    {
        map.SetWellInfo(9, type, 1.0f, 1.0f, 0);
        EXPECT_EQ(map.Well(9)->replicate, 9);
        for (int t = 0; t < Map::kGroupTypes; ++t)
            EXPECT_EQ(std::count(map.Heads(t).begin(), map.Heads(t).end(), 9), 0);
        EXPECT_EQ(map.GroupIndex(9), -1);
    }
    // Outside the map: nothing.
    map.SetWellInfo(112, 0, 1.0f, 1.0f, 112);
    map.SetWellInfo(-1, 0, 1.0f, 1.0f, -1);
    EXPECT_EQ(map.Heads(0), std::vector<int>({0, 4, 7}));
}

TEST(KelvaraPlateMap, ReplicateStatistics)
{
    Map map;
    for (int well : {10, 11, 12})
        map.SetWellInfo(well, 1, -1.0f, 1.0f, 10);
    const float quantities[] = {10.0f, 12.0f, 14.0f};
    for (int i = 0; i < 3; ++i)
        map.Well(10 + i)->quantity = quantities[i];
    map.Well(10)->dataset = 0;
    // One acquired member: no spread.
    EXPECT_FLOAT_EQ(map.CVQtyForReplicate(10), 0.0f);
    EXPECT_FLOAT_EQ(map.AvgQtyForReplicate(10), 12.0f); // members without a data set count here
    map.Well(11)->dataset = 1;
    map.Well(12)->dataset = 2;
    EXPECT_NEAR(map.CVQtyForReplicate(10), 100.0 * 2.0 / 12.0, 1e-4);
    for (int i = 0; i < 3; ++i)
        map.Well(10 + i)->quantity = i == 1 ? 0.0f : (i == 0 ? -3.0f : 3.0f);
    EXPECT_FLOAT_EQ(map.CVQtyForReplicate(10), 0.0f) << "quantities summing to 0";
    // MFI only for a standard head.
    EXPECT_FLOAT_EQ(map.AvgMFIForReplicate(10), -1.0f);
    map.SetWellInfo(20, 0, 5.0f, 1.0f, 20);
    map.SetWellInfo(21, 0, 5.0f, 1.0f, 20);
    map.Well(20)->mfi = 100.0f;
    map.Well(21)->mfi = 300.0f;
    EXPECT_FLOAT_EQ(map.AvgMFIForReplicate(20), 200.0f);
    EXPECT_FLOAT_EQ(map.AvgMFIForReplicate(21), -1.0f);
}

TEST(KelvaraPlateMap, ClearingAcquiredDataKeepsStandards)
{
    Map map;
    map.SetWellInfo(0, 0, 10.0f, 1.0f, 0);
    map.SetWellInfo(1, 1, 7.0f, 1.0f, 1);
    for (int well : {0, 1})
    {
        map.Well(well)->dataset = well;
        map.Well(well)->mfi = 50.0f;
        map.Well(well)->label = QStringLiteral("S");
    }
    map.ClearAcquired();
    EXPECT_FLOAT_EQ(map.Well(0)->quantity, 10.0f);
    EXPECT_FLOAT_EQ(map.Well(1)->quantity, -1.0f);
    for (int well : {0, 1})
    {
        EXPECT_EQ(map.Well(well)->dataset, -1);
        EXPECT_FLOAT_EQ(map.Well(well)->mfi, -1.0f);
        EXPECT_TRUE(map.Well(well)->label.isEmpty());
    }
    EXPECT_EQ(map.Heads(0), std::vector<int>({0}));
}

// Standards as (well, concentration, MFI, acquired, replicate head), and the expected curve.
struct Standard
{
    int well;
    float concentration;
    float mfi;
    bool acquired;
    int head;
};

Map WithStandards(std::initializer_list<Standard> standards)
{
    Map map;
    for (const Standard& s : standards)
    {
        map.SetWellInfo(s.well, 0, s.concentration, 1.0f, s.head);
        map.Well(s.well)->mfi = s.mfi;
        map.Well(s.well)->dataset = s.acquired ? s.well : -1;
    }
    return map;
}

TEST(KelvaraPlateMap, RegressionTable)
{
    struct Case
    {
        const char* name;
        Map map;
        bool fitted;
        Map::Curve curve;
    };
    const Case cases[] = {
        {"three exact points", WithStandards({{0, 10, 120, true, 0}, {1, 20, 220, true, 1}, {2, 40, 420, true, 2}}),
         true, {10.0f, 20.0f, 0.0f, 1.0f}},
        {"duplicates averaged, a missing member ignored",
         WithStandards({{0, 10, 110, true, 0}, {12, 10, 130, true, 0}, {1, 20, 220, true, 1}, {13, 20, 999, false, 1},
                        {2, 40, 420, true, 2}}),
         true, {10.0f, 20.0f, 0.0f, 1.0f}},
        {"one group", WithStandards({{0, 10, 120, true, 0}}), true, {}},
        {"two groups", WithStandards({{0, 10, 120, true, 0}, {1, 20, 220, true, 1}}), true, {}},
        {"equal concentrations", WithStandards({{0, 10, 100, true, 0}, {1, 10, 200, true, 1}, {2, 10, 300, true, 2}}),
         true, {0.0f, 200.0f, 0.0f, 0.0f}},
        {"a zero-concentration standard adds no point",
         WithStandards({{0, 0, 5, true, 0}, {1, 20, 220, true, 1}, {2, 40, 420, true, 2}}), true, {}},
        {"nothing acquired", WithStandards({{0, 10, 120, false, 0}}), false, {7.0f, 7.0f, 7.0f, 7.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Map map = c.map;
        map.SetWellInfo(50, 1, -1.0f, 1.0f, 50); // an unknown with the second standard's MFI
        map.Well(50)->mfi = 220.0f;
        map.Well(50)->dataset = 50;
        map.SetWellInfo(51, 1, -1.0f, 1.0f, 51); // not acquired: keeps its quantity
        map.SetWellInfo(52, 3, -1.0f, 1.0f, 52); // a blank never gets one
        map.Well(52)->dataset = 52;
        map.Well(52)->mfi = 220.0f;
        Map::Curve curve{7.0f, 7.0f, 7.0f, 7.0f};
        EXPECT_EQ(map.LinearRegression(curve), c.fitted);
        EXPECT_NEAR(curve.slope, c.curve.slope, 1e-4);
        EXPECT_NEAR(curve.intercept, c.curve.intercept, 1e-3);
        EXPECT_NEAR(curve.residualSumOfSquares, c.curve.residualSumOfSquares, 1e-3);
        EXPECT_NEAR(curve.rSquared, c.curve.rSquared, 1e-6);
        EXPECT_NEAR(map.Well(50)->quantity, c.fitted && c.curve.slope != 0.0f ? 20.0f : -1.0f, 1e-4);
        EXPECT_FLOAT_EQ(map.Well(51)->quantity, -1.0f);
        EXPECT_FLOAT_EQ(map.Well(52)->quantity, -1.0f);
    }
}

// Noisy points: slope, intercept, residual sum and R^2 equal the textbook least-squares values.
TEST(KelvaraPlateMap, RegressionOfScatteredPoints)
{
    Map map = WithStandards({{0, 10, 130, true, 0}, {1, 20, 205, true, 1}, {2, 40, 430, true, 2}, {3, 80, 790, true, 3}});
    Map::Curve curve;
    ASSERT_TRUE(map.LinearRegression(curve));
    const double x[] = {10, 20, 40, 80}, y[] = {130, 205, 430, 790};
    double mx = 37.5, my = (130 + 205 + 430 + 790) / 4.0, sxx = 0, sxy = 0, syy = 0;
    for (int i = 0; i < 4; ++i)
    {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
        syy += (y[i] - my) * (y[i] - my);
    }
    const double slope = sxy / sxx, intercept = my - slope * mx;
    double rss = 0;
    for (int i = 0; i < 4; ++i)
        rss += std::pow(y[i] - intercept - slope * x[i], 2);
    EXPECT_NEAR(curve.slope, slope, 1e-4 * slope);
    EXPECT_NEAR(curve.intercept, intercept, 1e-3);
    EXPECT_NEAR(curve.residualSumOfSquares, rss, 1e-3 * rss);
    EXPECT_NEAR(curve.rSquared, sxy * sxy / (sxx * syy), 1e-5);
}

// The example of the analysis setup, byte for byte, and its reading back.
TEST(KelvaraPlateMap, AnalysisSetupTextRoundTrips)
{
    Map map;
    map.SetWellInfo(0, 0, 10.0f, 1.0f, 0);
    map.SetWellInfo(1, 0, 10.0f, 1.0f, 0);
    map.SetWellInfo(12, 1, -1.0f, 2.0f, 12);
    Map::Settings settings;
    settings.parameter = 2;
    settings.unit = QStringLiteral("pg/µL");
    settings.quantities = QStringLiteral("10,20");
    const QString text = map.SetupText(settings);
    EXPECT_EQ(text, QStringLiteral("2,pg/µL,10,20$1,2,3,4,5,8,10;0,0,10.0000,0,1.0000;1,0,10.0000,0,1.0000;"
                                   "12,1,-1.0000,12,2.0000;"));
    Map back;
    Map::Settings read;
    ASSERT_TRUE(back.ParseSetup(text, true, read));
    EXPECT_EQ(read.parameter, 2);
    EXPECT_EQ(read.unit, settings.unit);
    EXPECT_EQ(read.quantities, settings.quantities);
    EXPECT_EQ(read.dilutions, Map::kDefaultDilutions);
    EXPECT_EQ(back.SetupText(read), text);
    EXPECT_EQ(back.Heads(0), std::vector<int>({0}));
    EXPECT_EQ(back.Heads(1), std::vector<int>({12}));
    // Without quantities the header is "parameter,unit,$dilutions".
    settings.quantities.clear();
    EXPECT_TRUE(map.SetupText(settings).startsWith(QStringLiteral("2,pg/µL,$1,2,3,4,5,8,10;")));
}

TEST(KelvaraPlateMap, ReadingAnalysisSetups)
{
    struct Case
    {
        const char* text;
        bool takeParameter;
        bool read;
        int parameter;
        const char* quantities;
        const char* dilutions;
    };
    const Case cases[] = {
        {"5,ng/mL,1,2,4;3,1,99.0,-1,3.0;", true, true, 5, "1,2,4", "1,2,3,4,5,8,10"}, // header without "$"
        {"5,ng/mL,1,2$7,9$junk;", false, true, -1, "1,2", "7,9"},
        {"5,ng/mL;", true, true, 5, "", "1,2,3,4,5,8,10"},
        {"1,u,$1;112,0,1.0,112,1.0;", true, false, -1, "", "1,2,3,4,5,8,10"},  // well outside the map
        {"1,u,$1;3,6,1.0,3,1.0;", true, false, -1, "", "1,2,3,4,5,8,10"},      // no such type
        {"1,u,$1;3,0,1.0,200,1.0;", true, false, -1, "", "1,2,3,4,5,8,10"},    // replicate outside the map
        {"1,u,$1;-2,0,1.0,3,1.0;", true, false, -1, "", "1,2,3,4,5,8,10"},
        // Numbers that are not finite, out of a float's range or not numbers at all, and a text that is no
        // setup (no record ends with ";"): refused, not read as -inf, 0 or an empty map.
        {"1,u,$1;3,0,-1e308,3,1.0;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,$1;3,0,nan,3,1.0;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,$1;3,0,1e39,3,1.0;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,$1;3,0,-5.0,3,1.0;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,$1;3,1,1.0,3,inf;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,$1;3,1,1.0,3,0.0;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,$1;3x,0,1.0,3,1.0;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,$1;3,0,1.0,three,1.0;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"x,u,$1;3,0,1.0,3,1.0;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"\xff\xff\xff\xff\xff\xff", true, false, -1, "", "1,2,3,4,5,8,10"},
        // The header's lists are numbers too: a standard of -1e308 once showed as "1308", "nan" lost the
        // 10.000 beside it and a dilution of "inf" the 2.000.
        {"1,u,10.000,-1e308$1;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,10.000,nan,$1;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,10.000$2.000,inf,;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,10.000$2.000,0,;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,10.000,five$2.000;", true, false, -1, "", "1,2,3,4,5,8,10"},
        {"1,u,10.000,5.000,$2.000,4.000,;", true, true, 1, "10.000,5.000,", "2.000,4.000,"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Map map;
        map.SetWellInfo(40, 2, 1.0f, 4.0f, 40);
        Map::Settings settings;
        const bool read = map.ParseSetup(QString::fromLatin1(c.text), c.takeParameter, settings);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(settings.parameter, c.parameter);
        EXPECT_EQ(settings.quantities, QLatin1String(c.quantities));
        EXPECT_EQ(settings.dilutions, QLatin1String(c.dilutions));
        // A refused text leaves the map; a read one replaces it whole.
        EXPECT_EQ(map.Well(40)->pointType, read ? 4 : 2);
    }
    // An unknown keeps quantity -1 although its record carries one; replicate -1 is its own head.
    Map map;
    Map::Settings settings;
    ASSERT_TRUE(map.ParseSetup(QStringLiteral("1,u,$1;3,1,99.0,-1,3.0;4,0,,3;"), true, settings));
    EXPECT_FLOAT_EQ(map.Well(3)->quantity, -1.0f);
    EXPECT_EQ(map.Well(3)->replicate, 3);
    EXPECT_FLOAT_EQ(map.Well(3)->dilution, 3.0f);
    EXPECT_EQ(map.Heads(1), std::vector<int>({3}));
    EXPECT_FLOAT_EQ(map.Well(4)->quantity, 0.0f);
    EXPECT_EQ(map.Well(4)->replicate, 3);
    EXPECT_EQ(map.Well(5)->replicate, 5);
}
} // namespace
