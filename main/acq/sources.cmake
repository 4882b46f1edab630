# Acquisition control.
list(APPEND QUORLA_SOURCES
    acq/TEventLog.cpp
    acq/TAcqManager.cpp
    acq/TAcqRunItem.cpp
    acq/TAcqSession.cpp
)
