# Acquisition control.
list(APPEND QUORLA_SOURCES
    acq/TEventLog.cpp
)
