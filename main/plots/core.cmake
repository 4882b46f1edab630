# The plot widget and the plotter base: axes, mapping, painting, region editors over a plot.
list(APPEND QUORLA_SOURCES
    plots/TPlotBase.cpp
    plots/TPlotBasePersistence.cpp
    plots/TAbstractPlotter.cpp
    plots/TPlotPictures.cpp
)
