# Sources of core/events, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
    events/CZarvoEventRepository.cpp
    events/CZarvoEventDetection.cpp
    events/ZarvoUpsamplingFilters.cpp
)
