# The main window's host of the diagnostic trace and its window (the trace itself is the model's).
list(APPEND QUORLA_SOURCES
    acq/TEventLogHost.cpp
)
