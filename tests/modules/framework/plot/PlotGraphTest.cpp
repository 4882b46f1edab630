/*
 * Checks the point list, the curves, the graph and the cursors by reading back stored values,
 * links and single pixels. The drawing tests share one path: points go into the curve of a
 * TSmallPlot, a draw pass paints them, and At samples the result. Pixel rows count downward, so on
 * a 100-pixel plot with a Y maximum of 100 the value 40 lands on row 60. Wipe and ClearBitmap both
 * blank the picture, but ClearBitmap also makes the curve forget what it has drawn, so the choice
 * between them decides what DrawNew paints next. The graph and cursor tests cover registration,
 * capture, mouse coordinates and what the graph forgets when a component is destroyed.
 */
#include "PlotTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Vcl;

TEST(PlotData, StoresPointsAsTheListDid)
{
    struct Case
    {
        const char* what;
        bool log; // AddLogPoint
        bool logX, logY;
        long double x, y;
        // X and Y are the values the list should hold, RawX and RawY the exponents kept beside
        // them. A side that is not logarithmic gets raw 1; a log side passed to AddPoint gets
        // stored value 1 and keeps its input as raw. AddLogPoint fills both: (2, 1) gives X = 10^2
        // = 100 and Y = 10 with raws 2 and 1, while the exponent -1 is first raised to 0 and so
        // gives 1.
        long double X, Y, RawX, RawY;
    };
    const Case cases[] = {
        {"negative x stored as 0", false, false, false, -5, 3, 0, 3, 1, 1},
        {"negative y stored as 0", false, false, false, 7, -2, 7, 0, 1, 1},
        {"log sides keep the raw value", false, true, true, 2, -1, 1, 1, 2, 0},
        {"log x only", false, true, false, 3, 4, 1, 4, 3, 1},
        {"AddLogPoint (c, 2, 1)", true, false, false, 2, 1, 100, 10, 2, 1},
        {"AddLogPoint below 0", true, false, false, -1, 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        TDataXY data;
        if (c.log)
            data.AddLogPoint(clRed, c.x, c.y);
        else
            data.AddPoint(c.logX, c.logY, clRed, c.x, c.y);
        // A fatal check, because the getters below throw when index 0 does not exist.
        ASSERT_EQ(data.Count(), 1) << c.what;
        EXPECT_NEAR(double(data.GetX(0)), double(c.X), 1e-12) << c.what;
        EXPECT_NEAR(double(data.GetY(0)), double(c.Y), 1e-12) << c.what;
        // The raw values are compared exactly since they are stored without arithmetic, whereas X
        // and Y may come from a power of ten and get a tolerance.
        EXPECT_EQ(double(data.GetRawX(0)), double(c.RawX)) << c.what;
        EXPECT_EQ(double(data.GetRawY(0)), double(c.RawY)) << c.what;
        EXPECT_EQ(data.GetTag(0), clRed) << c.what;
    }
}

TEST(PlotData, SettersIgnoreIndicesOutsideAndGettersRefuseThem)
{
    TDataXY data;
    data.AddPoint(false, false, clRed, 1, 2);
    // With one point stored only index 0 exists, so 1, -1 and 5 cover one past the end, below zero
    // and far outside. The writes must vanish silently and leave the point as it was.
    data.SetX(1, 9);
    data.SetY(-1, 9);
    data.SetTag(5, clBlue);
    EXPECT_EQ(double(data.GetX(0)), 1.0);
    EXPECT_EQ(double(data.GetY(0)), 2.0);
    EXPECT_EQ(data.GetTag(0), clRed);
    EXPECT_THROW(data.GetX(1), std::out_of_range);
    EXPECT_THROW(data.GetTag(-1), std::out_of_range);
    // A negative drawn index is raised to 0.
    data.SetDrawn(-4);
    EXPECT_EQ(data.DrawnIndex, 0);
}

TEST(PlotData, SortedListInsertsInOrderAndTurningSortedOnSortsAtOnce)
{
    // A new curve sorts by X without being told to. The value 3 is added twice and must appear
    // twice, as duplicates are neither merged nor dropped.
    TKrelCourbe32 curve;
    for (long double x : {5.0L, 1.0L, 3.0L, 3.0L, 0.5L, 9.0L})
        curve.AddPoint(false, false, clRed, x, 0);
    std::vector<double> xs;
    for (int i = 0; i < curve.Data().Count(); ++i)
        xs.push_back(double(curve.Data().GetX(i)));
    EXPECT_EQ(xs, (std::vector<double>{0.5, 1, 3, 3, 5, 9}));
    // Read after each addition.
    curve.Data().Clear();
    // Order is checked after every insertion, so a list that is only put right at the end would
    // fail. The last value, 0, has to go in front of all the others.
    for (long double x : {5.0L, 1.0L, 7.0L, 3.0L, 0.0L})
    {
        curve.AddPoint(false, false, clRed, x, 0);
        for (int i = 1; i < curve.Data().Count(); ++i)
            EXPECT_LE(double(curve.Data().GetX(i - 1)), double(curve.Data().GetX(i))) << double(x);
    }
    EXPECT_EQ(double(curve.Data().GetX(0)), 0.0);
    EXPECT_EQ(double(curve.Data().GetX(4)), 7.0);

    curve.SetSortedX(false);
    curve.Data().Clear();
    for (long double x : {4.0L, 2.0L, 8.0L, 1.0L})
        curve.AddPoint(false, false, clRed, x, 0);
    EXPECT_EQ(double(curve.Data().GetX(0)), 4.0);
    // Switching sorting on must reorder the points already stored, without waiting for the next
    // addition: 4, 2, 8, 1 becomes 1, 2, 4, 8.
    curve.SetSortedX(true);
    xs.clear();
    for (int i = 0; i < curve.Data().Count(); ++i)
        xs.push_back(double(curve.Data().GetX(i)));
    EXPECT_EQ(xs, (std::vector<double>{1, 2, 4, 8}));
    // Clear restarts this count and sorting leaves it alone, so only the four additions since the
    // last Clear are included.
    EXPECT_EQ(curve.Data().AddedCount, 4);
}

TEST(PlotCurve, ScrollingCurveKeepsTheNewestAndIsDrawnWhole)
{
    TSmallPlot plot(100, 100, 100, 100);
    plot.curve.MaxDatas = 3;
    plot.curve.SetSortedX(false);
    const TColor colours[] = {clRed, clGreen, clBlue, 0x00FFFF};
    for (int i = 0; i < 4; ++i)
    {
        plot.curve.AddPoint(false, false, colours[i], 10 + 20 * i, 50);
        // Three points fit within MaxDatas; the fourth pushes out the oldest, and from then on the
        // curve counts as scrolled.
        EXPECT_EQ(plot.curve.Scrolled(), i == 3) << i;
    }
    ASSERT_EQ(plot.curve.Data().Count(), 3);
    EXPECT_EQ(double(plot.curve.Data().GetX(0)), 30.0);
    // AddedCount goes on counting points that have since been dropped, so it can exceed Count.
    EXPECT_EQ(plot.curve.Data().AddedCount, 4);

    plot.DrawNew();
    plot.Wipe();
    plot.DrawNew(); // a scrolling curve's indices moved: all of it again
    EXPECT_EQ(plot.At(10, 50), clWhite);
    EXPECT_EQ(plot.At(30, 50), clGreen);
    EXPECT_EQ(plot.At(50, 50), clBlue);
    EXPECT_EQ(plot.At(70, 50), 0x00FFFF);
}

TEST(PlotCurve, IncrementalDrawingDrawsNewPointsAndEverythingAfterAClearing)
{
    TSmallPlot plot(100, 100, 100, 100);
    for (int i = 0; i < 5; ++i)
        plot.curve.AddPoint(false, false, clRed, 10 * i + 5, 40);
    plot.DrawNew();
    // DrawnIndex is the index of the last point painted, here 4 for five points.
    EXPECT_EQ(plot.curve.Data().DrawnIndex, 4);

    plot.curve.AddPoint(false, false, clRed, 85, 40);
    // Wipe blanks the pixels but keeps DrawnIndex, so whatever shows afterwards was painted by the
    // next DrawNew alone.
    plot.Wipe();
    plot.DrawNew();
    EXPECT_EQ(plot.At(5, 60), clWhite) << "drawn before";
    EXPECT_EQ(plot.At(85, 60), clRed);

    // ClearBitmap also sets DrawnIndex back to 0, which is why the following DrawNew repaints all
    // six points and not just the newest.
    plot.graph.ClearBitmap();
    EXPECT_EQ(plot.curve.Data().DrawnIndex, 0);
    EXPECT_EQ(plot.At(85, 60), clWhite);
    plot.DrawNew();
    for (int px : {5, 15, 25, 35, 45, 85})
        EXPECT_EQ(plot.At(px, 60), clRed) << px;
}

TEST(PlotCurve, FastDrawingKeepsPointsOnTheMinimumInsideAndSizesDots)
{
    TSmallPlot plot(100, 100, 100, 100);
    // The value 0 would fall on row 100, the lower bound of the area; the fast path moves it up to
    // row 99.
    plot.curve.AddPoint(false, false, clRed, 50, 0);
    plot.graph.ClearBitmap();
    plot.DrawAll();
    EXPECT_EQ(plot.At(50, 99), clRed) << "one pixel above the bottom";
    EXPECT_EQ(plot.At(50, 100), clWhite);

    // Around the dot at (50, 99), size 2 covers columns 49 and 50 and rows 98 and 99.
    plot.curve.Marker.Size = 2;
    plot.graph.ClearBitmap();
    plot.DrawAll();
    // A filled square (px - 1, py - 1, px + 1, py + 1) without its right and bottom edges.
    EXPECT_EQ(plot.At(49, 98), clRed);
    EXPECT_EQ(plot.At(50, 99), clRed);
    EXPECT_EQ(plot.At(51, 99), clWhite);
    EXPECT_EQ(plot.At(50, 100), clWhite);
}

TEST(PlotCurve, FastDrawingJoinsPointsInTheColourOfTheLaterOne)
{
    TSmallPlot plot(100, 100, 100, 100);
    plot.curve.PenCourbe.Style = psSolid;
    // Points are joined in list order, so sorting is turned off to keep the order in which they
    // are added.
    plot.curve.SetSortedX(false);
    plot.curve.AddPoint(false, false, clRed, 10, 50);
    plot.curve.AddPoint(false, false, clGreen, 60, 50);
    plot.curve.AddPoint(false, false, clBlue, 60, 10);
    plot.curve.AddPoint(false, false, clRed, 500, 10); // off the image: the line stops at its edge
    plot.graph.ClearBitmap();
    plot.DrawAll();
    // The first segment runs from the red point to the green one and is green throughout. Its last
    // column, 60, is left out of the loop because the blue segment is painted over it.
    for (int px : {10, 35, 59})
        EXPECT_EQ(plot.At(px, 50), clGreen) << px;
    EXPECT_EQ(plot.At(60, 50), clBlue) << "the next segment starts on it";
    EXPECT_EQ(plot.At(9, 50), clWhite);
    EXPECT_EQ(plot.At(61, 50), clWhite);
    EXPECT_EQ(plot.At(35, 49), clWhite);
    EXPECT_EQ(plot.At(60, 70), clBlue);
    EXPECT_EQ(plot.At(60, 89), clBlue);
    // The value 500 lies far beyond the X maximum of 100, yet the red segment is still visible up
    // to column 100.
    EXPECT_EQ(plot.At(100, 90), clRed);
    EXPECT_EQ(plot.At(80, 90), clRed);

    plot.curve.PenCourbe.Style = psClear;
    plot.graph.ClearBitmap();
    plot.DrawAll();
    EXPECT_EQ(plot.At(35, 50), clWhite) << "a clear pen draws no line";
    // Without lines only the dots remain, so this pixel shows the green point itself where the
    // blue segment covered it before.
    EXPECT_EQ(plot.At(60, 50), clGreen);
}

TEST(PlotCurve, FastDrawingOfAnEmptyRangePutsAllPointsOnOneColumn)
{
    // The X maximum of 0 leaves no range to scale by. Both points, 5 and 700, must land on column
    // 100, while Y is scaled as usual to rows 70 and 40.
    TSmallPlot plot(100, 100, 0, 100);
    plot.curve.AddPoint(false, false, clRed, 5, 30);
    plot.curve.AddPoint(false, false, clRed, 700, 60);
    plot.graph.ClearBitmap();
    plot.DrawAll();
    EXPECT_EQ(plot.At(100, 70), clRed);
    EXPECT_EQ(plot.At(100, 40), clRed);
}

TEST(PlotCurve, HistogramRunsAreFilledPolygonsAndAnUnfilledRunAnOutline)
{
    struct Case
    {
        const char* what;
        TColor middle;
        TColor inside; // the middle run's inside
    };
    const Case cases[] = {{"three tag runs", clGreen, clGreen}, {"clNone middle run", clNone, clWhite}};
    for (const Case& c : cases)
    {
        TSmallPlot plot(100, 100, 10, 10);
        plot.curve.Fast = false;
        plot.curve.Marker.Style = msHisto;
        plot.curve.PenCourbe = {clBlack, 1, psSolid};
        // Neighbouring points with the same tag form one run: indices 0 to 2, 3 to 5 and 6 to 9.
        // One unit is 10 pixels and the value 5 puts the bar tops on row 50, so column 40 samples
        // the middle run, row 70 its inside and row 30 the space above it.
        for (int i = 0; i < 10; ++i)
            plot.curve.AddPoint(false, false, i < 3 ? clRed : i < 6 ? c.middle : clBlue, i, 5);
        plot.graph.ClearBitmap();
        plot.DrawAll();
        EXPECT_EQ(plot.At(10, 70), clRed) << c.what;
        EXPECT_EQ(plot.At(40, 70), c.inside) << c.what;
        EXPECT_EQ(plot.At(80, 70), clBlue) << c.what;
        EXPECT_EQ(plot.At(40, 30), clWhite) << c.what << ": above the bars";
        if (c.middle == clNone)
        {
            // A run tagged clNone has no fill, but its top edge is still drawn with the pen.
            EXPECT_EQ(plot.At(40, 50), clBlack) << "the outline";
        }
    }
}

TEST(PlotCurve, HistogramOutlineModeUsesThePenColour)
{
    TSmallPlot plot(100, 100, 10, 10);
    plot.curve.Fast = false;
    plot.curve.Outline = true;
    plot.curve.Marker.Style = msHisto;
    plot.curve.PenCourbe = {clBlack, 1, psSolid};
    for (int i = 0; i < 10; ++i)
        plot.curve.AddPoint(false, false, clRed, i, 5);
    plot.graph.ClearBitmap();
    plot.DrawAll();
    // Row 50 is the top edge and takes the black of the pen; row 70 is inside and keeps the red of
    // the tag.
    EXPECT_EQ(plot.At(40, 50), clBlack);
    EXPECT_EQ(plot.At(40, 70), clRed);
}

TEST(PlotCurve, HistogramRunLongerThanTheOldBufferIsFilledWhole)
{
    TSmallPlot plot(600, 100, 600, 10);
    plot.curve.Fast = false;
    plot.curve.Marker.Style = msHisto;
    // All 600 points share one tag and lie one pixel apart, so they form a single run. The sampled
    // columns reach almost to its end, where a run cut short would show white.
    for (int i = 0; i < 600; ++i)
        plot.curve.AddPoint(false, false, clRed, i, 5);
    plot.graph.ClearBitmap();
    plot.DrawAll();
    for (int px : {10, 255, 300, 590})
        EXPECT_EQ(plot.At(px, 80), clRed) << px;
}

TEST(PlotCurve, FullDrawingPutsMarkersOnEverySpaceThPoint)
{
    struct Case
    {
        int space;
        std::vector<int> marked;
    };
    // Markers go on indices that are multiples of Space, starting at 0: with 7 and 30 points these
    // are 0, 7, 14, 21 and 28. Space 0 draws none.
    const Case cases[] = {{10, {0, 10, 20}}, {0, {}}, {7, {0, 7, 14, 21, 28}}};
    for (const Case& c : cases)
    {
        TSmallPlot plot(300, 100, 30, 10);
        plot.curve.Fast = false;
        plot.curve.Marker.Style = msSquare;
        plot.curve.Marker.Size = 4;
        plot.curve.Marker.Space = uint16_t(c.space);
        plot.curve.PenCourbe = {clBlack, 1, psSolid};
        for (int i = 0; i < 30; ++i)
            plot.curve.AddPoint(false, false, clRed, i, 5);
        plot.graph.ClearBitmap();
        plot.DrawAll();
        std::vector<int> marked;
        for (int i = 0; i < 30; ++i)
            if (plot.At(10 * i, 50) == clRed)
                marked.push_back(i);
        EXPECT_EQ(marked, c.marked) << "Space " << c.space;
        EXPECT_EQ(plot.At(5, 50), clWhite) << "no connecting line";
    }
}

TEST(PlotGraph, ListsAndAxesByIndex)
{
    TKrelGraph32 graph;
    // On an empty list any index gives null, but once a curve is present an index past the end
    // throws, as checked further down.
    EXPECT_EQ(graph.GetCourbe(3), nullptr);
    EXPECT_EQ(graph.GetCursor(0), nullptr);
    TKrelAxes32 axes[4];
    for (int i = 0; i < 4; ++i)
        graph.SetAxe(i, &axes[i]);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(graph.GetByIndex(i), &axes[i]);
        EXPECT_EQ(axes[i].Position, TPositionAxe(i));
        EXPECT_EQ(axes[i].Graph(), &graph);
    }
    EXPECT_EQ(graph.GetByIndex(4), nullptr);
    {
        TKrelCourbe32 curve;
        int changes = 0;
        graph.OnCourbeChange = [&](TKrelComponent* sender) {
            EXPECT_EQ(sender, &curve);
            ++changes;
        };
        curve.SetGraph(&graph);
        EXPECT_EQ(graph.CourbeCount(), 1);
        EXPECT_THROW(graph.GetCourbe(1), std::out_of_range);
        curve.SetVisible(false);
        // Joining the graph and changing visibility each report one change.
        EXPECT_EQ(changes, 2);
    }
    EXPECT_EQ(graph.CourbeCount(), 0) << "a destroyed curve leaves the graph";
    // The handler refers to locals of the block that has just ended, so it must go before anything
    // can call it again.
    graph.OnCourbeChange = nullptr;
    {
        TKrelAxes32 gone;
        graph.SetAxeY2(&gone);
    }
    EXPECT_EQ(graph.AxeY2(), nullptr);
}

TEST(PlotGraph, SizesItsImagesOnePixelLargerThanTheArea)
{
    TKrelGraph32 graph;
    graph.SetArea({30, 20, 230, 120});
    // An area 200 wide and 100 high needs columns 0 to 200 and rows 0 to 100, so that points on
    // its far edges have a pixel.
    EXPECT_EQ(graph.Background().size(), QSize(201, 101));
    EXPECT_EQ(graph.Compose().size(), QSize(201, 101));
    EXPECT_EQ(graph.Third().size(), QSize(201, 101));
    EXPECT_EQ(graph.AreaAtOrigin(), (TRect{0, 0, 200, 100}));
}

TEST(PlotCursor, GrabsByItsHitBoxInAreaCoordinatesAndReportsTheRelease)
{
    TKrelGraph32 graph;
    graph.SetArea({40, 10, 240, 110});
    TTestCursor cursor;
    cursor.SetGraph(&graph);
    graph.SetCursorsArea(graph.Area());
    cursor.SetHit({5, 5, 10, 10});
    cursor.MouseDown(7, 7);
    EXPECT_FALSE(cursor.Captured()) << "panel coordinates";
    // The hit box is relative to the area's corner at (40, 10): 47 - 40 and 17 - 10 give (7, 7),
    // which is inside.
    cursor.MouseDown(47, 17);
    EXPECT_TRUE(cursor.Captured());

    // The value -1 stands for a handler that never ran, so a missing OnChange cannot pass for a
    // redraw count.
    int drawsAtChange = -1;
    cursor.OnChange = [&](TKrelComponent* sender) {
        EXPECT_EQ(sender, &cursor);
        drawsAtChange = cursor.draws;
    };
    const int before = cursor.draws;
    cursor.MouseUp(47, 17);
    EXPECT_FALSE(cursor.Captured());
    EXPECT_EQ(drawsAtChange, before + 1) << "refreshed, then OnChange";

    cursor.SetActive(false);
    cursor.MouseDown(47, 17);
    EXPECT_FALSE(cursor.Captured());
}

TEST(PlotCursor, AFailingChangeHandlerOnlyResetsThePointer)
{
    TKrelGraph32 graph;
    graph.SetArea({0, 0, 100, 100});
    TTestCursor cursor;
    cursor.SetGraph(&graph);
    graph.SetCursorsArea(graph.Area());
    cursor.SetHit({0, 0, 100, 100});
    cursor.MouseDown(50, 50);
    // Moving while captured sets the drag pointer, so the arrow seen after the release proves that
    // it was reset.
    cursor.MouseMove(50, 50);
    EXPECT_EQ(graph.ScreenCursor(), Qt::SizeAllCursor);
    cursor.OnChange = [](TKrelComponent*) { throw std::runtime_error("statistics failed"); };
    // MouseUp must swallow the handler's exception and still restore the pointer.
    EXPECT_NO_THROW(cursor.MouseUp(50, 50));
    EXPECT_EQ(graph.ScreenCursor(), Qt::ArrowCursor);
}

TEST(PlotCursor, IdentifierLabelText)
{
    struct Case
    {
        const char* id;
        int tag;
        const char* text;
    };
    // An explicit identifier wins over the tag. Without one, tags 1 to 999 give "M" and the
    // number, and anything outside that range gives no text.
    const Case cases[] = {{"", 1, "M1"}, {"", 999, "M999"}, {"", 0, ""}, {"", 1000, ""}, {"", -3, ""},
                          {"R2", 5, "R2"}};
    for (const Case& c : cases)
        EXPECT_EQ(TKrelCustomCursor::IdentifierText(QString::fromLatin1(c.id), c.tag), QString::fromLatin1(c.text))
            << c.id << " " << c.tag;
}

TEST(PlotCursor, DragCaptionBoxIsRoundedAndFilled)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block destroys the canvas before the pixels of the image are read.
        TCanvas canvas(image);
        TKrelCustomCursor::DrawCaptionBox(canvas, {10, 10, 50, 30});
    }
    EXPECT_EQ(QColor(image.pixel(30, 20)), QColor(250, 226, 184));
    EXPECT_EQ(QColor(image.pixel(30, 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::white)) << "rounded corner";
    EXPECT_EQ(QColor(image.pixel(30, 30)), QColor(Qt::white)) << "bottom edge excluded";
}

TEST(PlotCursor, HoverPassGivesPlotRelativeCoordinatesAndTheLastHoverShape)
{
    TKrelGraph32 graph;
    graph.SetArea({40, 10, 240, 110});
    TTestCursor first, second, hidden;
    for (TTestCursor* c : {&first, &second, &hidden})
        c->SetGraph(&graph);
    hidden.SetVisible(false);
    first.SetHover(true, Qt::PointingHandCursor);
    second.SetHover(true, Qt::CrossCursor);
    graph.HoverCursors(50, 25);
    ASSERT_EQ(first.moves.size(), 1u);
    // The area's corner is subtracted: 50 - 40 = 10 and 25 - 10 = 15.
    EXPECT_EQ(first.moves[0], QPoint(10, 15));
    EXPECT_TRUE(hidden.moves.empty());
    EXPECT_EQ(graph.ScreenCursor(), Qt::CrossCursor);
    first.SetHover(false, Qt::PointingHandCursor);
    second.SetHover(false, Qt::CrossCursor);
    // When no cursor reports a hover the pass puts the arrow back, so the cross does not linger
    // from the pass before.
    graph.HoverCursors(50, 25);
    EXPECT_EQ(graph.ScreenCursor(), Qt::ArrowCursor);
}

TEST(PlotCursor, GraphBringsAnyOfThreeHundredCursorsToTheFront)
{
    TKrelGraph32 graph;
    graph.SetArea({0, 0, 100, 100});
    std::vector<std::unique_ptr<TTestCursor>> cursors;
    for (int i = 0; i < 300; ++i)
    {
        cursors.push_back(std::make_unique<TTestCursor>());
        cursors.back()->SetGraph(&graph);
        // Every cursor starts out flagged as captured, so the loop below can show that the flag is
        // cleared on all but the chosen one.
        cursors.back()->SetCaptured(true);
    }
    ASSERT_EQ(graph.CursorCount(), 300);
    graph.SetCaptured(cursors[270].get());
    graph.BringCursorToFront();
    // The front is the end of the list, index 299 of 300.
    EXPECT_EQ(graph.GetCursor(299), cursors[270].get());
    EXPECT_TRUE(cursors[270]->Captured());
    for (int i = 0; i < 300; ++i)
        if (i != 270)
        {
            EXPECT_FALSE(cursors[size_t(i)]->Captured()) << i;
        }
    // Destroying the captured cursor must both remove it from the list and clear the graph's
    // pointer to it.
    cursors[270].reset();
    EXPECT_EQ(graph.Captured(), nullptr);
    EXPECT_EQ(graph.CursorCount(), 299);
}
