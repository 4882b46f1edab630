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
# Where the palette builds its kinds from factories named by slot, these kinds give theirs.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/TTemplateKinds.h)
    list(APPEND QUORLA_SOURCES report/TReportItemKinds.cpp)
    list(APPEND QUORLA_TEMPLATE_KINDS "PlateTable=createPlateTableTemplateKind" "Table=createTableTemplateKind"
        "Picture=createPictureTemplateKind" "TextBox=createTextBoxTemplateKind")
endif()
# The text box's "Table" button opens the table autofiller where the template dialogs have it.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/TTemplateTextboxLayoutDialog.h)
    set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/TSimpleTextEdit.cpp APPEND PROPERTY COMPILE_DEFINITIONS
        ZARVO_HAS_AUTOFILLER=1)
endif()
