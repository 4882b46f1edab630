# The early proliferation build's engine sources, relative to this folder (its tests compile them too).
set(ZARVO_BRASTEL_SOURCES
    CZarvoBrastelAssayEngineTivan96.cpp
    ZarvoBrastelProtocols.cpp
)
