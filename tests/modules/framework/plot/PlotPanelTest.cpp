/*
 * Drives a plot panel through its public calls and Qt mouse events, and checks its layout, its
 * event routing, its pixels and what it exports. A small fixture wires a graph with a bottom axis,
 * a second axis and a curve to the panel, in that order, and most tests start from it. Clicks are
 * expected to go to an axis when they fall in its zone and to the graph's cursors when they fall
 * in the plot. Drawing is read back from a grab of the panel or from a replayed picture, after an
 * explicit redraw. Graph and panel hold on to each other, so both orders of destruction are tried.
 */
#include "PlotTestSupport.h"

#include "kit/TClipboardVectorPainter.h"
#include "plot/KrelSysteme32.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPicture>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

using namespace Vcl;

namespace
{
// The panel is declared last and so destroyed first, and the graph outlives the axes and the curve
// that are attached to it.
struct TPanelPlot
{
    TKrelGraph32 graph;
    TKrelAxes32 x;
    TKrelAxes32 y;
    TKrelCourbe32 curve;
    TKrelSystemeAxe32 panel;

    TPanelPlot(int width, int height)
    {
        panel.resize(width, height);
        x.Position = Bas;
        graph.SetAxeX1(&x);
        graph.SetAxeY1(&y);
        curve.SetGraph(&graph);
        panel.SetGraphe(&graph);
    }

    // Measures the room an axis needs beside the plot. Measuring needs a canvas for the fonts but
    // draws nothing that is kept, so an image of one pixel will do. A side without an axis gets a
    // margin of 10.
    int Room(TKrelAxes32* axis)
    {
        QImage scratch(1, 1, QImage::Format_RGB32);
        TCanvas canvas(scratch);
        return axis ? axis->MeasureExtent(canvas) : 10;
    }
};
} // namespace

TEST(PlotPanel, AspectRatiosShapeThePlotArea)
{
    TPanelPlot plot(600, 300);
    const int a = plot.Room(&plot.y), d = plot.Room(&plot.x);
    const int b = 10, c = 10; // no top or right axis
    plot.panel.SetAspectRatio(arSquare);
    TRect area = plot.panel.PlotArea();
    // The panel is twice as wide as high, so the height left between the bottom axis and the top
    // margin decides the side of the square.
    const int side = 300 - d - b;
    EXPECT_EQ(area, (TRect{a, 300 - d - side, a + side, 300 - d})) << "square, bottom left, as high as the room";

    plot.panel.SetAspectRatio(arGoldenRatio);
    area = plot.panel.PlotArea();
    const int w = 600 - c - a;
    EXPECT_EQ(area.Width(), w);
    // The height follows from the width and is not cut to the room. With a left axis of 40 pixels
    // the width is 550 and the height 339.9, rounded to 340, which is more than the panel's 300;
    // the bottom stays fixed and the top goes out of the panel.
    EXPECT_EQ(area.Height(), int(Round(w * 0.618)));
    EXPECT_EQ(area.Bottom, 300 - d);

    plot.panel.SetAspectRatio(arNone);
    plot.panel.SetDecalGauche(20);
    plot.panel.SetCaption(QStringLiteral("CD4 FITC"));
    area = plot.panel.PlotArea();
    // Font heights are negative here, as usual in the VCL, so subtracting one moves the top down:
    // with -13 and a margin of 10 the plot starts at 25. The left offset of 20 comes on top of the
    // axis's room.
    EXPECT_EQ(area, (TRect{a + 20, b + 2 - plot.panel.Font.Height(), 600 - c, 300 - d}));
    EXPECT_EQ(plot.panel.AxisZone(0), (TRect{area.Left, area.Bottom, area.Right, 300}));
    // The left zone starts at 20, so the offset strip belongs to no axis.
    EXPECT_EQ(plot.panel.AxisZone(2), (TRect{20, area.Top, area.Left, area.Bottom}));
    EXPECT_EQ(plot.graph.Area(), area);
}

TEST(PlotPanel, ClickOnTheBottomAxisZoneGoesToTheAxisOnly)
{
    TPanelPlot plot(400, 300);
    TTestCursor cursor;
    cursor.SetGraph(&plot.graph);
    plot.panel.Resize();
    // The hit box reaches far beyond the plot, so a click passed on to the cursors by mistake
    // would be counted.
    cursor.SetHit({-1000, -1000, 1000, 1000});
    int clicks = 0;
    plot.x.OnClick = [&](TKrelComponent* sender) {
        EXPECT_EQ(sender, &plot.x);
        ++clicks;
    };
    int downs = 0;
    plot.panel.OnMouseDown = [&](TKrelSystemeAxe32*, Qt::MouseButton, int, int) { ++downs; };
    const TRect zone = plot.panel.AxisZone(0);
    QTest::mouseClick(&plot.panel, Qt::LeftButton, {}, QPoint((zone.Left + zone.Right) / 2, zone.Top + 3));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(cursor.downs, 0);
    EXPECT_EQ(downs, 0);

    const TRect area = plot.panel.PlotArea();
    // The same cursor does get a click inside the plot, which shows that the zeros above are due
    // to the axis zone.
    QTest::mouseClick(&plot.panel, Qt::LeftButton, {}, QPoint(area.Left + 10, area.Top + 10));
    EXPECT_EQ(cursor.downs, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(plot.graph.Captured(), nullptr) << "released";
}

TEST(PlotPanel, ClickWithoutCursorsRaisesNoMouseDown)
{
    TPanelPlot plot(400, 300);
    int downs = 0;
    plot.panel.OnMouseDown = [&](TKrelSystemeAxe32*, Qt::MouseButton, int, int) { ++downs; };
    const TRect area = plot.panel.PlotArea();
    QTest::mouseClick(&plot.panel, Qt::LeftButton, {}, QPoint(area.Left + 10, area.Top + 10));
    EXPECT_EQ(downs, 0);
}

TEST(PlotPanel, DragRoutesTheMouseToTheCapturedCursorInPanelCoordinates)
{
    TPanelPlot plot(400, 300);
    TTestCursor cursor;
    cursor.SetGraph(&plot.graph);
    plot.panel.Resize();
    const TRect area = plot.panel.PlotArea();
    // The hit box is relative to the plot's corner: the press 5 pixels inside the plot falls into
    // 0 to 20. The moves below are expected in the panel's coordinates, with area.Left and
    // area.Top included.
    cursor.SetHit({0, 0, 20, 20});
    int changes = 0;
    cursor.OnChange = [&](TKrelComponent*) { ++changes; };
    QTest::mousePress(&plot.panel, Qt::LeftButton, {}, QPoint(area.Left + 5, area.Top + 5));
    ASSERT_EQ(plot.graph.Captured(), &cursor);
    QTest::mouseMove(&plot.panel, QPoint(area.Left + 30, area.Top + 40));
    // Checked first, since back() on an empty list is undefined.
    ASSERT_FALSE(cursor.moves.empty());
    EXPECT_EQ(cursor.moves.back(), QPoint(area.Left + 30, area.Top + 40));
    QTest::mouseRelease(&plot.panel, Qt::LeftButton, {}, QPoint(area.Left + 30, area.Top + 40));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(plot.graph.Captured(), nullptr);
}

TEST(PlotPanel, SettingGrapheReplacesItsTwoHandlers)
{
    TKrelGraph32 graph;
    bool oldCourbe = false, oldAxes = false;
    graph.OnCourbeChange = [&](TKrelComponent*) { oldCourbe = true; };
    graph.OnAxesChange = [&](TKrelComponent*) { oldAxes = true; };
    TKrelSystemeAxe32 panel;
    panel.resize(200, 200);
    panel.SetGraphe(&graph);
    ASSERT_TRUE(graph.OnCourbeChange);
    ASSERT_TRUE(graph.OnAxesChange);
    // The panel's handlers have to cope with a null sender.
    graph.OnCourbeChange(nullptr);
    graph.OnAxesChange(nullptr);
    EXPECT_FALSE(oldCourbe);
    EXPECT_FALSE(oldAxes);
    EXPECT_EQ(graph.Panel(), &panel);
}

TEST(PlotPanel, RedrawAndNewPointsReachTheScreen)
{
    TPanelPlot plot(300, 300);
    // Without grids and connecting line, a coloured pixel can come only from a point's marker.
    plot.x.SetVisibleGrid(false);
    plot.y.SetVisibleGrid(false);
    plot.curve.PenCourbe.Style = psClear;
    plot.curve.Marker.Size = 1;
    plot.curve.AddPoint(false, false, clRed, 2048, 2048);
    plot.panel.RedrawAll();
    const TRect area = plot.panel.PlotArea();
    const QPoint centre(area.Left + area.Width() / 2, area.Top + area.Height() / 2);
    QImage shot = plot.panel.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(centre)), QColor(Qt::red));

    // A TColor holds blue in its high byte, so 0xFF0000 is blue.
    plot.curve.AddPoint(false, false, 0xFF0000, 1024, 2048);
    plot.panel.DrawNewPoints();
    shot = plot.panel.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(area.Left + area.Width() / 4, centre.y())), QColor(Qt::blue));
    // Drawing the new points must leave the earlier ones standing.
    EXPECT_EQ(QColor(shot.pixel(centre)), QColor(Qt::red));
}

TEST(PlotPanel, ExportCentresTheCaptionAboveThePlotAndDrawsAxesOverTheCurves)
{
    TPanelPlot plot(400, 300);
    plot.panel.SetCaption(QStringLiteral("Proliferation index"));
    plot.x.SetTitre(QStringLiteral("FL1-H"));
    plot.curve.Fast = false;
    plot.curve.Marker.Style = msHisto;
    // This colour reads the same in the byte orders of TColor and SVG, so it can be searched for
    // below as it is written here.
    plot.curve.PenCourbe = {0xFF00FF, 1, psSolid};
    for (int i = 0; i < 64; ++i)
        plot.curve.AddPoint(false, false, 0xFF00FF, i * 64, 1000 + 30 * i);
    // Emptied first, so that the SVG found afterwards can only be that of this copy.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(CopyPlotToClipboard(plot.panel));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(TClipboardVectorPainter::svgMimeType));
    const QString svg = QString::fromUtf8(data->data(TClipboardVectorPainter::svgMimeType));
    const int caption = svg.indexOf(QStringLiteral("Proliferation index"));
    ASSERT_GE(caption, 0);
    const int curve = svg.indexOf(QStringLiteral("#ff00ff"), 0, Qt::CaseInsensitive);
    ASSERT_GE(curve, 0);
    // Later SVG elements are painted over earlier ones. The axis title is therefore expected
    // twice, before the curve and after it; a missing title gives -1 and fails the first of the
    // two checks.
    EXPECT_GT(svg.lastIndexOf(QStringLiteral("FL1-H")), curve) << "axes over the curves";
    EXPECT_LT(svg.indexOf(QStringLiteral("FL1-H")), curve) << "and under them first";

    // The caption's place: centred on the plot, above it.
    QPicture picture;
    PlotToPicture(plot.panel, picture);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter has to be gone before the pixels are read, hence the block.
        QPainter painter(&image);
        picture.play(&painter);
    }
    const TRect area = plot.panel.PlotArea();
    QFontMetrics metrics(plot.panel.Font.ToQFont());
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("Proliferation index"));
    int left = -1, right = -1, bottom = -1;
    // Above the plot area, beside the left axis's top label.
    for (int y = 0; y < area.Top - 1; ++y)
        for (int x = area.Left + 1; x < 400; ++x)
            if (qGray(image.pixel(x, y)) < 128)
            {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(left, 0) << "caption drawn above the plot";
    EXPECT_NEAR((left + right) / 2.0, (area.Left + area.Right) / 2.0, 3);
    // The advance width includes the blank space beside the outer letters, so the dark pixels span
    // slightly less.
    EXPECT_NEAR(right - left, textWidth, 4);
    EXPECT_LT(bottom, area.Top);
}

TEST(PlotPanel, WithoutAGraphNothingIsDrawnOrExported)
{
    TKrelSystemeAxe32 panel;
    panel.resize(200, 100);
    panel.RedrawAll();
    panel.DrawNewPoints();
    EXPECT_EQ(panel.PlotArea(), TRect{});
    QPicture picture;
    PlotToPicture(panel, picture);
    EXPECT_TRUE(picture.boundingRect().isEmpty());
}

TEST(PlotPanel, DestroyedGraphLeavesThePanel)
{
    TKrelSystemeAxe32 panel;
    panel.resize(200, 100);
    {
        TKrelGraph32 graph;
        panel.SetGraphe(&graph);
    }
    EXPECT_EQ(panel.Graphe(), nullptr);
    EXPECT_NO_FATAL_FAILURE(panel.grab());
}

TEST(PlotPanel, MenuListsTheCurves)
{
    TPanelPlot plot(300, 200);
    plot.curve.SetCaption(QStringLiteral("Events"));
    plot.panel.MenuPopup();
    const QList<QAction*> items = plot.panel.BuiltInMenu()->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Graph's Back&color ..."));
    EXPECT_FALSE(items[1]->isEnabled()) << "no legend";
    EXPECT_TRUE(items[2]->isSeparator());
    ASSERT_TRUE(items[3]->menu());
    EXPECT_TRUE(items[3]->isEnabled());
    ASSERT_EQ(items[3]->menu()->actions().size(), 1);
    EXPECT_EQ(items[3]->menu()->actions()[0]->text(), QStringLiteral("Events..."));
    int opened = 0;
    // The editor hook is static and shared by all curves, so it is put back after the click; the
    // replacement also refers to locals of this test.
    auto editor = std::exchange(TKrelCourbe32::SettingsEditor, [&](TKrelCourbe32& c) {
        EXPECT_EQ(&c, &plot.curve);
        ++opened;
    });
    items[3]->menu()->actions()[0]->trigger();
    TKrelCourbe32::SettingsEditor = std::move(editor);
    EXPECT_EQ(opened, 1);
}

TEST(PlotPanel, PanelGoneBeforeItsGraphLeavesNoHandlerBehind)
{
    TKrelGraph32 graph;
    TKrelCourbe32 curve;
    curve.SetGraph(&graph);
    {
        TKrelSystemeAxe32 panel;
        panel.SetGraphe(&graph);
    }
    EXPECT_EQ(graph.Panel(), nullptr);
    // A handler left on the graph would lead to the destroyed panel as soon as the curve reports a
    // change, which hiding it does below.
    EXPECT_FALSE(graph.OnCourbeChange);
    EXPECT_FALSE(graph.OnAxesChange);
    EXPECT_NO_FATAL_FAILURE(curve.SetVisible(false));
}

TEST(PlotPanel, ExportLeavesTheScreenPlotWhole)
{
    TPanelPlot plot(300, 300);
    // Qt treats the panel as shown, with its events, but no window appears.
    plot.panel.setAttribute(Qt::WA_DontShowOnScreen);
    plot.panel.show();
    QApplication::processEvents();
    plot.y.SetVisibleGrid(false);
    plot.curve.AddPoint(false, false, clRed, 2048, 2048);
    plot.panel.RedrawAll();
    const TRect area = plot.panel.PlotArea();
    // The first vertical grid line stands at a tenth of the width; the horizontal grid is off, so
    // it cannot be mistaken for it.
    const QPoint grid(area.Left + int(Round(area.Width() / 10.0)), area.Top + 5);
    ASSERT_EQ(QColor(plot.panel.grab().toImage().pixel(grid)), QColor(Qt::black));
    QPicture picture;
    PlotToPicture(plot.panel, picture);
    // Points drawn after an export must still land on the screen's own image, with the grid and
    // the earlier point intact.
    plot.panel.DrawNewPoints();
    const QImage shot = plot.panel.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(grid)), QColor(Qt::black)) << "the grid";
    EXPECT_EQ(QColor(shot.pixel(area.Left + area.Width() / 2, area.Top + area.Height() / 2)), QColor(Qt::red));
}
