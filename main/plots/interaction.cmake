# Work on plots: regions and stat markers made from a plot, polygons drawn on it, zoom and pan, the
# plot-area cursor, corner labels, the tool bar's plot commands and the gate menu. Each region kind's adapter
# draws and edits it on a plot; each kind's createAdapter stands with its adapter.
list(APPEND QUORLA_SOURCES
    plots/TAbstractPlotterRegions.cpp
    plots/TAbstractPlotterZoom.cpp
    plots/TGateMenu.cpp
    plots/TAbstractRegionAdapter.cpp
    plots/TThresholdRegionAdapter.cpp
    plots/TRectRegionAdapter.cpp
    plots/TEllipticRegionAdapter.cpp
    plots/TPolyRegionAdapter.cpp
    plots/THistRegionAdapter.cpp
    plots/TQuadRegionAdapter.cpp
)
