# Sources of core/files, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
    files/ZarvoRawFormat.cpp
)
