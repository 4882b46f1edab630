# The compensation transform and the multi-dimensional FFT; the spill-over check against numpy skips
# without Python.
zarvo_add_test(test_main_model_transform
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/CZarvoEventTransformTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FourierTransformTest.cpp
    LIBS quorla_lib
)
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    target_compile_definitions(test_main_model_transform PRIVATE
        ZARVO_PYTHON3="${Python3_EXECUTABLE}"
        ZARVO_COMPENSATION_CHECK="${PROJECT_SOURCE_DIR}/tests/tools/compensation_check.py")
endif()
