# The statistics tables of analysed groups (the method's statistics template and its items are in regions/,
# beside the method that owns them).
list(APPEND QUORLA_SOURCES
    stats/TStatItemModel.cpp
)
# The statistics windows and editors list their sources in files of their own here.
foreach(group textedit marker panels headers plate heatmap doseresponse selector expressiondialog statdialog printing)
    include(${CMAKE_CURRENT_LIST_DIR}/${group}.cmake OPTIONAL)
endforeach()
