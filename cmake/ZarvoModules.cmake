# zarvo_module_program(<Program> [BUILD <build>] VERSION a.b.c.d TITLE <title> SOURCES ... [SCRIPT <file>]):
# a module program from one call.
# - <Program>_window: its window sources, compiled once, as a static library on the framework. They define
#   `const TModuleProgram& ZarvoModuleProgram()`, the program's constants (the build's version it needs
#   among them).
# - <Program>: the program, whose main() starts those constants, with its version block (VERSION, TITLE)
#   and its build lib<build>.so, which the framework reaches only through its table of the exports.
# - <Program>_demo: the same window under the runner (modules/framework/run/TModuleRunner.h).
# - <Program>_screens: its screens (files Screens*.cpp beside the call, registered in the area named
#   <Program>, or SCREENS_FOLDER) into build/screenshots/<area>/ (the framework's test program: framework/),
#   and their CTest --check. SCREENS_SCRIPT <file> beside the call: the window's live states, which
#   <Program>_demo reaches by that script with the environment SCREENS_ENV NAME=VALUE ... (the simulated
#   instrument) and the files SCREENS_FILES (beside the call, or absolute) in its root; its pictures join
#   the area.
# - The structure tests (of <Program> and <Program>_demo): the program needs one core build, its own, and
#   holds no exported name of it and no core class. Without BUILD: no core build at all.
# - With SCRIPT (a file in tests/modules/<Program>/): the runner's CTest, with a machine folder and IPC
#   names of its own.
# - PROGRAM_TARGET <name>: the program's target name where its build's library holds <Program>; the file is
#   still <Program>.
# - SLIDES <button> ...: the slide buttons the window shows in analysis; a CTest each closes the window during
#   that slide (tests/modules/framework/close-during-slide-<button>.txt).
include(${CMAKE_CURRENT_LIST_DIR}/ZarvoVersionInfo.cmake)

function(zarvo_module_program program)
    cmake_parse_arguments(ARG "" "BUILD;VERSION;TITLE;SCRIPT;SCREENS_FOLDER;SCREENS_SCRIPT;PROGRAM_TARGET" "SOURCES;SCREENS_ENV;SCREENS_FILES;SLIDES"
        ${ARGN})
    if(NOT ARG_VERSION OR NOT ARG_TITLE OR NOT ARG_SOURCES)
        message(FATAL_ERROR "zarvo_module_program(${program}) needs VERSION, TITLE and SOURCES")
    endif()
    if(NOT ARG_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
        message(FATAL_ERROR "zarvo_module_program(${program}): VERSION must be a.b.c.d")
    endif()
    # The version's text (GetVersionText) names release 1 to 4 (beta, alpha, beta, fc) for builds 1 to 10999;
    # any other release would print "-???-" in the program's title, reports and CSV files.
    string(REPLACE "." ";" version_parts "${ARG_VERSION}")
    list(GET version_parts 2 version_release)
    list(GET version_parts 3 version_build)
    if(version_build GREATER 0 AND version_build LESS 11000 AND (version_release LESS 1 OR version_release GREATER 4))
        message(FATAL_ERROR "zarvo_module_program(${program}): VERSION ${ARG_VERSION} has a release field "
                            "(${version_release}) that the version text cannot name: use 1 to 4, or build 0")
    endif()
    if(ARG_BUILD AND NOT TARGET ${ARG_BUILD})
        message(FATAL_ERROR "zarvo_module_program(${program}): no library build ${ARG_BUILD}")
    endif()
    if(NOT ARG_SCREENS_FOLDER)
        set(ARG_SCREENS_FOLDER ${program})
    endif()
    set(gen ${CMAKE_CURRENT_BINARY_DIR}/${program}_generated)
    string(REGEX MATCH "^[0-9]+\\.[0-9]+\\.[0-9]+" product_version "${ARG_VERSION}")

    add_library(${program}_window STATIC ${ARG_SOURCES})
    target_include_directories(${program}_window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${program}_window PUBLIC zarvo_module_framework)

    file(CONFIGURE OUTPUT ${gen}/${program}Main.cpp CONTENT
"// Generated: the program starts its constants.
#include \"app/TModuleStart.h\"

const TModuleProgram& ZarvoModuleProgram();

int main(int argc, char** argv)
{
    return StartModule(ZarvoModuleProgram(), argc, argv);
}
")
    file(CONFIGURE OUTPUT ${gen}/${program}Demo.cpp CONTENT
"// Generated: the program's window under the runner.
#include \"app/TModuleStart.h\"
#include \"run/TModuleRunner.h\"

const TModuleProgram& ZarvoModuleProgram();

int main(int argc, char** argv)
{
    return RunModuleDemo(ZarvoModuleProgram(), argc, argv);
}
")
    # Each screen's area is the folder it goes to: the program's registrations use ${ARG_SCREENS_FOLDER}.
    set(screens_dir ${PROJECT_BINARY_DIR}/screenshots)
    file(CONFIGURE OUTPUT ${gen}/${program}Screens.cpp CONTENT
"// Generated: the program's screens into build/screenshots/${ARG_SCREENS_FOLDER}/, its live states last.
#include \"run/TModuleScreens.h\"
#include \"vcl/TVclFormat.h\"

int main(int argc, char** argv)
{
    Vcl::SetWorkArea(QRect(0, 0, 1280, 800));
    const TLiveScreens live{QStringLiteral(\"${ARG_SCREENS_FOLDER}\"), QStringLiteral(ZARVO_SCREENS_DEMO),
                            QStringLiteral(ZARVO_SCREENS_SCRIPT),
                            QStringLiteral(ZARVO_SCREENS_ENV).split(QLatin1Char(' '), Qt::SkipEmptyParts),
                            QStringLiteral(ZARVO_SCREENS_FILES).split(QLatin1Char('|'), Qt::SkipEmptyParts),
                            QString()};
    return RenderModuleScreens(argc, argv, QStringLiteral(\"${screens_dir}\"), \"${program}_screens\", live);
}
")
    set(version_keys PRODUCT_NAME "${ARG_TITLE}" PRODUCT_VERSION "${product_version}" FILE_VERSION "${ARG_VERSION}"
        FILE_DESCRIPTION "${ARG_TITLE}" INTERNAL_NAME "${program}" ORIGINAL_FILENAME "${program}"
        COMPANY_NAME "Zarvo Instruments" LEGAL_COPYRIGHT "Copyright (C) Zarvo Instruments. All rights reserved."
        COMMENTS "${ARG_TITLE} assay program")
    set(program_target ${program})
    if(ARG_PROGRAM_TARGET)
        set(program_target ${ARG_PROGRAM_TARGET})
    endif()
    # The suite's programs (not the tests' stand-ins) are the ones the launcher offers by name.
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/tests/" under_tests)
    if(NOT under_tests EQUAL 0)
        set_property(GLOBAL APPEND PROPERTY ZARVO_SUITE_PROGRAMS "${ARG_TITLE}|${program}|${program_target}")
    endif()
    foreach(target ${program_target} ${program}_demo)
        if(target STREQUAL program_target)
            add_executable(${target} ${gen}/${program}Main.cpp)
            set_target_properties(${target} PROPERTIES OUTPUT_NAME ${program})
        else()
            add_executable(${target} ${gen}/${program}Demo.cpp)
        endif()
        target_link_libraries(${target} PRIVATE ${program}_window)
        if(ARG_BUILD)
            # The program calls its build only through symbols it looks up, so the link must keep it.
            target_link_libraries(${target} PRIVATE -Wl,--no-as-needed ${ARG_BUILD} -Wl,--as-needed)
        endif()
        zarvo_add_version_info(${target} ${version_keys})
    endforeach()

    file(GLOB screens CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Screens*.cpp)
    add_executable(${program}_screens ${gen}/${program}Screens.cpp ${screens})
    target_link_libraries(${program}_screens PRIVATE ${program}_window)
    # The live states: the program's runner on its screens script (none: the registered screens only).
    set(live_script "")
    if(ARG_SCREENS_SCRIPT)
        set(live_script ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCREENS_SCRIPT})
        add_dependencies(${program}_screens ${program}_demo)
    endif()
    string(JOIN " " live_env ${ARG_SCREENS_ENV})
    set(live_files "")
    foreach(file ${ARG_SCREENS_FILES})
        if(NOT IS_ABSOLUTE ${file})
            set(file ${CMAKE_CURRENT_SOURCE_DIR}/${file})
        endif()
        # Apart by "|": a folder's name may hold a space.
        string(APPEND live_files "|${file}")
    endforeach()
    target_compile_definitions(${program}_screens PRIVATE "ZARVO_SCREENS_DEMO=\"$<TARGET_FILE:${program}_demo>\""
        "ZARVO_SCREENS_SCRIPT=\"${live_script}\"" "ZARVO_SCREENS_ENV=\"${live_env}\""
        "ZARVO_SCREENS_FILES=\"${live_files}\"")
    zarvo_add_version_info(${program}_screens ${version_keys})
    add_test(NAME ${program}_screens_render
        COMMAND ${program}_screens --check --out ${PROJECT_BINARY_DIR}/screenshots)
    set_tests_properties(${program}_screens_render PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;LC_ALL=C")
    # The live states on the smaller screens a lab meets (a 1024 x 768 monitor, a 1366 x 768 laptop): the
    # window stays on the screen and its client scrolls what it cannot fit.
    if(ARG_SCREENS_SCRIPT)
        foreach(screen 1024x768 1366x768)
            add_test(NAME ${program}_screens_${screen}
                COMMAND ${program}_screens --area ${ARG_SCREENS_FOLDER} --check --out
                    ${PROJECT_BINARY_DIR}/screenshots/${screen})
            set_tests_properties(${program}_screens_${screen} PROPERTIES ENVIRONMENT
                "QT_QPA_PLATFORM=offscreen;TZ=UTC;LC_ALL=C;ZARVO_SCREEN=${screen}")
        endforeach()
    endif()
    # The live states once more on a real X display (Xvfb, the xcb platform), as the live programs run.
    find_program(ZARVO_XVFB Xvfb)
    if(ARG_SCREENS_SCRIPT AND ZARVO_XVFB)
        add_test(NAME ${program}_screens_xvfb
            COMMAND ${PROJECT_SOURCE_DIR}/tests/tools/with_xvfb.sh $<TARGET_FILE:${program}_screens> --area
                ${ARG_SCREENS_FOLDER} --check --out ${CMAKE_CURRENT_BINARY_DIR}/${program}_screens-xvfb)
        set_tests_properties(${program}_screens_xvfb PROPERTIES ENVIRONMENT "TZ=UTC;LC_ALL=C")
    endif()

    zarvo_add_module_structure_test(${program}_structure ${program_target} "${ARG_BUILD}")
    zarvo_add_module_structure_test(${program}_demo_structure ${program}_demo "${ARG_BUILD}")

    # Started without an instrument (neither demo mode nor a simulated one): analysis only, and no instrument
    # command offered.
    if(ARG_BUILD AND NOT under_tests EQUAL 0)
        add_test(NAME ${program}_no_instrument COMMAND ${program}_demo --root
            ${CMAKE_CURRENT_BINARY_DIR}/${program}_no_instrument_root --script
            ${PROJECT_SOURCE_DIR}/tests/modules/framework/no-instrument.txt)
        set_tests_properties(${program}_no_instrument PROPERTIES ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen;TZ=UTC;LC_ALL=C;ZARVO_IPC_NAMESPACE=${program}_no_instrument_"
            ENVIRONMENT_MODIFICATION "ZARVO_SIM_PLATE=unset:")
        # The window closed during each of its slides (SLIDES: the slide buttons it shows in analysis).
        foreach(slide ${ARG_SLIDES})
            add_test(NAME ${program}_close_during_${slide} COMMAND ${program}_demo --root
                ${CMAKE_CURRENT_BINARY_DIR}/${program}_close_during_${slide}_root --script
                ${PROJECT_SOURCE_DIR}/tests/modules/framework/close-during-slide-${slide}.txt)
            set_tests_properties(${program}_close_during_${slide} PROPERTIES ENVIRONMENT
                "QT_QPA_PLATFORM=offscreen;TZ=UTC;LC_ALL=C;ZARVO_IPC_NAMESPACE=${program}_close_${slide}_"
                ENVIRONMENT_MODIFICATION "ZARVO_SIM_PLATE=unset:")
        endforeach()
    endif()

    if(ARG_SCRIPT)
        set(root ${CMAKE_CURRENT_BINARY_DIR}/${program}_run_root)
        add_test(NAME ${program}_run COMMAND ${program}_demo --prepare --root ${root} --script ${ARG_SCRIPT})
        set_tests_properties(${program}_run PROPERTIES ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen;TZ=UTC;LC_ALL=C;ZARVO_IPC_NAMESPACE=${program}_run_")
    endif()
endfunction()

# zarvo_add_module_structure_test(<test> <program target> <its build or empty>)
function(zarvo_add_module_structure_test test target build)
    get_property(written GLOBAL PROPERTY ZARVO_MODULE_BUILDS_MANIFEST_DEFERRED)
    set(manifest ${PROJECT_BINARY_DIR}/modules/library_builds.txt)
    if(NOT written)
        set_property(GLOBAL PROPERTY ZARVO_MODULE_BUILDS_MANIFEST_DEFERRED ON)
        # Once every build exists.
        cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL zarvo_write_library_builds_manifest [[${manifest}]])")
    endif()
    if(build)
        set(own --build ${build})
    else()
        set(own)
    endif()
    add_test(NAME ${test}
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/structure/check_module_program.py
            --program $<TARGET_FILE:${target}> --builds ${manifest} --core ${PROJECT_SOURCE_DIR}/core ${own})
endfunction()
