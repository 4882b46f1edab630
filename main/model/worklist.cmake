# The worklist document: its wells and tubes and its CSV, XML and binary files.
list(APPEND QUORLA_SOURCES
    model/TTrovlaneTray.cpp
    model/TTrovlaneWorklist.cpp
    model/TTrovlaneWorklistBinary.cpp
    model/TTrovlaneWorklistCsv.cpp
)
