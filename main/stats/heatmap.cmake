# The report's table palette.
list(APPEND QUORLA_SOURCES
    stats/TTablePalette.cpp
)
