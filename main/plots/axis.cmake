# Plot axes: the axis value object and the drawing of ticks and tick labels.
list(APPEND QUORLA_SOURCES
    plots/TPlotAxis.cpp
    plots/TPlotAxisPainter.cpp
)
