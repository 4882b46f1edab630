# The detection tool over the legacy library's detection, regions and gates (the annexin set).
add_executable(zarvo_detect_legacy LegacyDetectMain.cpp)
target_link_libraries(zarvo_detect_legacy PRIVATE zarvo_build_Zarvo30_static Qt6::Core)
