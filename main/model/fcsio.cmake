# Reading and writing a run as an FCS data set.
list(APPEND QUORLA_SOURCES
    model/TRunItemFcsRead.cpp
    model/TRunItemFcsWrite.cpp
    model/TReadOnlyFile.cpp
)
