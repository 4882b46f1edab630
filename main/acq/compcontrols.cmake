# The compensation panel of the Acquire mode with its control wells.
list(APPEND QUORLA_SOURCES
    acq/TAcqCompControls.cpp
)
