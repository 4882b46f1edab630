# The report item kinds: table, plate view, picture and text box, with the formatting palette.
list(APPEND QUORLA_SOURCES
    report/TSimpleTextEdit.cpp
    report/TRTFPalette.cpp
    report/TWidgetCreatorTextEdit.cpp
    report/TWidgetCreatorImage.cpp
    report/TWidgetCreatorPlateTable.cpp
    report/TWidgetCreatorTable.cpp
    report/TWidgetCreatorTableEditing.cpp
)
# The palette's factories of these kinds, by slot.
list(APPEND QUORLA_SOURCES report/TReportItemKinds.cpp)
list(APPEND QUORLA_TEMPLATE_KINDS "PlateTable=createPlateTableTemplateKind" "Table=createTableTemplateKind"
    "Picture=createPictureTemplateKind" "TextBox=createTextBoxTemplateKind")
