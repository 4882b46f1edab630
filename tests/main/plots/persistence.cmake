# The plot widget's element, settings applied to it, parameter pop-ups, drops of regions, detaching, the
# clipboard copy, and hostile elements read.
find_package(Qt6 REQUIRED COMPONENTS Test)
zarvo_add_test(test_main_plots_persistence GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PlotPersistenceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlotDropTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlotXmlFuzzTest.cpp
    LIBS Qt6::Test
)
