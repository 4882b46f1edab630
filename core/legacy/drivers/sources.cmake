# Sources of core/legacy/drivers, relative to core/legacy/.
list(APPEND ZARVO_LEGACY_SOURCES
    drivers/CZarvoInstrumentDriverFCS.cpp
    drivers/detached/CZarvoInstrumentDriverDetached.cpp
    drivers/detached/CZarvoRunDriverDetached.cpp
)
# tivan/: the single-tube instrument over its data-acquisition card.
list(APPEND ZARVO_LEGACY_SOURCES
    drivers/tivan/CZarvoInstrumentDriverTivan.cpp
    drivers/tivan/CZarvoRunDriverTivan.cpp
    drivers/tivan/CZarvoTivanDaq.cpp
)

# The plate instrument over USB: command layer, run driver, instrument driver, tray transport.
list(APPEND ZARVO_LEGACY_SOURCES
    drivers/tivan96/CZarvoRunDriverUSB.cpp
    drivers/tivan96/CZarvoRunDriverTivan96.cpp
    drivers/tivan96/CZarvoInstrumentDriverTivan96.cpp
    drivers/tivan96/CZarvoTrayUSB.cpp
)

# kemwa/: the early plate's tray link and loader, and the loader without an instrument.
list(APPEND ZARVO_LEGACY_SOURCES
    drivers/kemwa/CZarvoKemwaTray.cpp
    drivers/kemwa/CZarvoLoadDriverKemwa.cpp
    drivers/kemwa/CZarvoTraySerialCOM.cpp
)
