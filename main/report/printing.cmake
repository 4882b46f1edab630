# The print preview and the plot item (the page header, footer and paged tables are the statistics' printing).
list(APPEND QUORLA_SOURCES
    report/TPrintPreviewDialog.cpp
    report/TWidgetCreatorPlot.cpp
    report/TPrintItemKinds.cpp
    report/TEditPrintLayoutDialog.cpp
)
