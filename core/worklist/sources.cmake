# Sources of core/worklist, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
    worklist/CZarvoSampleContainer.cpp
    worklist/CZarvoTube.cpp
    worklist/CZarvoWell.cpp
    worklist/CZarvoTray.cpp
    worklist/CZarvoWorklist.cpp
    worklist/CZarvoWorklistFile.cpp
)
