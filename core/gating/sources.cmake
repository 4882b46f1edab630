# Sources of core/gating, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
)
