# The detection tool's recording path over the older generation, in each form.
zarvo_add_test(test_detect_older SOURCES OlderRecordingDetectionTest.cpp LIBS zarvo_detect_older_lib zarvo_rawgen_lib)
