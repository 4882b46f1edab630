// Cross, threshold and line cursors dragged on an offscreen panel.
#include "PlotTestSupport.h"

#include "plot/KrelSysteme32.h"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Vcl;

namespace
{
struct TDragPlot
{
    TKrelGraph32 graph;
    TKrelAxes32 x;
    TKrelAxes32 y;
    TKrelSystemeAxe32 panel;
    int changes = 0;

    TDragPlot()
    {
        panel.resize(500, 400);
        x.Position = Bas;
        x.LinMax = 1000;
        y.LinMax = 1000;
        graph.SetAxeX1(&x);
        graph.SetAxeY1(&y);
        panel.SetGraphe(&graph);
        panel.Resize();
    }
    void Attach(TKrelCustomCursor& cursor)
    {
        cursor.SetGraph(&graph);
        cursor.OnChange = [this](TKrelComponent*) { ++changes; };
        panel.Resize();
        panel.grab();
        graph.RefreshDisplay();
    }
    TRect Area() const { return graph.Area(); }
    QPoint At(long double vx, long double vy) const
    {
        return {x.ValueToPixel(Area(), vx), y.ValueToPixel(Area(), vy)};
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(&panel, Qt::LeftButton, modifiers, from);
        QTest::mouseEvent(QTest::MouseMove, &panel, Qt::NoButton, modifiers, to);
        QTest::mouseRelease(&panel, Qt::LeftButton, modifiers, to);
    }
};
} // namespace

TEST(PlotCursors, CrossDragStopsAtTheAxisRangeWhileWrittenPositionsAreNot)
{
    struct Case
    {
        QPoint offset; // from the plot area's top-left
        long double x, y;
    };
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
        const QPoint to = plot.At(c.target, c.target);
        plot.Drag(from, to);
        EXPECT_EQ(plot.changes, 1);
        const int pixel = c.orientation == horizontal ? plot.y.ValueToPixel(plot.Area(), threshold.Position())
                                                      : plot.x.ValueToPixel(plot.Area(), threshold.Position());
        const int expected = c.orientation == horizontal ? plot.y.ValueToPixel(plot.Area(), c.expected)
                                                         : plot.x.ValueToPixel(plot.Area(), c.expected);
        EXPECT_EQ(pixel, expected) << c.min << " " << c.max << " " << double(c.target);
    }
}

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
        EXPECT_EQ(lo, leftEnd ? xMax - 1 : xMin) << leftEnd;
        EXPECT_EQ(hi, leftEnd ? xMax : xMin + 1) << leftEnd;
    }
}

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
        plot.Drag(plot.At(400, 500), plot.At(400, c.target), Qt::ShiftModifier);
        QTest::keyRelease(plot.panel.windowHandle(), Qt::Key_Shift);
        EXPECT_EQ(plot.changes, 1);
        const int pixel = plot.y.ValueToPixel(plot.Area(), line.PosY());
        EXPECT_EQ(pixel, plot.y.ValueToPixel(plot.Area(), c.expected)) << double(c.target);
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
    ASSERT_FALSE(area.IsEmpty());
    cross.SetGraph(nullptr);
    EXPECT_EQ(plot.graph.CursorCount(), 0);
    EXPECT_EQ(cross.CursorArea().Left, area.Left);
    EXPECT_EQ(cross.CursorArea().Right, area.Right);
    EXPECT_EQ(cross.CursorArea().Bottom, area.Bottom);
}
