# The statistic expression evaluator.
zarvo_add_test(test_main_expressions
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ExpressionNodeTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ExpressionFuzzTest.cpp
    LIBS quorla_lib
)
