# The built-in fluidics protocols, the adjust-settings preparation and the worklist sequencer.
list(APPEND ZARVO_CORE_SOURCES
    protocols/CZarvoAdjustSettingsProtocolTivan96.cpp
    protocols/CZarvoBackFlushProtocol.cpp
    protocols/CZarvoBackFlushProtocolTivan96.cpp
    protocols/CZarvoQuickCleanProtocol.cpp
    protocols/CZarvoQuickCleanProtocolTivan96.cpp
    protocols/CZarvoSequencerProtocol.cpp
    protocols/CZarvoTrayPositioning.cpp
    protocols/CZarvoTrayProtocol.cpp
    protocols/ZarvoBuiltInSteps.cpp
    protocols/ZarvoCheckWash.cpp
    protocols/ZarvoWorklistLog.cpp
)
