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
