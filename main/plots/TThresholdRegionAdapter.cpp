/*
 * Turns a run's threshold into a line across a plot and a narrow band around it. The region leads
 * to its run, the run names the threshold channel's linear and logarithmic parameters, and the
 * plot's axes decide whether the line stands, lies or is absent. updateMapping() stores the result
 * and paint() calls it first, so each painting uses the current threshold. The run and the value
 * come from virtual methods, which lets a subclass put in others.
 */
#include "plots/TThresholdRegionAdapter.h"

#include "model/TRunItem.h"
#include "plots/TPlotBase.h"
#include "regions/TThresholdRegion.h"

#include <QPainter>

#include <cmath>

TAbstractRegionAdapter* TThresholdRegion::createAdapter(TPlotBase* plot)
{
    // The base constructor makes the plot the QObject parent, so the adapter is deleted with its
    // plot.
    return new TThresholdRegionAdapter(this, plot);
}

TThresholdRegionAdapter::TThresholdRegionAdapter(TThresholdRegion* region, TPlotBase* plot)
    : TAbstractRegionAdapter(region, plot)
{
}

TRunItem* TThresholdRegionAdapter::lineRun() const
{
    // Either cast may give null, for another kind of region or an item that is no run; callers
    // take null as no line.
    auto* threshold = qobject_cast<TThresholdRegion*>(mRegion.data());
    return threshold ? qobject_cast<TRunItem*>(threshold->item()) : nullptr;
}

int TThresholdRegionAdapter::thresholdValue() const
{
    TRunItem* run = lineRun();
    return run ? run->thresholdValue() : 0;
}

// The threshold channel's linear parameter is drawn at the value, its logarithmic one at the decades.
void TThresholdRegionAdapter::updateMapping()
{
    // Everything is reset before the first return, so a plot without a line cannot keep an old
    // line or band.
    mMappingStale = false;
    mOrientation = kNoLine;
    mScale = kNoScale;
    mHitBand = QRect();
    mLine = QLineF();
    TRunItem* run = lineRun();
    if (!mPlot || !mRegion || !run || run->thresholdParameterName().isEmpty())
        return;
    int linear = -1;
    int logarithmic = -1;
    run->findChannelParameters(run->thresholdParameterIndex(), linear, logarithmic);
    auto scaleOf = [&](int index) {
        // Tested first because linear and logarithmic also start at -1; an unknown parameter would
        // otherwise match a channel parameter that was not found.
        if (index < 0)
            return int(kNoScale);
        if (index == linear)
            return int(kLinear);
        if (index == logarithmic)
            return int(kLogarithmic);
        return int(kNoScale);
    };
    const int x = run->parameterIndex(mPlot->xParameter());
    const int y = run->parameterIndex(mPlot->yParameter());
    // The x axis wins when both axes show the threshold channel.
    if (scaleOf(x) != kNoScale)
    {
        mOrientation = kVertical;
        mScale = scaleOf(x);
    }
    else if (scaleOf(y) != kNoScale)
    {
        mOrientation = kHorizontal;
        mScale = scaleOf(y);
    }
    else
        return;
    double v = thresholdValue();
    // A logarithmic axis counts in decades: 1000 is drawn at 3.0. Values of 1 or less go to 0,
    // which also keeps zero and negative numbers away from log10.
    if (mScale == kLogarithmic)
        v = v > 1.0 ? std::log10(v) : 0.0;
    const QTransform map = mPlot->mapping();
    if (mOrientation == kVertical)
    {
        mLine = QLineF(map.map(QPointF(v, mPlot->yAxis().axisMin())), map.map(QPointF(v, mPlot->yAxis().axisMax())));
        const int px = qRound(mLine.p1().x());
        // Pixel y usually grows downwards while the axis grows upwards, hence the min and max.
        // QRect includes both corners, so a line at x 120 gets a band from 115 to 125, 11 pixels
        // wide.
        mHitBand = QRect(QPoint(px - 5, qRound(std::min(mLine.p1().y(), mLine.p2().y()))),
                         QPoint(px + 5, qRound(std::max(mLine.p1().y(), mLine.p2().y()))));
    }
    else
    {
        mLine = QLineF(map.map(QPointF(mPlot->xAxis().axisMin(), v)), map.map(QPointF(mPlot->xAxis().axisMax(), v)));
        const int py = qRound(mLine.p1().y());
        mHitBand = QRect(QPoint(qRound(std::min(mLine.p1().x(), mLine.p2().x())), py - 5),
                         QPoint(qRound(std::max(mLine.p1().x(), mLine.p2().x())), py + 5));
    }
}

void TThresholdRegionAdapter::paint(QPainter& painter)
{
    if (!mPlot || !mRegion)
        return;
    updateMapping();
    if (mOrientation == kNoLine)
        return;
    // A histogram gets a vertical line at most. The orientation and the band stay set although
    // nothing is drawn.
    if (mOrientation == kHorizontal && mPlot->plotType() == QLatin1String("histPlot"))
        return;
    painter.save();
    QPen pen = painter.pen();
    pen.setColor(QColor(255, 0, 0, 128));
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawLine(mLine);
    painter.restore();
}

void TThresholdRegionAdapter::paintHitBand(QPainter& painter)
{
    // Draws the band as the last updateMapping() left it, without working it out again.
    painter.save();
    painter.setPen(Qt::blue);
    painter.drawRect(mHitBand);
    painter.restore();
}
