# The heat-map threshold panel, the dose-response set-up dialog and the dose-response tab.
list(APPEND QUORLA_SOURCES
    stats/TThresholdPanel.cpp
    stats/TQtyDelegate.cpp
    stats/TIC50SetupDialog.cpp
    stats/TIC50Validator.cpp
    stats/TIC50Plotter.cpp
    stats/TIC50Frame.cpp
)
