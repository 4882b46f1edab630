# The main program's shell: the trees of the analysis workspace (with the method tree's cells), the sample
# information panel, the required-parameter editor, the main window and the program.
list(APPEND QUORLA_SOURCES
    shell/TAnalysedGroupTreeView.cpp
    shell/TAnalysedGroupListHeader.cpp
    shell/TAnalysisTreeView.cpp
    shell/TAnalysisItemDelegate.cpp
    shell/TAssayManagerWindow.cpp
    shell/TGroupDelegate.cpp
    shell/TGroupTreeView.cpp
    shell/TTreeToolPanel.cpp
    shell/TSampleInfoPanel.cpp
    shell/TRequiredParamEditor.cpp
)
# The main window lists its sources in a file of its own here.
include(${CMAKE_CURRENT_LIST_DIR}/window.cmake OPTIONAL)
# The main window's printing lists its sources in a file of its own here.
include(${CMAKE_CURRENT_LIST_DIR}/printing.cmake OPTIONAL)
