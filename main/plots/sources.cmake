# Plot core: axes, mappings and the region editors shown over a plot.
list(APPEND QUORLA_SOURCES
    plots/TPlotBase.cpp
    plots/TPlotSetup.cpp
    plots/TAssayManager.cpp
    plots/TParameterSelector.cpp
)
