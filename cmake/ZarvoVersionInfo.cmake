# zarvo_add_version_info(<target> PRODUCT_NAME <name> PRODUCT_VERSION <version> [FILE_VERSION a.b.c.d]
#     [COMPANY_NAME ...] [FILE_DESCRIPTION ...] [INTERNAL_NAME ...] [ORIGINAL_FILENAME ...]
#     [LEGAL_COPYRIGHT ...] [LEGAL_TRADEMARKS ...] [PRODUCT_DESCRIPTION ...] [COMMENTS ...]): gives the
# program the ELF section ".zarvo_verinfo" ("ProductName=...\nProductVersion=...\n" and a line per other key
# given) from which the launcher reads which program and version an executable is, and a module program its
# own version block.
function(zarvo_add_version_info target)
    set(keys FILE_VERSION COMPANY_NAME FILE_DESCRIPTION INTERNAL_NAME ORIGINAL_FILENAME LEGAL_COPYRIGHT
        LEGAL_TRADEMARKS PRODUCT_DESCRIPTION COMMENTS)
    cmake_parse_arguments(ARG "" "PRODUCT_NAME;PRODUCT_VERSION;${keys}" "" ${ARGN})
    if(NOT ARG_PRODUCT_NAME OR NOT ARG_PRODUCT_VERSION)
        message(FATAL_ERROR "zarvo_add_version_info(${target}) needs PRODUCT_NAME and PRODUCT_VERSION")
    endif()
    if(ARG_FILE_VERSION AND NOT ARG_FILE_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
        message(FATAL_ERROR "zarvo_add_version_info(${target}): FILE_VERSION must be a.b.c.d")
    endif()
    set(lines "ProductName=${ARG_PRODUCT_NAME}" "ProductVersion=${ARG_PRODUCT_VERSION}")
    foreach(key IN LISTS keys)
        if(DEFINED ARG_${key})
            # FILE_DESCRIPTION -> FileDescription
            string(TOLOWER "${key}" lower)
            string(REPLACE "_" ";" words "${lower}")
            set(name "")
            foreach(word IN LISTS words)
                string(SUBSTRING "${word}" 0 1 first)
                string(TOUPPER "${first}" first)
                string(SUBSTRING "${word}" 1 -1 rest)
                string(APPEND name "${first}${rest}")
            endforeach()
            list(APPEND lines "${name}=${ARG_${key}}")
        endif()
    endforeach()
    set(text "")
    foreach(line IN LISTS lines)
        string(REPLACE "\\" "\\\\" line "${line}")
        string(REPLACE "\"" "\\\"" line "${line}")
        string(APPEND text "${line}\\n")
    endforeach()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_verinfo.c)
    # A section of its own name is kept whole by the linker; "used" keeps the compiler from dropping it.
    file(CONFIGURE OUTPUT ${source} CONTENT
"__attribute__((section(\".zarvo_verinfo\"), used, aligned(1)))
static const char zarvo_verinfo[] = \"${text}\";
")
    target_sources(${target} PRIVATE ${source})
endfunction()
