# The event log dialogs and the diagnostic trace's text window.
list(APPEND QUORLA_SOURCES
    acq/TEventLogger.cpp
    acq/TEventLogDialog.cpp
    acq/TAcqEventLogDialog.cpp
)
