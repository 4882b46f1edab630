#include "gating/CZarvoRegionGatingEngine.h"

// The parts refer to each other and to this engine, which the regions and gates they make keep as their
// owner; each is built after the ones it refers to.
CZarvoRegionGatingEngine::CZarvoRegionGatingEngine()
    : CZarvoRegionGateLists(*this, layouts), CZarvoPlotMarkers(*this, *this, layouts),
      CZarvoGatingStatistics(*this, *this, layouts), CZarvoLayoutConverter(*this, *this, layouts),
      CZarvoPlotKeywordCodec(*this, *this, *this, *this, layouts)
{
}

CZarvoRegionGatingEngine::~CZarvoRegionGatingEngine()
{
    ClearRegions();
    ClearGates();
    ResetPlots(true);
}

int CZarvoRegionGatingEngine::SetEventRepository(CZarvoEventRepository* repository)
{
    CZarvoRegionGateLists::SetEventRepository(repository);
    ClearRegions();
    ClearGates();
    ResetPlots(true);
    return 0;
}

void CZarvoRegionGatingEngine::AttachEventRepository(CZarvoEventRepository* repository)
{
    CZarvoRegionGateLists::SetEventRepository(repository);
}

int CZarvoRegionGatingEngine::SetDotPlotParams(int plot, int xParam, int yParam, quint16& plotMask)
{
    return CZarvoPlotMarkers::SetDotPlotParams(plot, xParam, yParam, plotMask);
}
