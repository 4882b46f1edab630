# The corner-label editor.
list(APPEND QUORLA_SOURCES
    plots/TPlotQuadLabelEditor.cpp
)
