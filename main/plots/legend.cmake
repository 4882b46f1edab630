# The display manager's tabs and the pie legend of heat-map sectors.
list(APPEND QUORLA_SOURCES
    plots/TDisplayManager.cpp
    plots/TPieLegend.cpp
)
