# Sources of core/base, relative to core/: the library context and what every layer uses.
list(APPEND ZARVO_CORE_SOURCES
    base/CZarvoHandleRegistry.cpp
    base/CZarvoUtility.cpp
    base/ZarvoAccessRights.cpp
    base/ZarvoLibrary.cpp
)
