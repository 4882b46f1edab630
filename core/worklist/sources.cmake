# Sources of core/worklist, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
)
