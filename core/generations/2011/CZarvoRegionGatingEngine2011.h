// The 2011 form of the region-gating engine: a plot number outside the plots is ignored rather than
// refused, so setting a dot plot's parameters always answers 0.
#pragma once

#include "gating/CZarvoRegionGatingEngine.h"

class ZARVO_EXPORT CZarvoRegionGatingEngine2011 : public CZarvoRegionGatingEngine
{
public:
    int SetDotPlotParams(int plot, int xParam, int yParam, quint16& plotMask) override;
};
