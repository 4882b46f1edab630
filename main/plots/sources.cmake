# Plot core: axes, mappings and the region editors shown over a plot.
list(APPEND QUORLA_SOURCES
    plots/TPlotBase.cpp
    plots/TPlotSetup.cpp
    plots/TAssayManager.cpp
)
# Groups of the plotting layer list their sources in files of their own here.
foreach(group axis selector)
    include(${CMAKE_CURRENT_LIST_DIR}/${group}.cmake OPTIONAL)
endforeach()
