# Vector copies of plots: the paint device that records a painting and plays it back as SVG, PDF and bitmap.
list(APPEND QUORLA_SOURCES
    plots/TEmfPaintEngine.cpp
    plots/TEmfGenerator.cpp
)
