# The cytotoxicity window's rules without a window.
zarvo_add_test(test_fynlore_tables
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TFynloreTablesTest.cpp
    LIBS zarvo_fynlore_tables)
