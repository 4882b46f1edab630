# The detection tool over the legacy library's detection, regions and gates (the annexin set), in the
# Zarvo30 form or a Zarvo25 one (--form).
add_executable(zarvo_detect_legacy LegacyDetectMain.cpp)
target_link_libraries(zarvo_detect_legacy PRIVATE zarvo_legacy25_static zarvo_build_Zarvo30_static Qt6::Core)
