# Sources of core/drivers, relative to core/: the shared base, then one folder per instrument family.
list(APPEND ZARVO_CORE_SOURCES
    drivers/CZarvoInstrumentDriver.cpp
    drivers/CZarvoLoadDriver.cpp
    drivers/CZarvoRunDriver.cpp
    drivers/CZarvoSettingsMemoryInstrumentDriver.cpp
    drivers/ZarvoDriverCallbacks.cpp
)
# plate/: the plate instrument over USB: command layer, settings image, run, load and instrument drivers,
# and the tray controller link.
list(APPEND ZARVO_CORE_SOURCES
    drivers/plate/CZarvoInstrumentDriverTivan96.cpp
    drivers/plate/CZarvoLoadDriverTivan96.cpp
    drivers/plate/CZarvoTrayController.cpp
    drivers/plate/CZarvoRunDriverTivan96.cpp
    drivers/plate/CZarvoRunDriverUSB.cpp
    drivers/plate/CZarvoTivan96SettingsImage.cpp
    drivers/plate/CZarvoTrayComm.cpp
    drivers/plate/CZarvoTrayUSB.cpp
)
# tube/: the single-tube instrument over its data-acquisition card.
list(APPEND ZARVO_CORE_SOURCES
    drivers/tube/CZarvoInstrumentDriverTivan.cpp
    drivers/tube/CZarvoRunDriverTivan.cpp
    drivers/tube/CZarvoTivanInternalTimer.cpp
    drivers/tube/ZarvoTivanBus.cpp
    drivers/tube/ZarvoTivanHardware.cpp
)
# playback/: the simulated instrument: recording playback, the tray without hardware and their instrument driver.
list(APPEND ZARVO_CORE_SOURCES
    drivers/playback/CZarvoInstrumentDriverDetached.cpp
    drivers/playback/CZarvoLoadDriverDetached.cpp
    drivers/playback/CZarvoRunDriverDetached.cpp
    drivers/playback/ZarvoDetachedSettings.cpp
)
