# The interface kit: dialogs, settings, rights, panels, object trees and small widgets. Each group of the
# kit lists its sources in a file of its own here.
list(APPEND ZARVO_KIT_SOURCES
    kit/TBackgroundRelease.cpp
    kit/TCsvText.cpp
    kit/TDialogRunner.cpp
    kit/TGeometryCheck.cpp
    kit/TDoubleValidator.cpp
    kit/TEventLoopPass.cpp
    kit/TIntValidator.cpp
    kit/TParallelSlices.cpp
    kit/TPlainMainWindow.cpp
    kit/TTerminateSignal.cpp
    kit/TFontSubstitutes.cpp
    kit/TToolPlatform.cpp
)
foreach(group tree settings widgets style)
    include(${CMAKE_CURRENT_LIST_DIR}/${group}.cmake OPTIONAL)
endforeach()
# The popup menu, the vector recording of plots (played back as SVG, PDF and bitmap), the check of a written
# PDF and the reader of a program's version section.
list(APPEND ZARVO_KIT_SOURCES
    kit/TPopupMenu.cpp
    kit/TEmfPaintEngine.cpp
    kit/TEmfGenerator.cpp
    kit/TPdfFile.cpp
    kit/ZarvoVersion.cpp
)
# The screens tools' registry and render loop.
list(APPEND ZARVO_KIT_SOURCES
    kit/TScreenRegistry.cpp
    kit/TScreenRender.cpp
)
