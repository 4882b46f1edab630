# Reading and writing runs as FCS data sets: the reader's rules, the writers, the shared fixtures checked
# against the independent Python reader, and mutated files through the reader.
find_package(Python3 COMPONENTS Interpreter)
zarvo_add_test(test_main_model_fcsio GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TRunItemFcsReadTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TRunItemFcsWriteTest.cpp
)
