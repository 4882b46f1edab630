# The companion link channel: its packet reader, its command table and the manager's side of the socket.
zarvo_add_test(test_main_acq_link GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TAcqLinkReaderTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TAcqLinkCommandsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TAcqManagerLinkTest.cpp
    LIBS quorla_lib zarvo_sim_plate_stream Qt6::Test
)
