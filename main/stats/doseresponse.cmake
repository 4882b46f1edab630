# The heat-map threshold panel and the dose-response set-up dialog; the dose-response tab and its plot are the
# plots' (plots/doseresponse.cmake).
list(APPEND QUORLA_SOURCES
    stats/TThresholdPanel.cpp
    stats/TQtyDelegate.cpp
    stats/TIC50SetupDialog.cpp
    stats/TIC50Validator.cpp
)
