# zarvo_add_version_info(<target> PRODUCT_NAME <name> PRODUCT_VERSION <version>): gives the program the ELF
# section ".zarvo_verinfo" ("ProductName=...\nProductVersion=...\n") from which the launcher reads which
# program and version an executable is.
function(zarvo_add_version_info target)
    cmake_parse_arguments(ARG "" "PRODUCT_NAME;PRODUCT_VERSION" "" ${ARGN})
    if(NOT ARG_PRODUCT_NAME OR NOT ARG_PRODUCT_VERSION)
        message(FATAL_ERROR "zarvo_add_version_info(${target}) needs PRODUCT_NAME and PRODUCT_VERSION")
    endif()
    set(text "ProductName=${ARG_PRODUCT_NAME}\\nProductVersion=${ARG_PRODUCT_VERSION}\\n")
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_verinfo.c)
    # A section of its own name is kept whole by the linker; "used" keeps the compiler from dropping it.
    file(CONFIGURE OUTPUT ${source} CONTENT
"__attribute__((section(\".zarvo_verinfo\"), used, aligned(1)))
static const char zarvo_verinfo[] = \"${text}\";
")
    target_sources(${target} PRIVATE ${source})
endfunction()
