# Tests of the inspector's property editor, the template dialogs, the desktop slots, the main window's
# item kinds and the workspace bound to a real analysed group.
target_sources(test_main_report PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TItemPropertyDelegateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TTemplateDialogsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TTemplateKindsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TTemplateWorkspaceBindingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TLayoutMethodDocumentTest.cpp
)
target_link_libraries(test_main_report PRIVATE zarvo_session_test_files)
