# The worklist editor and the tray view.
list(APPEND QUORLA_SOURCES
    worklist/TLineWidget.cpp
    worklist/TTrayView.cpp
    worklist/TTrovlaneCellDelegate.cpp
    worklist/TTrovlaneDialog.cpp
    worklist/TTrovlanePlateDelegate.cpp
    worklist/TTrovlanePlateView.cpp
    worklist/TTrovlaneTableView.cpp
    worklist/TTrovlaneTray.cpp
    worklist/TTrovlaneTrayModel.cpp
    worklist/TTrovlaneTubeDelegate.cpp
    worklist/TTrovlaneTubeView.cpp
    worklist/TTrovlaneWorklist.cpp
    worklist/TTrovlaneWorklistBinary.cpp
    worklist/TTrovlaneWorklistCsv.cpp
)
