# The dose-response tab and its curve plot.
list(APPEND QUORLA_SOURCES
    plots/TIC50Plotter.cpp
    plots/TIC50Frame.cpp
)
