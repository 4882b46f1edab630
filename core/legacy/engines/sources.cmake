# Sources of core/legacy/engines, relative to core/legacy/.
# orbanel/: the DNA-content engine and its step machines.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/orbanel/CZarvoOrbanelProtocols.cpp
    engines/orbanel/CZarvoOrbanelAssayEngine.cpp
)
# cleaning/: the end-of-session cleaning engine and its walk.
list(APPEND ZARVO_LEGACY_SOURCES
    engines/cleaning/CZarvoEndofSessionCleaningProtocol.cpp
    engines/cleaning/CZarvoEndofSessionAssayEngine.cpp
)
