# The plot set-up of an analysis method and its layout types.
list(APPEND QUORLA_SOURCES
    plots/TPlotSetup.cpp
)
