# Sources of core/drivers, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
    drivers/CZarvoInstrumentDriver.cpp
    drivers/CZarvoLoadDriver.cpp
    drivers/CZarvoRunDriver.cpp
)

# The plate instrument: command layer, settings image and instrument driver.
list(APPEND ZARVO_CORE_SOURCES
    drivers/CZarvoInstrumentDriverTivan96.cpp
    drivers/CZarvoRunDriverUSB.cpp
    drivers/CZarvoTivan96SettingsImage.cpp
)
# The single-tube instrument over its data-acquisition card.
list(APPEND ZARVO_CORE_SOURCES
    drivers/CZarvoInstrumentDriverTivan.cpp
    drivers/CZarvoRunDriverTivan.cpp
    drivers/CZarvoTivanInternalTimer.cpp
    drivers/ZarvoTivanHardware.cpp
)
