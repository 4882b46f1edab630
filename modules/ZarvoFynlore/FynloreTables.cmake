# The cytotoxicity window's names and rules without widgets or core, on the rules it shares with the
# DNA-fragmentation window.
add_library(zarvo_fynlore_tables STATIC ${CMAKE_CURRENT_LIST_DIR}/TFynloreTables.cpp)
target_include_directories(zarvo_fynlore_tables PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zarvo_fynlore_tables PUBLIC zarvo_marlo_tables)
