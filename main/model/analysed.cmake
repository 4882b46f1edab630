# Event iterators, the run cursor, analysed groups, their metrics, statistics tables and instrument settings
# table.
list(APPEND QUORLA_SOURCES
    model/TEventListIterator.cpp
    model/TRegionBitsIterator.cpp
    model/TPlotIterator.cpp
    model/TStatIterator.cpp
    model/TRunItemCursor.cpp
    model/TAnalysedGroupItem.cpp
    model/TAnalysedGroup.cpp
    model/TAnalysedGroupExport.cpp
    model/TStatItemModel.cpp
    model/FitIC50Curve.cpp
    model/TGroupModel.cpp
    model/TGroupPlaceholder.cpp
    model/TAnalysedGroupList.cpp
    model/TDragToken.cpp
    model/TGroupMimeData.cpp
    model/TAnalysedGroupMimeData.cpp
    model/TGroupItemListMimeData.cpp
    model/TAnalysisMimeType.cpp
    model/TStatMimeType.cpp
    model/THeatMapGroup.cpp
    model/THeatMapGroupList.cpp
    model/TPlotLayoutTemplate.cpp
    model/TInstrumentSettingsItem.cpp
    model/TInstrumentSettingsModel.cpp
)
