# The statistic expression evaluator.
list(APPEND QUORLA_SOURCES
    regions/TExpressionNode.cpp
)
