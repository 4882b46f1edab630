# Report templates and printing (the templates' XML, which an analysis method holds, is the model's).
# Printing lists its sources in a file of its own here.
include(${CMAKE_CURRENT_LIST_DIR}/printing.cmake OPTIONAL)
# The template workspace, its layout, items and kinds lists its sources in a file of its own here.
include(${CMAKE_CURRENT_LIST_DIR}/workspace.cmake OPTIONAL)
# The inspector's property editor, the template dialogs and the main window's item kinds list theirs here.
include(${CMAKE_CURRENT_LIST_DIR}/property_panel.cmake OPTIONAL)
# The item kinds list their sources in a file of their own here.
include(${CMAKE_CURRENT_LIST_DIR}/items.cmake OPTIONAL)
