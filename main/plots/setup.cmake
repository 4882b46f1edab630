# The plot set-up of an analysis method and its layout types.
list(APPEND QUORLA_SOURCES
    plots/TPlotSetup.cpp
    plots/TPlotSetupV1.cpp
)
# The built-in workspace layouts are generated and embedded once the library exists.
list(APPEND QUORLA_LIBRARY_HOOKS ${CMAKE_CURRENT_LIST_DIR}/BasicLayoutsResources.cmake)
