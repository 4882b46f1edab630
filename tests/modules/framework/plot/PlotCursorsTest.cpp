// Cross, threshold and line cursors dragged on an offscreen panel.
#include "PlotTestSupport.h"

#include "plot/KrelSysteme32.h"
#include "plot/ZRVEllipseCursor.h"
#include "plot/ZRVOctagonalCursor.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace Vcl;

// The drags end outside the area, and the position stops exactly at the axis limit. Data y grows
// upward, so 50 pixels above the area reads as 1000 and 70 pixels below it as 0. The setters store
// 5000 and -20 as given, although a graph is attached.
TEST(PlotCursors, CrossDragStopsAtTheAxisRangeWhileWrittenPositionsAreNot)
{
    struct Case
    {
        QPoint offset; // from the plot area's top-left
        long double x, y;
    };
    // Measures the area, because the case table needs its width and height before the plot under
    // test exists. The offsets fit as long as each TDragPlot is laid out to the same size.
    TDragPlot probe;
    const TRect a = probe.Area();
    const Case cases[] = {
        {{a.Width() + 80, -50}, 1000, 1000}, // past the right and the top
        {{-60, a.Height() + 70}, 0, 0},       // past the left and the bottom
    };
    for (const Case& c : cases)
    {
        TDragPlot plot;
        TKrelCrossCursor cross;
        cross.SetposX(500);
        cross.SetposY(500);
        plot.Attach(cross);
        // The press has to hit the crossing, which was written to (500, 500) just before. The
        // release is given in pixels from the area's corner, since its point lies outside the axis
        // range.
        plot.Drag(plot.At(500, 500), QPoint(plot.Area().Left, plot.Area().Top) + c.offset);
        EXPECT_EQ(plot.changes, 1);
        EXPECT_EQ(cross.posX(), c.x);
        EXPECT_EQ(cross.posY(), c.y);
    }
    TDragPlot plot;
    TKrelCrossCursor cross;
    plot.Attach(cross);
    cross.SetposX(5000);
    cross.SetposY(-20);
    EXPECT_EQ(cross.posX(), 5000);
    EXPECT_EQ(cross.posY(), -20);
}

// Limits of 0 and 0 count as none, so a drag to 950 is kept within the axis's 0..1000. With limits
// 200..600 the same drag ends at 600, and a drag to 50 ends at 200.
TEST(PlotCursors, ThresholdFollowsTheWholeRangeOnlyWithoutItsOwnLimits)
{
    struct Case
    {
        TOrientation orientation;
        long double min, max;
        long double target; // where the drag ends, in data units past the limits
        long double expected;
    };
    const Case cases[] = {
        {horizontal, 0, 0, 950, 950},
        {horizontal, 200, 600, 950, 600},
        {horizontal, 200, 600, 50, 200},
        {vertical, 0, 0, 30, 30},
        {vertical, 300, 700, 900, 700},
    };
    for (const Case& c : cases)
    {
        TDragPlot plot;
        TKrelThresHold threshold;
        threshold.Orientation = c.orientation;
        threshold.ThresHoldMin = c.min;
        threshold.ThresHoldMax = c.max;
        threshold.SetPosition(400);
        plot.Attach(threshold);
        const QPoint from = plot.At(400, 400);
        // The target is used for both coordinates, so one drag serves both orientations: a
        // horizontal threshold is then read on the y axis, a vertical one on the x axis.
        const QPoint to = plot.At(c.target, c.target);
        plot.Drag(from, to);
        EXPECT_EQ(plot.changes, 1);
        // A dropped threshold holds the value of a pixel, which need not be the round number aimed
        // at. Both values are turned into pixels of the same axis before they are compared.
        const int pixel = c.orientation == horizontal ? plot.y.ValueToPixel(plot.Area(), threshold.Position())
                                                      : plot.x.ValueToPixel(plot.Area(), threshold.Position());
        const int expected = c.orientation == horizontal ? plot.y.ValueToPixel(plot.Area(), c.expected)
                                                         : plot.x.ValueToPixel(plot.Area(), c.expected);
        EXPECT_EQ(pixel, expected) << c.min << " " << c.max << " " << double(c.target);
    }
}

// SetPosition limits the value to the axis range once a graph is there. The 5000 is written a
// second time after attaching, so the clamp to 1000 that is checked here is the setter's own and
// not an effect of attaching.
TEST(PlotCursors, ThresholdWrittenWithAGraphIsClampedToItsAxis)
{
    TDragPlot plot;
    TKrelThresHold threshold;
    threshold.SetPosition(5000); // no graph yet: kept
    EXPECT_EQ(threshold.Position(), 5000);
    plot.Attach(threshold);
    threshold.SetPosition(5000);
    EXPECT_EQ(threshold.Position(), 1000);
}

// The left end is pulled from 200 over the right end at 400 and dropped at 700. After the release
// PosMin holds the old right end, 400, and PosMax the dropped end, so PosMin < PosMax holds again.
TEST(PlotCursors, LineCursorDraggedByItsLeftEndPastItsRightIsSwappedAtRelease)
{
    TDragPlot plot;
    TKrelLineCursorEx line;
    line.SetPosMin(200);
    line.SetPosMax(400);
    line.SetPosY(500);
    plot.Attach(line);
    plot.Drag(plot.At(200, 500), plot.At(700, 500));
    EXPECT_EQ(plot.changes, 1);
    EXPECT_LT(line.PosMin(), line.PosMax());
    // The end that was not dragged keeps its written value, hence the tiny tolerance. The dragged
    // end comes from a pixel and may be off by one pixel's worth of data, 1000 over the width.
    EXPECT_NEAR(double(line.PosMin()), 400, 1e-9);
    EXPECT_NEAR(double(line.PosMax()), 700, 1000.0 / plot.Area().Width());
}

TEST(PlotCursors, LineCursorEndsOnOnePixelAreSpreadToOnePixel)
{
    // One end dragged onto the other's pixel: the left end stops one pixel short, the right end one beyond.
    for (const bool leftEnd : {true, false})
    {
        TDragPlot plot;
        TKrelLineCursorEx line;
        line.SetPosY(500);
        line.SetPosMin(300);
        line.SetPosMax(400);
        plot.Attach(line);
        // Both pixels are worked out from the plot's own area, so they are panel coordinates. They
        // serve as the ends of the drag and as the expected values.
        const int xMin = plot.x.ValueToPixel(plot.Area(), 300);
        const int xMax = plot.x.ValueToPixel(plot.Area(), 400);
        const int row = plot.At(0, 500).y();
        if (leftEnd)
            plot.Drag({xMin, row}, {xMax, row});
        else
            plot.Drag({xMax, row}, {xMin, row});
        EXPECT_EQ(plot.changes, 1);
        const int lo = plot.x.ValueToPixel(plot.Area(), line.PosMin());
        const int hi = plot.x.ValueToPixel(plot.Area(), line.PosMax());
        // The dragged end gives way and the other stays. If the ends were at pixels 120 and 160,
        // the left end dragged onto the right would give 159 and 160, the right end dragged onto
        // the left 120 and 121.
        EXPECT_EQ(lo, leftEnd ? xMax - 1 : xMin) << leftEnd;
        EXPECT_EQ(hi, leftEnd ? xMax : xMin + 1) << leftEnd;
    }
}

// On the 0..1000 axis the bar is held within 200..900: 990 ends at 900, 20 ends at 200, and 600 is
// kept. With CanChangeYPos off the bar stays at 500, yet OnChange is still raised once.
TEST(PlotCursors, ShiftDragKeepsTheBarBetweenTwentyAndNinetyPercent)
{
    struct Case
    {
        bool canChange;
        long double target, expected;
    };
    const Case cases[] = {{true, 990, 900}, {true, 20, 200}, {true, 600, 600}, {false, 990, 500}};
    for (const Case& c : cases)
    {
        TDragPlot plot;
        TKrelLineCursorEx line;
        line.CanChangeYPos = c.canChange;
        line.SetPosMin(200);
        line.SetPosMax(600);
        line.SetPosY(500);
        plot.Attach(line);
        // Through the window, so that the application's modifier state holds Shift as the cursor reads it.
        plot.panel.show();
        QTest::keyPress(plot.panel.windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
        ASSERT_TRUE(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
        // The press at x 400 is in the middle of the bar from 200 to 600, away from both ends, so
        // the bar as a whole is taken.
        plot.Drag(plot.At(400, 500), plot.At(400, c.target), Qt::ShiftModifier);
        // The modifier state belongs to the application, not to this plot. Left pressed, Shift
        // would still be held in the next case and in later tests.
        QTest::keyRelease(plot.panel.windowHandle(), Qt::Key_Shift);
        EXPECT_EQ(plot.changes, 1);
        const int pixel = plot.y.ValueToPixel(plot.Area(), line.PosY());
        EXPECT_EQ(pixel, plot.y.ValueToPixel(plot.Area(), c.expected)) << double(c.target);
        // Equal pixels would still allow a value slightly past a limit, so the limits are checked
        // in data units as well.
        EXPECT_GE(line.PosY(), 200);
        EXPECT_LE(line.PosY(), 900);
    }
}

TEST(PlotCursors, GraphSetToNoneDetachesWithoutTouchingTheArea)
{
    TDragPlot plot;
    TKrelCrossCursor cross;
    plot.Attach(cross);
    const TRect area = cross.CursorArea();
    // An empty area would make the comparisons below pass without showing that the rectangle was
    // kept.
    ASSERT_FALSE(area.IsEmpty());
    cross.SetGraph(nullptr);
    EXPECT_EQ(plot.graph.CursorCount(), 0);
    EXPECT_EQ(cross.CursorArea().Left, area.Left);
    EXPECT_EQ(cross.CursorArea().Right, area.Right);
    EXPECT_EQ(cross.CursorArea().Bottom, area.Bottom);
}

namespace
{
// Handle rectangles are relative to the plot area's corner, while Drag takes panel pixels, so the
// area's origin is added: with area.Left 40 and handle.Left 100 the x is 142. The point lies two
// pixels inside the handle's corner and would miss a handle less than three pixels wide or high.
QPoint HandleCentre(const TRect& area, const TRect& handle)
{
    return {area.Left + handle.Left + 2, area.Top + handle.Top + 2};
}
} // namespace

// A handle dropped next to the centre asks for an axis of almost no length, and the cursor stops
// at 60 own units instead. Handle 1 sets Axis1 and handle 2 sets Axis2.
TEST(PlotGates, EllipseHandleDraggedOntoTheCentreLeavesSixty)
{
    for (const int handle : {1, 2})
    {
        TDragPlot plot;
        TZRVEllipseCursor ellipse;
        ellipse.SetGraph(&plot.graph);
        ellipse.SetPosX(500);
        ellipse.SetPosY(500);
        plot.Attach(ellipse);
        ASSERT_EQ(plot.changes, 1); // the first drawing tells the owner where it is
        const TRect area = plot.Area();
        const QPoint from = HandleCentre(area, handle == 1 ? ellipse.Handle1() : ellipse.Handle2());
        // One pixel is 4095 / width own units and has to stay below 60 for the limit to show, so
        // the area must be at least 69 pixels wide.
        plot.Drag(from, plot.At(500, 500) + QPoint(1, 0));
        EXPECT_EQ(plot.changes, 2);
        EXPECT_EQ(handle == 1 ? ellipse.Axis1() : ellipse.Axis2(), 60) << handle;
        // The axis that was not dragged keeps the length a new ellipse has, since the test writes
        // neither: 1000 for Axis1 and 600 for Axis2.
        EXPECT_EQ(handle == 1 ? ellipse.Axis2() : ellipse.Axis1(), handle == 1 ? 600 : 1000);
    }
}

// Axis 2 stands at a right angle to axis 1, and Angle() is that of axis 1, hence the 90 degrees
// taken off. From (500, 500) to (300, 800) the direction is atan2(300, -200), about 123.7 degrees,
// so the angle becomes about 33.7. The length is about 360.6 data units, or 1476 own units.
// Rounding to pixels shifts these figures slightly.
TEST(PlotGates, EllipseAxisTwoHandleTurnsTheAngleToItsDirectionLessNinety)
{
    TDragPlot plot;
    TZRVEllipseCursor ellipse;
    ellipse.SetGraph(&plot.graph);
    ellipse.SetPosX(500);
    ellipse.SetPosY(500);
    plot.Attach(ellipse);
    const TRect area = plot.Area();
    const QPoint to = plot.At(300, 800);
    plot.Drag(HandleCentre(area, ellipse.Handle2()), to);
    EXPECT_EQ(plot.changes, 2);
    // The pointer in own units, y upward, from the panel pixel: 4095 over the area's width and height.
    const double ox = 4095.0 * (to.x() - area.Left) / area.Width();
    const double oy = 4095.0 * (area.Bottom - to.y()) / area.Height();
    const double dx = ox - ellipse.Centre().x(), dy = oy - ellipse.Centre().y();
    EXPECT_NEAR(ellipse.Angle(), std::atan2(dy, dx) * 180 / M_PI - 90, 0.01);
    EXPECT_NEAR(ellipse.Axis2(), std::hypot(dx, dy), 0.5);
}

namespace
{
// The centre of an elliptical gate or a quadrant cursor, written and read in data units.
struct TCentreAccess
{
    std::function<std::unique_ptr<TKrelCustomCursor>()> make;
    std::function<void(TKrelCustomCursor&, double, double)> set;
    std::function<QPointF(TKrelCustomCursor&)> get;
};

// Builds the three functions for one cursor class from its accessors. These are template arguments
// because the classes spell them differently, SetPosX against SetPosx. The casts down from
// TKrelCustomCursor are unchecked, so set and get must be given a cursor that the same entry's
// make created.
template <typename Cursor, void (Cursor::*SetX)(double), void (Cursor::*SetY)(double), double (Cursor::*GetX)() const,
          double (Cursor::*GetY)() const>
TCentreAccess CentreOf()
{
    return {[] { return std::make_unique<Cursor>(); },
            [](TKrelCustomCursor& c, double x, double y) {
                (static_cast<Cursor&>(c).*SetX)(x);
                (static_cast<Cursor&>(c).*SetY)(y);
            },
            [](TKrelCustomCursor& c) {
                return QPointF((static_cast<Cursor&>(c).*GetX)(), (static_cast<Cursor&>(c).*GetY)());
            }};
}
} // namespace

// Follows a written centre through three states: no graph, a graph without layout, and a drawn
// plot. In each the getters return the written numbers, on linear and on logarithmic axes.
TEST(PlotGates, CentreReadsBackTheDataValuesWritten)
{
    struct Case
    {
        bool logarithmic;
        double x, y;
    };
    const Case cases[] = {{false, 250, 700}, {false, 10, 990}, {true, 30, 4000}, {true, 2, 150}};
    const TCentreAccess kinds[] = {
        CentreOf<TZRVEllipseCursor, &TZRVEllipseCursor::SetPosX, &TZRVEllipseCursor::SetPosY, &TZRVEllipseCursor::PosX,
                 &TZRVEllipseCursor::PosY>(),
        CentreOf<TKrelObliqueCrossCursor, &TKrelObliqueCrossCursor::SetPosx, &TKrelObliqueCrossCursor::SetPosy,
                 &TKrelObliqueCrossCursor::Posx, &TKrelObliqueCrossCursor::Posy>()};
    for (const TCentreAccess& kind : kinds)
        for (const Case& c : cases)
        {
            TDragPlot plot;
            if (c.logarithmic)
                for (TKrelAxes32* axis : {&plot.x, &plot.y})
                {
                    // Both axes are prepared before the cursor is attached, so its first drawing
                    // already uses the logarithmic scale. The range 1..10000 holds the values of
                    // both logarithmic cases, also when x and y are swapped further down.
                    axis->SetLogMin(1);
                    axis->SetLogMax(10000);
                    axis->SetLogarithmic(true);
                }
            auto cursor = kind.make();
            kind.set(*cursor, c.x, c.y); // no graph yet: kept until the first drawing
            // QPointF's == is a fuzzy comparison. It forgives rounding in the last digits, but not
            // a value moved to the nearest pixel.
            EXPECT_EQ(kind.get(*cursor), QPointF(c.x, c.y));
            plot.Attach(*cursor);
            EXPECT_EQ(plot.changes, 1);
            auto early = kind.make(); // a graph, but no layout yet: the area is empty
            TKrelGraph32 unlaid;
            TKrelAxes32 ux, uy;
            unlaid.SetAxeX1(&ux);
            unlaid.SetAxeY1(&uy);
            early->SetGraph(&unlaid);
            kind.set(*early, c.x, c.y);
            EXPECT_EQ(kind.get(*early), QPointF(c.x, c.y));
            // early was created before unlaid and therefore outlives it. Detaching here keeps the
            // cursor from pointing at a graph that is already destroyed when its own destructor
            // runs.
            early->SetGraph(nullptr);
            EXPECT_EQ(plot.changes, 1);
            // Drawn, the written position still reads as written, not as its pixel's value: it is analysed
            // as typed.
            EXPECT_EQ(kind.get(*cursor), QPointF(c.x, c.y)) << c.logarithmic;
            // Written again with x and y exchanged, now that the plot is laid out and drawn: (250,
            // 700) becomes (700, 250). A getter that still returned the earlier centre would fail
            // here.
            kind.set(*cursor, c.y, c.x);
            EXPECT_EQ(kind.get(*cursor), QPointF(c.y, c.x)) << c.logarithmic;
            cursor->SetGraph(nullptr);
        }
}

namespace
{
// Own units of a panel pixel, y upward, computed here from the area alone.
QPointF OwnUnits(const TRect& area, QPoint pixel)
{
    // Own units run from 0 to 4095 across the area, whatever the axes show. Panel pixels grow
    // downward, so y is measured from Bottom: in an area 200 pixels high, a pixel 50 above the
    // bottom gives 4095 * 50 / 200 = 1023.75.
    return {4095.0 * (pixel.x() - area.Left) / area.Width(), 4095.0 * (area.Bottom - pixel.y()) / area.Height()};
}

// A square octagon about (2000, 2000) in data units on the 0..1000 axes: vertices written in data units.
void PlaceOctagon(TZRVOctagonalCursor& gate, TDragPlot& plot)
{
    // The graph is set before the vertices, which are given in data units, so that the axes are
    // known when they are written.
    gate.SetGraph(&plot.graph);
    const QPointF v[8] = {{450, 650}, {550, 650}, {650, 550}, {650, 450}, {550, 350}, {450, 350}, {350, 450}, {350, 550}};
    // SetVertex, GetVertex and Handle count from 1, while Vertices() is indexed from 0: v[1], the
    // point (550, 650), is vertex 2 and is read back as Vertices()[1].
    for (int i = 0; i < 8; ++i)
        gate.SetVertex(i + 1, v[i]);
    plot.Attach(gate);
}
} // namespace

TEST(PlotGates, OctagonVertexWithShiftMovesAlone)
{
    TDragPlot plot;
    TZRVOctagonalCursor gate;
    PlaceOctagon(gate, plot);
    const auto before = gate.Vertices();
    const TRect area = plot.Area();
    const QPoint to = plot.At(700, 750);
    plot.panel.show();
    QTest::keyPress(plot.panel.windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    plot.Drag(HandleCentre(area, gate.Handle(2)), to, Qt::ShiftModifier);
    QTest::keyRelease(plot.panel.windowHandle(), Qt::Key_Shift);
    // The first change comes from the drawing in PlaceOctagon, the second from the drag.
    EXPECT_EQ(plot.changes, 2);
    // Computed from the pixel and not from (700, 750), because At gives whole pixels. That is why
    // a tolerance of 1e-6 is enough.
    const QPointF expected = OwnUnits(area, to);
    EXPECT_NEAR(gate.Vertices()[1].x(), expected.x(), 1e-6);
    EXPECT_NEAR(gate.Vertices()[1].y(), expected.y(), 1e-6);
    for (size_t i : {0, 2, 3, 4, 5, 6, 7})
        EXPECT_EQ(gate.Vertices()[i], before[i]) << i;
}

// Without Shift the whole octagon turns and scales so that the dragged vertex follows the pointer.
// Vertex 3 starts at (650, 550), which is (150, 50) from the centre (500, 500), and goes to (20,
// 320) from it. That is a turn of about 68 degrees and a scale of 320.6 / 158.1, about 2.03,
// before rounding to pixels.
TEST(PlotGates, OctagonVertexDragRotatesAndScalesAboutTheBoxCentre)
{
    TDragPlot plot;
    TZRVOctagonalCursor gate;
    PlaceOctagon(gate, plot);
    const auto before = gate.Vertices();
    const TRect area = plot.Area();
    const QPoint to = plot.At(520, 820);
    plot.Drag(HandleCentre(area, gate.Handle(3)), to);
    EXPECT_EQ(plot.changes, 2);
    // Independently: the centre of the bounding box, the turn and the ratio of distances.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const QPointF& v : before)
    {
        minX = std::min(minX, v.x());
        maxX = std::max(maxX, v.x());
        minY = std::min(minY, v.y());
        maxY = std::max(maxY, v.y());
    }
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const QPointF p = OwnUnits(area, to);
    const double turn = std::atan2(p.y() - cy, p.x() - cx) - std::atan2(before[2].y() - cy, before[2].x() - cx);
    const double k = std::hypot(p.x() - cx, p.y() - cy) / std::hypot(before[2].x() - cx, before[2].y() - cy);
    for (size_t i = 0; i < 8; ++i)
    {
        const double wx = before[i].x() - cx, wy = before[i].y() - cy;
        // Rotates the vertex's offset from the centre by turn, multiplies it by k and adds the
        // centre again. For vertex 3 itself this gives back the pointer's position.
        const double ex = cx + k * (wx * std::cos(turn) - wy * std::sin(turn));
        const double ey = cy + k * (wx * std::sin(turn) + wy * std::cos(turn));
        // The expected value is limited to the 0..4095 box as the gate's vertices are. In this
        // drag the limit is not reached: the vertices end about 321 data units from the centre,
        // between 179 and 821 on the 0..1000 axes.
        EXPECT_NEAR(gate.Vertices()[i].x(), std::clamp(ex, 0.0, 4095.0), 1e-6) << i;
        EXPECT_NEAR(gate.Vertices()[i].y(), std::clamp(ey, 0.0, 4095.0), 1e-6) << i;
    }
}

// The clamp comes after OnChange, so a handler can see vertices outside 0..4095. They are back
// inside once the drag is over.
TEST(PlotGates, OctagonMovedPastTheBoxIsClampedAfterItsChange)
{
    TDragPlot plot;
    TZRVOctagonalCursor gate;
    PlaceOctagon(gate, plot);
    double leftAtChange = 0;
    // Takes the place of a handler set earlier, so it has to go on counting in plot.changes. It is
    // installed after PlaceOctagon, whose drawing has already made the first change.
    gate.OnChange = [&](TKrelComponent*) {
        ++plot.changes;
        leftAtChange = gate.Vertices()[6].x();
    };
    const TRect area = plot.Area();
    // Grab the bottom edge (V5-V6) in its middle and carry it past the plot's left: V7 and V8 leave the box.
    const QPoint edge = plot.At(500, 350);
    // The row stays the same, so the octagon moves sideways only. The grabbed point goes from x
    // 500 to 30 pixels left of the area, which carries vertex 7 from 350 to below -150 data units
    // before the clamp.
    plot.Drag(edge, QPoint(area.Left - 30, edge.y()));
    EXPECT_EQ(plot.changes, 2);
    EXPECT_LT(leftAtChange, 0);
    for (const QPointF& v : gate.Vertices())
    {
        EXPECT_GE(v.x(), 0);
        EXPECT_LE(v.x(), 4095);
    }
    EXPECT_EQ(gate.Vertices()[6].x(), 0);
}

// The defaults are in own units. Before a drawing GetVertex returns them unchanged; afterwards it
// returns data units, so 1000 reads as 1000 / 4095 * 1000, about 244.2.
TEST(PlotGates, NewOctagonReadsBackItsDefaultVerticesInDataUnits)
{
    const QPointF defaults[8] = {{31, 1000}, {316, 1000}, {1000, 316}, {1000, 31}, {316, 10}, {31, 10}, {10, 31}, {10, 316}};
    TDragPlot plot;
    TZRVOctagonalCursor gate;
    EXPECT_EQ(gate.GetVertex(3), defaults[2]); // never drawn: as stored
    plot.Attach(gate);
    EXPECT_EQ(plot.changes, 1);
    const TRect area = plot.Area();
    // The tolerance is one pixel's worth of data on each axis.
    const double stepX = 1000.0 / area.Width(), stepY = 1000.0 / area.Height();
    for (int i = 0; i < 8; ++i)
    {
        const QPointF v = gate.GetVertex(i + 1);
        EXPECT_NEAR(v.x(), defaults[i].x() / 4095 * 1000, stepX) << i;
        EXPECT_NEAR(v.y(), defaults[i].y() / 4095 * 1000, stepY) << i;
    }
}

namespace
{
// The two conversions get the area moved to the origin, so their results are relative to its
// corner. Adding Left and Top gives the panel pixel that Drag needs.
QPoint OwnToPanel(const TRect& area, double ox, double oy)
{
    const TRect at = area.AtOrigin();
    return {area.Left + TKrelObliqueCrossCursor::ValueToPixelX(at, ox),
        area.Top + TKrelObliqueCrossCursor::ValueToPixelY(at, oy)};
}
} // namespace

// The arms keep 5 degrees between them: with the other at 43 the dragged arm stops at 90 - 43 - 5
// = 42. In the last case the sum would allow 55, but the arm ends at 44, a limit that does not
// depend on the other arm.
TEST(PlotQuadrant, ArmsStopAnglemMinShortOfEachOther)
{
    struct Case
    {
        int arm;
        double other;     // the other arm's angle
        double expected;  // 90 - other - 5
    };
    const Case cases[] = {{1, 43, 42}, {2, 44, 41}, {1, 30, 44}};
    for (const Case& c : cases)
    {
        TDragPlot plot;
        TKrelObliqueCrossCursor quadrant;
        if (c.arm == 1)
            quadrant.Setangle2(c.other);
        else
            quadrant.Setangle1(c.other);
        plot.Attach(quadrant);
        ASSERT_EQ(plot.changes, 1);
        const TRect area = plot.Area();
        const TRect handle = c.arm == 1 ? quadrant.Handle1() : quadrant.Handle2();
        const QPoint from(area.Left + handle.Left + 1, area.Top + handle.Top + 1);
        // Towards 45 degrees from the arm's rest direction: asks for more than the limits allow.
        plot.Drag(from, OwnToPanel(area, 900, 900));
        EXPECT_EQ(plot.changes, 2);
        EXPECT_DOUBLE_EQ(c.arm == 1 ? quadrant.angle1() : quadrant.angle2(), c.expected) << c.arm << " " << c.other;
        // The dragged arm stops and does not push the other one, whose angle stays exactly as
        // written.
        EXPECT_EQ(c.arm == 1 ? quadrant.angle2() : quadrant.angle1(), c.other);
    }
}

// With ShowId off the label is empty. With it on and no Id, the label is M and the Tag, here M3.
// An Id replaces that text entirely, and the Tag is not added to it.
TEST(PlotQuadrant, LabelOnlyWithShowIdAndMFollowedByTheTag)
{
    TKrelObliqueCrossCursor quadrant;
    quadrant.Tag = 3;
    EXPECT_EQ(quadrant.IdentifierShown(), QString());
    quadrant.ShowId = true;
    EXPECT_EQ(quadrant.IdentifierShown(), QStringLiteral("M3"));
    quadrant.Id = QStringLiteral("Q");
    EXPECT_EQ(quadrant.IdentifierShown(), QStringLiteral("Q"));
}

TEST(PlotQuadrant, LockedCursorGrabsNoHandleAndCaptionsItsCentreOnly)
{
    TDragPlot plot;
    TKrelObliqueCrossCursor quadrant;
    quadrant.Setlocked(true);
    plot.Attach(quadrant);
    const TRect area = plot.Area();
    const TRect handle = quadrant.Handle1();
    plot.Drag(QPoint(area.Left + handle.Left + 1, area.Top + handle.Top + 1), OwnToPanel(area, 900, 900));
    EXPECT_EQ(plot.changes, 1); // only the first drawing's
    EXPECT_EQ(quadrant.angle1(), 0);
    const QString caption = quadrant.CaptionText();
    // The end anchor matters: an unlocked caption begins with the same two numbers and goes on
    // with the angles of both arms, so without it the pattern would match that caption too.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d x \\d+\\.\\d\\d$")).match(caption).hasMatch())
        << caption.toStdString();
    quadrant.Setlocked(false);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d x \\d+\\.\\d\\d  0\\.00°  0\\.00°$"))
                    .match(quadrant.CaptionText())
                    .hasMatch())
        << quadrant.CaptionText().toStdString();
}

// Past the top left the centre ends at (0, 1000) and past the bottom right at (1000, 0), because y
// runs upward while pixels run downward.
TEST(PlotQuadrant, CentreDraggedPastThePlotStopsAtTheBoxEdge)
{
    struct Case
    {
        QPoint offset; // from the area's top-left
        double cx, cy;
    };
    TDragPlot probe;
    const TRect a = probe.Area();
    const Case cases[] = {{{-40, -40}, 0, 1000}, {{a.Width() + 50, a.Height() + 50}, 1000, 0}};
    for (const Case& c : cases)
    {
        TDragPlot plot;
        TKrelObliqueCrossCursor quadrant;
        plot.Attach(quadrant);
        const TRect area = plot.Area();
        const TRect box = quadrant.CentreBox();
        plot.Drag(QPoint(area.Left + box.Left + 2, area.Top + box.Top + 2), QPoint(area.Left, area.Top) + c.offset);
        EXPECT_EQ(plot.changes, 2);
        EXPECT_EQ(quadrant.Centre(), QPointF(c.cx, c.cy));
    }
}

// Once dragged, the centre no longer reads as the written 100 but as the value of the pixel it was
// dropped on.
TEST(PlotQuadrant, AWrittenCentreDraggedReadsAsThePixelItWasDroppedOn)
{
    TDragPlot plot;
    TKrelObliqueCrossCursor quadrant;
    quadrant.SetPosx(100);
    quadrant.SetPosy(100);
    plot.Attach(quadrant);
    ASSERT_EQ(quadrant.Posx(), 100);
    const TRect area = plot.Area();
    const TRect box = quadrant.CentreBox();
    // The press is in the middle of the centre's box, so the release pixel is also the pixel of
    // the dropped centre.
    const QPoint from(area.Left + (box.Left + box.Right) / 2, area.Top + (box.Top + box.Bottom) / 2);
    const QPoint to = from + QPoint(30, -20);
    plot.Drag(from, to);
    // The expected value goes through the same PixelToValue with the area at the origin, so it can
    // be compared exactly, without a tolerance of a pixel.
    EXPECT_EQ(quadrant.Posx(), double(plot.x.PixelToValue(area.AtOrigin(), to.x() - area.Left)));
    EXPECT_EQ(quadrant.Posy(), double(plot.y.PixelToValue(area.AtOrigin(), to.y() - area.Top)));
}
