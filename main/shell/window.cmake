# The main window, its command line, the parameter name dialog and the message boxes of the model's notices.
list(APPEND QUORLA_SOURCES
    shell/TMainWindow.cpp
    shell/TMainWindowBase.cpp
    shell/TMainWindowBaseXml.cpp
    shell/TNoticeBoxes.cpp
    shell/TParameterNameDialog.cpp
    shell/TShellCommandLine.cpp
)
# The program itself joins once the library exists.
list(APPEND QUORLA_LIBRARY_HOOKS ${CMAKE_CURRENT_LIST_DIR}/program.cmake)
