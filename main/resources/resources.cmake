# Compiled-in resources of the main program: every .qrc file in this folder. They are compiled into an object
# library whose objects every program linking quorla_lib links directly, so that their registration is not
# dropped by the linker as an unused member of the static library. Add a resource file here and nothing else.
file(GLOB QUORLA_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.qrc)
add_library(quorla_resources OBJECT ${QUORLA_RESOURCE_FILES})
set_target_properties(quorla_resources PROPERTIES AUTORCC ON)
target_link_libraries(quorla_resources PRIVATE Qt6::Core)
target_sources(quorla_lib INTERFACE $<TARGET_OBJECTS:quorla_resources>)
