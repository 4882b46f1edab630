/*
 * Checks the rectangular, elliptical and octagonal regions against single events, along with the
 * rules for region names and colours. A typical test takes a region from Make, which ties it to
 * the fixture's engine and to two parameters given by name, sets its geometry, then adds an event
 * with At and passes the returned index to IsInside. Region, engine and repository stay linked, so
 * a test that rebuilds the repository changes what an existing region reads. The ellipse and the
 * octagon compare in display units, and their expected values are worked out that way.
 */
#include "GatingTestSupport.h"

#include "gating/CZarvoEllipticalRegion.h"
#include "gating/CZarvoOctagonalRegion.h"
#include "gating/CZarvoRectRegion.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

using namespace gating_test;

namespace
{
struct RegionShapeTest : GatingFixture
{
    template <typename Shape> std::unique_ptr<Shape> Make(const QString& x = "FSC", const QString& y = "SSC")
    {
        // The region refers to the fixture's engine, so it must not outlive the test. EXPECT is
        // used because ASSERT cannot return from a function that yields a value.
        auto shape = std::make_unique<Shape>();
        EXPECT_EQ(shape->SetEngineAndParameters(&engine, x, y), 0);
        return shape;
    }

    // Index of an event added at (x, y).
    int At(float x, float y)
    {
        // Events are appended, so indexes handed out earlier keep pointing at their events.
        AddEvent(x, y);
        return repository.GetNumEvents() - 1;
    }
};

struct NameCase
{
    const char* name;
    bool valid;
};
} // namespace

TEST(RegionNames, FollowTheRuleThatKeepsGateDefinitionsUnambiguous)
{
    // Two rules show in the table. A capital R followed by digits alone is refused, so "R12" fails
    // while "R1a" and "RR1" pass. The upper-case words AND, OR and NOT are refused even inside a
    // longer word, which is why "CANDY" and "NOTE" fail but "and" passes.
    const NameCase cases[] = {
        {"R12", false}, {"R1a", true},          {"Live", true},   {"R", false},
        {"", true},     {"CD4/CD8", false},     {"ROR", false},   {"LIVE AND DEAD", false},
        {"and", true},  {"CANDY", false},       {"NOTE", false},  {"a,b", false},
        {"x;y", false}, {"(Live)", false},      {"A!", false},    {"a|b", false},
        {"a&b", false}, {"Plot 1: Rect", true}, {"R0", false},    {"RR1", true},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(CZarvoRegion::IsValidName(c.name), c.valid) << c.name;
}

TEST_F(RegionShapeTest, SetNameKeepsTheOldNameWhenRefusedAndColourIgnoresNegatives)
{
    CZarvoRectRegion rect;
    ASSERT_EQ(rect.SetName("Live"), 0);
    EXPECT_EQ(rect.SetName("R7"), 1);
    QString name;
    rect.GetName(name);
    EXPECT_EQ(name, "Live");
    int color = 0;
    rect.GetColor(color);
    EXPECT_EQ(color, 255);
    rect.SetColor(-5);
    rect.GetColor(color);
    EXPECT_EQ(color, 255);
    EXPECT_EQ(rect.SetEngine(nullptr), 1);
}

TEST_F(RegionShapeTest, NewRectangleHoldsNothingAndKeepsItsCornersAsGiven)
{
    auto rect = Make<CZarvoRectRegion>();
    const int e = At(0.5f, 0.5f);
    EXPECT_FALSE(rect->IsInside(e));
    // The corners come in descending order: x from 5 to 1, y from 9 to 2. IsInside still has to
    // cover 1..5 by 2..9 with the edges counted, while GetRect hands back the four numbers
    // unsorted.
    rect->SetRect(5, 9, 1, 2);
    const int corner = At(1, 9);
    EXPECT_TRUE(rect->IsInside(corner));
    EXPECT_FALSE(rect->IsInside(At(0.99f, 5)));
    float x1, y1, x2, y2;
    rect->GetRect(x1, y1, x2, y2);
    EXPECT_EQ(x1, 5);
    EXPECT_EQ(y1, 9);
    EXPECT_EQ(x2, 1);
    EXPECT_EQ(y2, 2);
}

TEST_F(RegionShapeTest, MissingPiecesMakeEveryShapeAnswerOutside)
{
    auto rect = Make<CZarvoRectRegion>();
    rect->SetRect(-1e9f, -1e9f, 1e9f, 1e9f);
    const int e = At(1, 1);
    EXPECT_TRUE(rect->IsInside(e));
    EXPECT_FALSE(rect->IsInside(e + 1)); // not stored
    EXPECT_FALSE(rect->IsInside(-1));

    CZarvoRectRegion unknown;
    EXPECT_EQ(unknown.SetEngineAndParameters(&engine, "FSC", "NOPE"), 1);
    unknown.SetRect(-1e9f, -1e9f, 1e9f, 1e9f);
    EXPECT_EQ(unknown.GetYParameter(), -1);
    EXPECT_FALSE(unknown.IsInside(e));

    CZarvoRectRegion detached;
    detached.SetRect(-1e9f, -1e9f, 1e9f, 1e9f);
    EXPECT_FALSE(detached.IsInside(e));
}

// Parameter numbers reach regions from files; one past the row must not read the next event.
TEST_F(RegionShapeTest, ParameterBeyondTheRowIsOutsideRatherThanReadFromTheNextEvent)
{
    repository.Create(2, false);
    repository.SetParameterName(0, "A", "A", false, false);
    repository.SetParameterName(1, "B", "B", false, false);
    float* row = nullptr;
    for (int i = 0; i < 2; ++i)
    {
        repository.CreateEventA(row);
        row[0] = 5;
        row[1] = 5;
    }
    auto rect = Make<CZarvoRectRegion>("A", "B");
    rect->SetRect(0, 0, 10, 10);
    EXPECT_TRUE(rect->IsInside(0));
    // The region found B at column 1 and still holds that number when the repository is rebuilt
    // with one column. Reading column 1 of event 0 would then land on event 1's value 5, which
    // lies within 0..10 and would wrongly count as inside.
    repository.Create(1, false);
    repository.SetParameterName(0, "A", "A", false, false);
    repository.CreateEventA(row);
    row[0] = 5;
    repository.CreateEventA(row);
    row[0] = 5;
    EXPECT_FALSE(rect->IsInside(0));
}

TEST_F(RegionShapeTest, EllipseRoundsItsAxesBeforeTheTest)
{
    auto ellipse = Make<CZarvoEllipticalRegion>();
    ellipse->SetSettings(0, 0, 10, 5, 0);
    // 10.5 is rounded to 10, which lies exactly on the outline and counts as inside; 10.6 becomes
    // 11 and falls outside.
    EXPECT_TRUE(ellipse->IsInside(At(10.5f, 0)));
    EXPECT_FALSE(ellipse->IsInside(At(10.6f, 0)));
    EXPECT_TRUE(ellipse->IsInside(At(0, 5)));
    EXPECT_FALSE(ellipse->IsInside(At(-10.5f, 0))); // halves round down: -11
    EXPECT_TRUE(ellipse->IsInside(At(-10.4f, 0)));
    EXPECT_FALSE(ellipse->IsInside(At(0, 5.6f)));
}

TEST_F(RegionShapeTest, EllipseSettingsKeepTheirInvariants)
{
    CZarvoEllipticalRegion ellipse;
    float cx, cy, a, b, degrees;
    ellipse.GetSettings(cx, cy, a, b, degrees);
    EXPECT_EQ(cx, 4);
    EXPECT_EQ(a, 1000);
    EXPECT_EQ(b, 600);
    EXPECT_EQ(degrees, 0);
    ellipse.SetSettings(1, 2, 3, 4, 30);
    ellipse.GetSettings(cx, cy, a, b, degrees);
    EXPECT_NEAR(degrees, 30, 1e-4);
}

TEST_F(RegionShapeTest, RotatedEllipseFollowsItsAxes)
{
    auto ellipse = Make<CZarvoEllipticalRegion>();
    // Turned by 90 degrees, the semi-axis of 40 runs along y. An event 39 up is inside, while one
    // 39 to the right is far beyond the short axis of 5.
    ellipse->SetSettings(100, 100, 40, 5, 90);
    EXPECT_TRUE(ellipse->IsInside(At(100, 139)));
    EXPECT_FALSE(ellipse->IsInside(At(139, 100)));
}

// The squares of far events once wrapped around in 32 bits and came out negative, i.e. inside.
TEST_F(RegionShapeTest, FarEventsAreOutsideTheEllipse)
{
    auto ellipse = Make<CZarvoEllipticalRegion>();
    ellipse->SetSettings(0, 0, 10, 5, 0);
    // 46341 is the first whole number whose square no longer fits a signed 32-bit integer, and the
    // square of 65536 is 2^32, which wraps to 0. From 3.0e9 on, the value itself is too large for
    // 32 bits.
    for (const float far : {46341.0f, 50000.0f, 65536.0f, 1.0e6f, 3.0e9f, 1.0e30f})
    {
        EXPECT_FALSE(ellipse->IsInside(At(far, 0))) << far;
        EXPECT_FALSE(ellipse->IsInside(At(0, -far))) << far;
    }
    EXPECT_FALSE(ellipse->IsInside(At(std::numeric_limits<float>::infinity(), 0)));
    EXPECT_FALSE(ellipse->IsInside(At(std::numeric_limits<float>::quiet_NaN(), 0)));
}

TEST_F(RegionShapeTest, EllipseOnTheTimeAxisConvertsValueAndCentreButNotTheAxes)
{
    // Time scale 60: display = value * 4095 / 60 = value * 68.25.
    auto ellipse = Make<CZarvoEllipticalRegion>("TIME", "SSC");
    // The centre 1.0 becomes 68.25, but the 10 is already in display units. Converted as well, it
    // would be 682.5 and both events would fall inside.
    ellipse->SetSettings(1.0f, 0, 10, 5, 0);
    AddEvent(0, 0, 0, 1.1f); // dx = 6.825 -> 7: inside
    AddEvent(0, 0, 0, 1.2f); // dx = 13.65 -> 14: outside, though 0.2 raw units from the centre
    EXPECT_TRUE(ellipse->IsInside(0));
    EXPECT_FALSE(ellipse->IsInside(1));
}

TEST_F(RegionShapeTest, EllipseAndOctagonCompareInDisplayUnitsOfTheLinearScale)
{
    repository.SetLinearScale(8190); // scale 2: display = value / 2
    auto ellipse = Make<CZarvoEllipticalRegion>();
    EXPECT_FLOAT_EQ(ellipse->GetScale(), 2.0f);
    ellipse->SetSettings(0, 0, 10, 5, 0);
    // 20 / 2 = 10 lies on the outline and counts; 22 / 2 = 11 does not.
    EXPECT_TRUE(ellipse->IsInside(At(20, 0)));
    EXPECT_FALSE(ellipse->IsInside(At(22, 0)));

    auto octagon = Make<CZarvoOctagonalRegion>();
    EXPECT_TRUE(octagon->IsInside(At(2, 2))); // vertices and event scale alike
}

struct LogEllipseCase
{
    float x;
    float y;
    bool inside;
};

// Heights in decades are compared as the plots draw them: four decades of the full scale 10000 over 0..4095,
// so an ellipse of semi-axes 1000 and 600 centred at two decades covers what its outline shows, not every
// event of the plot.
TEST_F(RegionShapeTest, EllipseOnLogarithmicHeightsComparesInThePlotsDecades)
{
    repository.SetLinearScale(10000);
    ASSERT_EQ(repository.SetParameterName(kFsc, "FSC-HLog", "FSC-HLog", false, false), 0);
    ASSERT_EQ(repository.SetParameterName(kSsc, "SSC-HLog", "SSC-HLog", false, false), 0);
    auto ellipse = Make<CZarvoEllipticalRegion>("FSC-HLog", "SSC-HLog");
    ellipse->SetSettings(2.0f, 2.0f, 1000, 600, 0);
    // One decade is 4095 / 4 = 1023.75 units, so 0.9 decades make 921 and stay within the
    // semi-axis of 1000. The far corner lies 1.5 decades, about 1536 units, away on both axes.
    const LogEllipseCase cases[] = {
        {2.0f, 2.0f, true},
        {2.9f, 2.0f, true},   // 921 units right
        {3.0f, 2.0f, false},  // 1024 units right
        {1.1f, 2.0f, true},
        {2.0f, 2.58f, true},  // 594 units up
        {2.0f, 2.6f, false},  // 614 units up
        {0.5f, 3.5f, false},  // far corner: held only while decades were divided by the linear scale
        {3.9f, 0.1f, false},
    };
    for (const LogEllipseCase& c : cases)
        EXPECT_EQ(ellipse->IsInside(At(c.x, c.y)), c.inside) << c.x << ", " << c.y;
    // One axis in decades, the other linear: each converts by its own rule.
    auto mixed = Make<CZarvoEllipticalRegion>("FSC-HLog", "FL1");
    mixed->SetSettings(2.0f, 4000.0f, 1000, 600, 0);
    AddEvent(2.9f, 0, 4000.0f);
    AddEvent(2.0f, 0, 5500.0f); // 614 units up
    // The cases above have already added events, so the last two are counted from the end.
    const int last = repository.GetNumEvents() - 1;
    EXPECT_TRUE(mixed->IsInside(last - 1));
    EXPECT_FALSE(mixed->IsInside(last));
}

struct OctagonCase
{
    float x;
    float y;
    bool inside;
};

TEST_F(RegionShapeTest, DefaultOctagonCountsRightEdgesAndNotLeftOnes)
{
    auto octagon = Make<CZarvoOctagonalRegion>();
    // A point on the right edge, (3, 2), counts, while its counterpart on the left, (1, 2), does
    // not. (2.75, 2.7) is still within the slanted corner and (2.9, 2.9) is beyond it.
    const OctagonCase cases[] = {
        {2, 2, true},    {3, 2, true},      {1, 2, false},  {1.5f, 3, false}, {2, 3.01f, false},
        {2, 1.01f, true}, {2.9f, 2.9f, false}, {0, 0, false}, {2.75f, 2.7f, true},
    };
    for (const OctagonCase& c : cases)
        EXPECT_EQ(octagon->IsInside(At(c.x, c.y)), c.inside) << c.x << "," << c.y;
}

// Winding number by summed angles, independent of the crossing count the region uses.
static int windingNumber(const float* xs, const float* ys, double px, double py)
{
    double total = 0;
    for (int i = 0; i < 8; ++i)
    {
        const int j = (i + 1) % 8;
        const double a1 = std::atan2(ys[i] - py, xs[i] - px);
        const double a2 = std::atan2(ys[j] - py, xs[j] - px);
        double d = a2 - a1;
        // Takes the shorter way round, since atan2 jumps at half a turn: from 170 to -170 degrees
        // the difference is -340, which becomes +20.
        while (d > M_PI)
            d -= 2 * M_PI;
        while (d < -M_PI)
            d += 2 * M_PI;
        total += d;
    }
    // Around a closed outline the sum is a whole number of turns except for rounding error, which
    // lround removes.
    return static_cast<int>(std::lround(total / (2 * M_PI)));
}

TEST_F(RegionShapeTest, SelfCrossingOctagonsFollowTheNonZeroWindingRule)
{
    auto octagon = Make<CZarvoOctagonalRegion>();
    // Vertices are numbered 1 to 8; numbers on either side of that are refused with 6.
    EXPECT_EQ(octagon->SetVertex(0, 1, 1), 6);
    EXPECT_EQ(octagon->SetVertex(9, 1, 1), 6);
    float x = 0, y = 0;
    EXPECT_EQ(octagon->GetVertex(9, x, y), 6);

    // The octagram {8/3}: its middle ring is wound twice, where an even-odd rule would say outside.
    float xs[8], ys[8];
    for (int k = 0; k < 8; ++k)
    {
        // Each step moves on by three eighths of a turn, visiting the corners 0, 3, 6, 1, 4, 7, 2,
        // 5. This order makes the outline cross itself.
        const double angle = 2 * M_PI * ((3 * k) % 8) / 8.0;
        xs[k] = static_cast<float>(100 + 100 * std::cos(angle));
        ys[k] = static_cast<float>(100 + 100 * std::sin(angle));
        ASSERT_EQ(octagon->SetVertex(k + 1, xs[k], ys[k]), 0);
    }
    EXPECT_EQ(octagon->GetVertex(2, x, y), 0);
    EXPECT_EQ(x, xs[1]);
    int twice = 0;
    std::srand(7);
    for (int n = 0; n < 3000; ++n)
    {
        // Gives -20.00 to 219.99, so the samples cover the star, which spans 0 to 200, and a
        // margin around it.
        const float px = static_cast<float>(std::rand() % 24000) / 100.0f - 20.0f;
        const float py = static_cast<float>(std::rand() % 24000) / 100.0f - 20.0f;
        const int winding = windingNumber(xs, ys, px, py);
        twice += std::abs(winding) == 2;
        ASSERT_EQ(octagon->IsInside(At(px, py)), winding != 0) << px << "," << py << " winding " << winding;
    }
    // Without enough samples in the ring wound twice, an even-odd rule could pass this test too.
    EXPECT_GT(twice, 50);
}
