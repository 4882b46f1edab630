# The statistics windows and editors list their sources in files of their own here (the statistics tables
# of analysed groups are model/'s, beside the groups that own them).
foreach(group textedit marker panels headers plate heatmap doseresponse selector expressiondialog statdialog printing)
    include(${CMAKE_CURRENT_LIST_DIR}/${group}.cmake OPTIONAL)
endforeach()
