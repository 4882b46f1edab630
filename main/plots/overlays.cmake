# The overlay dialog and its table of overlay rows.
list(APPEND QUORLA_SOURCES
    plots/TOverlayDialog.cpp
    plots/TOverlayTableView.cpp
)
