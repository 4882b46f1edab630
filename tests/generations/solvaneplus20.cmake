# The five-parameter build's engine, protocols, CSV and conversion, against the older archive.
include(${PROJECT_SOURCE_DIR}/core/builds/ZarvoSolvanePlus20/sources.cmake)
set(plus_sources)
foreach(source IN LISTS ZARVO_SOLVANEPLUS20_SOURCES)
    list(APPEND plus_sources ${PROJECT_SOURCE_DIR}/core/builds/ZarvoSolvanePlus20/${source})
endforeach()
zarvo_add_test(test_generation_older_solvaneplus20
    SOURCES ZarvoSolvanePlus20Test.cpp GenerationTestFiles.cpp ${plus_sources}
        ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp
    LIBS zarvo_core_older_static)
target_include_directories(test_generation_older_solvaneplus20 PRIVATE ${PROJECT_SOURCE_DIR}/core/builds/ZarvoSolvanePlus20)
target_compile_definitions(test_generation_older_solvaneplus20 PRIVATE
    ZARVO_PLUS10_FILES_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/solvaneplus10_files.py"
    ZARVO_FCS_READER="${PROJECT_SOURCE_DIR}/tests/tools/fcs_reader.py")

# Mutated version-1.0 files and hostile CSV input; runs under the sanitizers as well.
zarvo_add_test(test_generation_older_solvaneplus20_fuzz
    SOURCES ZarvoSolvanePlus20FuzzTest.cpp ${plus_sources}
        ${PROJECT_SOURCE_DIR}/sim/fixtures/ZarvoTestDrivers.cpp
    LIBS zarvo_core_older_static)
target_include_directories(test_generation_older_solvaneplus20_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/core/builds/ZarvoSolvanePlus20)
target_compile_definitions(test_generation_older_solvaneplus20_fuzz PRIVATE
    ZARVO_PLUS10_FILES_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/solvaneplus10_files.py")
