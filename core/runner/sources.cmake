# Sources of core/runner, relative to core/: the protocol base class and what runs protocols.
list(APPEND ZARVO_CORE_SOURCES
    runner/CZarvoProtocol.cpp
    runner/CZarvoProtocolEngine.cpp
    runner/CZarvoProtocolThread.cpp
    runner/CZarvoStepReader.cpp
    runner/ZarvoStepTable.cpp
)
