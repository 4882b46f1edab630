# The acquisition tray view.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_acq_trayview GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqTrayViewTest.cpp
    LIBS Qt6::Test
)
