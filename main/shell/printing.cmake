# The main window's printouts and print layout editing.
list(APPEND QUORLA_SOURCES
    shell/TMainWindowPrinting.cpp
)
