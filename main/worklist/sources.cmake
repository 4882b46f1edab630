# The worklist editor and the tray view.
list(APPEND QUORLA_SOURCES
    worklist/TTrovlanePlateView.cpp
    worklist/TTrovlaneTubeView.cpp
)
