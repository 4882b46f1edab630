#include "plots/T3DPlotter.h"

#include "kit/TConstants.h"

T3DPlotter::T3DPlotter(QObject* parent)
    : TAbstractPlotter(parent)
{
}

T3DPlotter::~T3DPlotter() = default;

QString T3DPlotter::plotTypeName() const
{
    return QString::fromLatin1(TConstants::k3DPlot);
}

// Builds nothing: no tool bar, buttons, menus or actions. The plot is still kept, so that a plotter made
// without parent draws the axes of the plot it was installed on.
void T3DPlotter::install(TPlotBase* plotWidget)
{
    plot = plotWidget;
}
