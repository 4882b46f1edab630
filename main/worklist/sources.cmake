# The worklist editor and the tray view.
list(APPEND QUORLA_SOURCES
)
