/*
 * Draws the current analysed group's points, curve and interpolated point onto the plot it is
 * installed on. The frame hands it the group model, and it follows that model's current group by
 * asking the plot to redraw; the group is looked up afresh on each drawing, so no group pointer is
 * kept. Values are turned into decades and percent first and then mapped to the painter's
 * coordinates.
 */
#include "plots/TIC50Plotter.h"

#include "model/TAnalysedGroup.h"
#include "model/TGroupModel.h"
#include "plots/TPlotBase.h"

#include <QAction>
#include <QPainter>

#include <cmath>

namespace
{
// The arms are 3 units long in the painter's coordinates, after mapping, so the mark keeps its
// size whatever the axis ranges are.
void drawPlus(QPainter* painter, const QPointF& centre)
{
    painter->drawLine(QPointF(centre.x() - 3.0, centre.y()), QPointF(centre.x() + 3.0, centre.y()));
    painter->drawLine(QPointF(centre.x(), centre.y() - 3.0), QPointF(centre.x(), centre.y() + 3.0));
}
} // namespace

TIC50Plotter::TIC50Plotter(QObject* parent) : TAbstractPlotter(parent) {}

TIC50Plotter::~TIC50Plotter() = default;

QString TIC50Plotter::plotTypeName() const
{
    return QStringLiteral("IC50Plot");
}

void TIC50Plotter::install(TPlotBase* plotWidget)
{
    // A null argument keeps the plot set earlier and still renews the action.
    if (plotWidget)
        plot = plotWidget;
    if (plot)
    {
        plot->setAspectRatio(1.0);
        plot->updateLayout();
        plot->redraw();
    }
    // The old action goes with its connection, so installing again leaves one action and one copy
    // per trigger.
    delete copyPlotAction;
    copyPlotAction = new QAction(tr("Copy Plot to Clipboard"), this);
    if (plot)
        connect(copyPlotAction, &QAction::triggered, plot, &TPlotBase::copyPlot);
}

void TIC50Plotter::setGroupModel(TGroupModel* model)
{
    if (mGroupModel)
    {
        disconnect(mGroupModel, nullptr, this, nullptr);
        disconnect(this, nullptr, mGroupModel, nullptr);
    }
    mGroupModel = model;
    if (model)
        connect(model, &TGroupModel::currentGroupChanged, this, &TIC50Plotter::slotCurrentGroupChanged);
}

void TIC50Plotter::slotCurrentGroupChanged(TGroup*)
{
    if (plot)
        plot->redraw();
}

// X in decades of the concentration, Y in percent; a curve without a fit lies on 0.
void TIC50Plotter::drawData(QPainter* painter, void*)
{
    if (!plot || !painter || !mGroupModel)
        return;
    auto* group = qobject_cast<TAnalysedGroup*>(mGroupModel->currentGroup());
    if (!group)
        return;
    const QTransform mapping = plot->mapping();
    const TPlotAxis xAxis = plot->xAxis();

    painter->save();
    QPen pen(Qt::red);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, false);

    for (const QPointF& point : group->curvePoints())
    {
        // A point at 1e-7 with response 60 is mapped from (-7, 60). Concentrations of 0 or below
        // have no place on a log axis and are left out.
        if (point.x() > 0.0)
            drawPlus(painter, mapping.map(QPointF(std::log10(point.x()), point.y())));
    }

    // Steps are even in decades, not in concentration, so each decade gets equally fine segments:
    // an axis from -9 to -5 gives steps of 0.04. curveValue takes the concentration itself, hence
    // the power of ten.
    const double step = (xAxis.axisMax() - xAxis.axisMin()) / 100.0;
    double s = xAxis.axisMin();
    QPointF previous = mapping.map(QPointF(s, group->curveValue(std::pow(10.0, s))));
    for (int i = 0; i < 99; ++i)
    {
        s += step;
        const QPointF next = mapping.map(QPointF(s, group->curveValue(std::pow(10.0, s))));
        painter->drawLine(previous, next);
        previous = next;
    }

    const double concentration = group->icValue();
    // Without a positive concentration no mark is drawn. Its height is read from the curve, so the
    // thicker plus sits on the curve.
    if (concentration > 0.0)
    {
        pen.setWidth(3);
        painter->setPen(pen);
        drawPlus(painter, mapping.map(QPointF(std::log10(concentration), group->curveValue(concentration))));
    }
    painter->restore();
}
