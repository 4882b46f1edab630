# The acquisition's threshold region, drawn on the acquisition's plots.
list(APPEND QUORLA_SOURCES
    acq/TAcqThresholdRegion.cpp
)
