# Sources of core/legacy/protocols, relative to core/legacy/.
list(APPEND ZARVO_LEGACY_SOURCES
    protocols/CZarvoFluidicsProtocol.cpp
    protocols/CZarvoPumpResetProtocol.cpp
    protocols/CZarvoQuickCleanProtocol.cpp
    protocols/CZarvoBackFlushProtocol.cpp
    protocols/CZarvoStepProtocol.cpp
    protocols/CZarvoSolvaneProtocols.cpp
    protocols/CZarvoAdjustSettingsProtocolTivan96.cpp
    protocols/CZarvoBackFlushProtocolKemwa.cpp
    protocols/CZarvoQuickCleanProtocolTivan96.cpp
    protocols/ZarvoPlatePositionLoad.cpp
)
