# Contour plots: the density grid with its smoothing and lines, and the plotter that smooths on a thread.
list(APPEND QUORLA_SOURCES
    plots/TContourGrid.cpp
    plots/TContourPlotter.cpp
)
