# The protocol trace tool on the legacy library: one step protocol from its registry name
# (zarvo_protocol_trace_legacy), on the legacy test engine.
set(zarvo_trace_legacy ${CMAKE_CURRENT_SOURCE_DIR}/legacy)
add_library(zarvo_protocol_trace_legacy_lib STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/CZarvoProtocolScript.cpp
    ${zarvo_trace_legacy}/CZarvoLegacyProtocolTracer.cpp
    ${zarvo_trace_legacy}/CZarvoLegacyTraceRunDriver.cpp
)
target_include_directories(zarvo_protocol_trace_legacy_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${zarvo_trace_legacy}
    ${PROJECT_SOURCE_DIR}/core)
target_compile_definitions(zarvo_protocol_trace_legacy_lib PRIVATE ZARVO_TRACE_LEGACY=1)
target_link_libraries(zarvo_protocol_trace_legacy_lib PUBLIC zarvo_test_legacy_engine_static Qt6::Core)

add_executable(zarvo_protocol_trace_legacy ${zarvo_trace_legacy}/main.cpp)
target_link_libraries(zarvo_protocol_trace_legacy PRIVATE zarvo_protocol_trace_legacy_lib)
