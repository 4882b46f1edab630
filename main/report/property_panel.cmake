# The inspector's property editor, the template properties and table autofiller dialogs, the workspace's
# desktop slots, the item kinds the main window offers and plot layout templates applied to it.
list(APPEND QUORLA_SOURCES
    report/TItemPropertyDelegate.cpp
    report/TTemplatePropertiesDlg.cpp
    report/TTemplateTextboxLayoutDialog.cpp
    report/TTemplateWorkspaceDesktop.cpp
    report/TTemplateKinds.cpp
    report/TTemplatePlotLayoutTarget.cpp
    report/TTemplatePlotLabels.cpp
    report/TTemplateMainKinds.cpp
)
list(APPEND QUORLA_TEMPLATE_KINDS "Plot=createPlotTemplateKind")
list(APPEND QUORLA_LIBRARY_HOOKS ${CMAKE_CURRENT_LIST_DIR}/kinds.cmake)
