# Sessions: opening FCS files into runs with wells recovered from the acquisition log, sample groups and
# their list-mode CSV export, the stored methods and the sample information panel. The demo acquisition
# writes the session file of one test.
find_package(Qt6 REQUIRED COMPONENTS Test)
# The session files that the model, acquisition, shell and report tests write, compiled once.
add_library(zarvo_session_test_files OBJECT ${CMAKE_CURRENT_LIST_DIR}/SessionTestFiles.cpp)
target_include_directories(zarvo_session_test_files PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvo_session_test_files PUBLIC Qt6::Core)
zarvo_add_test(test_main_model_session GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TSessionWellsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TSessionOpenTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TSessionDemoTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TSessionMethodReaderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TGroupTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TGroupExportTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TSampleInfoPanelTest.cpp
    LIBS zarvo_session_test_files Qt6::Test
)
target_link_libraries(test_main_model_session PRIVATE zarvo_demo_lib)
