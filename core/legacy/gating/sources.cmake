# Sources of core/legacy/gating, relative to core/legacy/.
list(APPEND ZARVO_LEGACY_SOURCES
    gating/CZarvoRegions.cpp
    gating/CZarvoGate.cpp
    gating/CZarvoRegionGatingEngine.cpp
    gating/ZarvoLegacyGatingFCS.cpp
)
