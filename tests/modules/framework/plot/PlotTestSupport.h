// Small plots for the plot package's tests: a graph with two linear axes over an area at the origin.
#pragma once

#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"

#include <QColor>
#include <QImage>
#include <QTest>

#include <memory>

struct TSmallPlot
{
    TKrelGraph32 graph;
    TKrelAxes32 x;
    TKrelAxes32 y;
    TKrelCourbe32 curve;

    TSmallPlot(int width, int height, long double xMax, long double yMax)
    {
        x.LinMax = xMax;
        y.LinMax = yMax;
        x.SetVisibleGrid(false);
        y.SetVisibleGrid(false);
        graph.SetAxeX1(&x);
        graph.SetAxeY1(&y);
        graph.SetArea({0, 0, width, height});
        curve.SetGraph(&graph);
        curve.PenCourbe.Style = Vcl::psClear;
        curve.Marker.Size = 1;
    }

    Vcl::TRect Area() const { return graph.Area(); }
    Vcl::TColor At(int px, int py) { return Vcl::FromQColor(QColor(graph.Background().pixel(px, py))); }
    void Wipe() { graph.Background().fill(Qt::white); }
    void DrawNew()
    {
        Vcl::TCanvas canvas(graph.Background());
        curve.DrawNew(canvas, graph.Area(), false);
    }
    void DrawAll()
    {
        Vcl::TCanvas canvas(graph.Background());
        if (curve.Fast)
            curve.FastDrawAll(canvas, graph.Area(), false);
        else
            curve.DrawAll(canvas, graph.Area(), false);
    }
};

// A cursor with a hit box of its own that counts its drawings.
class TTestCursor : public TKrelCustomCursor
{
public:
    void SetHit(const Vcl::TRect& rect) { mHitRect = rect; }
    void SetHover(bool hover, Qt::CursorShape shape)
    {
        mHover = hover;
        mHoverShape = shape;
    }
    void MouseMove(int x, int y) override
    {
        moves.push_back({x, y});
        TKrelCustomCursor::MouseMove(x, y);
    }
    void MouseDown(int x, int y) override
    {
        ++downs;
        TKrelCustomCursor::MouseDown(x, y);
    }
    void Draw(Vcl::TCanvas& canvas) override
    {
        ++draws;
        canvas.SetPixel(mHitRect.Left, mHitRect.Top, Color);
    }
    int draws = 0;
    int downs = 0;
    std::vector<QPoint> moves;
};

// A shown panel whose cursors are dragged with the mouse: axes 0 to xMax and 0 to 1000, of either build.
struct TDragPlot
{
    TKrelGraph32 graph;
    TKrelAxes32 x;
    TKrelAxes32 y;
    TKrelSystemeAxe32 panel;
    int changes = 0;

    explicit TDragPlot(TKrelBuild build = TKrelBuild::Newer, long double xMax = 1000)
    {
        graph.Build = build;
        panel.resize(500, 400);
        x.Position = Bas;
        x.LinMax = xMax;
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
        panel.show(); // a hidden widget gets no moves without a button
        panel.Resize();
        panel.grab();
        graph.RefreshDisplay();
        QTest::mouseMove(&panel, QPoint(1, 1)); // the pointer enters the panel away from the plot first
    }
    Vcl::TRect Area() const { return graph.Area(); }
    QPoint At(long double vx, long double vy) const
    {
        return {x.ValueToPixel(Area(), vx), y.ValueToPixel(Area(), vy)};
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseMove(&panel, from); // the hover pass the gates grab by
        QTest::mousePress(&panel, Qt::LeftButton, modifiers, from);
        QTest::mouseEvent(QTest::MouseMove, &panel, Qt::NoButton, modifiers, to);
        QTest::mouseRelease(&panel, Qt::LeftButton, modifiers, to);
    }
};
