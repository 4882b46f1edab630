# The built-in automatic-compensation methods: a small program on the library's own analysis-method classes
# writes them at build time, and they are embedded as ":/AutoCompMethods/<name>.zpk" in every program that
# links quorla_lib, except the writer itself (it would need its own output). A fixed hash seed keeps the
# attributes in the same order from build to build.
set(AUTOCOMP_METHODS_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated/AutoCompMethods)
set(AUTOCOMP_METHOD_FILES
    ${AUTOCOMP_METHODS_DIR}/AutoComp3Laser.zpk
    ${AUTOCOMP_METHODS_DIR}/AutoComp3LaserAreaMode.zpk)

add_executable(quorla_write_autocomp_methods ${CMAKE_CURRENT_LIST_DIR}/WriteAutoCompMethods.cpp)
target_link_libraries(quorla_write_autocomp_methods PRIVATE quorla_lib)
set_target_properties(quorla_write_autocomp_methods PROPERTIES QUORLA_WITHOUT_AUTOCOMP_METHODS ON)

add_custom_command(
    OUTPUT ${AUTOCOMP_METHOD_FILES}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen QT_HASH_SEED=0 ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:quorla_write_autocomp_methods> ${AUTOCOMP_METHODS_DIR}
    DEPENDS quorla_write_autocomp_methods
    COMMENT "Writing the built-in automatic-compensation methods"
    VERBATIM)

set(AUTOCOMP_METHODS_QRC ${CMAKE_CURRENT_BINARY_DIR}/AutoCompMethods.qrc)
set(AUTOCOMP_METHODS_CPP ${CMAKE_CURRENT_BINARY_DIR}/qrc_AutoCompMethods.cpp)
file(CONFIGURE OUTPUT ${AUTOCOMP_METHODS_QRC} CONTENT [[<RCC>
 <qresource prefix="/AutoCompMethods">
  <file alias="AutoComp3Laser.zpk">generated/AutoCompMethods/AutoComp3Laser.zpk</file>
  <file alias="AutoComp3LaserAreaMode.zpk">generated/AutoCompMethods/AutoComp3LaserAreaMode.zpk</file>
 </qresource>
</RCC>
]])
add_custom_command(
    OUTPUT ${AUTOCOMP_METHODS_CPP}
    COMMAND Qt6::rcc --name AutoCompMethods --output ${AUTOCOMP_METHODS_CPP} ${AUTOCOMP_METHODS_QRC}
    DEPENDS ${AUTOCOMP_METHODS_QRC} ${AUTOCOMP_METHOD_FILES}
    VERBATIM)
# Linked as objects, so that the registration is not dropped as an unused member of a static library.
add_library(quorla_autocomp_methods OBJECT ${AUTOCOMP_METHODS_CPP})
set_target_properties(quorla_autocomp_methods PROPERTIES AUTOMOC OFF AUTORCC OFF)
target_link_libraries(quorla_autocomp_methods PRIVATE Qt6::Core)
target_sources(quorla_lib INTERFACE
    "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:QUORLA_WITHOUT_AUTOCOMP_METHODS>>>:$<TARGET_OBJECTS:quorla_autocomp_methods>>")
# Where tests find the generated files themselves.
set(QUORLA_AUTOCOMP_METHODS_DIR ${AUTOCOMP_METHODS_DIR} CACHE INTERNAL "")
