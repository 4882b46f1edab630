# The program-wide diagnostic trace; every folder writes to it (its text window is acq/'s). The notices the
# model has for the operator, which the shell shows.
list(APPEND QUORLA_SOURCES
    model/TEventLog.cpp
    model/TModelNotices.cpp
)
