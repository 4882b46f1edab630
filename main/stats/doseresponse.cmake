# The heat-map threshold panel and the dose-response set-up dialog.
list(APPEND QUORLA_SOURCES
    stats/TThresholdPanel.cpp
    stats/TQtyDelegate.cpp
    stats/TIC50SetupDialog.cpp
)
