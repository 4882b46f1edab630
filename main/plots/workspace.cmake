# The analysis workspace.
list(APPEND QUORLA_SOURCES
    plots/TAssayManager.cpp
    plots/TAssayManagerLayouts.cpp
)
