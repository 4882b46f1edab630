# The gain and threshold panel and the flow, refresh and scaling panel of the Acquire mode.
list(APPEND QUORLA_SOURCES
    acq/TAcqGainControls.cpp
    acq/TAcqMiscControls.cpp
)
