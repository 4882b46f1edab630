# Regions and their per-run sub-regions. Gates, expressions and analysis methods list their sources in
# files of their own here.
list(APPEND QUORLA_SOURCES
    regions/TThresholdRegion.cpp
    regions/TRegion.cpp
    regions/TRectRegion.cpp
    regions/TEllipticRegion.cpp
    regions/TPolyRegion.cpp
    regions/THistRegion.cpp
    regions/TQuadRegion.cpp
    regions/TSubRegion.cpp
    regions/TRegionManager.cpp
    regions/TSubRegionManager.cpp
    regions/TRegionMimeType.cpp
)
foreach(group gates expressions method)
    include(${CMAKE_CURRENT_LIST_DIR}/${group}.cmake)
endforeach()
# The lists' names and their rule.
list(APPEND QUORLA_SOURCES
    regions/TRegionNameValidator.cpp
)
