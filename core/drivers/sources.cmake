# Sources of core/drivers, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
    drivers/CZarvoInstrumentDriver.cpp
    drivers/CZarvoLoadDriver.cpp
    drivers/CZarvoRunDriver.cpp
)
