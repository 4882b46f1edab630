# Sessions: the runs of one FCS file, the methods stored with them and the sample information panel.
list(APPEND QUORLA_SOURCES
    model/TSessionMethodReader.cpp
    model/TSampleInfoPanel.cpp
)
