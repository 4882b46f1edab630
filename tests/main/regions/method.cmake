# Analysis methods: the older-document converter, the method and its tree items, method documents, the
# analysis tree model and its delegate.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_method GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/MethodConverterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AnalysisMethodTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MethodDocumentTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AnalysisTreeModelTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MethodFuzzTest.cpp
    LIBS Qt6::Test
)
target_compile_definitions(test_main_method PRIVATE
    METHOD_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")
