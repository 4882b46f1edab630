# The template workspace: its layout and items, the item kinds' base and the layout file.
list(APPEND QUORLA_SOURCES
    report/TTemplateLayoutItem.cpp
    report/TTemplateLayout.cpp
    report/TTemplateWidgetCreator.cpp
    report/TTemplateWorkspace.cpp
    report/TXmlWorkspacePersister.cpp
    report/TTemplateSelectionFrameLayer.cpp
    report/TTemplateWorkspaceEditing.cpp
    report/TTemplateWorkspaceForAnalyzedGroup.cpp
    report/TTemplateWorkspaceToolbar.cpp
    report/TTemplateItemInspector.cpp
)
