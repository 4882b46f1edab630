# The detection tool over the older generation's core, in the form --form names.
add_library(zarvo_detect_older_lib STATIC
    CZarvoChannelEngine.cpp
    CZarvoRecordingDetector.cpp
)
target_include_directories(zarvo_detect_older_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_link_libraries(zarvo_detect_older_lib PUBLIC zarvo_core_older_static Qt6::Core)

add_executable(zarvo_detect_older main.cpp)
target_compile_definitions(zarvo_detect_older PRIVATE ZARVO_DETECT_OLDER=1)
target_link_libraries(zarvo_detect_older PRIVATE zarvo_detect_older_lib)
