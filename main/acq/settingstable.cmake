# The instrument settings table of analysed groups and its floating panel.
list(APPEND QUORLA_SOURCES
    acq/TInstrumentSettingsItem.cpp
    acq/TInstrumentSettingsModel.cpp
    acq/TInstrumentSettingsDelegate.cpp
    acq/TInstrumentSettingsTableView.cpp
    acq/TInstrumentSettingsPanel.cpp
)
