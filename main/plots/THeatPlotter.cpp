#include "plots/THeatPlotter.h"

#include "kit/TConstants.h"
#include "model/TAnalysedGroup.h"
#include "model/THeatMapGroup.h"
#include "plots/TPlotBase.h"
#include "regions/TRegion.h"

THeatPlotter::THeatPlotter(QObject* parent)
    : TAbstractPlotter(parent)
{
}

THeatPlotter::~THeatPlotter() = default;

QString THeatPlotter::plotTypeName() const
{
    return QString::fromLatin1(TConstants::kHeatPlot);
}

// Square like a dot plot, with the common tool bar and no zoom button.
void THeatPlotter::install(TPlotBase* plotWidget)
{
    plot = plotWidget;
    if (!plot)
        return;
    plot->setAspectRatio(1.0);
    plot->updateLayout();
    plot->redraw();
    setUpInterface();
}

// The dot plot's rule: a region of 2 or 3 parameters on this plot's pair.
bool THeatPlotter::acceptsRegion(TRegion* region)
{
    return plot && region && (region->regionKind() == 2 || region->regionKind() == 3) &&
           region->xParameter() == plot->xParameter() && region->yParameter() == plot->yParameter();
}

THeatMapGroup* THeatPlotter::heatMapGroup() const
{
    return mHeatMapGroup;
}

// Only kept: the plot area shows no data of the group. The group may go before the plotter.
void THeatPlotter::setHeatMapGroup(THeatMapGroup* group)
{
    mHeatMapGroup = group;
}
