# The companion link channel: its packet reader, its command table and the manager's side of it.
list(APPEND QUORLA_SOURCES
    acq/TAcqLinkCommands.cpp
    acq/TAcqLinkReader.cpp
    acq/TAcqManagerLink.cpp
)
