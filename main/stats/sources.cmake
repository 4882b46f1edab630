# Statistics template, cell items and the statistics tables of analysed groups.
list(APPEND QUORLA_SOURCES
    stats/TStatTemplate.cpp
    stats/TStatItemModel.cpp
    stats/TInstrumentSettingsModel.cpp
)
