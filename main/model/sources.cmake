# The analysis data model.
list(APPEND QUORLA_SOURCES
)
