# The analysis data model.
list(APPEND QUORLA_SOURCES
    model/TGroupItem.cpp
    model/TRunItem.cpp
)
