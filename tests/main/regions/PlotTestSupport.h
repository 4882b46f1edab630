// A plot widget laid out as showing it would, with a plot area of a chosen size and chosen axis ranges.
#pragma once

#include "plots/TAbstractPlotter.h"
#include "plots/TPlotBase.h"
#include "plots/TAbstractRegionAdapter.h"
#include "regions/TRegion.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

// The resize event a hidden widget gets only when shown, delivered at once.
inline void resizePlot(TPlotBase& plot, const QSize& size)
{
    const QSize old = plot.size();
    plot.resize(size);
    QResizeEvent event(size, old);
    QCoreApplication::sendEvent(&plot, &event);
}

// A plot area of whole pixels at whole-pixel places, data mapped onto its edges (dots of no size): a
// position of the pointer maps to round values. The frame and the label bands take up what the fonts'
// heights leave over.
inline void layOutPlotArea(TPlotBase& plot, const QSize& area = QSize(500, 354))
{
    resizePlot(plot, QSize(700, 500));
    const double label = QFontMetricsF(plot.axisLabelFont()).height();
    const double scale = QFontMetricsF(plot.axisScaleFont()).height() + plot.majorTickLength();
    plot.setGraphFrameWidth(std::ceil(label) - label);
    const double inset = std::ceil(scale) - scale;
    plot.setAxisLabelInsets(QPointF(inset, inset));
    plot.setDotSize(0.0);
    const int dx = qRound(700 - plot.plotRect().width());
    const int dy = qRound(500 - plot.plotRect().height());
    resizePlot(plot, QSize(area.width() + dx, area.height() + dy));
}

inline void setRanges(TPlotBase& plot, double xMin, double xMax, double yMin, double yMax)
{
    plot.setWorldRect(QRectF(QPointF(xMin, yMax), QPointF(xMax, yMin)));
}

// Parameters first, then the item: the item's run gives the axes of the parameters.
inline void showOnPlot(TPlotBase& plot, const QString& x, const QString& y, TGroupItem* item)
{
    plot.setXParameter(x);
    plot.setYParameter(y);
    plot.slotSetBaseGroupItem(item);
}

inline int adaptersOf(TPlotBase& plot, const TRegion* region)
{
    return int(std::count_if(plot.regionAdapters().cbegin(), plot.regionAdapters().cend(),
                             [region](TAbstractRegionAdapter* a) { return a->region() == region; }));
}
