# The dialog that prepares a session of acquisition.
list(APPEND QUORLA_SOURCES
    acq/TAcqPrepareDialog.cpp
)
