# Gates, the gate manager, its lookup table and the gate definition parser.
list(APPEND QUORLA_SOURCES
    regions/TGate.cpp
    regions/TGateManager.cpp
    regions/TGateParser.cpp
    regions/TGateNameValidator.cpp
)
