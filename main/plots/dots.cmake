# Dot plots: the plotter that draws each event as one pixel coloured by its gates.
list(APPEND QUORLA_SOURCES
    plots/TDotPlotter.cpp
)
