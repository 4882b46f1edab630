// One plot of the older build as the single-tube windows lay it out: the panel, its graph in the older
// build, bottom and left axes of display units 1..4095 (four ticks, no decimals, 7-point fonts, the left
// title turned) and one curve, styled as a histogram or a dot plot. The window then names, places and
// scales it.
#pragma once

#include "plot/KrelAxes32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"

#include <memory>

class QWidget;

struct TKrelOlderPanel
{
    TKrelSystemeAxe32* Panel = nullptr;
    std::unique_ptr<TKrelGraph32> Graph;
    std::unique_ptr<TKrelAxes32> AxeX;
    std::unique_ptr<TKrelAxes32> AxeY;
    std::unique_ptr<TKrelCourbe32> Curve;

    void Build(QWidget* parent);
    // A histogram: log x axis, counts 0..countMax up the linear left axis ("Count"), solid bars.
    void StyleHistogram(int countMax);
    // A dot plot: one-pixel squares in the order the events came, no line between them (the axes stay).
    void StyleDots();
};
