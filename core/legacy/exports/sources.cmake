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
# The end-of-session cleaning engine's rows.
list(APPEND ZARVO_LEGACY_SOURCES exports/Zarvo30EndofSessionExports.cpp)
