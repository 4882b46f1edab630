# The program-wide diagnostic trace; every folder writes to it (its text window is acq/'s).
list(APPEND QUORLA_SOURCES
    model/TEventLog.cpp
)
