# The analysis workspace: plot list, redraw pass, plot set-up, sectors, deleting, layouts.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_workspace GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkspaceTest.cpp
    LIBS Qt6::Test
)
