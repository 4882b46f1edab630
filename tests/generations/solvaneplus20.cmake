# The five-parameter build's engine, protocols, CSV and conversion, against the older archive.
zarvo_add_test(test_generation_older_solvaneplus20
    SOURCES ZarvoSolvanePlus20Test.cpp
    LIBS zarvo_generation_test_files zarvo_fixtures zarvo_build_ZarvoSolvanePlus20_static)
target_compile_definitions(test_generation_older_solvaneplus20 PRIVATE
    ZARVO_PLUS10_FILES_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/solvaneplus10_files.py"
    ZARVO_FCS_READER="${PROJECT_SOURCE_DIR}/tests/tools/fcs_reader.py")

# A session of the legacy four-parameter engine, converted by this build.
if(TARGET solvaneplus4_session)
    add_dependencies(test_generation_older_solvaneplus20 solvaneplus4_session)
    target_compile_definitions(test_generation_older_solvaneplus20 PRIVATE
        ZARVO_PLUS4_SESSION="${PROJECT_BINARY_DIR}/tests/legacy/solvaneplus4_session.fcs")
endif()
# Mutated version-1.0 files and hostile CSV input; runs under the sanitizers as well.
zarvo_add_test(test_generation_older_solvaneplus20_fuzz
    SOURCES ZarvoSolvanePlus20FuzzTest.cpp
    LIBS zarvo_generation_test_files zarvo_fixtures zarvo_build_ZarvoSolvanePlus20_static)
target_compile_definitions(test_generation_older_solvaneplus20_fuzz PRIVATE
    ZARVO_PLUS10_FILES_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/solvaneplus10_files.py")

# The build run by the harness: plate wells and their result CSV against the session, the firmware rule and
# the single-tube protocols with their pump resets.
if(Python3_Interpreter_FOUND)
    add_test(NAME tools_run_solvaneplus_py
        COMMAND ${Python3_EXECUTABLE} -m unittest -v test_run_solvaneplus
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/tools)
    set_tests_properties(tools_run_solvaneplus_py PROPERTIES
        PROCESSORS 4
        TIMEOUT 300
        ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;TZ=UTC;LC_ALL=C;ZARVO_RUN=$<TARGET_FILE:zarvo_run>;ZARVO_SOLVANEPLUS_LIB=$<TARGET_FILE:ZarvoSolvanePlus20>;ZARVO_RAWGEN=$<TARGET_FILE:zarvo_rawgen>")
endif()
