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
# The plate instrument's run driver, tray controller link and load driver, and their host call-backs.
list(APPEND ZARVO_CORE_SOURCES
    drivers/CZarvoLoadDriverTivan96.cpp
    drivers/CZarvoRunDriverTivan96.cpp
    drivers/CZarvoTrayComm.cpp
    drivers/CZarvoTrayUSB.cpp
    drivers/ZarvoDriverCallbacks.cpp
)
# The simulated instrument: recording playback, the tray without hardware and their instrument driver.
list(APPEND ZARVO_CORE_SOURCES
    drivers/CZarvoInstrumentDriverDetached.cpp
    drivers/CZarvoLoadDriverDetached.cpp
    drivers/CZarvoRunDriverDetached.cpp
    drivers/ZarvoDetachedSettings.cpp
)
