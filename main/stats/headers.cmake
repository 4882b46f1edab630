# The table of a report's statistics-table item, with header labels renamed in place.
list(APPEND QUORLA_SOURCES
    stats/THeaderEditor.cpp
    stats/TTableWidgetWithEditableHeaders.cpp
)
