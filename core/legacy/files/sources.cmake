# Sources of core/legacy/files, relative to core/legacy/.
list(APPEND ZARVO_LEGACY_SOURCES
    files/CZarvoFCSFile.cpp
    files/CZarvoFCSSession.cpp
    files/CZarvoCSVFile.cpp
    files/ZarvoLegacyDataset.cpp
    files/ZarvoLegacyText.cpp
)
