# Gates, the gate manager and its lookup table.
list(APPEND QUORLA_SOURCES
    regions/TGate.cpp
    regions/TGateManager.cpp
)
