# The interface kit: dialogs, settings, rights, panels, object trees and small widgets. Each group of the
# kit lists its sources in a file of its own here.
list(APPEND QUORLA_SOURCES
    kit/TDialogRunner.cpp
    kit/TDoubleValidator.cpp
    kit/TIntValidator.cpp
    kit/TParallelSlices.cpp
    kit/TPlainMainWindow.cpp
    kit/TFontSubstitutes.cpp
    kit/TToolPlatform.cpp
)
foreach(group tree settings widgets style)
    include(${CMAKE_CURRENT_LIST_DIR}/${group}.cmake OPTIONAL)
endforeach()
