# The current-run and group statistics panels, their set-up dialogs and the group CSV export.
list(APPEND QUORLA_SOURCES
    stats/TStatPanelPrinting.cpp
    stats/TStatItemTableView.cpp
    stats/TStatItemTablePanel.cpp
    stats/TStatItemTableSetupDialog.cpp
    stats/TStatRunItemDelegate.cpp
    stats/TStatRunItemTableView.cpp
    stats/TStatRunItemPanel.cpp
    stats/TStatRunItemSetupDialog.cpp
)
