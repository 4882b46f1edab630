# The run controls of the Acquire mode, their enabling rules and the combo that only asks for a menu.
list(APPEND QUORLA_SOURCES
    acq/TAcqRunControls.cpp
    acq/TAcqRunEnabling.cpp
)
