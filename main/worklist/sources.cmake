# The worklist editor. The worklist document it edits is the model's (model/worklist.cmake) and the tray's
# views it shows are the acquisition's (acq/trayparts.cmake), which the acquisition's tray view shows too.
list(APPEND QUORLA_SOURCES
    worklist/TTrovlaneDialog.cpp
)
