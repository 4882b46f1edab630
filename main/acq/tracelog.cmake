# The diagnostic trace and its window.
list(APPEND QUORLA_SOURCES
    acq/TEventLog.cpp
    acq/TEventLogger.cpp
)
