// Membership of events in each region kind, in data units through the local frames.
#include "RegionTestRun.h"

#include "regions/TEllipticRegion.h"
#include "regions/THistRegion.h"
#include "regions/TPolyRegion.h"
#include "regions/TQuadRegion.h"
#include "regions/TRectRegion.h"
#include "regions/TThresholdRegion.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{
struct Case
{
    QPointF point;
    bool inside;
};

// Tests all points in one pass, then compares them one by one. The size check guards the indexing;
// when it fails it leaves only this helper, and the calling test goes on.
void expectInside(TRegionBench& bench, const TRegion* region, const std::vector<Case>& cases)
{
    std::vector<QPointF> points;
    for (const Case& c : cases)
        points.push_back(c.point);
    const std::vector<bool> got = bench.inside(region, points);
    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[i], cases[i].inside) << "(" << cases[i].point.x() << ", " << cases[i].point.y() << ")";
}

// A rectangle of the default size, anchored at the middle of its bottom edge. Unturned, a quarter
// of 1000 about x = 500 gives 375 to 625, and half of 200 gives 0 to 100.
TRectRegion* defaultRect(double rotation)
{
    auto* rect = new TRectRegion;
    rect->setParameters("X", "Y");
    rect->setXRange(0, 1000);
    rect->setYRange(0, 200);
    rect->setCenter(QPointF(500, 0));
    rect->setRotation(rotation);
    return rect;
}
} // namespace

TEST(RectRegion, DefaultCoversAQuarterWideAndHalfHigh)
{
    TRegionBench bench;
    TRegion* rect = bench.add(defaultRect(0));
    expectInside(bench, rect, {{{480, 50}, true}, {{370, 50}, false}, {{500, 100}, true}, {{500, -1}, false},
                               {{376, 99}, true}, {{626, 50}, false}});
}

// The turn happens before the scaling by the ranges.
TEST(RectRegion, TurnedAQuarterAboutItsAnchor)
{
    TRegionBench bench;
    TRegion* rect = bench.add(defaultRect(90));
    // In fractions the quarter turn makes the rectangle 0.5 wide to the left of the anchor and
    // 0.125 to either side in height. Scaled by 1000 and 200 that is x from 0 to 500 and y from
    // -25 to 25, so (10, -24) is in and (250, 30) out.
    expectInside(bench, rect, {{{250, 0}, true}, {{250, 30}, false}, {{520, 0}, false}, {{10, -24}, true}});
}

// A stored rectangle whose bottom edge is not on its anchor line holds only what it shows.
TEST(RectRegion, TestsItsBottomEdgeNotTheAnchorLine)
{
    TRegionBench bench;
    auto* rect = defaultRect(0);
    QDomDocument document;
    QDomElement element = document.createElement("region");
    // 0.25 of the Y range of 200 lifts the bottom edge to 50 while the anchor stays at 0, so y =
    // 40 is out and y = 60 in.
    element.setAttribute("bottomRightY", "0.25");
    rect->readXML(document, element, {});
    bench.add(rect);
    expectInside(bench, rect, {{{500, 40}, false}, {{500, 60}, true}, {{500, 100}, true}});
}

TEST(RectRegion, CornerSettersKeepTheMinimumSize)
{
    TRectRegion rect;
    // The new left edge at 0.5 lies beyond the right edge at 0.125. Instead of a negative width,
    // the rectangle keeps its minimum width.
    rect.setTopLeft(QPointF(0.5, 0.6));
    EXPECT_DOUBLE_EQ(rect.rect().bottomRight.x() - rect.rect().topLeft.x(), rect.minWidth());
    // Likewise a bottom at 2.0 lies above the top, and the minimum height must remain.
    rect.setBottomRight(QPointF(0.0, 2.0));
    EXPECT_DOUBLE_EQ(rect.rect().topLeft.y() - rect.rect().bottomRight.y(), rect.minHeight());
}

TEST(RectRegion, TimeBeyondTheRangeCountsAsItsMaximum)
{
    TRegionBench bench;
    bench.run.setKeyword("$TIMESTEP", "0.01");
    auto* rect = new TRectRegion;
    rect->setParameters("Time", "Y");
    rect->setXRange(0, 50);
    rect->setYRange(0, 100);
    // The range ends at 50, inside the rectangle's span. Without the lowering, 60 s would lie past
    // 51.25 and the first case would be out.
    rect->setCenter(QPointF(45, 0));
    bench.add(rect);
    // The rectangle spans 38.75 .. 51.25 in seconds; 6000 ticks are 60 s, tested as 50.
    expectInside(bench, rect, {{{6000, 10}, true}, {{3000, 10}, false}, {{4000, 10}, true}});
}

TEST(EllipticRegion, BoundaryIsInside)
{
    TRegionBench bench;
    auto* ellipse = new TEllipticRegion;
    ellipse->setParameters("X", "Y");
    ellipse->setXRange(0, 1000);
    ellipse->setYRange(0, 100);
    ellipse->setCenter(QPointF(500, 50));
    // The half axes are fractions of the ranges: 0.1 of 1000 reaches from 400 to 600, and 0.2 of
    // 100 from 30 to 70. The points exactly at 600, 400 and 30 count as inside.
    ellipse->setA(0.1);
    ellipse->setB(0.2);
    bench.add(ellipse);
    expectInside(bench, ellipse, {{{600, 50}, true}, {{601, 50}, false}, {{500, 71}, false}, {{500, 69}, true},
                                  {{400, 50}, true}, {{500, 30}, true}});
}

TEST(HistRegion, HalfOpenIntervalAndTimeNotLowered)
{
    TRegionBench bench;
    bench.run.setKeyword("$TIMESTEP", "0.5");
    auto* hist = new THistRegion;
    hist->setParameters("TIME", QString());
    // The ends are given in reverse and are put in order, so the interval runs from 10, included,
    // to 40, left out.
    hist->setLeftRight(40, 10);
    bench.add(hist);
    // Stored values: 20 -> 10 (in), 80 -> 40 (out), 60 -> 30, 100 -> 50 beyond xMax 1: not lowered.
    expectInside(bench, hist, {{{20, 0}, true}, {{19.99f, 0}, false}, {{79.99f, 0}, true}, {{80, 0}, false},
                               {{100, 0}, false}});
}

TEST(HistRegion, EndsStayOrdered)
{
    THistRegion hist;
    hist.setLeftRight(10, 30);
    // A left end moved past the right one changes places with it: 40 against 30 gives 30 to 40.
    hist.setLeft(40);
    EXPECT_EQ(hist.left(), 30);
    EXPECT_EQ(hist.right(), 40);
    // The height is held between 5 and 95.
    hist.setHeight(99);
    EXPECT_EQ(hist.height(), 95);
    hist.setHeight(1);
    EXPECT_EQ(hist.height(), 5);
    THistRegion* copy = static_cast<THistRegion*>(hist.clone());
    EXPECT_EQ(copy->geometry()->labelOffset, QPointF(0.1, 2.0));
    EXPECT_EQ(copy->right(), 40);
    // clone() hands over a new object that the caller must delete.
    delete copy;
}

namespace
{
// A square with sides at 400 and 600 before turning; the rotation is in degrees about (500, 500).
TPolyRegion* square(double rotation)
{
    auto* poly = new TPolyRegion;
    poly->setParameters("X", "Y");
    poly->setXRange(0, 1000);
    poly->setYRange(0, 1000);
    TPolyGeometry geometry = poly->poly();
    geometry.points = QPolygonF({{-0.1, -0.1}, {0.1, -0.1}, {0.1, 0.1}, {-0.1, 0.1}});
    geometry.x0 = geometry.y0 = 500;
    geometry.rotation = rotation;
    poly->setGeometry(geometry);
    return poly;
}
} // namespace

TEST(PolyRegion, SquareZoomedAndTurned)
{
    TRegionBench bench;
    TPolyRegion* plain = square(0);
    bench.add(plain, 0);
    expectInside(bench, plain, {{{450, 450}, true}, {{650, 500}, false}});
    auto* local = static_cast<TPolySubRegion*>(bench.subRegion(plain));
    // Once it is no longer global, the sub-region is tested by its own geometry. Zoom 2 then
    // widens the square to 300 to 700, which takes in 650 but not 710.
    local->setGlobal(false);
    local->setZoom(2);
    expectInside(bench, plain, {{{650, 500}, true}, {{710, 500}, false}});

    TRegionBench turned;
    TPolyRegion* diamond = square(45);
    turned.add(diamond, 3);
    // Turned by 45 degrees, the corners lie about 141 from the centre along the axes. (590, 590)
    // is 90 + 90 = 180 away by the sum of its distances, so it is out, though the unturned square
    // holds it.
    expectInside(turned, diamond, {{{600, 500}, true}, {{590, 590}, false}});
}

TEST(PolyRegion, BowTieByTheEvenOddRule)
{
    TRegionBench bench;
    auto* poly = new TPolyRegion;
    QDomDocument document;
    QDomElement element = document.createElement("region");
    element.setAttribute("xsPar", "X");
    element.setAttribute("ysPar", "Y");
    // The corners (0, 0), (1, 1), (1, 0), (0, 1) cross at (0.5, 0.5), leaving a triangle on the
    // left and one on the right. Reading accepts such a shape, while the editor refuses a drag
    // that makes one.
    element.setAttribute("polyPoints", "0,0,1,1,1,0,0,1");
    poly->readXML(document, element, {});
    bench.add(poly);
    expectInside(bench, poly, {{{0.1, 0.5}, true}, {{0.9, 0.5}, true}, {{0.5, 0.1}, false}, {{0.5, 0.9}, false}});
}

TEST(PolyRegion, CopyKeepsTheLabelOffsetOthersDoNot)
{
    TPolyRegion poly;
    TPolyGeometry geometry = poly.poly();
    geometry.labelOffset = QPointF(0.7, 0.8);
    poly.setGeometry(geometry);
    std::unique_ptr<TRegion> copy(poly.clone());
    EXPECT_EQ(copy->geometry()->labelOffset, QPointF(0.7, 0.8));
    TEllipticRegion ellipse;
    TEllipticGeometry e = ellipse.ellipse();
    e.labelOffset = QPointF(0.7, 0.8);
    ellipse.setGeometry(e);
    std::unique_ptr<TRegion> ellipseCopy(ellipse.clone());
    // The ellipse's copy gets (0.3, 0.0) in place of the offset set above, whereas the polygon's
    // copy keeps its own.
    EXPECT_EQ(ellipseCopy->geometry()->labelOffset, QPointF(0.3, 0.0));
}

TEST(QuadRegion, QuadrantsAndAxisRules)
{
    TRegionBench bench;
    auto* quad = new TQuadRegion;
    quad->setParameters("X", "Y");
    quad->setXRange(0, 1000);
    quad->setYRange(0, 1000);
    quad->setFlags(TQuadRegion::kUpperRight);
    bench.add(quad);
    // The centre is left at its default, the middle of the ranges at (500, 500). A point exactly
    // on the crossing counts as upper right.
    expectInside(bench, quad, {{{600, 600}, true}, {{400, 600}, false}, {{500, 500}, true}, {{600, 400}, false}});
    quad->setFlags(TQuadRegion::kUpperRight | TQuadRegion::kLowerLeft);
    expectInside(bench, quad, {{{600, 600}, true}, {{400, 400}, true}, {{400, 600}, false}, {{600, 400}, false}});
    quad->setFlags(TQuadRegion::kLowerRight);
    quad->setXAngle(30);
    // The X line passes (900, about 731): (900, 600) lies below it.
    expectInside(bench, quad, {{{900, 600}, true}, {{900, 760}, false}});
    quad->setFlags(TQuadRegion::kUpperLeft);
    quad->setXAngle(0);
    // A point on the level X line, left of the crossing, belongs to the upper quadrant.
    expectInside(bench, quad, {{{400, 500}, true}});
}

// Region bits follow the stored selector; a statistic's quadrant leaves it alone.
TEST(QuadRegion, BitsUseTheStoredSelector)
{
    TRegionBench bench;
    auto* quad = new TQuadRegion;
    quad->setParameters("X", "Y");
    quad->setXRange(0, 1000);
    quad->setYRange(0, 1000);
    quad->setFlags(TQuadRegion::kLowerLeft);
    bench.add(quad);
    expectInside(bench, quad, {{{400, 400}, true}, {{600, 600}, false}});
    // Counts the upper right quadrant, which holds one of the two events, though the stored
    // selector is the lower left. The checks after it show that neither the selector nor the bits
    // follow the argument.
    EXPECT_EQ(bench.item->computeCount(quad, TQuadRegion::kUpperRight, nullptr), 1.0);
    EXPECT_EQ(quad->flags(), quint32(TQuadRegion::kLowerLeft));
    expectInside(bench, quad, {{{400, 400}, true}, {{600, 600}, false}});
}

// The centre in data units includes the ranges' minima.
TEST(QuadRegion, CentreIncludesTheRangeMinimum)
{
    TRegionBench bench;
    auto* quad = new TQuadRegion;
    quad->setParameters("X", "Y");
    quad->setXRange(100, 300);
    quad->setYRange(1000, 2000);
    quad->setFlags(TQuadRegion::kUpperRight);
    bench.add(quad);
    // The centre lies at 100 + 0.5 * 200 = 200 and 1000 + 0.5 * 1000 = 1500; the points stand one
    // unit to either side of it.
    expectInside(bench, quad, {{{201, 1501}, true}, {{199, 1501}, false}, {{201, 1499}, false}});
}

TEST(QuadRegion, Limits)
{
    EXPECT_EQ(TQuadRegion::limitXAngle(50), 42);
    EXPECT_EQ(TQuadRegion::limitXAngle(200), 318);
    // Out of bounds, the X angle goes to 42 below 180 and to 318 from 180 on. An angle within the
    // limits comes back as given, even a negative one.
    EXPECT_EQ(TQuadRegion::limitXAngle(180), 318);
    EXPECT_EQ(TQuadRegion::limitXAngle(-10), -10);
    EXPECT_EQ(TQuadRegion::limitYAngle(140), 132);
    EXPECT_EQ(TQuadRegion::limitYAngle(30), 48);
    EXPECT_EQ(TQuadRegion::limitYAngle(300), 48);
    // For the Y line the far side matters too: 140 goes to 132, but 270 and 300 go round to 48.
    EXPECT_EQ(TQuadRegion::limitYAngle(270), 48);
    EXPECT_EQ(TQuadRegion::limitCenter(QPointF(1.2, -0.3)), QPointF(1, 0));
}

TEST(RegionBits, OnlyTheRegionsBitAndOnlyAfterSkippedEvents)
{
    TRegionBench bench;
    auto* rect = defaultRect(0);
    bench.add(rect, 5);
    std::vector<QPointF> points(10, QPointF(500, 50));
    bench.inside(rect, points);
    TRegionBitsIterator it(bench.item, nullptr);
    // Slot 5 sets bit 5, which is 32. Comparing the low 24 bits as a whole also shows that no
    // other bit among them is set; the bits above are masked off.
    for (int i = 0; i < it.count; ++i, it.advance())
        EXPECT_EQ(*it.bits & 0xFFFFFFu, 32u);
}

TEST(RegionBits, AMissingParameterClearsTheBit)
{
    TRegionBench bench;
    auto* rect = defaultRect(0);
    rect->setParameters("X", "Absent");
    bench.add(rect, 2);
    // Both points would lie in the rectangle if its second parameter were found, so false comes
    // from the missing parameter alone.
    const std::vector<bool> got = bench.inside(rect, {QPointF(500, 50), QPointF(480, 20)});
    EXPECT_EQ(got, (std::vector<bool> {false, false}));
}

// A run large enough to be marked by several threads gets each event's own test in its bit, for every
// kind, from its first event to its last.
TEST(RegionBits, ALargeRunsBitsAreEachEventsOwnTest)
{
    struct Kind
    {
        const char* name;
        // A function rather than a finished region, so that each pass of the loop creates its own
        // for a new bench.
        std::function<TRegion*()> make;
    };
    const Kind kinds[] = {
        {"rectangle", [] { return defaultRect(30); }},
        {"ellipse",
         [] {
             auto* ellipse = new TEllipticRegion;
             ellipse->setParameters("X", "Y");
             ellipse->setXRange(0, 1000);
             ellipse->setYRange(0, 1000);
             ellipse->setCenter(QPointF(500, 500));
             ellipse->setA(0.3);
             ellipse->setB(0.1);
             ellipse->setRotation(25);
             return ellipse;
         }},
        {"histogram",
         [] {
             auto* hist = new THistRegion;
             hist->setParameters("X", QString());
             hist->setLeftRight(300, 700);
             return hist;
         }},
        {"quadrants",
         [] {
             auto* quad = new TQuadRegion;
             quad->setParameters("X", "Y");
             quad->setXRange(0, 1000);
             quad->setYRange(0, 1000);
             quad->setXAngle(20);
             quad->setFlags(TQuadRegion::kUpperRight | TQuadRegion::kLowerLeft);
             return quad;
         }},
        {"polygon", [] { return square(35); }},
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(0.0f, 1000.0f);
    // The odd count cannot be split evenly among two, four or eight threads, so blocks of unequal
    // length are covered as well.
    std::vector<QPointF> points(300007);
    for (QPointF& point : points)
        point = QPointF(spread(random), spread(random));
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        TRegionBench bench;
        TRegion* region = bench.add(kind.make(), 3);
        const std::vector<bool> got = bench.inside(region, points);
        ASSERT_EQ(got.size(), points.size());
        const TSubRegion* subRegion = bench.subRegion(region);
        ASSERT_TRUE(subRegion);
        TRegionBitsIterator it(bench.item, nullptr);
        size_t inside = 0;
        for (size_t i = 0; i < points.size(); ++i, it.advance())
        {
            // The marked bit is compared with a direct test of the same event. The iterator must
            // advance in step with i, or the two would speak of different events.
            ASSERT_EQ(got[i], subRegion->contains(it, region->flags())) << i;
            inside += got[i];
        }
        // Some events must be in and some out; otherwise the comparison would also pass for a
        // region that gives every event the same answer.
        EXPECT_GT(inside, 0u);
        EXPECT_LT(inside, points.size());
    }
}

TEST(ThresholdRegion, IsARegionOfKindFiveWithoutSubRegions)
{
    TTestRun run;
    TThresholdRegion* threshold = run.thresholdRegion();
    ASSERT_TRUE(threshold);
    EXPECT_EQ(threshold->regionKind(), 5);
    // It has no sub-region and cannot be copied: both calls give null, so code that handles
    // regions of any kind must check the results.
    EXPECT_FALSE(threshold->createSubRegion());
    EXPECT_FALSE(threshold->clone());
    EXPECT_FALSE(threshold->isEditable());
}
