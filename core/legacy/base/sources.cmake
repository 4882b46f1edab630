# Sources of core/legacy/base, relative to core/legacy/.
list(APPEND ZARVO_LEGACY_SOURCES
    base/CZarvoLegacyInstance.cpp
    base/CZarvoTimerService.cpp
)
