# Helpers shared by every folder.

# Libraries every generation of the core uses (QuaZip: the check's service-log archive).
find_package(QuaZip-Qt6 REQUIRED)

# zarvo_write_if_changed(<file> <content>): writes <file> only when its content changes, so that what
# depends on it is not built again at every configuration.
function(zarvo_write_if_changed file content)
    if(EXISTS ${file})
        file(READ ${file} old)
    endif()
    if(NOT "${old}" STREQUAL "${content}")
        file(WRITE ${file} "${content}")
    endif()
endfunction()

# zarvo_version_source(<file> <version> <what>): writes <file>, the definition of the four-part library
# version that GetZarvoDLLVersion reports. <what> names the caller in error messages.
function(zarvo_version_source file version what)
    if(NOT version MATCHES "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$")
        message(FATAL_ERROR "${what}: VERSION must be a.b.c.d, no leading zeros")
    endif()
    set(parts ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
    foreach(part IN LISTS parts)
        if(part GREATER 65535)
            message(FATAL_ERROR "${what}: version parts are 16-bit numbers")
        endif()
    endforeach()
    list(JOIN parts ", " joined)
    set(content "// Generated: the version this library reports.\n#include <cstdint>\n\nnamespace ZarvoLibraryVersion\n{\nextern const uint16_t kParts[4] = {${joined}};\n}\n")
    zarvo_write_if_changed(${file} "${content}")
endfunction()

# ---- the core's objects, each compiled once ----------------------------------------------------------------
# The generations of the core, the legacy library and a few builds each take some of the core's sources, most
# of them the same ones. Every source is compiled once: zarvo_core_pool_add says which sources a user takes,
# zarvo_core_pool_build then groups the sources by the users that take them, one object library per group
# (zarvo_core_objects_<users>), and a user takes the objects of its groups. All groups compile with the one set
# of core flags, zarvo_core_usage: a generation varies the shared classes at run time, through its factory,
# never through a define, so their objects are the same for every user.

# The flags, folders and libraries every core source compiles with.
add_library(zarvo_core_usage INTERFACE)
target_include_directories(zarvo_core_usage INTERFACE ${PROJECT_SOURCE_DIR}/core ${PROJECT_SOURCE_DIR}
    ${PROJECT_BINARY_DIR}/exports/include)
target_compile_definitions(zarvo_core_usage INTERFACE ZARVO_BUILDING_CORE)
# Widgets: CreateQtApplication makes a GUI application object for hosts that are not Qt programs.
target_link_libraries(zarvo_core_usage INTERFACE zarvo_platform Qt6::Core Qt6::Widgets Threads::Threads
    QuaZip::QuaZip)

# zarvo_core_pool_add(<user> <source>...): <user> (a generation, "<gen>_builds" for what several builds of a
# generation add, "legacy", or a library build's name) takes these sources; relative ones are under core/.
function(zarvo_core_pool_add user)
    get_property(users GLOBAL PROPERTY ZARVO_POOL_USERS)
    if(user IN_LIST users)
        message(FATAL_ERROR "zarvo_core_pool_add: ${user} is added twice")
    endif()
    set_property(GLOBAL APPEND PROPERTY ZARVO_POOL_USERS ${user})
    get_property(known GLOBAL PROPERTY ZARVO_POOL_SOURCES)
    foreach(source IN LISTS ARGN)
        if(NOT IS_ABSOLUTE ${source})
            set(source ${PROJECT_SOURCE_DIR}/core/${source})
        endif()
        if(NOT source IN_LIST known)
            list(APPEND known ${source})
        endif()
        string(MD5 key ${source})
        get_property(takers GLOBAL PROPERTY ZARVO_POOL_USERS_OF_${key})
        if(NOT user IN_LIST takers)
            set_property(GLOBAL APPEND PROPERTY ZARVO_POOL_USERS_OF_${key} ${user})
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY ZARVO_POOL_SOURCES ${known})
endfunction()

# zarvo_core_pool_build(): once every user is added, the object libraries of the groups.
function(zarvo_core_pool_build)
    get_property(sources GLOBAL PROPERTY ZARVO_POOL_SOURCES)
    set(groups)
    foreach(source IN LISTS sources)
        string(MD5 key ${source})
        get_property(takers GLOBAL PROPERTY ZARVO_POOL_USERS_OF_${key})
        list(JOIN takers "_" joined)
        set(group zarvo_core_objects_${joined})
        if(NOT group IN_LIST groups)
            list(APPEND groups ${group})
            set(takers_${group} ${takers})
            set(members_${group})
        endif()
        list(APPEND members_${group} ${source})
    endforeach()
    foreach(group IN LISTS groups)
        add_library(${group} OBJECT ${members_${group}})
        target_link_libraries(${group} PUBLIC zarvo_core_usage)
        foreach(user IN LISTS takers_${group})
            set_property(GLOBAL APPEND PROPERTY ZARVO_POOL_GROUPS_OF_${user} ${group})
        endforeach()
    endforeach()
endfunction()

# zarvo_core_objects(<user> <out>): the object libraries of <user>'s groups (empty when it takes none).
function(zarvo_core_objects user out)
    get_property(groups GLOBAL PROPERTY ZARVO_POOL_GROUPS_OF_${user})
    set(${out} ${groups} PARENT_SCOPE)
endfunction()

# zarvo_core_generation(<gen> [VERSION a.b.c.d] [LIKE <gen>]): the core of one generation, from the pool
# (its sources and its factory, which defines the generation's ZarvoGeneration(), are added to the pool in
# core/CMakeLists.txt):
# - zarvo_core_<gen>: what a target compiles against (the core's flags) and the generation it belongs to; it
#   holds no objects, so a library build takes them with zarvo_core_objects;
# - zarvo_core_<gen>_static: the generation's objects as an archive, for programs and tests that link the core
#   directly;
# - when the pool has a "<gen>_builds" user (what several builds of the generation add, an export table's
#   functions), zarvo_core_<gen>_builds and its archive, which a build takes with GENERATION_BUILD_SOURCES.
# VERSION is the version that a build of this generation reports when it gives none of its own (default
# 3.1.1.3, the current core's). LIKE makes a generation of another's objects under a name of its own.
function(zarvo_core_generation gen)
    cmake_parse_arguments(ARG "" "VERSION;LIKE" "" ${ARGN})
    if(NOT ARG_VERSION)
        set(ARG_VERSION 3.1.1.3)
    endif()
    set(objects_of ${gen})
    if(ARG_LIKE)
        set(objects_of ${ARG_LIKE})
    endif()
    zarvo_core_objects(${objects_of} groups)
    if(NOT groups)
        message(FATAL_ERROR "zarvo_core_generation(${gen}): the pool has no sources for ${objects_of}")
    endif()
    set_property(GLOBAL PROPERTY ZARVO_GENERATION_OBJECTS_OF_${gen} ${objects_of})
    set(version_file ${PROJECT_BINARY_DIR}/exports/generations/${gen}/ZarvoGenerationVersion.cpp)
    zarvo_version_source(${version_file} ${ARG_VERSION} "zarvo_core_generation(${gen})")
    set_property(GLOBAL PROPERTY ZARVO_GENERATION_VERSION_${gen} ${ARG_VERSION})
    add_library(zarvo_core_${gen} INTERFACE)
    target_link_libraries(zarvo_core_${gen} INTERFACE zarvo_core_usage ${groups})
    zarvo_objects_archive(zarvo_core_${gen}_static "${groups}" ${version_file})
    target_link_libraries(zarvo_core_${gen}_static PUBLIC zarvo_core_${gen})
    set_target_properties(zarvo_core_${gen} zarvo_core_${gen}_static PROPERTIES ZARVO_GENERATION ${gen})
    zarvo_core_objects(${objects_of}_builds build_groups)
    if(build_groups)
        add_library(zarvo_core_${gen}_builds INTERFACE)
        target_link_libraries(zarvo_core_${gen}_builds INTERFACE zarvo_core_${gen} ${build_groups})
        set_property(GLOBAL PROPERTY ZARVO_GENERATION_BUILD_OBJECTS_${gen} ${build_groups})
        zarvo_objects_archive(zarvo_core_${gen}_builds_static "${build_groups}")
        target_link_libraries(zarvo_core_${gen}_builds_static PUBLIC zarvo_core_${gen}_builds zarvo_core_${gen}_static)
    endif()
endfunction()

# zarvo_objects_archive(<name> <groups> [<source>...]): an archive of the objects of the object libraries
# <groups>, with <source>s compiled for it.
function(zarvo_objects_archive name groups)
    set(objects)
    foreach(group IN LISTS groups)
        list(APPEND objects $<TARGET_OBJECTS:${group}>)
    endforeach()
    add_library(${name} STATIC ${objects} ${ARGN})
    if(NOT ARGN)
        # An archive of objects alone has no language of its own to link with.
        set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    endif()
endfunction()

# zarvo_add_test(<name> [GUI | KIT_GUI] SOURCES ... LIBS ...): one GoogleTest program, each test its own CTest
# case; GUI programs run on an off-screen widget application with the main program's library, KIT_GUI ones
# on the interface kit alone.
function(zarvo_add_test name)
    cmake_parse_arguments(ARG "GUI;KIT_GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_KIT_GUI)
        target_link_libraries(${name} PRIVATE zarvo_gui_test_base)
    elseif(ARG_GUI)
        target_link_libraries(${name} PRIVATE zarvo_gui_test_support)
    else()
        target_link_libraries(${name} PRIVATE zarvo_test_support)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;LC_ALL=C")
endfunction()

# zarvo_add_test_helper(<name> SOURCES ... [LIBS ...]): what several test programs share, compiled once as an
# object library (a program that links it takes all its objects, tests included), with this folder on the
# include path of what links it. It compiles against the core's headers
# and links no generation: the program that links it brings its own core.
function(zarvo_add_test_helper name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} OBJECT ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC zarvo_core_usage ${ARG_LIBS} GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES ZARVO_FOLLOWS_PROGRAM_GENERATION ON)
endfunction()

# zarvo_compiled_per_build(<source>... REASON <why>): these sources compile once for each target that lists
# them, because each of those compiles really differs (a define or an include folder that the source reads).
# Every other source compiles once; tests/structure/check_compile_once.py holds the build to both.
function(zarvo_compiled_per_build)
    cmake_parse_arguments(ARG "" "REASON" "" ${ARGN})
    if(NOT ARG_REASON)
        message(FATAL_ERROR "zarvo_compiled_per_build: say why the sources compile per build (REASON)")
    endif()
    foreach(source IN LISTS ARG_UNPARSED_ARGUMENTS)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
        set_property(GLOBAL APPEND PROPERTY ZARVO_COMPILED_PER_BUILD "${relative}|${ARG_REASON}")
    endforeach()
endfunction()

# Writes <file>, the declarations of zarvo_compiled_per_build ("source|reason" per line), for the check.
function(zarvo_write_compiled_per_build file)
    get_property(lines GLOBAL PROPERTY ZARVO_COMPILED_PER_BUILD)
    list(JOIN lines "\n" content)
    if(lines)
        string(APPEND content "\n")
    endif()
    zarvo_write_if_changed(${file} "${content}")
endfunction()

# ---- the exported C interface and the library builds ------------------------------------------------------

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZARVO_EXPORTS_GENERATOR ${PROJECT_SOURCE_DIR}/core/exports/zarvo_exports_gen.py)
set(ZARVO_EXPORTS_TABLE ${PROJECT_SOURCE_DIR}/core/exports/ZarvoExports.tbl)

# zarvo_generate_exports_header(<header> GUARD <macro> TABLES <table>... [NAMES <file>] [PROBES <file>]
#     [FORWARDERS <file> FORWARDERS_TABLES <table>...]): the public C header generated from export tables,
# optionally with the list of exported names, the rows of the bad-handle test and the generated functions
# of the FORWARDERS_TABLES rows. Outputs are rewritten only when they change.
function(zarvo_generate_exports_header header)
    cmake_parse_arguments(ARG "" "GUARD;NAMES;PROBES;FORWARDERS" "TABLES;FORWARDERS_TABLES" ${ARGN})
    set(byproducts ${header})
    set(options --header ${header} --guard ${ARG_GUARD})
    if(ARG_FORWARDERS)
        get_filename_component(include_name ${header} NAME)
        list(APPEND byproducts ${ARG_FORWARDERS})
        list(APPEND options --forwarders ${ARG_FORWARDERS} --forwarders-include ${include_name})
        foreach(table IN LISTS ARG_FORWARDERS_TABLES)
            list(APPEND options --forwarders-table ${table})
        endforeach()
    endif()
    if(ARG_NAMES)
        list(APPEND byproducts ${ARG_NAMES})
        list(APPEND options --names ${ARG_NAMES})
    endif()
    if(ARG_PROBES)
        list(APPEND byproducts ${ARG_PROBES})
        list(APPEND options --probes ${ARG_PROBES})
    endif()
    set(depends ${ZARVO_EXPORTS_GENERATOR})
    foreach(table IN LISTS ARG_TABLES)
        list(APPEND options --table ${table})
        list(APPEND depends ${table})
        # The core headers whose call-back types and records the header copies.
        file(STRINGS ${table} copies REGEX "^@(typedef|struct) ")
        foreach(line IN LISTS copies)
            string(REGEX REPLACE "^@[a-z]+ +([^ ]+).*$" "\\1" copied "${line}")
            list(APPEND depends ${PROJECT_SOURCE_DIR}/core/${copied})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES depends)
    add_custom_command(OUTPUT ${header}.stamp
        BYPRODUCTS ${byproducts}
        COMMAND ${Python3_EXECUTABLE} ${ZARVO_EXPORTS_GENERATOR} --root ${PROJECT_SOURCE_DIR}/core ${options}
        COMMAND ${CMAKE_COMMAND} -E touch ${header}.stamp
        DEPENDS ${depends}
        COMMENT "Generating the exported interface ${header}"
        VERBATIM)
    # Generated files hold no Qt classes; scanning them would make AUTOMOC depend on its own inputs.
    set_source_files_properties(${header}.stamp ${byproducts} PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
endfunction()

# zarvo_library_build(<Name> [GENERATION <gen>] [VERSION a.b.c.d] [GENERATION_BUILD_SOURCES]
#     SOURCES <engine sources>... [TABLES <engine tables>...]): from one call, a build of a generation's core
# plus its engine folder:
# - zarvo_build_<Name>_engine: the engine's sources (and the functions generated from its tables) compiled
#   once, as an object library, so that the shared library keeps every ZARVO_EXPORT name; its folder and its
#   public header are on the include path of whatever links it. Settings its sources need (include folders,
#   definitions) go on this target.
# - zarvo_build_<Name>_engine_static: the same objects as an archive.
# - lib<Name>.so (target <Name>): the deliverable, reporting VERSION (else its generation's default). Only
#   names marked ZARVO_EXPORT are visible. Its public header <Name>.h (core table plus the engine's own
#   tables) is on the include path of whatever links it, and <Name>Loader.h, the table of its functions for
#   hosts that open it at run time, beside it.
# - zarvo_build_<Name>_static: what a test or benchmark links to run the build in process: the engine's
#   archive, the generation's shared build sources when taken, and the generation's core archive.
# GENERATION_BUILD_SOURCES adds the generation's BUILD_SOURCES (see zarvo_core_generation).
#
# zarvo_library_build(<Name> OBJECTS <objects> CORE_TABLE <table> VERSION a.b.c.d [TABLES <tables>...]): a
# build of a design of its own (the legacy library): lib<Name>.so is the object library <objects> with
# <Name>.h generated from CORE_TABLE (and TABLES) in place of the core's table, and exactly those tables'
# functions visible. <objects> gets the header on its include path; zarvo_build_<Name>_static is
# <objects>_static. Such builds are listed apart from the core's (ZARVO_OWN_TABLE_BUILDS).
# OBJECTS may name several object libraries, the build's own last: the library links them all, the last gets
# the header; zarvo_build_<Name>_static links the archives (<objects>_static) of those that have one, so a
# test that runs such a build in process sets its form itself. ZARVO25 2004|2003
# makes a Zarvo25 build: only the table rows its @zarvo25 marks leave to that form are generated and visible.
function(zarvo_library_build name)
    cmake_parse_arguments(ARG "GENERATION_BUILD_SOURCES" "GENERATION;VERSION;CORE_TABLE;ZARVO25"
        "SOURCES;TABLES;OBJECTS" ${ARGN})
    if(ARG_OBJECTS)
        _zarvo_own_table_build(${name} "${ARG_OBJECTS}" ${ARG_CORE_TABLE} "${ARG_VERSION}" "${ARG_TABLES}"
            "${ARG_ZARVO25}")
        return()
    endif()
    if(NOT ARG_GENERATION)
        set(ARG_GENERATION current)
    endif()
    if(NOT ARG_VERSION)
        get_property(ARG_VERSION GLOBAL PROPERTY ZARVO_GENERATION_VERSION_${ARG_GENERATION})
    endif()
    set(dir ${PROJECT_BINARY_DIR}/exports/${name})
    zarvo_version_source(${dir}/${name}Version.cpp ${ARG_VERSION} "zarvo_library_build(${name})")
    zarvo_generate_exports_header(${dir}/include/${name}.h
        GUARD ZARVO_BUILD_${name}_H
        TABLES ${ZARVO_EXPORTS_TABLE} ${ARG_TABLES}
        NAMES ${dir}/${name}.names
        FORWARDERS ${dir}/${name}Forwarders.cpp
        FORWARDERS_TABLES ${ARG_TABLES})
    set(engine zarvo_build_${name}_engine)
    add_library(${engine} OBJECT ${ARG_SOURCES} ${dir}/include/${name}.h.stamp ${dir}/${name}Forwarders.cpp)
    target_include_directories(${engine} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${dir}/include)
    target_link_libraries(${engine} PUBLIC zarvo_core_${ARG_GENERATION})
    set(shared_sources)
    get_property(objects_of GLOBAL PROPERTY ZARVO_GENERATION_OBJECTS_OF_${ARG_GENERATION})
    zarvo_core_objects(${objects_of} core_groups)
    if(ARG_GENERATION_BUILD_SOURCES)
        if(NOT TARGET zarvo_core_${ARG_GENERATION}_builds)
            message(FATAL_ERROR "zarvo_library_build(${name}): generation ${ARG_GENERATION} has no BUILD_SOURCES")
        endif()
        set(shared_sources zarvo_core_${ARG_GENERATION}_builds)
        get_property(build_groups GLOBAL PROPERTY ZARVO_GENERATION_BUILD_OBJECTS_${ARG_GENERATION})
        list(APPEND core_groups ${build_groups})
    endif()
    # Core sources this build takes beyond its generation's are in the pool under its name.
    zarvo_core_objects(${name} own_groups)
    set(own_objects)
    foreach(group IN LISTS own_groups)
        list(APPEND own_objects $<TARGET_OBJECTS:${group}>)
    endforeach()
    # The archive names what its objects need, so that the core's archive comes after it on a link line.
    add_library(${engine}_static STATIC $<TARGET_OBJECTS:${engine}> ${own_objects})
    set(shared_archives ${shared_sources})
    list(TRANSFORM shared_archives APPEND _static)
    target_link_libraries(${engine}_static PUBLIC ${engine} ${shared_archives} zarvo_core_${ARG_GENERATION}_static)
    add_library(${name} SHARED ${dir}/${name}Version.cpp)
    # Object libraries linked directly give the library their objects.
    list(REMOVE_DUPLICATES core_groups)
    target_link_libraries(${name} PRIVATE ${engine} ${own_groups} ${core_groups} ${shared_sources}
        zarvo_core_${ARG_GENERATION})
    target_include_directories(${name} PUBLIC ${dir}/include)
    _zarvo_library_output(${name} ${dir}/${name}.names)

    add_library(zarvo_build_${name}_static INTERFACE)
    target_link_libraries(zarvo_build_${name}_static INTERFACE ${engine}_static ${shared_archives}
        zarvo_core_${ARG_GENERATION}_static)
    set_property(GLOBAL APPEND PROPERTY ZARVO_LIBRARY_BUILDS ${name})
endfunction()

# A build's shared library: in build/lib, with its names file, and nothing left undefined.
function(_zarvo_library_output name names)
    set_target_properties(${name} PROPERTIES
        OUTPUT_NAME ${name}
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib
        ZARVO_EXPORT_NAMES ${names})
    if(NOT ZARVO_SANITIZE AND NOT ZARVO_TSAN)
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()

function(_zarvo_own_table_build name objects table version tables zarvo25)
    if(NOT table OR NOT version)
        message(FATAL_ERROR "zarvo_library_build(${name}): OBJECTS needs CORE_TABLE and VERSION")
    endif()
    list(GET objects 0 first)
    list(GET objects -1 own)
    set(dir ${PROJECT_BINARY_DIR}/exports/${name})
    zarvo_version_source(${dir}/${name}Version.cpp ${version} "zarvo_library_build(${name})")
    # These builds export no version call: a host that shows the build's version learns it from here.
    set_property(GLOBAL PROPERTY ZARVO_BUILD_VERSION_${name} ${version})
    set(header ${dir}/include/${name}.h)
    set(script ${dir}/${name}.map)
    set(options)
    set(depends ${ZARVO_EXPORTS_GENERATOR})
    foreach(t IN LISTS table tables)
        list(APPEND options --table ${t})
        list(APPEND depends ${t})
    endforeach()
    if(zarvo25)
        list(APPEND options --zarvo25 ${zarvo25})
    endif()
    add_custom_command(OUTPUT ${header}.stamp
        BYPRODUCTS ${header} ${dir}/${name}.names ${script}
        COMMAND ${Python3_EXECUTABLE} ${ZARVO_EXPORTS_GENERATOR} --root ${PROJECT_SOURCE_DIR}/core ${options}
            --header ${header} --guard ZARVO_BUILD_${name}_H --names ${dir}/${name}.names
            --version-script ${script}
        COMMAND ${CMAKE_COMMAND} -E touch ${header}.stamp
        DEPENDS ${depends}
        COMMENT "Generating the exported interface ${header}"
        VERBATIM)
    set_source_files_properties(${header}.stamp ${header} ${dir}/${name}.names ${script}
        PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
    target_sources(${own} PRIVATE ${header}.stamp)
    target_include_directories(${own} PUBLIC ${dir}/include)
    add_library(${name} SHARED ${dir}/${name}Version.cpp ${header}.stamp)
    target_link_libraries(${name} PRIVATE ${objects})
    target_include_directories(${name} PUBLIC ${dir}/include)
    target_link_options(${name} PRIVATE -Wl,--version-script=${script})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
    _zarvo_library_output(${name} ${dir}/${name}.names)
    add_library(zarvo_build_${name}_static INTERFACE)
    set(archives)
    foreach(o IN LISTS objects)
        list(APPEND archives $<TARGET_NAME_IF_EXISTS:${o}_static>)
    endforeach()
    target_link_libraries(zarvo_build_${name}_static INTERFACE ${archives})
    set_property(GLOBAL APPEND PROPERTY ZARVO_OWN_TABLE_BUILDS ${name})
endfunction()

# Writes <file> at generate time: one line per library build, "name|library path|names file".
function(zarvo_write_library_builds_manifest file)
    get_property(builds GLOBAL PROPERTY ZARVO_LIBRARY_BUILDS)
    set(content "")
    foreach(build IN LISTS builds)
        get_target_property(names ${build} ZARVO_EXPORT_NAMES)
        string(APPEND content "${build}|$<TARGET_FILE:${build}>|${names}\n")
    endforeach()
    file(GENERATE OUTPUT ${file} CONTENT "${content}")
endfunction()

# Makes <target> wait for every library build (its test loads them at run time).
function(zarvo_add_library_builds_dependency target)
    get_property(builds GLOBAL PROPERTY ZARVO_LIBRARY_BUILDS)
    if(builds)
        add_dependencies(${target} ${builds})
    endif()
endfunction()

# ---- one generation per program ---------------------------------------------------------------------------

# zarvo_resolve_generations(): called once every target exists. A target that links a core generation,
# directly or through libraries, gets it as its ZARVO_GENERATION property (the fixtures link that
# generation's core); one that links two fails the configuration.
function(zarvo_resolve_generations)
    _zarvo_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        _zarvo_generations_of(${target} gens)
        list(REMOVE_ITEM gens follows-program)
        list(LENGTH gens count)
        if(count GREATER 1)
            message(FATAL_ERROR "${target} links more than one core generation: ${gens}")
        endif()
        get_target_property(follows ${target} ZARVO_FOLLOWS_PROGRAM_GENERATION)
        if(follows)
            set(gens none)
        elseif(count EQUAL 0)
            _zarvo_generations_of(${target} all)
            if("follows-program" IN_LIST all)
                set(gens current)
            else()
                set(gens none)
            endif()
        endif()
        if(NOT gens STREQUAL "none")
            set_target_properties(${target} PROPERTIES ZARVO_GENERATION ${gens})
        endif()
    endforeach()
endfunction()

function(_zarvo_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _zarvo_targets_below(${sub} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The generations <target> links; "follows-program" where it links a library that takes its program's.
function(_zarvo_generations_of target out)
    get_property(known GLOBAL PROPERTY _ZARVO_GENERATIONS_OF_${target} SET)
    if(known)
        get_property(gens GLOBAL PROPERTY _ZARVO_GENERATIONS_OF_${target})
        set(${out} "${gens}" PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL PROPERTY _ZARVO_GENERATIONS_OF_${target} "")
    get_target_property(own ${target} ZARVO_GENERATION)
    get_target_property(follows ${target} ZARVO_FOLLOWS_PROGRAM_GENERATION)
    set(gens)
    if(own)
        set(gens ${own})
    elseif(follows)
        set(gens follows-program)
    else()
        get_target_property(type ${target} TYPE)
        set(items)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(items ${target} LINK_LIBRARIES)
        endif()
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        foreach(item IN LISTS items interface)
            if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
                set(item ${CMAKE_MATCH_1})
            endif()
            if(item MATCHES "^(\\$<|::@)" OR NOT TARGET "${item}")
                continue()
            endif()
            get_target_property(imported ${item} IMPORTED)
            if(imported)
                continue()
            endif()
            get_target_property(aliased ${item} ALIASED_TARGET)
            if(aliased)
                set(item ${aliased})
            endif()
            _zarvo_generations_of(${item} below)
            list(APPEND gens ${below})
        endforeach()
        list(REMOVE_DUPLICATES gens)
    endif()
    set_property(GLOBAL PROPERTY _ZARVO_GENERATIONS_OF_${target} "${gens}")
    set(${out} "${gens}" PARENT_SCOPE)
endfunction()

# zarvo_generate_build_table(<Name> DIR <dir> TABLE <table> INCLUDE <types header> COMMENT <text>): a module
# program's own table of its build's functions, generated from the build's export table as the framework's
# is: <dir>/<Name>Exports.h (its guard from the name) and <dir>/<Name>Loader.h, the rows in namespace
# <Name>Table, their types from INCLUDE.
function(zarvo_generate_build_table name)
    cmake_parse_arguments(ARG "" "DIR;TABLE;INCLUDE;COMMENT" "" ${ARGN})
    string(TOUPPER ${name} upper)
    string(REGEX REPLACE "^ZARVO" "ZARVO_" guard ${upper})
    set(exports ${ARG_DIR}/${name}Exports.h)
    set(loader ${ARG_DIR}/${name}Loader.h)
    add_custom_command(OUTPUT ${exports} ${loader}
        COMMAND ${Python3_EXECUTABLE} ${ZARVO_EXPORTS_GENERATOR} --root ${PROJECT_SOURCE_DIR}/core
            --table ${ARG_TABLE}
            --header ${exports} --guard ${guard}_EXPORTS_H
            --loader ${loader} --loader-include ${ARG_INCLUDE}
            --loader-namespace ${name}Table
        COMMAND ${CMAKE_COMMAND} -E touch ${exports} ${loader}
        DEPENDS ${ZARVO_EXPORTS_GENERATOR} ${ARG_TABLE}
        COMMENT "${ARG_COMMENT}"
        VERBATIM)
    set_source_files_properties(${exports} ${loader} PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
endfunction()
