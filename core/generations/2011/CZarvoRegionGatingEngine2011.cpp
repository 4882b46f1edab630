#include "generations/2011/CZarvoRegionGatingEngine2011.h"

// A valid plot re-binds its markers as the core does: rectangles, ellipses and octagons look the new
// names up, a quadrant marker does so too and gives its lines (x, y) and (y, x); global ones are evaluated
// again so that their bits follow the new parameters.
int CZarvoRegionGatingEngine2011::SetDotPlotParams(int plot, int xParam, int yParam, quint16& plotMask)
{
    if (plot < 0 || plot >= kPlotCount)
        return 0;
    return CZarvoRegionGatingEngine::SetDotPlotParams(plot, xParam, yParam, plotMask);
}
