# The run controls of the Acquire mode and their enabling rules.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_acq_runcontrols GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqRunEnablingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TAcqRunControlsTest.cpp
    LIBS quorla_lib Qt6::Test
)
