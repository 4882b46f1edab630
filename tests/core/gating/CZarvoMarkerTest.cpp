/*
 * Checks how gating markers decide which events they hold: a tilted line, an interval, a four-way
 * split and a cluster label. Tests store events in the fixture's repository, tie a marker to the
 * fixture's engine and then ask about an event by its row index, so the event has to be stored
 * first. The quadrant marker works through two line markers, so the strict comparison and the 80
 * degree limit of the line show up again in its tests. Calls that return a code give 0 on success
 * and 1 on refusal, and some tests also check what a refusal leaves behind.
 */
#include "GatingTestSupport.h"

#include "gating/CZarvoCluster.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoQuadstatMarker.h"

#include <limits>
#include <memory>
#include <vector>

using namespace gating_test;

namespace
{
struct ShapeMarkerTest : GatingFixture
{
    // Returns the row index of the event just added, which is the last row, so a test can store an
    // event and query it in one expression.
    int At(float x, float y, float fl1 = 0.0f)
    {
        AddEvent(x, y, fl1);
        return repository.GetNumEvents() - 1;
    }

    // Quadrant q gets colour 10 + q, so a result of Evaluate can be told apart from a bare
    // quadrant number: quadrant 3 evaluates to 13.
    std::unique_ptr<CZarvoQuadstatMarker> Quadrants()
    {
        auto marker = std::make_unique<CZarvoQuadstatMarker>();
        EXPECT_EQ(marker->SetEngineAndParameters(&engine, "FSC", "SSC"), 0);
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(marker->SetQuadrantColor(q, 10 + q), 0);
        return marker;
    }
};
} // namespace

TEST_F(ShapeMarkerTest, DotPlotMarkerHoldsTheEventsRightOfItsLine)
{
    CZarvoDotPlotMarker line;
    ASSERT_EQ(line.SetEngineAndParameters(&engine, "FSC", "SSC"), 0);
    line.SetIntercept(100);
    // The comparison is strict: at angle 0 an event lying exactly on the intercept is outside, and
    // y plays no part.
    EXPECT_FALSE(line.IsInside(At(100, 7)));
    EXPECT_TRUE(line.IsInside(At(100.5f, -300)));
    ASSERT_EQ(line.SetAngle(45), 0);
    line.SetIntercept(0);
    // At 45 degrees with intercept 0 the line is x = y, so x = 10 is right of it at y = 5 while x
    // = 4 is not.
    EXPECT_TRUE(line.IsInside(At(10, 5)));
    EXPECT_FALSE(line.IsInside(At(4, 5)));
}

TEST_F(ShapeMarkerTest, DotPlotMarkerAngleStaysWithinEightyDegrees)
{
    CZarvoDotPlotMarker line;
    EXPECT_EQ(line.SetAngle(80), 0);
    EXPECT_EQ(line.SetAngle(-80), 0);
    EXPECT_EQ(line.SetAngle(80.5f), 1);
    EXPECT_EQ(line.SetAngle(-81), 1);
    // NaN compares false with both limits, so a check that only looks for values below -80 or
    // above 80 would let it through.
    EXPECT_EQ(line.SetAngle(std::numeric_limits<float>::quiet_NaN()), 1);
    // The three refused angles leave the last accepted one in place.
    EXPECT_EQ(line.GetAngle(), -80);
}

TEST_F(ShapeMarkerTest, DotPlotMarkerBringsATimeAxisToTheLinearScale)
{
    // Linear 4095, time scale 60: a time value t compares as t * 68.25.
    CZarvoDotPlotMarker line;
    ASSERT_EQ(line.SetEngineAndParameters(&engine, "TIME", "SSC"), 0);
    line.SetIntercept(100);
    AddEvent(0, 0, 0, 1.5f); // 102.4
    AddEvent(0, 0, 0, 1.4f); // 95.55
    EXPECT_TRUE(line.IsInside(0));
    EXPECT_FALSE(line.IsInside(1));
}

TEST_F(ShapeMarkerTest, HistogramMarkerIntervalIsInclusiveAndEmptyWhenReversed)
{
    CZarvoHistogramMarker marker;
    ASSERT_EQ(marker.SetEngineAndParameters(&engine, "FL1"), 0);
    marker.SetLowerBound(10);
    marker.SetUpperBound(20);
    EXPECT_TRUE(marker.IsInside(At(0, 0, 10)));
    EXPECT_TRUE(marker.IsInside(At(0, 0, 20)));
    EXPECT_FALSE(marker.IsInside(At(0, 0, 20.5f)));
    marker.SetLowerBound(20);
    marker.SetUpperBound(10);
    // With the bounds at 20 and 10 no value is both at least 20 and at most 10, so 15 is outside;
    // the marker does not swap them.
    EXPECT_FALSE(marker.IsInside(At(0, 0, 15)));
    QString name;
    marker.GetParamName(name);
    EXPECT_EQ(name, "FL1");
    EXPECT_EQ(marker.GetLabelHeight(), 50);
    CZarvoHistogramMarker unknown;
    EXPECT_EQ(unknown.SetEngineAndParameters(&engine, "NOPE"), 1);
    EXPECT_EQ(unknown.GetParameter(), -1);
    EXPECT_EQ(unknown.SetEngineAndParameters(nullptr, "FL1"), 1);
}

TEST_F(ShapeMarkerTest, QuadrantMarkerSortsEventsByItsCentre)
{
    auto marker = Quadrants();
    ASSERT_EQ(marker->SetCentre(100, 200, 0, 0), 0);
    struct Case
    {
        float x, y;
        int quadrant;
    } cases[] = {{150, 250, 3}, {150, 150, 1}, {50, 250, 2}, {100, 200, 0}, {50, 150, 0}, {100.5f, 200, 1}};
    for (const Case& c : cases)
    {
        const int e = At(c.x, c.y);
        EXPECT_EQ(marker->EvaluateQuadrant(e), c.quadrant) << c.x << "," << c.y;
        EXPECT_EQ(marker->Evaluate(e), 10 + c.quadrant);
    }
    float x, y, a, b;
    ASSERT_EQ(marker->GetCentre(x, y, a, b), 0);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    // The four quadrants cover the whole plane, so membership is true even for a row beyond the
    // stored events; only the quadrant number separates events.
    EXPECT_TRUE(marker->IsInside(repository.GetNumEvents() + 5));
    EXPECT_EQ(marker->SetQuadrantColor(4, 1), 1);
    EXPECT_EQ(marker->GetQuadrantColor(-1), -1);
}

TEST_F(ShapeMarkerTest, RotatedQuadrantArmsStillCrossAtTheCentre)
{
    auto marker = Quadrants();
    ASSERT_EQ(marker->SetCentre(100, 200, 30, -20), 0);
    float x, y, a, b;
    ASSERT_EQ(marker->GetCentre(x, y, a, b), 0);
    EXPECT_NEAR(x, 100, 1e-3);
    EXPECT_NEAR(y, 200, 1e-3);
    EXPECT_EQ(a, 30);
    EXPECT_EQ(b, -20);
    // The tangent of 30 degrees is about 0.577, so 50 above the centre the arm has moved from x =
    // 100 to about 128.9. The two probes at 130 and 128 lie on either side of it.
    EXPECT_TRUE(marker->GetLineA()->IsInside(At(100 + 0.58f * 50 + 1, 250))); // right of the tilted arm
    EXPECT_FALSE(marker->GetLineA()->IsInside(At(100 + 0.58f * 50 - 1, 250)));
}

// A refused angle once left its arm at the old angle with an intercept computed for the new one.
TEST_F(ShapeMarkerTest, RefusedCentreChangesNeitherArm)
{
    auto marker = Quadrants();
    ASSERT_EQ(marker->SetCentre(100, 200, 10, -10), 0);
    const float interceptA = marker->GetLineA()->GetIntercept();
    const float interceptB = marker->GetLineB()->GetIntercept();
    // Either angle can be the bad one, so both arms have to be checked before the first is moved.
    // The values read below must still describe the centre (100, 200).
    EXPECT_EQ(marker->SetCentre(500, 600, 85, 0), 1);
    EXPECT_EQ(marker->SetCentre(500, 600, 0, -81), 1);
    EXPECT_EQ(marker->SetCentre(500, 600, 45, 45), 1); // the arms would be one line
    EXPECT_EQ(marker->GetLineA()->GetIntercept(), interceptA);
    EXPECT_EQ(marker->GetLineB()->GetIntercept(), interceptB);
    EXPECT_EQ(marker->GetLineA()->GetAngle(), 10);
    float x, y, a, b;
    ASSERT_EQ(marker->GetCentre(x, y, a, b), 0);
    EXPECT_NEAR(x, 100, 1e-3);
    EXPECT_NEAR(y, 200, 1e-3);
}

TEST_F(ShapeMarkerTest, QuadrantMarkerWithoutLinesReportsErrorsInsteadOfCrashing)
{
    CZarvoQuadstatMarker marker;
    float x, y, a, b;
    EXPECT_EQ(marker.SetParameters("FSC", "SSC"), 1);
    EXPECT_EQ(marker.SetCentre(1, 2, 0, 0), 1);
    EXPECT_EQ(marker.GetCentre(x, y, a, b), 1);
    const int e = At(1, 1);
    EXPECT_EQ(marker.Evaluate(e), -1);
    EXPECT_EQ(marker.EvaluateQuadrant(e), -1);
    EXPECT_EQ(marker.SetEngineAndParameters(nullptr, "FSC", "SSC"), 1);
    EXPECT_FALSE(marker.HasLines());
    EXPECT_EQ(marker.AttachLines(&engine, nullptr, nullptr), 1);
}

TEST_F(ShapeMarkerTest, QuadrantMarkerPlacedBeforeItsParametersTakesThemLater)
{
    CZarvoQuadstatMarker marker;
    // The call reports failure for its parameters but still creates the two lines, so a centre can
    // be placed before the axes are known.
    EXPECT_EQ(marker.SetEngineAndParameters(&engine, "", ""), 1);
    ASSERT_TRUE(marker.HasLines());
    ASSERT_EQ(marker.SetCentre(100, 200, 0, 0), 0);
    const int e = At(150, 250);
    // Without axes neither arm counts the event as inside, which gives quadrant 0; once the
    // parameters are set the same event moves to 3 and the centre is kept.
    EXPECT_EQ(marker.EvaluateQuadrant(e), 0);
    ASSERT_EQ(marker.SetParameters("FSC", "SSC"), 0);
    EXPECT_EQ(marker.EvaluateQuadrant(e), 3);
}

TEST_F(ShapeMarkerTest, AttachedLinesBecomeTheMarkersOwn)
{
    auto* lineA = new CZarvoDotPlotMarker;
    auto* lineB = new CZarvoDotPlotMarker;
    lineA->SetEngineAndParameters(&engine, "FL1", "SSC");
    // The second line has the axes swapped because it compares y against a position along x. The
    // marker therefore takes its x parameter from line A and its y parameter from line B.
    lineB->SetEngineAndParameters(&engine, "SSC", "FL1");
    lineA->SetIntercept(10);
    lineB->SetIntercept(20);
    CZarvoQuadstatMarker marker;
    ASSERT_EQ(marker.AttachLines(&engine, lineA, lineB), 0);
    EXPECT_EQ(marker.GetXParameter(), kFl1);
    EXPECT_EQ(marker.GetYParameter(), kSsc);
    // FL1 = 15 exceeds 10 and SSC = 30 exceeds 20, so both arms hold the event: 1 + 2 = 3.
    EXPECT_EQ(marker.EvaluateQuadrant(At(0, 30, 15)), 3);
    // Handing the same lines in again must not free them.
    ASSERT_EQ(marker.AttachLines(&engine, lineA, lineB), 0);
    EXPECT_EQ(marker.EvaluateQuadrant(At(0, 10, 15)), 1);
}

TEST_F(ShapeMarkerTest, ClusterReadsOnlyTheLabelsItWasGiven)
{
    const std::vector<qint32> labels = {3, 1, 3};
    for (int i = 0; i < 5; ++i)
        At(i, i);
    CZarvoCluster cluster;
    cluster.SetClusterNumber(3);
    EXPECT_FALSE(cluster.IsInside(0)); // no engine
    cluster.SetEngine(&engine);
    EXPECT_FALSE(cluster.IsInside(0)); // no labels
    cluster.SetLabels(labels.data(), static_cast<int>(labels.size()));
    EXPECT_TRUE(cluster.IsInside(0));
    EXPECT_FALSE(cluster.IsInside(1));
    EXPECT_TRUE(cluster.IsInside(2));
    EXPECT_FALSE(cluster.IsInside(3)); // stored, but not labelled
    EXPECT_FALSE(cluster.IsInside(-1));
    EXPECT_FALSE(cluster.IsInside(1000000));
    // Filled with 9 so that an entry the call leaves unwritten would show; rows outside the
    // cluster, including the two without a label, must be set to 0.
    std::vector<quint8> inside(5, 9);
    ZarvoEventRows rows;
    ASSERT_TRUE(ZarvoFetchEventRows(repository, 0, 5, rows));
    cluster.IsInsideRows(rows, inside.data());
    EXPECT_EQ(inside, (std::vector<quint8>{1, 0, 1, 0, 0}));
}
