# Work on plots: regions and stat markers made from a plot, polygons drawn on it, zoom and pan, the
# plot-area cursor, corner labels and the tool bar's plot commands.
list(APPEND QUORLA_SOURCES
    plots/TAbstractPlotterRegions.cpp
    plots/TAbstractPlotterZoom.cpp
)
