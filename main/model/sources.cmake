# The analysis data model. Each group of it lists its sources in a file of its own here.
list(APPEND QUORLA_SOURCES
    model/TAnalysisWorkspace.cpp
    model/TGroup.cpp
    model/TGroupItem.cpp
    model/TSession.cpp
    model/TRunItem.cpp
)
foreach(group trace transform run fcsio session common analysed worklist templates)
    include(${CMAKE_CURRENT_LIST_DIR}/${group}.cmake OPTIONAL)
endforeach()
