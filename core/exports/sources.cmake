# The exported C interface: the public header and the functions that only forward are generated from
# ZarvoExports.tbl.
zarvo_generate_exports_header(${PROJECT_BINARY_DIR}/exports/include/ZarvoCoreExports.h
    GUARD ZARVO_CORE_EXPORTS_H
    TABLES ${CMAKE_CURRENT_LIST_DIR}/ZarvoExports.tbl
    FORWARDERS ${PROJECT_BINARY_DIR}/exports/ZarvoCoreForwarders.cpp
    FORWARDERS_TABLES ${CMAKE_CURRENT_LIST_DIR}/ZarvoExports.tbl)
# Whatever compiles with the core's flags waits for the header.
add_custom_target(zarvo_core_exports_header DEPENDS ${PROJECT_BINARY_DIR}/exports/include/ZarvoCoreExports.h.stamp)
add_dependencies(zarvo_core_usage zarvo_core_exports_header)
list(APPEND ZARVO_CORE_SOURCES
    ${PROJECT_BINARY_DIR}/exports/ZarvoCoreForwarders.cpp
    exports/ZarvoExports.cpp
    exports/ZarvoExportsDrivers.cpp
    exports/ZarvoExportsEngine.cpp
    exports/ZarvoExportsFactories.cpp
    exports/ZarvoExportsGating.cpp
    exports/ZarvoExportsSignatures.cpp
    exports/ZarvoExportsWorklist.cpp
)
