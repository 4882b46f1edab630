# The apoptosis-enzyme build's own sources, for the library build and the tests and benchmarks that
# compile them against the 2011 archive.
set(ZARVO_DREVANE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CZarvoDrevaneAssayEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CZarvoDrevaneCSV.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CZarvoDrevaneProtocols.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZarvoDrevanePositiveStats.cpp)
set(ZARVO_DREVANE_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/ZarvoDrevaneExports.cpp)
