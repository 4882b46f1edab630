# The two Zarvo25 builds as forms of the legacy code: the classes their forms vary, compiled once into
# zarvo_legacy25, and a small source per build that names its form as the library loads. Each library is
# the zarvo_legacy objects, zarvo_legacy25 and its form, with the rows of Zarvo30.tbl its form exports.
add_library(zarvo_legacy25 OBJECT
    ${CMAKE_CURRENT_SOURCE_DIR}/gen25/CZarvoEventDetection25.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gen25/CZarvoEventRepository2003.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gen25/CZarvoSequencerProtocol25.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gen25/CZarvoWorklistFile25.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gen25/ZarvoLegacy25Forms.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gen25/CZarvoLegacy25Engines.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gen25/CZarvoHalbrin4AssayEngine25.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/gen25/CZarvoSolvanePlusAssayEngine25.cpp)
target_link_libraries(zarvo_legacy25 PUBLIC zarvo_legacy)
add_library(zarvo_legacy25_static STATIC $<TARGET_OBJECTS:zarvo_legacy25>)
target_link_libraries(zarvo_legacy25_static PUBLIC zarvo_legacy25 zarvo_legacy_static)

add_library(zarvo_legacy25_2004 OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/gen25/Zarvo25Form2004.cpp)
target_link_libraries(zarvo_legacy25_2004 PUBLIC zarvo_legacy25)
add_library(zarvo_legacy25_2003 OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/gen25/Zarvo25Form2003.cpp)
target_link_libraries(zarvo_legacy25_2003 PUBLIC zarvo_legacy25)
# No Qt classes here: nothing for moc.
set_target_properties(zarvo_legacy25 zarvo_legacy25_static zarvo_legacy25_2004 zarvo_legacy25_2003
    PROPERTIES ZARVO_GENERATION legacy AUTOMOC OFF)

zarvo_library_build(Zarvo25
    OBJECTS ${ZARVO_LEGACY_CORE_OBJECTS} zarvo_legacy zarvo_legacy25 zarvo_legacy25_2004
    CORE_TABLE ${CMAKE_CURRENT_SOURCE_DIR}/exports/Zarvo30.tbl
    ZARVO25 2004
    VERSION 2.5.0.4)
zarvo_library_build(Zarvo25_2003
    OBJECTS ${ZARVO_LEGACY_CORE_OBJECTS} zarvo_legacy zarvo_legacy25 zarvo_legacy25_2003
    CORE_TABLE ${CMAKE_CURRENT_SOURCE_DIR}/exports/Zarvo30.tbl
    ZARVO25 2003
    VERSION 2.5.0.3)
