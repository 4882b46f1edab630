# The instrument settings table of analysed groups and its floating panel (the table's model, which every
# analysed group owns, is in model/).
list(APPEND QUORLA_SOURCES
    acq/TInstrumentSettingsDelegate.cpp
    acq/TInstrumentSettingsTableView.cpp
    acq/TInstrumentSettingsPanel.cpp
)
