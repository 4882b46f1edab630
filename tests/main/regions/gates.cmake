# Gates, the gate manager's lookup table and the gate definition parser.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_gates GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/GateParserTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/GateManagerTest.cpp
    LIBS Qt6::Test
)
