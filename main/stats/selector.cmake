# The parameter selector.
list(APPEND QUORLA_SOURCES
    stats/TParameterSelector.cpp
)
