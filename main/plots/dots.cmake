# The dot plotter.
list(APPEND QUORLA_SOURCES
    plots/TDotPlotter.cpp
)
