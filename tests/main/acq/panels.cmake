# The gain and threshold panel and the flow, refresh and scaling panel.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_acq_panels GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/AcqPanelsTest.cpp
    LIBS quorla_lib zarvo_fixtures Qt6::Test
)
