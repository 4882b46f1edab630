# Sessions: the runs of one FCS file and the methods stored with them, and the channel names older
# documents are read through.
list(APPEND QUORLA_SOURCES
    model/TSessionMethodReader.cpp
    model/TChannelNames.cpp
)
