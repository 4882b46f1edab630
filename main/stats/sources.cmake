# Statistics tables of analysed groups.
list(APPEND QUORLA_SOURCES
    stats/TStatItemModel.cpp
    stats/TInstrumentSettingsModel.cpp
)
