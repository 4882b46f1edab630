# Instrument settings files: saving, reading back and retrieving them.
list(APPEND QUORLA_SOURCES
    acq/TAcqManagerSettings.cpp
)
