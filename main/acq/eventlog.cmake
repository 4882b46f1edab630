# The event log dialogs.
list(APPEND QUORLA_SOURCES
    acq/TEventLogDialog.cpp
    acq/TAcqEventLogDialog.cpp
)
