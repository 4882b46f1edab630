// How an axis is drawn beside a plot area: the major tick step, the major and minor tick positions and
// the tick labels. The plot widget's drawXAxis/drawYAxis call it; layout() gives the same geometry
// without drawing, for checks and snapshots.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class TPlotAxis;

class TPlotAxisPainter
{
public:
    // The plot widget's tick properties.
    struct Style
    {
        double dotSize = 1.0;
        double plotAreaFrameWidth = 1.0;
        double majorTickLength = 4.0;
        double minorTickLength = 2.0;
        double majorTickWidth = 1.0;
        double minorTickWidth = 0.75;
        bool snapTicksToPixels = true;
    };

    struct Tick
    {
        double value = 0.0;
        // Along the axis in widget pixels (x for X, y for Y), after snapping.
        double position = 0.0;
        bool major = true;
    };

    struct Label
    {
        double value = 0.0;
        // The number, or "10" on a logarithmic axis with the decade as exponent.
        QString text;
        QString exponent;
        // In label coordinates: the painter is moved to origin and turned by angle degrees first.
        QRectF rect;
        QRectF exponentRect;
        QPointF origin;
        double angle = 0.0;
        // Text and exponent together, in widget pixels.
        QRectF screenRect;
        // False for a label skipped because it would crowd the one before.
        bool drawn = true;
    };

    struct Layout
    {
        double step = 0.0;
        QList<Tick> ticks;   // only those inside the plot area's extent
        QList<Label> labels; // every major tick inside, in drawing order
    };

    // The major step of a linear axis ending at axisMax: 1, 2 or 5 tenths of its decade, or a whole
    // part of it, so that 6 to 10 divisions fit; an axisMax <= 0 comes back as it is.
    static double tickStep(double axisMax, int* divisions = nullptr);

    // The painter gives the label font; it is not changed.
    static Layout layoutXAxis(const QPainter& painter, const QRectF& plotRect, const TPlotAxis& axis,
                              const Style& style);
    static Layout layoutYAxis(const QPainter& painter, const QRectF& plotRect, const TPlotAxis& axis,
                              const Style& style);

    // Draw with the painter's pen (its width replaced) and font; the painter's state is kept.
    static void drawXAxis(QPainter& painter, const QRectF& plotRect, const TPlotAxis& axis, const Style& style);
    static void drawYAxis(QPainter& painter, const QRectF& plotRect, const TPlotAxis& axis, const Style& style);
};
