# Sources of core/protocols, relative to core/.
list(APPEND ZARVO_CORE_SOURCES
    protocols/CZarvoProtocol.cpp
    protocols/CZarvoProtocolEngine.cpp
    protocols/CZarvoProtocolThread.cpp
    protocols/CZarvoStepReader.cpp
)
