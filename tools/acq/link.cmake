# The companion link channel end to end: quorla_acq's link road driven by the companion's own client.
if(EXISTS /usr/bin/python3)
    add_test(NAME tools_zrvq_client_py
        COMMAND /usr/bin/python3 -m unittest -v test_zrvq_client
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/tools)
    set_tests_properties(tools_zrvq_client_py PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;QT_QPA_PLATFORM=offscreen;TZ=UTC;LC_ALL=C;QUORLA_ACQ=$<TARGET_FILE:quorla_acq>;QUORLA=$<TARGET_FILE:quorla_program>;ZRVQ_CLIENT=${PROJECT_SOURCE_DIR}/tools/zrvq_client.py")
endif()
