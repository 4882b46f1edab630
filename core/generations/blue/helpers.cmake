# The pieces the blue engines share as data: step-table protocols with their speed rule, result text (and
# the proliferation row, which the early proliferation build shares), compatibility and detector maps.
list(APPEND ZARVO_BLUE_SOURCES
    generations/blue/CZarvoBlueDyeAssayEngine.cpp
    generations/blue/CZarvoBlueStepProtocol.cpp
    generations/blue/ZarvoBlueDyeSteps.cpp
    generations/blue/ZarvoBlueCompatibility.cpp
    generations/blue/ZarvoBlueDetectorMaps.cpp
    generations/blue/ZarvoBlueLayout.cpp
    generations/blue/ZarvoBlueResultText.cpp
    generations/blue/ZarvoBlueRowCells.cpp
    generations/blue/ZarvoMarloResultRow.cpp
    generations/blue/ZarvoSybrathAssay.cpp
    generations/blue/ZarvoBrastelResultRow.cpp
)
# The dye assays' rows (cytotoxicity, dye tracking), which the oldest library shares, and their source over
# a blue engine.
list(APPEND ZARVO_BLUE_SOURCES
    generations/blue/ZarvoDyeResultSource.cpp
    generations/blue/ZarvoFynloreResultRow.cpp
    generations/blue/ZarvoQuenmorResultRow.cpp
    generations/blue/CZarvoBlueDyeResultSource.cpp
)
