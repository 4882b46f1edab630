# Statistics template, cell items and the statistics tables of analysed groups.
list(APPEND QUORLA_SOURCES
    stats/TStatItem.cpp
    stats/TStatTemplate.cpp
    stats/TStatItemModel.cpp
)
# The statistics windows and editors list their sources in files of their own here.
foreach(group textedit marker panels headers plate heatmap doseresponse selector expressiondialog statdialog printing)
    include(${CMAKE_CURRENT_LIST_DIR}/${group}.cmake OPTIONAL)
endforeach()
