# The widgets group: message dialogs, status bar and tool buttons, floating panels and the float window,
# zoom requests, the aspect-ratio frame, image label and edit slider, the worklist views' action text.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_kit_widgets GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TMessageBoxTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TToolButtonTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TFloatingPanelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TFloatWindowTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TZoomEventTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TAspectRatioTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TEditSliderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TTrovlaneViewMenuTest.cpp
    LIBS Qt6::Test
)

# The application object must be the only one in its process, so its tests have their own entry point.
add_executable(test_main_kit_application ${CMAKE_CURRENT_LIST_DIR}/TZarvoApplicationTest.cpp)
target_link_libraries(test_main_kit_application PRIVATE quorla_lib Qt6::Test GTest::gtest)
target_include_directories(test_main_kit_application PRIVATE ${PROJECT_SOURCE_DIR}/tests)
gtest_discover_tests(test_main_kit_application DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;LC_ALL=C")
