# The plot settings record that layouts and report templates keep per plot.
list(APPEND QUORLA_SOURCES
    plots/TPlotSettings2.cpp
)
