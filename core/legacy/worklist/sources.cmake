# Sources of core/legacy/worklist, relative to core/legacy/.
list(APPEND ZARVO_LEGACY_SOURCES
    worklist/CZarvoTray.cpp
    worklist/CZarvoWorklist.cpp
    worklist/CZarvoWorklistFile.cpp
)
