# The DNA-fragmentation window's names and rules without widgets or core: the window, tests and benchmarks
# link it, and the cytotoxicity window's rules stand on the ones the two windows share.
add_library(zarvo_marlo_tables STATIC ${CMAKE_CURRENT_LIST_DIR}/TMarloTables.cpp)
target_include_directories(zarvo_marlo_tables PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvo_marlo_tables PUBLIC zarvo_reduced_tables)
