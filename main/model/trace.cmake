# The program-wide diagnostic trace and the text window its constructor makes; every folder writes to it.
list(APPEND QUORLA_SOURCES
    model/TEventLog.cpp
    model/TEventLogger.cpp
)
