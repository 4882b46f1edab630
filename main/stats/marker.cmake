# The stat marker input dialog and the item delegate of the current-run statistics table.
list(APPEND QUORLA_SOURCES
    stats/TStatInfoInputDialog.cpp
    stats/TStatItemDelegate.cpp
)
