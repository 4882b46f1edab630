# The parameter selector.
list(APPEND QUORLA_SOURCES
    plots/TParameterSelector.cpp
)
