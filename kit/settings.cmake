# Settings store, geometry persisters and screen fitting, access rights, utilities and constants.
list(APPEND ZARVO_KIT_SOURCES
    kit/TSettings.cpp
    kit/TGeometrySettingsPersister.cpp
    kit/TGeometrySettingsFloatPersister.cpp
    kit/TGeometrySettingsPersisterList.cpp
    kit/TScreenFitting.cpp
    kit/TConstants.cpp
)
list(APPEND ZARVO_KIT_SOURCES
    kit/TAccessRights.cpp
)
list(APPEND ZARVO_KIT_SOURCES
    kit/TUtility.cpp
    kit/TTemporaryResize.cpp
    kit/TClipboardVectorPainter.cpp
    kit/TColorDialog.cpp
)
