# The run item: its parameters and their logarithmic variants, look-ups, settings and tables, and its
# compensation.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_model_run GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TRunItemTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TRunCompensationTest.cpp
    LIBS Qt6::Test
)
