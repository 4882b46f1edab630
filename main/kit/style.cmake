# The widget style (themes, metrics, picture cache, control painting) and the colour picker.
list(APPEND QUORLA_SOURCES
    kit/TCachedPixmap.cpp
    kit/TCachedPixmap3.cpp
    kit/TWinStyle.cpp
    kit/TDropStyle.cpp
    kit/QtColorTriangle.cpp
)
list(APPEND QUORLA_SOURCES
    kit/TColorPicker.cpp
    kit/TColorPickerDialog.cpp
)
