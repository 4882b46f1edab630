# The DNA-fragmentation window's rules without a window.
zarvo_add_test(test_marlo_tables
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TMarloTablesTest.cpp
    LIBS zarvo_marlo_tables)
