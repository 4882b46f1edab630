# The program started as a process: two starts, and a start while the core library is held elsewhere.
shell_add_test(test_main_shell_process SOURCES ${CMAKE_CURRENT_LIST_DIR}/QuorlaProcessTest.cpp)
add_dependencies(test_main_shell_process quorla_program)
target_compile_definitions(test_main_shell_process PRIVATE QUORLA_PROGRAM="$<TARGET_FILE:quorla_program>")
