# The run item and its parameter descriptions.
list(APPEND QUORLA_SOURCES
    model/TParamInfo.cpp
)
