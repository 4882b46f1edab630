# The plot set-up's layout types (the base set-up an analysis method holds is in regions/).
list(APPEND QUORLA_SOURCES
    plots/TPlotSetupV1.cpp
)
# The built-in workspace layouts are generated and embedded once the library exists.
list(APPEND QUORLA_LIBRARY_HOOKS ${CMAKE_CURRENT_LIST_DIR}/BasicLayoutsResources.cmake)
