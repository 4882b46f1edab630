# The dialog that creates several stats of one marker in one step.
list(APPEND QUORLA_SOURCES
    stats/TNewStatDialog.cpp
)
