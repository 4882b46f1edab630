# The dialog that names and writes a user expression.
list(APPEND QUORLA_SOURCES
    stats/TNewExpressionDialog.cpp
)
