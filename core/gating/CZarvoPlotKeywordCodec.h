// The plot layouts' FCS keywords ("ZRV$NUMPLOTS", "ZRV$PLOTn..."): written from the layouts, read into them.
#pragma once

#include "gating/ZarvoPlotLayout.h"
#include "platform/ZarvoExport.h"

class CZarvoFCSFile;
class CZarvoKeywordReader;
class CZarvoKeywordWriter;
class CZarvoLayoutConverter;
class CZarvoPlotMarkers;
class CZarvoRegionGateLists;
class CZarvoRegionGatingEngine;

class ZARVO_EXPORT CZarvoPlotKeywordCodec
{
public:
    // Marker slots and overlay entries per list that a data set's plot keywords may declare.
    static constexpr int kMaxListEntries = 256;

    // Markers read are attached to `engine`; a data set without plot keywords goes to `converter`.
    CZarvoPlotKeywordCodec(CZarvoRegionGatingEngine& engine, CZarvoRegionGateLists& lists,
                           CZarvoPlotMarkers& markers, CZarvoLayoutConverter& converter,
                           ZarvoPlotLayouts& plots);

    // An empty file position gets a new HEADER first. 0 or 1.
    int WritePlotsFCS(CZarvoFCSFile* file, bool overlays) const;
    // From the file's keyword table; without "ZRV$NUMPLOTS" the converter's result. 0 or 1.
    int ReadPlotsFCS(CZarvoFCSFile* file, bool overlays);

private:
    void ComposePlot(CZarvoKeywordWriter& out, int plot, bool overlays) const;
    int ReadPlot(const CZarvoKeywordReader& in, int plot, bool overlays);

    CZarvoRegionGatingEngine& m_Engine;
    CZarvoRegionGateLists& m_Lists;
    CZarvoPlotMarkers& m_Markers;
    CZarvoLayoutConverter& m_Converter;
    ZarvoPlotLayouts& m_Plots;
};
