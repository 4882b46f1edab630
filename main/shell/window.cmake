# The main window, its command line and the parameter name dialog.
list(APPEND QUORLA_SOURCES
    shell/TMainWindow.cpp
    shell/TMainWindowBase.cpp
    shell/TMainWindowBaseXml.cpp
    shell/TParameterNameDialog.cpp
    shell/TShellCommandLine.cpp
)
# The program itself joins once the library exists.
list(APPEND QUORLA_LIBRARY_HOOKS ${CMAKE_CURRENT_LIST_DIR}/program.cmake)
