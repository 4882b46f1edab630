# Reading and writing runs as FCS data sets: the reader's rules, the writers, the shared fixtures checked
# against the independent Python reader, their statistics and compensation against a computation from the
# FCS standard, and mutated files through the reader.
zarvo_add_test(test_main_model_fcsio GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TRunItemFcsReadTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TRunItemFcsWriteTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TRunItemFcsFilesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TRunItemFcsFuzzTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TRunItemFcsCorpusTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TRunItemFcsEventsDigestTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TRunItemRawEventsTest.cpp
)
target_compile_definitions(test_main_model_fcsio PRIVATE
    ZARVO_FCS_EXPECTED="${CMAKE_CURRENT_LIST_DIR}/fcs_expected.py"
    ZARVO_FCS_CORPUS_CHECK="${PROJECT_SOURCE_DIR}/tests/tools/fcs_corpus_check.py"
    ZARVO_FCS_FIXTURES="${PROJECT_SOURCE_DIR}/../shared/fixtures/fcs")
# A session file of the demo acquisition is one of the round trip's inputs.
target_link_libraries(test_main_model_fcsio PRIVATE zarvo_demo_lib)
