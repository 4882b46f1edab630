# The interface kit: dialogs, settings, rights, panels, object trees and small widgets.
list(APPEND QUORLA_SOURCES
    kit/TDialogRunner.cpp
    kit/TFontSubstitutes.cpp
)
