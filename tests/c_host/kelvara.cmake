# The quantitation build from C11 through its public header, and its exported names (nm -D) against its
# export tables.
add_executable(zarvo_kelvara_host zarvo_kelvara_host.c)
set_target_properties(zarvo_kelvara_host PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(zarvo_kelvara_host PRIVATE -Wpedantic)
target_link_libraries(zarvo_kelvara_host PRIVATE ZarvoKelvara)
add_test(NAME c_host_kelvara_py
    COMMAND ${Python3_EXECUTABLE} -m unittest -v test_kelvara_host
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
set_tests_properties(c_host_kelvara_py PROPERTIES
    TIMEOUT 120
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;TZ=UTC;LC_ALL=C;ZARVO_KELVARA_HOST=$<TARGET_FILE:zarvo_kelvara_host>;ZARVO_KELVARA_LIB=$<TARGET_FILE:ZarvoKelvara>;ZARVO_KELVARA_NAMES=${PROJECT_BINARY_DIR}/exports/ZarvoKelvara/ZarvoKelvara.names")
