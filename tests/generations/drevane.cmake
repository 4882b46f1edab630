# The apoptosis-enzyme build: its engine, tables, keywords, conversion, protocols, result file and positive
# populations against the 2011 archive, and the build run end to end by the harness.
zarvo_add_test(test_generation_2011_drevane
    SOURCES ZarvoDrevaneEngineTest.cpp ZarvoDrevaneCsvTest.cpp ZarvoDrevaneFuzzTest.cpp
    LIBS zarvo_generation_test_files zarvo_generation_2011_test_files zarvo_fixtures zarvo_build_ZarvoDrevane_static)
add_dependencies(test_generation_2011_drevane ZarvoDrevane)
target_compile_definitions(test_generation_2011_drevane PRIVATE
    ZARVO_OLD_DREVANE_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/old_drevane_files.py")

if(Python3_Interpreter_FOUND)
    add_test(NAME tools_run_drevane_py
        COMMAND ${Python3_EXECUTABLE} -m unittest -v test_run_drevane
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/tools)
    set_tests_properties(tools_run_drevane_py PROPERTIES
        PROCESSORS 4
        TIMEOUT 300
        ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;TZ=UTC;LC_ALL=C;ZARVO_RUN=$<TARGET_FILE:zarvo_run>;ZARVO_DREVANE_LIB=$<TARGET_FILE:ZarvoDrevane>;ZARVO_RAWGEN=$<TARGET_FILE:zarvo_rawgen>")
endif()
