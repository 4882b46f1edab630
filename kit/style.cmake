# The widget style (themes, metrics, picture cache, control painting) and the colour picker.
list(APPEND ZARVO_KIT_SOURCES
    kit/TCachedPixmap.cpp
    kit/TCachedPixmap3.cpp
    kit/TWinStyle.cpp
    kit/TDropStyle.cpp
    kit/QtColorTriangle.cpp
)
list(APPEND ZARVO_KIT_SOURCES
    kit/TColorPicker.cpp
    kit/TColorPickerDialog.cpp
)
