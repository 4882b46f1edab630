# Acquisition control.
list(APPEND QUORLA_SOURCES
    acq/TAcqManager.cpp
    acq/TAcqManagerCommands.cpp
    acq/TAcqManagerSample.cpp
    acq/TAcqManagerSession.cpp
    acq/TAcqManagerWorklist.cpp
    acq/TAcqRunItem.cpp
    acq/TAcqSession.cpp
    acq/TPlateDialog.cpp
)
# The diagnostic trace lists its sources in a file of its own here.
include(${CMAKE_CURRENT_LIST_DIR}/tracelog.cmake OPTIONAL)
# The run controls list their sources in a file of their own here.
include(${CMAKE_CURRENT_LIST_DIR}/runcontrols.cmake OPTIONAL)
# The preparation dialog lists its sources in a file of its own here.
include(${CMAKE_CURRENT_LIST_DIR}/prepare.cmake OPTIONAL)
# The gain panel and the flow panel list their sources in a file of their own here.
include(${CMAKE_CURRENT_LIST_DIR}/panels.cmake OPTIONAL)
# The tray view lists its sources in a file of its own here.
include(${CMAKE_CURRENT_LIST_DIR}/trayview.cmake OPTIONAL)
# The event log dialogs list their sources in a file of their own here.
include(${CMAKE_CURRENT_LIST_DIR}/eventlog.cmake OPTIONAL)
# The instrument settings table and its panel list their sources in a file of their own here.
include(${CMAKE_CURRENT_LIST_DIR}/settingstable.cmake OPTIONAL)
# Instrument settings files list their sources in a file of their own here.
include(${CMAKE_CURRENT_LIST_DIR}/settings.cmake OPTIONAL)
# The compensation panel lists its sources in a file of its own here.
include(${CMAKE_CURRENT_LIST_DIR}/compcontrols.cmake OPTIONAL)
# The companion link channel lists its sources in a file of its own here.
include(${CMAKE_CURRENT_LIST_DIR}/link.cmake OPTIONAL)
# The tray's views list their sources in a file of their own here.
include(${CMAKE_CURRENT_LIST_DIR}/trayparts.cmake OPTIONAL)
# The acquisition's threshold region lists its sources in a file of its own here.
include(${CMAKE_CURRENT_LIST_DIR}/thresholdregion.cmake OPTIONAL)
