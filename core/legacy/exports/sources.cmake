# Sources of core/legacy/exports, relative to core/legacy/.
list(APPEND ZARVO_LEGACY_SOURCES
    exports/Zarvo30Exports.cpp
    exports/Zarvo30DriverExports.cpp
    exports/Zarvo30EngineExports.cpp
    exports/Zarvo30FileExports.cpp
    exports/Zarvo30TivanExports.cpp
)
# The plate instrument's rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30PlateExports.cpp)
# The DNA-content engine's rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30OrbanelExports.cpp)
# The annexin and DNA-fragmentation engines' rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30ApoptosisExports.cpp)
# The viability-count engines' rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30FerrowinExports.cpp)
# The end-of-session cleaning engine's rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30EndofSessionExports.cpp)
# The cleaning engines' rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30CleaningExports.cpp)
# The baseline phase's and the worklist's rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30WorklistExports.cpp)
# The instrument check's rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30CheckExports.cpp)
# The single-pair expression engines' rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30SolvaneExports.cpp)
# The CD3/CD4 counting engines' rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30Halbrin4Exports.cpp)
# The four-parameter expression engine's rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30SolvanePlus4Exports.cpp)
# The CFSE cytotoxicity and screening engines' rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30CFSEExports.cpp)
