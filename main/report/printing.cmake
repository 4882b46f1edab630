# Page header and footer of printouts, tables printed page by page, the print preview and the plot item.
list(APPEND QUORLA_SOURCES
    report/TPrintPageLayoutHelper.cpp
    report/TPrintHelper.cpp
    report/TPrintPreviewDialog.cpp
    report/TWidgetCreatorPlot.cpp
    report/TPrintItemKinds.cpp
    report/TEditPrintLayoutDialog.cpp
)
