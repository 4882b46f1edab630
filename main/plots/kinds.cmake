# The heat and 3-D plot kinds: plotters that draw the plot's frame, axes and regions but no data.
list(APPEND QUORLA_SOURCES
    plots/THeatPlotter.cpp
    plots/T3DPlotter.cpp
)
