# Sessions: the runs of one FCS file and the methods stored with them.
list(APPEND QUORLA_SOURCES
    model/TSessionMethodReader.cpp
)
