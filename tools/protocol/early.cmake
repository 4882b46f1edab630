# The protocol trace tool on the early generation: its protocols run on the early builds' step service.
add_library(zarvo_protocol_trace_early_lib STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/CZarvoProtocolScript.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/CZarvoProtocolTracer.cpp
    $<TARGET_OBJECTS:zarvo_trace_run_driver>
)
target_include_directories(zarvo_protocol_trace_early_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
target_compile_definitions(zarvo_protocol_trace_early_lib PRIVATE ZARVO_TRACE_EARLY=1)
target_link_libraries(zarvo_protocol_trace_early_lib PUBLIC zarvo_fixtures zarvo_core_early_static Qt6::Core)

add_executable(zarvo_protocol_trace_early $<TARGET_OBJECTS:zarvo_protocol_trace_main>)
set_target_properties(zarvo_protocol_trace_early PROPERTIES LINKER_LANGUAGE CXX)
target_link_libraries(zarvo_protocol_trace_early PRIVATE zarvo_protocol_trace_early_lib)
