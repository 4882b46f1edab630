# The diagnostic trace, its window and the main window's host of both.
list(APPEND QUORLA_SOURCES
    acq/TEventLog.cpp
    acq/TEventLogger.cpp
    acq/TEventLogHost.cpp
)
