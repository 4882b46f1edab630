# Histograms: the histogram plotter and the overlay model of the histograms drawn on top of each other.
list(APPEND QUORLA_SOURCES
    plots/THistPlotter.cpp
    plots/TOverlayModel.cpp
)
