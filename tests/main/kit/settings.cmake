# The settings group: settings store, geometry persisters, screen fitting, access rights, utilities and
# constants.
zarvo_add_test(test_main_kit_settings GUI
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TSettingsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TGeometrySettingsFloatPersisterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TScreenFittingTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TAccessRightsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TUtilityTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TConstantsTest.cpp
)
