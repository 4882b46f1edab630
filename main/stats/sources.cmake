# Statistics template, cell items and the statistics tables of analysed groups.
list(APPEND QUORLA_SOURCES
    stats/TStatItem.cpp
    stats/TStatTemplate.cpp
    stats/TStatItemModel.cpp
    stats/TInstrumentSettingsModel.cpp
)
