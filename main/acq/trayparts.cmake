# The tray's views: the plate and tube tables, their model and delegates, and the tray view holding both,
# which the acquisition's tray view and the worklist editor show.
list(APPEND QUORLA_SOURCES
    acq/TLineWidget.cpp
    acq/TTrayView.cpp
    acq/TTrovlaneCellDelegate.cpp
    acq/TTrovlanePlateDelegate.cpp
    acq/TTrovlanePlateView.cpp
    acq/TTrovlaneTableView.cpp
    acq/TTrovlaneTrayModel.cpp
    acq/TTrovlaneTubeDelegate.cpp
    acq/TTrovlaneTubeView.cpp
)
