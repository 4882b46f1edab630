// Plot layouts for older data sets, built from the names of their regions and gates.
#pragma once

#include "gating/ZarvoPlotLayout.h"
#include "platform/ZarvoExport.h"

class CZarvoFCSFile;
class CZarvoRegion;
class CZarvoRegionGateLists;
class CZarvoRegionGatingEngine;

class ZARVO_EXPORT CZarvoLayoutConverter
{
public:
    // Quadrant markers made here are attached to `engine`.
    CZarvoLayoutConverter(CZarvoRegionGatingEngine& engine, CZarvoRegionGateLists& lists,
                          ZarvoPlotLayouts& plots);

    // 0, or 1 (nothing changed) when a region the layout needs is missing.
    int ConvertRegionsToPlots(CZarvoFCSFile* file);
    // Drops the regions and gates that only the old layout needed and renumbers the gate definitions.
    void TidyConvertedLayout(CZarvoFCSFile* file);

private:
    int ConvertGeneralLayout();
    int ConvertMultiDrevaneLayout();
    bool IsQuadrantLine(const CZarvoRegion* region) const;

    CZarvoRegionGatingEngine& m_Engine;
    CZarvoRegionGateLists& m_Lists;
    ZarvoPlotLayouts& m_Plots;
};
