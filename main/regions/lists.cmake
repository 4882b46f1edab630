# The gate and region lists, the required-parameter editor and the shared name rule of the list cells.
list(APPEND QUORLA_SOURCES
    regions/TListNameCheck.cpp
    regions/TRegionNameValidator.cpp
    regions/TGateItemDelegate.cpp
    regions/TGateListWidget.cpp
    regions/TGateListDialog.cpp
    regions/TRegionItemDelegate.cpp
    regions/TRegionListWidget.cpp
    regions/TRegionListDialog.cpp
    regions/TRequiredParamEditor.cpp
)
