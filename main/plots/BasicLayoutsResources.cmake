# Generates the built-in workspace layouts from their one table at build time and embeds them in quorla_lib
# as ":/BasicLayouts/BasicLayouts/<rows>x<columns>.WLXML".
set(BASIC_LAYOUT_NAMES 2x2 2x3 2x4 3x2 3x3 3x4 4x2 4x3 4x4 4x5 5x4 5x5)
set(BASIC_LAYOUTS_ROOT ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(BASIC_LAYOUTS_DIR ${BASIC_LAYOUTS_ROOT}/BasicLayouts)
set(BASIC_LAYOUT_FILES)
foreach(name IN LISTS BASIC_LAYOUT_NAMES)
    list(APPEND BASIC_LAYOUT_FILES ${BASIC_LAYOUTS_DIR}/${name}.WLXML)
endforeach()
add_custom_command(
    OUTPUT ${BASIC_LAYOUT_FILES}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT_DIR=${BASIC_LAYOUTS_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/BasicLayouts.cmake
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/BasicLayouts.cmake
    COMMENT "Generating the built-in workspace layouts"
    VERBATIM)
qt_add_resources(quorla_lib "basic_layouts"
    PREFIX "/BasicLayouts"
    BASE ${BASIC_LAYOUTS_ROOT}
    FILES ${BASIC_LAYOUT_FILES})
# Where tests find the generated files themselves.
set(QUORLA_BASIC_LAYOUTS_DIR ${BASIC_LAYOUTS_DIR} CACHE INTERNAL "")
