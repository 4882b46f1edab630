# Sources of core/files, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
    files/CZarvoCSVFile.cpp
    files/CZarvoFCSFile.cpp
    files/CZarvoFCSSession.cpp
    files/CZarvoFile.cpp
    files/CZarvoFileException.cpp
    files/ZarvoFcs20Conversion.cpp
    files/ZarvoFcsDatasetWrite.cpp
    files/ZarvoFcsFormat.cpp
    files/ZarvoRawFormat.cpp
    files/ZarvoWorkingCopies.cpp
    files/ZarvoWriteSteps.cpp
)
