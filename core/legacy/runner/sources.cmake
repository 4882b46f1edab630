# Sources of core/legacy/runner, relative to core/legacy/.
list(APPEND ZARVO_LEGACY_SOURCES
    runner/CZarvoProtocol.cpp
    runner/CZarvoProtocolEngine.cpp
    runner/CZarvoProtocolServiceThread.cpp
)
