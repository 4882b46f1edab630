# The acquisition tray view and its cell painters.
list(APPEND QUORLA_SOURCES
    acq/TAcqPlateDelegate.cpp
    acq/TAcqTrayView.cpp
    acq/TAcqTubeDelegate.cpp
)
