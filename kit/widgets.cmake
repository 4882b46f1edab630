# Message dialogs, status bar and tool buttons, floating panels and the float window, the application
# object and zoom requests, and the small widgets (the path label among them).
list(APPEND ZARVO_KIT_SOURCES
    kit/TZarvoApplication.cpp
    kit/TZoomEvent.cpp
    kit/TLogoPicture.cpp
    kit/TInputTextDialog.cpp
    kit/TMessageBox.cpp
    kit/TStatusBar.cpp
    kit/TToolButton.cpp
    kit/THeaderView.cpp
    kit/TTabWidget.cpp
    kit/TFloatWindow.cpp
    kit/TFloatingPanel.cpp
    kit/TAspectRatioMixIn.cpp
    kit/TAspectRatioWidget.cpp
    kit/TImageWidget.cpp
    kit/TPathLabel.cpp
    kit/TEditSlider.cpp
    kit/TMainWindowServices.cpp
    kit/TWidgetPicture.cpp
)
