# Sources of core/acq, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
    acq/CAcqBuffer.cpp
    acq/CAcqBuffMgr.cpp
)
