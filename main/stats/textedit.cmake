# The statistics text editor and its field colouring.
list(APPEND QUORLA_SOURCES
    stats/TStatTextEdit.cpp
    stats/mySyntaxHighLighter.cpp
)
