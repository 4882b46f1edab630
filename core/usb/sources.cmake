# Sources of core/usb, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
    usb/CZarvoUSBLink.cpp
)
