# The gate and region lists with their dialogs and cells, the shared name rule of the list cells, the question
# for a new gate's name, and the question whether a region changed on a plot is the run's own or the method's.
list(APPEND QUORLA_SOURCES
    plots/TListNameCheck.cpp
    plots/TGateItemDelegate.cpp
    plots/TGateListWidget.cpp
    plots/TGateListDialog.cpp
    plots/TGateNameQuestion.cpp
    plots/TRegionItemDelegate.cpp
    plots/TRegionListWidget.cpp
    plots/TRegionListDialog.cpp
    plots/TLocalGlobalRegionDialog.cpp
)
