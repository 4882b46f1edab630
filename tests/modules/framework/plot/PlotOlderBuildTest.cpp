// The package's older build on a graph: range markers dragged and clamped, their drag caption, points added
// in decades, bars in their own colours, clicks on the axis bands, no aspect ratio, no identifier labels.
#include "PlotTestSupport.h"

#include "plot/KrelLineCursor.h"
#include "plot/KrelSysteme32.h"
#include "plot/ZRVEllipseCursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>

using namespace Vcl;

namespace
{
// The bounds of the pixels of one colour in an image; empty when there are none.
QRect PixelsOf(const QImage& image, TColor colour)
{
    // Masking with 0xFFFFFF drops the alpha byte on both sides, so two colours match on red, green
    // and blue alone.
    const QRgb wanted = QColor(ToQColor(colour)).rgb() & 0xFFFFFF;
    // A default QRect is null, and uniting a null rectangle with a pixel yields that pixel. The
    // first match therefore starts the box, later ones stretch it, and without a match the caller
    // gets an empty rectangle to test for.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == wanted)
                box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

TEST(PlotOlderBuild, DraggedRangeMarkerKeepsItsEndsTenPixelsApart)
{
    // Marker 1000 to 2000 on an axis 0 to 4095; a, b are its ends' pixels, R the axis's end.
    enum TFrom
    {
        // These values index the pixels array in the loop, so their order must stay that of its
        // entries: A for 1000, B for 2000, R for 4095.
        A,
        B,
        R
    };
    struct Case
    {
        const char* what;
        // The drag starts grabOffset pixels right of the grab anchor and ends toOffset pixels
        // right of the to anchor; lo and hi give the expected ends in the same way. The offsets
        // are pixels because the minimum width of a dragged marker is measured in pixels, not in
        // axis units.
        TFrom grab;
        int grabOffset;
        TFrom to;
        int toOffset;
        TFrom lo;
        int loOffset;
        TFrom hi;
        int hiOffset;
    };
    // In "just past the right end" the left end is dropped at B + 4: the ends change places, B
    // becomes the lower one, and the upper one is pushed out to B + 10 to keep the ten pixels.
    // Dropped at B + 100 there is width enough, so it stays there. A bar pushed against the axis's
    // end has no room on the right and shrinks to R - 10 to R.
    const Case cases[] = {
        {"left end onto the right end", A, 0, B, 0, B, -10, B, 0},
        {"right end onto the left end", B, 0, A, 0, A, 0, A, 10},
        {"left end just past the right end", A, 0, B, 4, B, 0, B, 10},
        {"left end far past the right end", A, 0, B, 100, B, 0, B, 100},
        {"right end past the axis's end", B, 0, R, 80, A, 0, R, 0},
        {"bar pushed past the axis's end", A, 20, R, 300, R, -10, R, 0},
        {"left end moved out, nothing to widen", A, 0, A, -30, A, -30, B, 0},
    };
    for (const Case& c : cases)
    {
        TDragPlot plot(TKrelBuild::Older, 4095);
        TKrelLineCursor line;
        line.SetPosY(500);
        // SetRange takes the upper bound first, here and in the other tests.
        line.SetRange(2000, 1000);
        plot.Attach(line);
        // The marker's bar lies at height 500, so the drag starts and ends on that pixel row.
        const int row = plot.At(0, 500).y();
        const int pixels[] = {plot.At(1000, 0).x(), plot.At(2000, 0).x(), plot.At(4095, 0).x()};
        plot.Drag({pixels[c.grab] + c.grabOffset, row}, {pixels[c.to] + c.toOffset, row});
        // The whole drag counts as one change, also when the ends swap or an end is clamped.
        EXPECT_EQ(plot.changes, 1) << c.what;
        // The bounds are turned back into pixels for the comparison, so the rounding from a pixel
        // to an axis value drops out.
        EXPECT_EQ(plot.At(line.PosMin(), 0).x(), pixels[c.lo] + c.loOffset) << c.what;
        EXPECT_EQ(plot.At(line.PosMax(), 0).x(), pixels[c.hi] + c.hiOffset) << c.what;
    }
}

TEST(PlotOlderBuild, RangeSetterClampsToTheAxisAndKeepsNoMinimumWidth)
{
    struct Case
    {
        TKrelBuild build;
        long double max, min, expectedMin, expectedMax;
    };
    // With 5000 and -1 both bounds are pulled to the axis, 0 to 4095. A range of no width at 4095
    // is kept, unlike in a drag. For the newer build 0.3 % of 4095 is 12.285, so a lower bound of
    // 4094.5 is moved down to 4082.715.
    const Case cases[] = {
        {TKrelBuild::Older, 5000, -1, 0, 4095},
        {TKrelBuild::Older, 4095, 4095, 4095, 4095},
        {TKrelBuild::Older, 4200, 4094.5L, 4094.5L, 4095},
        // The newer build keeps 0.3 % of the axis at its upper end.
        {TKrelBuild::Newer, 4200, 4094.5L, 4095 - 0.003L * 4095, 4095},
    };
    for (const Case& c : cases)
        for (const bool own : {true, false})
        {
            TDragPlot plot(c.build, 4095);
            // Both branches convert to a pointer to TKrelLineCursorEx, from which TKrelLineCursor
            // derives; the two kinds are expected to clamp alike.
            std::unique_ptr<TKrelLineCursorEx> line =
                own ? std::make_unique<TKrelLineCursor>() : std::make_unique<TKrelLineCursorEx>();
            // The graph is set before the range, since the limits to clamp to are those of the
            // graph's axis.
            line->SetGraph(&plot.graph);
            line->SetRange(c.max, c.min);
            EXPECT_NEAR(double(line->PosMin()), double(c.expectedMin), 1e-9) << double(c.max) << " " << own;
            EXPECT_NEAR(double(line->PosMax()), double(c.expectedMax), 1e-9) << double(c.max) << " " << own;
        }
}

TEST(PlotOlderBuild, DragCaptionStandsOverTheRangeWithTheBoundsAsTheAxisShowsThem)
{
    enum TPlace
    {
        Centred,
        AtLeft,
        AtRight
    };
    struct Case
    {
        long double min, max;
        int decimals;
        const char* title;
        TPlace place;
        const char* text;
    };
    // The bounds are rounded to the axis's decimals before the text is made: with 0 decimals
    // 1500.4 arrives as 1500 and 2499.6 as 2500, with 1 decimal both keep their fraction. The last
    // two ranges lie so near an end of the axis that a centred caption would cross the edge of the
    // plot.
    const Case cases[] = {
        {1500.4L, 2499.6L, 0, "", Centred, "Min=1500.00, Max=2500.00"},
        {1500.4L, 2499.6L, 1, "", Centred, "Min=1500.40, Max=2499.60"},
        {1500, 2500, 0, "Plot 2 M1", Centred, "Min=1500.00, Max=2500.00"},
        {0, 60, 0, "", AtLeft, "Min=0.00, Max=60.00"},
        {4000, 4095, 0, "", AtRight, "Min=4000.00, Max=4095.00"},
    };
    for (const Case& c : cases)
    {
        TDragPlot plot(TKrelBuild::Older, 4095);
        plot.x.SetDecimales(c.decimals);
        TKrelLineCursorEx line;
        // The handler prints two decimals whatever the axis shows, so "1500.00" against "1500.40"
        // tells whether it was given rounded bounds.
        line.OnDrawCaption = [](long double min, long double max, QString& text) {
            text = QString::asprintf("Min=%4.2f, Max=%4.2f", double(min), double(max));
        };
        line.Title = QString::fromLatin1(c.title);
        line.SetPosY(500);
        line.SetRange(c.max, c.min);
        plot.Attach(line);
        EXPECT_EQ(line.CaptionText(), QString::fromLatin1(c.text));
        // Capturing the marker directly puts it in the state of a drag without mouse events; the
        // refresh that follows draws it with its caption.
        line.SetCaptured(true);
        plot.graph.RefreshDisplay();
        // The fill inside the black outline: one pixel in from each edge of the box.
        const QRect fill = PixelsOf(plot.graph.Compose(), TKrelCustomCursor::CaptionColour);
        ASSERT_FALSE(fill.isEmpty()) << c.text;
        const TRect area = plot.graph.AreaAtOrigin();
        const int a = plot.x.ValueToPixel(area, c.min), b = plot.x.ValueToPixel(area, c.max);
        const int bar = plot.y.ValueToPixel(area, 500);
        // A title makes the box 20 pixels higher.
        const int height = *c.title ? 35 : 15;
        // The box ends 5 pixels above the bar. With the bar at row 100 and no title it covers rows
        // 80 to 94; the outline takes rows 80 and 94, so the fill runs from 81 to 93.
        EXPECT_NEAR(fill.bottom(), bar - 5 - 2, 1) << c.text;
        EXPECT_NEAR(fill.top(), bar - 5 - height + 1, 1) << c.text;
        // A caption that would leave the plot is held 2 pixels inside its edge instead of being
        // centred; the outline then takes one more pixel before the fill begins.
        if (c.place == Centred)
            EXPECT_NEAR((fill.left() + fill.right()) / 2.0, (a + b) / 2.0, 1.5) << c.text;
        else if (c.place == AtLeft)
            EXPECT_NEAR(fill.left(), 2 + 1, 1) << c.text;
        else
            EXPECT_NEAR(fill.right(), area.Right - 2 - 2, 1) << c.text;
    }
}

TEST(PlotOlderBuild, PointsAreAddedInDecadesWhateverTheFlags)
{
    struct Case
    {
        TKrelBuild build;
        bool logX, logY;
        long double x, y, X, Y, rawX, rawY;
    };
    // The older build reads both coordinates as exponents, even with the flags off: 2 is stored as
    // 100 and 0.5 as the square root of 10, while the raw values keep the exponents. A negative
    // exponent is raised to 0, so -1 is stored as 1 with the raw value 0.
    const Case cases[] = {
        {TKrelBuild::Older, false, false, 2, 1, 100, 10, 2, 1},
        {TKrelBuild::Older, true, true, 2, 1, 100, 10, 2, 1},
        {TKrelBuild::Older, false, true, -1, 0.5L, 1, std::sqrt(10.0L), 0, 0.5L},
        // The newer build keeps a linear coordinate as given.
        {TKrelBuild::Newer, false, false, 2, 1, 2, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        TSmallPlot plot(100, 100, 1000, 1000);
        // The build is chosen before the point is added, as the curve's AddPoint converts the
        // coordinates on the way in.
        plot.graph.Build = c.build;
        plot.curve.AddPoint(c.logX, c.logY, clRed, c.x, c.y);
        const TDataXY& data = plot.curve.Data();
        ASSERT_EQ(data.Count(), 1);
        EXPECT_NEAR(double(data.GetX(0)), double(c.X), 1e-9);
        EXPECT_NEAR(double(data.GetY(0)), double(c.Y), 1e-9);
        EXPECT_NEAR(double(data.GetRawX(0)), double(c.rawX), 1e-9);
        EXPECT_NEAR(double(data.GetRawY(0)), double(c.rawY), 1e-9);
        EXPECT_EQ(data.GetTag(0), int32_t(clRed));
    }
}

TEST(PlotOlderBuild, CurveWithMaxDatasKeepsTheLastPointsAndSaysItScrolled)
{
    struct Case
    {
        int maxDatas, added, count, first;
        bool scrolled;
    };
    // With a limit of 100, the 150 added points lose their first 50, so index 0 holds number 50
    // with the raw X 0.5. Exactly 100 points fit without scrolling, and a limit of 0 means no
    // limit.
    const Case cases[] = {{100, 150, 100, 50, true}, {100, 100, 100, 0, false}, {0, 150, 150, 0, false}};
    for (const Case& c : cases)
    {
        TSmallPlot plot(100, 100, 1000, 1000);
        plot.graph.Build = TKrelBuild::Older;
        plot.curve.MaxDatas = c.maxDatas;
        for (int i = 0; i < c.added; ++i)
            plot.curve.AddPoint(false, false, clRed, i / 100.0L, 1);
        const TDataXY& data = plot.curve.Data();
        EXPECT_EQ(data.Count(), c.count) << c.added;
        // AddedCount goes on counting points that have since been dropped: 150 in the first case,
        // where Count is 100.
        EXPECT_EQ(data.AddedCount, c.added);
        // The raw X is compared because the older build stores X itself as a power of ten.
        EXPECT_NEAR(double(data.GetRawX(0)), c.first / 100.0, 1e-12) << c.added;
        EXPECT_EQ(plot.curve.Scrolled(), c.scrolled) << c.added;
    }
}

TEST(PlotOlderBuild, HistogramBarsStandAloneInTheirOwnColours)
{
    // Bars at 0, 10, 20, 30 (axis 0 to 40) of heights 100, 50, 100, 50: two red, then two blue.
    struct Probe
    {
        TKrelBuild build;
        long double x, y;
        TColor expected;
    };
    // The probe at 15, 70 tells the builds apart. In the older one it lies above the second bar,
    // which is 50 high. In the newer one the tops at 10 and 20 are joined by a slope from 50 to
    // 100, which is at 75 there, so the probe is inside the fill and has the blue of the point at
    // 20.
    const Probe probes[] = {
        {TKrelBuild::Older, 5, 90, clRed},
        {TKrelBuild::Older, 15, 25, clRed},
        {TKrelBuild::Older, 15, 70, clWhite}, // above the second bar
        {TKrelBuild::Older, 25, 90, clBlue},
        {TKrelBuild::Older, 35, 25, clBlue}, // the last bar as wide as the one before it
        {TKrelBuild::Older, 35, 70, clWhite},
        // The newer build fills each colour's run as one area through the bars' tops.
        {TKrelBuild::Newer, 15, 70, clBlue},
    };
    for (const Probe& p : probes)
    {
        TSmallPlot plot(200, 100, 40, 100);
        plot.graph.Build = p.build;
        plot.curve.Fast = false;
        plot.curve.Marker.Style = msHisto;
        plot.curve.PenCourbe = {clBlack, 1, psSolid};
        const long double heights[] = {100, 50, 100, 50};
        // The points go straight into the data: the curve's own AddPoint would, in the older
        // build, take 30 for an exponent and store 10 to the power 30, far off the axis.
        for (int i = 0; i < 4; ++i)
            plot.curve.Data().AddPoint(false, false, i < 2 ? clRed : clBlue, i * 10, heights[i]);
        plot.Wipe();
        plot.DrawAll();
        const TRect area = plot.graph.AreaAtOrigin();
        const int px = plot.x.ValueToPixel(area, p.x), py = plot.y.ValueToPixel(area, p.y);
        EXPECT_EQ(plot.At(px, py), p.expected) << double(p.x) << ", " << double(p.y);
    }
}

TEST(PlotOlderBuild, ClickOnAnAxisBandGoesToTheCursorsInsteadOfTheAxis)
{
    struct Case
    {
        TKrelBuild build;
        bool bottom; // else the left band
        int axisClicks, cursorDowns;
    };
    const Case cases[] = {
        {TKrelBuild::Older, true, 0, 1},
        {TKrelBuild::Older, false, 0, 1},
        {TKrelBuild::Newer, true, 1, 0},
        {TKrelBuild::Newer, false, 1, 0},
    };
    for (const Case& c : cases)
    {
        TDragPlot plot(c.build);
        int clicks = 0;
        for (TKrelAxes32* axis : {&plot.x, &plot.y})
            axis->OnClick = [&clicks](TKrelComponent*) { ++clicks; };
        TTestCursor cursor;
        plot.Attach(cursor);
        const TRect area = plot.Area();
        // Five pixels outside the plot area is already in the axis's band, at the bottom or on the
        // left.
        const QPoint at = c.bottom ? QPoint(area.Left + 20, area.Bottom + 5) : QPoint(area.Left - 5, area.Top + 20);
        QTest::mousePress(&plot.panel, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&plot.panel, Qt::LeftButton, {}, at);
        EXPECT_EQ(clicks, c.axisClicks) << c.bottom;
        EXPECT_EQ(cursor.downs, c.cursorDowns) << c.bottom;
    }
}

TEST(PlotOlderBuild, PanelKeepsNoAspectRatio)
{
    for (const TKrelBuild build : {TKrelBuild::Older, TKrelBuild::Newer})
    {
        TDragPlot plot(build);
        plot.panel.resize(600, 300);
        // Qt holds back the resize event of a hidden widget until it is shown, so the layout is
        // asked for directly.
        plot.panel.Resize();
        const TRect free = plot.panel.PlotArea();
        plot.panel.SetAspectRatio(arSquare);
        const TRect area = plot.panel.PlotArea();
        if (build == TKrelBuild::Older)
            EXPECT_TRUE(area == free);
        else
            EXPECT_EQ(area.Width(), area.Height());
    }
}

TEST(PlotOlderBuild, OnlyARangeMarkersOwnIdIsShownAsALabel)
{
    using TMake = std::function<std::unique_ptr<TKrelCustomCursor>(bool showId)>;
    struct Case
    {
        const char* what;
        TKrelBuild build;
        TMake make;
        bool labelled;
    };
    const auto line = [](bool own, const char* id) {
        // The outer call fixes the kind and the Id, the inner one makes a marker with or without
        // its label. The Id is captured as a bare pointer, which the string literals passed below
        // outlive.
        return [own, id](bool showId) {
            std::unique_ptr<TKrelLineCursorEx> m =
                own ? std::make_unique<TKrelLineCursor>() : std::make_unique<TKrelLineCursorEx>();
            m->ShowId = showId;
            m->Id = QString::fromLatin1(id);
            m->Tag = 1;
            m->SetPosY(500);
            m->SetRange(600, 200);
            return std::unique_ptr<TKrelCustomCursor>(std::move(m));
        };
    };
    // A gate or point marker of its own kind, its Id given and its tag 1.
    const auto mark = [](auto kind) -> TMake {
        // The argument carries no data; its type names the marker class to make, which lets one
        // lambda serve the different classes.
        return [](bool showId) {
            auto m = std::make_unique<typename decltype(kind)::type>();
            m->ShowId = showId;
            m->Id = QStringLiteral("G1");
            m->Tag = 1;
            return std::unique_ptr<TKrelCustomCursor>(std::move(m));
        };
    };
    const Case cases[] = {
        {"cross", TKrelBuild::Older, mark(std::type_identity<TKrelCrossCursor>()), false},
        {"quadrant", TKrelBuild::Older, mark(std::type_identity<TKrelObliqueCrossCursor>()), false},
        {"ellipse", TKrelBuild::Older, mark(std::type_identity<TZRVEllipseCursor>()), false},
        {"newer cross", TKrelBuild::Newer, mark(std::type_identity<TKrelCrossCursor>()), true},
        {"range marker without an Id", TKrelBuild::Older, line(false, ""), false},
        {"range marker M2", TKrelBuild::Older, line(false, "M2"), true},
        {"older build's own range marker", TKrelBuild::Older, line(true, "M1"), false},
        {"newer range marker by its tag", TKrelBuild::Newer, line(false, ""), true},
    };
    for (const Case& c : cases)
    {
        // Indexed by showId: the count of pixels that are not white, first without the label and
        // then with it, each on a fresh plot.
        int drawn[2] = {};
        for (const bool showId : {false, true})
        {
            TDragPlot plot(c.build);
            std::unique_ptr<TKrelCustomCursor> cursor = c.make(showId);
            cursor->Color = clRed;
            plot.Attach(*cursor);
            const QImage& image = plot.graph.Compose();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn[showId] += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        }
        // Grid, axes and marker are the same in both pictures, so extra pixels can come only from
        // the label. The second check demands that asking for a label takes nothing away.
        EXPECT_EQ(drawn[1] > drawn[0], c.labelled) << c.what;
        EXPECT_GE(drawn[1], drawn[0]) << c.what;
    }
}
