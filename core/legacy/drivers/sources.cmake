# Sources of core/legacy/drivers, relative to core/legacy/.
list(APPEND ZARVO_LEGACY_SOURCES
    drivers/CZarvoInstrumentDriverFCS.cpp
    drivers/detached/CZarvoInstrumentDriverDetached.cpp
    drivers/detached/CZarvoRunDriverDetached.cpp
)
