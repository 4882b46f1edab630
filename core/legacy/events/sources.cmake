# Sources of core/legacy/events, relative to core/legacy/.
list(APPEND ZARVO_LEGACY_SOURCES
    events/CZarvoEventRepository.cpp
    events/CZarvoEventDetection.cpp
    events/ZarvoLegacyEventsFCS.cpp
    events/ZarvoLegacyBaseline.cpp
    events/ZarvoLegacyForms.cpp
)
