# The detection tool over the older generation's core, in the form --form names.
add_library(zarvo_detect_older_lib STATIC $<TARGET_OBJECTS:zarvo_detect_objects>)
target_link_libraries(zarvo_detect_older_lib PUBLIC zarvo_detect_objects zarvo_core_older_static Qt6::Core)

zarvo_compiled_per_build(main.cpp REASON "ZARVO_DETECT_OLDER gives the older tool its --form switch")
add_executable(zarvo_detect_older main.cpp)
target_compile_definitions(zarvo_detect_older PRIVATE ZARVO_DETECT_OLDER=1)
target_link_libraries(zarvo_detect_older PRIVATE zarvo_detect_older_lib)
