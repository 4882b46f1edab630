#include "plots/THeatPlotter.h"

#include "kit/TConstants.h"
#include "model/TAnalysedGroup.h"
#include "model/THeatMapGroup.h"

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
    installSquare(plotWidget);
}

// The dot plot's rule.
bool THeatPlotter::acceptsRegion(TRegion* region)
{
    return isRegionOfThePair(region);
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
